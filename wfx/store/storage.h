// The store's files on disk: where they lie, the one safe way every file of
// the store is written, the readers and delete helpers of the entry files,
// and the disk-usage figures. Main thread only.
#pragma once
#include <windows.h>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// The four entry sub-folders below the plug-in folder.
enum class StoreFolder { History, Sticky, TextBlock, Screenshots };

// The plug-in folder, the sub-folder's name and a '\'. Calls CreateDirectoryW
// on the sub-folder first (the result is ignored), so the folder exists from
// the first time a path in it is needed.
std::wstring storeFolderPath(StoreFolder folder);
// The same path without creating the folder: for reading a store that this
// process must not write to.
std::wstring existingStoreFolderPath(StoreFolder folder);
// folderPath + the identifier in decimal + extension (".scrap", ".comment",
// ".bmp"). Creates nothing; for callers that built the folder path once.
std::wstring entryFilePath(const std::wstring& folderPath, uint32_t id, const wchar_t* extension);

// The identifiers of the files in the folder that are named exactly as
// entryFilePath names them with this extension (letter case aside), sorted.
// A missing folder or one without such files gives an empty list; a folder
// that cannot be enumerated gives nothing.
std::optional<std::vector<uint32_t>> entryIdsInFolder(const std::wstring& folderPath, const wchar_t* extension);
// The same for files of any of the extensions, in one pass over the folder;
// an identifier named by several files is listed once.
std::optional<std::vector<uint32_t>> entryIdsInFolder(const std::wstring& folderPath,
                                                      std::initializer_list<const wchar_t*> extensions);

// Entry file paths; each call creates its sub-folder when missing.
std::wstring historyTextPath(uint32_t id);
std::wstring stickyTextPath(uint32_t id);
std::wstring stickyCommentPath(uint32_t id);
std::wstring textBlockTextPath(uint32_t id);
std::wstring textBlockCommentPath(uint32_t id);
std::wstring screenshotPath(uint32_t id);

// Index and categories file paths in the plug-in folder.
std::wstring historyIndexPath();
std::wstring stickyIndexPath();
std::wstring textBlockIndexPath();
std::wstring screenshotIndexPath();
std::wstring categoriesPath();

// The Win32 calls writeFileAtomic makes, replaceable so tests can provoke
// sharing violations, short writes and failed renames without waiting.
struct FileWriteCalls {
    decltype(&::CreateFileW) createFile = &::CreateFileW;
    decltype(&::WriteFile) writeFile = &::WriteFile;
    decltype(&::FlushFileBuffers) flushFile = &::FlushFileBuffers;
    decltype(&::MoveFileExW) moveFile = &::MoveFileExW;
    decltype(&::Sleep) sleep = &::Sleep;
};
const FileWriteCalls& realFileWriteCalls();

constexpr int atomicWriteAttempts = 5;
constexpr DWORD atomicWriteRetryDelayMs = 50;

// Whether a replace must survive a power cut: Durable flushes the temporary
// file to the disk before the rename and renames with write-through, so the
// target is its old or its new content after the machine stops, not a file
// of zeros. Fast survives the death of the process only.
enum class Durability { Durable, Fast };

// Writes the bytes to path + ".tmp" and renames that onto the path, with up
// to five attempts (50 ms apart) for the create and for the rename. Returns
// false when the file could not be created, written completely, flushed or
// renamed; the target then keeps its old content and no temporary file is left.
bool writeFileAtomic(const std::wstring& path, const void* bytes, size_t byteCount,
                     Durability durability = Durability::Durable,
                     const FileWriteCalls& calls = realFileWriteCalls());

// Consecutive parts of a file's content, written one after the other, so a
// large text gets a signature in front without a second copy of it in memory.
struct FilePart {
    const void* bytes;
    size_t size;
};
// The same for content given in parts.
bool writeFileAtomic(const std::wstring& path, std::initializer_list<FilePart> parts,
                     Durability durability = Durability::Durable,
                     const FileWriteCalls& calls = realFileWriteCalls());

constexpr unsigned long long maxTextEntryFileBytes = 0x10000000;  // 256 MiB
// The longest text an entry file can hold and be read back: the signature
// and the text together stay within maxTextEntryFileBytes.
constexpr size_t maxEntryTextChars = maxTextEntryFileBytes / sizeof(wchar_t) - 1;

// A text entry file: FF FE, then the UTF-16LE code units as held. Returns
// false when the write failed (the old file stays) or the text is longer
// than maxEntryTextChars, which readTextFile could not read back.
bool writeTextFile(const std::wstring& path, const std::wstring& text,
                   Durability durability = Durability::Durable);
// For comment files: an empty text deletes the file (a missing file is no
// error), any other text is written with writeTextFile. Returns whether the
// file now holds the text (or is gone).
bool writeOrDeleteTextFile(const std::wstring& path, const std::wstring& text);
// The text as UTF-8 without signature (index and categories files). Returns
// false when it could not be converted or written; the old file then stays.
bool writeUtf8File(const std::wstring& path, const std::wstring& text,
                   Durability durability = Durability::Durable);

// Reads a text entry file, dropping a leading U+FEFF. Returns the empty
// string when the file cannot be opened or read, or is smaller than 2 or
// larger than maxTextEntryFileBytes bytes.
std::wstring readTextFile(const std::wstring& path);

// Delete helpers; a missing file is no error and nothing is reported.
void deleteHistoryFile(uint32_t id);
void deleteScreenshotFile(uint32_t id);
void deleteStickyFiles(uint32_t id);     // text, then comment
void deleteTextBlockFiles(uint32_t id);  // text, then comment

// Removes the temporary files a replace left behind when its process died
// between creating and renaming them: "<file>.tmp" in the four entry folders
// and the store's own "Tindral_*.tmp" in the plug-in folder. Only the
// store's writer may call it: no other process writes these folders, so no
// temporary file is in use. Returns how many were removed.
int deleteLeftoverTemporaryFiles();

// Bytes on disk per area, for the overview. A file or folder that cannot be
// examined counts 0.
uint64_t historyDiskUsage();
uint64_t pinnedDiskUsage();  // pinned entries, categories and text blocks
uint64_t screenshotDiskUsage();
