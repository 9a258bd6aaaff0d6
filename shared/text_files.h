// Readers of whole text files: the UTF-8 files of the store and the language
// file, and local text files of unknown encoding (files copied onto the drive,
// the viewer's input).
#pragma once
#include <string>

// How a local text file was decoded; the viewer shows it in its status bar.
enum class TextEncoding { Ansi = 0, Utf8 = 1, Utf16Le = 2 };

struct LocalTextFile {
    std::wstring text;
    TextEncoding encoding = TextEncoding::Utf8;  // Utf8 also when !ok
    bool ok = false;  // opened, at most maxLocalTextFileBytes, and read
};

constexpr unsigned long long maxUtf8FileBytes = 0x3FFFFFF;         // 64 MiB - 1
constexpr unsigned long long maxLocalTextFileBytes = 0x4000000;    // 64 MiB

// Decodes UTF-8 bytes, skipping an EF BB BF signature when more than two bytes
// are given; invalid sequences become U+FFFD. Returns empty when nothing decodes.
std::wstring decodeUtf8File(const std::string& bytes);

// Reads an index, categories or language file as UTF-8. Returns the empty
// string when the file cannot be opened, is empty, is larger than
// maxUtf8FileBytes, or cannot be read.
std::wstring readUtf8File(const std::wstring& path);

// What reading a whole file found: Missing when neither the file nor its
// folder exists; Unreadable when it exists but cannot be opened (locked by
// another program, access denied, a folder of that name), is larger than the
// limit, or cannot be read completely.
enum class FileReadState { Read, Missing, Unreadable };
struct Utf8FileRead {
    std::wstring text;  // empty unless Read
    FileReadState state = FileReadState::Missing;
};
// readUtf8File that tells a missing file from one it could not read. An
// empty file is Read, with an empty text.
Utf8FileRead readUtf8FileState(const std::wstring& path);

// Decodes the bytes of a local text file by their start: EF BB BF -> UTF-8
// without checks; FF FE -> UTF-16LE (odd last byte dropped); otherwise strict
// UTF-8, else the ANSI code page. `ok` is always true in the result.
LocalTextFile decodeLocalText(const std::string& bytes);

// Reads a local text file of any of the three encodings. On failure (cannot
// be opened, larger than maxLocalTextFileBytes, read error) `ok` is false,
// the text empty and the encoding Utf8. Line ends and NULs stay as they are.
LocalTextFile readLocalTextFile(const std::wstring& path);
