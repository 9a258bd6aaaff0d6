/*
 * Checks how text files are decoded and read, first on byte strings in memory, then on real files
 * in a temporary folder. Two families are compared: decodeLocalText and readLocalTextFile report
 * success and an encoding and may fall back to ANSI, while decodeUtf8File and readUtf8File return
 * only text and turn invalid bytes into U+FFFD. The disk tests first write the files they need and
 * then read them back, including missing, locked, oversized and folder paths. readUtf8FileState
 * adds what an empty text alone cannot tell: whether the file was read, missing or unreadable. The
 * ANSI expectations hold only under code page 1252.
 */
#include "shared/text_files.h"

#include "shared/win_handles.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// A file of `size` bytes that begins with `start`; the rest is a sparse hole
// of zero bytes, so huge files cost no time to make.
bool makeSizedFile(const std::wstring& path, const std::string& start, long long size) {
    // Share mode 0 keeps everyone else out while this handle is open, so a test can read the file
    // only after the handle is closed.
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    if (!start.empty() && !WriteFile(file.get(), start.data(), static_cast<DWORD>(start.size()), &written, nullptr))
        return false;
    LARGE_INTEGER end{};
    // SetEndOfFile cuts or extends the file at the current position, so the pointer must be moved
    // first. A size below the length of `start` would cut `start` short.
    end.QuadPart = size;
    return SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
}

// The bytes are a std::string rather than a char pointer so that a row can hold NULs, provided it
// is built with an explicit length.
struct LocalTextCase {
    const char* name;
    std::string bytes;
    std::wstring text;
    TextEncoding encoding;
};

}  // namespace

TEST(DecodeLocalText, DetectsTheEncodingByTheFirstBytes) {
    ASSERT_EQ(GetACP(), 1252u) << "the ANSI cases below are written for code page 1252";
    // The signature is looked at first, then UTF-8 validity, and ANSI is what remains. In
    // "K\xE4se" the byte E4 opens a three-byte sequence but 's' does not continue it, so the text
    // is read as ANSI. After a UTF-8 signature the same stray E4 becomes U+FFFD and the encoding
    // stays Utf8.
    const LocalTextCase cases[] = {
        {"empty", "", L"", TextEncoding::Utf8},
        {"plain ASCII", "abc", L"abc", TextEncoding::Utf8},
        {"UTF-8 without signature", "K\xC3\xA4se", L"K\u00E4se", TextEncoding::Utf8},
        {"UTF-8 with signature", "\xEF\xBB\xBFK\xC3\xA4se", L"K\u00E4se", TextEncoding::Utf8},
        {"signature only", "\xEF\xBB\xBF", L"", TextEncoding::Utf8},
        {"after a signature nothing is checked", "\xEF\xBB\xBF\xE4", L"\uFFFD", TextEncoding::Utf8},
        {"UTF-16LE with signature", std::string("\xFF\xFEh\0\xE4\0", 6), L"h\u00E4", TextEncoding::Utf16Le},
        {"UTF-16LE odd last byte dropped", std::string("\xFF\xFEh\0i", 5), L"h", TextEncoding::Utf16Le},
        {"UTF-16LE signature only", "\xFF\xFE", L"", TextEncoding::Utf16Le},
        {"invalid UTF-8 read as ANSI", "K\xE4se", L"K\u00E4se", TextEncoding::Ansi},
        {"two signature bytes only are not a signature", "\xEF\xBB", L"\u00EF\u00BB", TextEncoding::Ansi},
        {"big-endian signature is not UTF-16LE", "\xFE\xFF", L"\u00FE\u00FF", TextEncoding::Ansi},
        {"line ends and NULs stay", std::string("a\r\n\0b\n", 6), std::wstring(L"a\r\n\0b\n", 6),
         TextEncoding::Utf8},
    };
    for (const auto& c : cases) {
        LocalTextFile decoded = decodeLocalText(c.bytes);
        EXPECT_TRUE(decoded.ok) << c.name;
        EXPECT_EQ(decoded.text, c.text) << c.name;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
    }
}

TEST(DecodeUtf8File, SkipsTheSignatureAndReplacesInvalidBytes) {
    // In the "non-ASCII" row the literal is split before "e" because a hex escape takes every hex
    // digit that follows: \x9Fe would be one oversized character.
    const struct {
        const char* name;
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"empty", "", L""},
        {"plain", "[\"a\"]\r\n", L"[\"a\"]\r\n"},
        {"non-ASCII", "Gr\xC3\xB6\xC3\x9F" "e", L"Gr\u00F6\u00DFe"},
        {"signature skipped", "\xEF\xBB\xBFx", L"x"},
        {"signature alone", "\xEF\xBB\xBF", L""},
        {"invalid byte is a replacement character, not ANSI", "a\x80z", L"a\uFFFDz"},
        {"NUL kept", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeUtf8File(c.bytes), c.text) << c.name;
}

class TextFilesOnDisk : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(TextFilesOnDisk, ReadsEachEncodingFromAFile) {
    // Ten bytes: two for the signature and two for each of the four characters. The explicit
    // length is needed because the literal contains NULs.
    ASSERT_TRUE(folder.writeBytes(L"utf16.txt", std::string("\xFF\xFEo\0k\0\r\0\n\0", 10)));
    ASSERT_TRUE(folder.writeBytes(L"bom.txt", "\xEF\xBB\xBF\xE2\x82\xAC"));
    // 0x80 can only continue a UTF-8 sequence, not start one, so this file is invalid UTF-8 from
    // its first byte.
    ASSERT_TRUE(folder.writeBytes(L"ansi.txt", "\x80 \xE4"));

    LocalTextFile utf16 = readLocalTextFile(folder.file(L"utf16.txt"));
    EXPECT_TRUE(utf16.ok);
    EXPECT_EQ(utf16.text, L"ok\r\n");
    EXPECT_EQ(utf16.encoding, TextEncoding::Utf16Le);

    LocalTextFile bom = readLocalTextFile(folder.file(L"bom.txt"));
    EXPECT_TRUE(bom.ok);
    EXPECT_EQ(bom.text, L"\u20AC");
    EXPECT_EQ(bom.encoding, TextEncoding::Utf8);
    EXPECT_EQ(readUtf8File(folder.file(L"bom.txt")), L"\u20AC");

    ASSERT_EQ(GetACP(), 1252u);
    LocalTextFile ansi = readLocalTextFile(folder.file(L"ansi.txt"));
    EXPECT_TRUE(ansi.ok);
    EXPECT_EQ(ansi.text, L"\u20AC \u00E4");
    EXPECT_EQ(ansi.encoding, TextEncoding::Ansi);
    // The same bytes give a different text here: this reader has no ANSI fallback, so 0x80 and
    // 0xE4 each become one replacement character.
    EXPECT_EQ(readUtf8File(folder.file(L"ansi.txt")), L"\uFFFD \uFFFD");
}

TEST_F(TextFilesOnDisk, MissingEmptyAndFolderPaths) {
    ASSERT_TRUE(folder.writeBytes(L"empty.txt", ""));
    ASSERT_TRUE(folder.makeFolder(L"sub"));

    LocalTextFile missing = readLocalTextFile(folder.file(L"nothing.txt"));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.text.empty());
    EXPECT_EQ(missing.encoding, TextEncoding::Utf8);
    // Missing, empty and folder paths all give the same empty text from readUtf8File. Only the
    // `ok` flag of readLocalTextFile separates the empty file from the other two.
    EXPECT_EQ(readUtf8File(folder.file(L"nothing.txt")), L"");

    LocalTextFile empty = readLocalTextFile(folder.file(L"empty.txt"));
    EXPECT_TRUE(empty.ok) << "an empty file is a readable, empty text";
    EXPECT_TRUE(empty.text.empty());
    EXPECT_EQ(empty.encoding, TextEncoding::Utf8);
    EXPECT_EQ(readUtf8File(folder.file(L"empty.txt")), L"");

    EXPECT_FALSE(readLocalTextFile(folder.file(L"sub")).ok);
    EXPECT_EQ(readUtf8File(folder.file(L"sub")), L"");
}

TEST_F(TextFilesOnDisk, ReadsAFileThatAnotherProgramHoldsOpenForWriting) {
    ASSERT_TRUE(folder.writeBytes(L"open.txt", "still here"));
    // This handle has write access and stays open during both reads. A reader that does not itself
    // allow FILE_SHARE_WRITE would get a sharing violation here, although the writer shares
    // reading.
    UniqueFile writer(CreateFileW(folder.file(L"open.txt").c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    ASSERT_TRUE(writer);
    LocalTextFile local = readLocalTextFile(folder.file(L"open.txt"));
    EXPECT_TRUE(local.ok);
    EXPECT_EQ(local.text, L"still here");
    EXPECT_EQ(readUtf8File(folder.file(L"open.txt")), L"still here");
}

TEST_F(TextFilesOnDisk, LocalTextFileSizeLimitIs64MiB) {
    const std::wstring atLimit = folder.file(L"at_limit.txt");
    const std::wstring overLimit = folder.file(L"over_limit.txt");
    // The limit is inclusive: a file of exactly this many bytes is read, one byte more is refused.
    // The cast comes before the + 1, so the sum is formed in the signed type that makeSizedFile
    // takes.
    ASSERT_TRUE(makeSizedFile(atLimit, "head", static_cast<long long>(maxLocalTextFileBytes)));
    ASSERT_TRUE(makeSizedFile(overLimit, "head", static_cast<long long>(maxLocalTextFileBytes) + 1));

    LocalTextFile over = readLocalTextFile(overLimit);
    // A file over the limit is refused as a whole; no shortened text is returned.
    EXPECT_FALSE(over.ok);
    EXPECT_TRUE(over.text.empty());
    EXPECT_EQ(over.encoding, TextEncoding::Utf8);

    LocalTextFile at = readLocalTextFile(atLimit);
    EXPECT_TRUE(at.ok);
    // "head" and the zero bytes after it are all ASCII, so each byte becomes one wchar_t and the
    // text length equals the file size. This also shows that reading does not stop at the first
    // NUL.
    ASSERT_EQ(at.text.size(), maxLocalTextFileBytes);
    EXPECT_EQ(at.text.substr(0, 4), L"head");
}

TEST_F(TextFilesOnDisk, Utf8FileSizeLimitIsOneByteBelow64MiB) {
    const std::wstring atLimit = folder.file(L"at_limit.json");
    const std::wstring overLimit = folder.file(L"over_limit.json");
    // The limit counts the bytes on disk, including the three signature bytes, which are then
    // missing from the text. Hence the expected length of maxUtf8FileBytes - 3, with '[' as the
    // first character.
    ASSERT_TRUE(makeSizedFile(atLimit, "\xEF\xBB\xBF[", static_cast<long long>(maxUtf8FileBytes)));
    ASSERT_TRUE(makeSizedFile(overLimit, "[", static_cast<long long>(maxUtf8FileBytes) + 1));

    EXPECT_EQ(readUtf8File(overLimit), L"");
    std::wstring at = readUtf8File(atLimit);
    ASSERT_EQ(at.size(), maxUtf8FileBytes - 3);
    EXPECT_EQ(at[0], L'[');
}

// The load must tell an index that is not there from one it could not read:
// only the first may be written afresh.
TEST_F(TextFilesOnDisk, StateTellsAMissingFileFromOneThatCannotBeRead) {
    ASSERT_TRUE(folder.writeBytes(L"index.json", "{\"id\":1}"));
    ASSERT_TRUE(folder.writeBytes(L"empty.json", ""));
    ASSERT_TRUE(folder.writeBytes(L"locked.json", "{\"id\":2}"));
    ASSERT_TRUE(folder.makeFolder(L"folder.json"));
    ASSERT_TRUE(makeSizedFile(folder.file(L"huge.json"), "{", static_cast<long long>(maxUtf8FileBytes) + 1));
    // Share mode 0 makes any other open of locked.json fail while this handle lives, so it is
    // taken after the file is written and must stay in scope until the loop ends.
    UniqueFile lock(CreateFileW(folder.file(L"locked.json").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock);

    // A missing parent folder counts as Missing, just like a missing file. An empty file is Read,
    // so empty text alone must not be taken as a sign of failure.
    const struct {
        const wchar_t* name;
        FileReadState state;
        std::wstring text;
    } cases[] = {
        {L"index.json", FileReadState::Read, L"{\"id\":1}"},
        {L"empty.json", FileReadState::Read, L""},
        {L"nothing.json", FileReadState::Missing, L""},
        {L"no folder\\index.json", FileReadState::Missing, L""},
        {L"locked.json", FileReadState::Unreadable, L""},
        {L"folder.json", FileReadState::Unreadable, L""},
        {L"huge.json", FileReadState::Unreadable, L""},
    };
    for (const auto& c : cases) {
        const Utf8FileRead read = readUtf8FileState(folder.file(c.name));
        EXPECT_EQ(read.state, c.state) << toUtf8(c.name);
        EXPECT_EQ(read.text, c.text) << toUtf8(c.name);
    }
}
