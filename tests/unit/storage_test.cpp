// Entry files on disk: paths, the atomic replace with its retries, the text
// and UTF-8 writers, the entry-file reader, delete helpers and disk usage.
#include "shared/win_handles.h"
#include "support/store_files.h"
#include "unit/store_folder_fixture.h"
#include "wfx/capture/text_capture.h"
#include "wfx/store/storage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using StorageTest = StoreFolderTest;

// ---- paths ------------------------------------------------------------------

TEST_F(StorageTest, EntryPathsNameTheIdInTheirFolderAndCreateIt) {
    struct Case {
        std::wstring (*path)(uint32_t);
        uint32_t id;
        std::wstring expected;
    };
    const Case cases[] = {
        {historyTextPath, 17, L"history\\17.scrap"},
        {stickyTextPath, 0, L"sticky\\0.scrap"},
        {stickyCommentPath, 4294967295u, L"sticky\\4294967295.comment"},
        {textBlockTextPath, 205, L"textbaustein\\205.scrap"},
        {textBlockCommentPath, 205, L"textbaustein\\205.comment"},
        {screenshotPath, 3, L"screenshots\\3.bmp"},
    };
    for (const Case& c : cases) {
        // The folder is the part before the backslash: history\17.scrap gives history.
        const std::wstring folder = c.expected.substr(0, c.expected.find(L'\\'));
        ASSERT_FALSE(dir.exists(folder));
        EXPECT_EQ(c.path(c.id), dir.file(c.expected));
        EXPECT_TRUE(dir.exists(folder)) << "building the path creates " << toUtf8(folder);
        // Sticky and textbaustein each appear in two rows, and every row needs its folder to be
        // absent at first. RemoveDirectoryW only removes an empty folder, so this also relies on
        // the path functions creating no file.
        RemoveDirectoryW(dir.file(folder).c_str());
    }
}

TEST_F(StorageTest, IndexPathsLieInThePluginFolder) {
    EXPECT_EQ(historyIndexPath(), dir.file(L"Tindral_history.json"));
    EXPECT_EQ(stickyIndexPath(), dir.file(L"Tindral_sticky.json"));
    EXPECT_EQ(textBlockIndexPath(), dir.file(L"Tindral_textbaustein.json"));
    EXPECT_EQ(screenshotIndexPath(), dir.file(L"Tindral_screenshots.json"));
    EXPECT_EQ(categoriesPath(), dir.file(L"Tindral_sticky_categories.txt"));
}

TEST_F(StorageTest, EntryIdsInFolderListsOnlyCanonicalEntryNames) {
    const std::wstring folder = storeFolderPath(StoreFolder::Sticky);
    EXPECT_EQ(entryIdsInFolder(folder, L".comment"), std::vector<uint32_t>{});
    EXPECT_EQ(entryIdsInFolder(dir.file(L"missing\\"), L".comment"), std::vector<uint32_t>{});
    // A canonical name is the id in decimal without leading zeros, within 32 bits, followed
    // directly by the extension. So 020 is skipped and 4294967296, one above the largest id, is
    // too. The case of the extension does not matter: 7.COMMENT counts.
    for (const wchar_t* name : {L"20.comment", L"7.COMMENT", L"0.comment", L"4294967295.comment", L"020.comment",
                                L"x.comment", L"4294967296.comment", L"5.comment.tmp", L"6.scrap", L".comment",
                                L"1 .comment", L"20.scrap"}) {
        ASSERT_TRUE(dir.writeBytes(L"sticky\\" + std::wstring(name), "\xFF\xFEx\0"));
    }
    // A folder is not an entry, even when its name looks like one: 9 is missing from the lists
    // below.
    ASSERT_TRUE(dir.makeFolder(L"sticky\\9.comment"));
    // Ids come back in numeric order, not in the order of the names as text, where 20 would stand
    // before 7.
    EXPECT_EQ(entryIdsInFolder(folder, L".comment"), (std::vector<uint32_t>{0, 7, 20, 4294967295u}));
    EXPECT_EQ(entryIdsInFolder(folder, L".scrap"), (std::vector<uint32_t>{6, 20}));
    // Several extensions in one pass; 20 is named by two files and listed once.
    EXPECT_EQ(entryIdsInFolder(folder, {L".scrap", L".comment", L".bmp"}),
              (std::vector<uint32_t>{0, 6, 7, 20, 4294967295u}));
    EXPECT_EQ(entryIdsInFolder(dir.file(L"missing\\"), {L".scrap", L".bmp"}), std::vector<uint32_t>{});
}

// ---- text entry files -------------------------------------------------------

TEST_F(StorageTest, TextFileIsSignatureAndUtf16AsHeld) {
    writeTextFile(historyTextPath(1), L"a\r\nb\x00e9\xD83D\xDE00");
    // Seven UTF-16 units make 14 bytes, plus 2 for the signature: 16. The length is given because
    // the bytes contain NULs. The literal is split after \xFE since the letter a would otherwise
    // be read as another hex digit.
    EXPECT_EQ(bytesOf(L"history\\1.scrap"),
              std::string("\xFF\xFE" "a\0\r\0\n\0b\0\xE9\0\x3D\xD8\x00\xDE", 16));
    writeTextFile(historyTextPath(1), L"z");  // a shorter text leaves no tail behind
    EXPECT_EQ(bytesOf(L"history\\1.scrap"), std::string("\xFF\xFEz\0", 4));
    writeTextFile(historyTextPath(2), L"");
    // An empty text still gets a file, holding just the two signature bytes. Compare
    // writeOrDeleteTextFile, which removes the file instead.
    EXPECT_EQ(bytesOf(L"history\\2.scrap"), "\xFF\xFE");
    EXPECT_EQ(readTextFile(historyTextPath(2)), L"");
    EXPECT_FALSE(dir.exists(L"history\\1.scrap.tmp"));
}

TEST_F(StorageTest, ReadTextFileTakesWhatTheBytesHold) {
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring expected;
    };
    // One leading signature is removed if present, and the rest is read as whole two-byte units.
    // Three bytes without a signature give 3 / 2 = 1 unit, and the odd byte is dropped. A second
    // signature is kept as the character U+FEFF.
    const Case cases[] = {
        {"empty file", "", L""},
        {"one byte", "\xFF", L""},
        {"signature only", "\xFF\xFE", L""},
        {"signature and text", utf16EntryFile(L"hi\r\n"), L"hi\r\n"},
        {"no signature", utf16le(L"hi"), L"hi"},
        {"three bytes read one unit", std::string("A\0B", 3), L"A"},
        {"odd tail dropped", utf16EntryFile(L"ok") + "x", L"ok"},
        {"only the first signature removed", "\xFF\xFE\xFF\xFE" + utf16le(L"x"), L"\xFEFFx"},
        {"embedded NUL kept", utf16le(std::wstring(L"a\0b", 3)), std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dir.writeBytes(L"case.scrap", c.bytes));
        EXPECT_EQ(readTextFile(dir.file(L"case.scrap")), c.expected) << c.name;
    }
    // A missing file reads like an empty one, so the result alone does not tell a caller which it
    // was.
    EXPECT_EQ(readTextFile(dir.file(L"missing.scrap")), L"");
}

TEST_F(StorageTest, ReadTextFileRefusesFilesAbove256MiB) {
    const std::wstring path = dir.file(L"huge.scrap");
    {
        UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        DWORD done = 0;
        // The file starts with a valid text, so a reader that ignored the limit would not return
        // an empty string.
        ASSERT_TRUE(WriteFile(file.get(), "\xFF\xFEh\0", 4, &done, nullptr));
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(maxTextEntryFileBytes) + 1;
        // Moving the end of the file sets its size without writing 256 MiB of data. The block then
        // closes the handle, which matters because it shares nothing: left open, it would make the
        // read fail for a different reason than the size.
        ASSERT_TRUE(SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.get()));
    }
    EXPECT_EQ(readTextFile(path), L"");
    DeleteFileW(path.c_str());
}

// A text the entry file cannot hold would be written, then dropped at the
// next start: the capture refuses it whatever max_chars says.
TEST(CaptureLimit, TextsAnEntryFileCannotHoldAreTooLongWhateverMaxCharsSays) {
    // Both limits are inclusive: with max_chars 1000000 a text of that length passes and one more
    // character is too long. A max_chars of 0 sets no limit of its own, yet maxEntryTextChars
    // still applies, as it does for -1 and for the largest int.
    const struct {
        size_t length;
        int maxChars;
        bool tooLong;
    } cases[] = {
        {maxEntryTextChars, 0, false},
        {maxEntryTextChars + 1, 0, true},
        {maxEntryTextChars + 1, -1, true},
        {maxEntryTextChars + 1, 2147483647, true},
        {maxEntryTextChars, 2147483647, false},
        {1000001, 1000000, true},
        {1000000, 1000000, false},
        {5, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exceedsMaxChars(c.length, c.maxChars), c.tooLong) << c.length << " with max_chars " << c.maxChars;
    }
}

TEST_F(StorageTest, ReadTextFileFailsWhileAnotherHandleWrites) {
    writeTextFile(stickyTextPath(4), L"text");
    // This handle permits other readers and writers, so the refusal comes from the reader's side:
    // it does not share write access, and Windows then fails its open while a writer exists. That
    // keeps it from reading a text half written.
    UniqueFile writer(CreateFileW(stickyTextPath(4).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer);
    // An empty result can thus also mean that the file is busy. Its content is untouched, as the
    // read after the release shows.
    EXPECT_EQ(readTextFile(stickyTextPath(4)), L"");
    writer.reset();
    EXPECT_EQ(readTextFile(stickyTextPath(4)), L"text");
}

TEST_F(StorageTest, EmptyCommentDeletesTheFileAndTextRecreatesIt) {
    const std::wstring path = stickyCommentPath(8);
    writeOrDeleteTextFile(path, L"note");
    EXPECT_EQ(bytesOf(L"sticky\\8.comment"), utf16EntryFile(L"note"));
    // No comment is represented by no file, so an empty text must not leave a signature-only file
    // behind.
    writeOrDeleteTextFile(path, L"");
    EXPECT_FALSE(dir.exists(L"sticky\\8.comment"));
    writeOrDeleteTextFile(path, L"");  // already gone: nothing happens
    EXPECT_FALSE(dir.exists(L"sticky\\8.comment"));
    EXPECT_FALSE(dir.exists(L"sticky\\8.comment.tmp"));
    writeOrDeleteTextFile(path, L"again");
    EXPECT_EQ(readTextFile(path), L"again");
}

TEST_F(StorageTest, Utf8FileHasNoSignature) {
    // The e with acute accent takes two bytes in UTF-8, C3 A9. A lone surrogate has no UTF-8 form,
    // so its replacement character is written as EF BF BD and the text after it survives.
    writeUtf8File(categoriesPath(), L"\x00e9\\x\r\n\xD800.");  // lone surrogate becomes U+FFFD
    EXPECT_EQ(bytesOf(L"Tindral_sticky_categories.txt"), "\xC3\xA9\\x\r\n\xEF\xBF\xBD.");
    // Empty text here means a file of zero bytes: neither a signature, as writeTextFile leaves,
    // nor a deletion.
    writeUtf8File(categoriesPath(), L"");
    EXPECT_EQ(bytesOf(L"Tindral_sticky_categories.txt"), "");
}

// ---- atomic replace -----------------------------------------------------------

// Scripted failures of the Win32 calls behind writeFileAtomic.
struct Script {
    int createFailures = 0;  // the first n creates fail
    int moveFailures = 0;    // the first n renames fail
    bool writeFails = false;
    bool shortWrite = false;  // WriteFile succeeds but writes one byte less
    bool flushFails = false;
    // These count every call, including the ones scripted to fail.
    int creates = 0, writes = 0, flushes = 0, moves = 0;
    DWORD moveFlags = 0;
    // The requested waits are recorded instead of slept, which keeps the retry cases fast.
    std::vector<DWORD> sleeps;
    std::wstring createdPath;
    // The start value differs from the expected share mode 0, so a create that was not recorded
    // cannot pass for a correct one.
    DWORD createdShare = 0xFFFFFFFF;
    DWORD createdDisposition = 0;
};
// The replacements are plain function pointers in the shape of the Win32 calls and carry no
// context, so the script has to be global. A test must assign it before each write, or old counts
// and failures carry over.
Script script;

HANDLE WINAPI scriptedCreate(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE templateFile) {
    // The counter goes up before the comparison: with createFailures 4, attempts 1 to 4 fail and
    // the fifth reaches CreateFileW.
    if (++script.creates <= script.createFailures) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    script.createdPath = name;
    script.createdShare = share;
    script.createdDisposition = disposition;
    return CreateFileW(name, access, share, security, disposition, flags, templateFile);
}

BOOL WINAPI scriptedWrite(HANDLE file, LPCVOID data, DWORD count, LPDWORD done, LPOVERLAPPED overlapped) {
    ++script.writes;
    if (script.writeFails) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    // The short write reports success: of the 11 bytes of "new content" only 10 are written, and
    // just the count in done reveals it.
    return WriteFile(file, data, script.shortWrite ? count - 1 : count, done, overlapped);
}

BOOL WINAPI scriptedFlush(HANDLE file) {
    ++script.flushes;
    if (script.flushFails) {
        SetLastError(ERROR_IO_DEVICE);
        return FALSE;
    }
    return FlushFileBuffers(file);
}

BOOL WINAPI scriptedMove(LPCWSTR from, LPCWSTR to, DWORD flags) {
    // The flags are noted before the failure check, so they are known even when the rename is made
    // to fail.
    script.moveFlags = flags;
    if (++script.moves <= script.moveFailures) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A call that is not scripted to fail does the real work, so the tests can check the files on
    // disk as well as the counters.
    return MoveFileExW(from, to, flags);
}

void WINAPI scriptedSleep(DWORD ms) {
    script.sleeps.push_back(ms);
}

FileWriteCalls scriptedCalls() {
    FileWriteCalls calls;
    calls.createFile = scriptedCreate;
    calls.writeFile = scriptedWrite;
    calls.flushFile = scriptedFlush;
    calls.moveFile = scriptedMove;
    calls.sleep = scriptedSleep;
    return calls;
}

TEST_F(StorageTest, AtomicWriteRetriesAndNeverLeavesAPartialFile) {
    struct Case {
        const char* name;
        Script setup;
        bool succeeds;
        int creates, writes, moves;
        size_t sleeps;
    };
    // Starts from a default Script and applies one change, so a row names only the failure it is
    // about.
    auto with = [](auto change) {
        Script s;
        change(s);
        return s;
    };
    // Create and rename each get five attempts, and a wait follows every failed one, the last
    // included: four failures mean 4 waits, five mean 5. A failed or short write is not retried
    // and ends before the rename, so moves stays 0.
    const Case cases[] = {
        {"first try", Script{}, true, 1, 1, 1, 0},
        {"create succeeds on the fifth attempt", with([](Script& s) { s.createFailures = 4; }), true, 5, 1, 1, 4},
        {"create fails five times", with([](Script& s) { s.createFailures = 5; }), false, 5, 0, 0, 5},
        {"write fails", with([](Script& s) { s.writeFails = true; }), false, 1, 1, 0, 0},
        {"short write", with([](Script& s) { s.shortWrite = true; }), false, 1, 1, 0, 0},
        {"rename succeeds on the fifth attempt", with([](Script& s) { s.moveFailures = 4; }), true, 1, 1, 5, 4},
        {"rename fails five times", with([](Script& s) { s.moveFailures = 5; }), false, 1, 1, 5, 5},
    };
    const std::wstring target = dir.file(L"Tindral_history.json");
    const std::string fresh = "new content";
    for (const Case& c : cases) {
        // Each case needs the old file back, since a successful one before it has replaced the
        // content.
        ASSERT_TRUE(dir.writeBytes(L"Tindral_history.json", "old"));
        script = c.setup;
        EXPECT_EQ(writeFileAtomic(target, fresh.data(), fresh.size(), Durability::Durable, scriptedCalls()), c.succeeds) << c.name;
        EXPECT_EQ(bytesOf(L"Tindral_history.json"), c.succeeds ? fresh : "old") << c.name;
        // The temporary file has to be gone after failures too, whether the write or the rename
        // broke off.
        EXPECT_FALSE(dir.exists(L"Tindral_history.json.tmp")) << c.name;
        EXPECT_EQ(script.creates, c.creates) << c.name;
        EXPECT_EQ(script.writes, c.writes) << c.name;
        EXPECT_EQ(script.moves, c.moves) << c.name;
        EXPECT_EQ(script.sleeps, std::vector<DWORD>(c.sleeps, 50)) << c.name;
        // The recorded fields are filled only when a create got through. With five creates and
        // five failures they still hold their start values.
        if (script.creates > script.createFailures) {
            EXPECT_EQ(script.createdPath, target + L".tmp") << c.name;
            // Share mode 0 keeps others from opening the unfinished file, and CREATE_ALWAYS
            // overwrites a temporary file left over from before.
            EXPECT_EQ(script.createdShare, 0u) << c.name;
            EXPECT_EQ(script.createdDisposition, DWORD(CREATE_ALWAYS)) << c.name;
        }
    }
}

// A durable replace reaches the disk before the rename, so a power cut leaves
// the old or the new file; a fast one skips both the flush and write-through.
TEST_F(StorageTest, DurableWriteFlushesBeforeTheRenameAndAFailedFlushKeepsTheOldFile) {
    struct Case {
        const char* name;
        Durability durability;
        bool flushFails;
        bool succeeds;
        int flushes, moves;
        DWORD moveFlags;
    };
    // The flush failure has to stop the write before the rename, hence 1 flush and 0 moves, with
    // the old content still in place. Fast differs from durable in two points: no flush and no
    // write-through flag.
    const Case cases[] = {
        {"durable", Durability::Durable, false, true, 1, 1, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH},
        {"durable, flush fails", Durability::Durable, true, false, 1, 0, 0},
        {"fast", Durability::Fast, false, true, 0, 1, MOVEFILE_REPLACE_EXISTING},
    };
    const std::wstring target = dir.file(L"Tindral_sticky.json");
    const std::string fresh = "new content";
    for (const Case& c : cases) {
        ASSERT_TRUE(dir.writeBytes(L"Tindral_sticky.json", "old"));
        script = Script{};
        script.flushFails = c.flushFails;
        EXPECT_EQ(writeFileAtomic(target, fresh.data(), fresh.size(), c.durability, scriptedCalls()), c.succeeds)
            << c.name;
        EXPECT_EQ(bytesOf(L"Tindral_sticky.json"), c.succeeds ? fresh : "old") << c.name;
        EXPECT_FALSE(dir.exists(L"Tindral_sticky.json.tmp")) << c.name;
        EXPECT_EQ(script.flushes, c.flushes) << c.name;
        EXPECT_EQ(script.moves, c.moves) << c.name;
        if (c.moves > 0) {
            EXPECT_EQ(script.moveFlags, c.moveFlags) << c.name;
        }
    }
}

TEST_F(StorageTest, AtomicWriteOfNoBytesMakesAnEmptyFileWithoutWriting) {
    ASSERT_TRUE(dir.writeBytes(L"x.json", "old"));
    script = Script{};
    EXPECT_TRUE(writeFileAtomic(dir.file(L"x.json"), "", 0, Durability::Durable, scriptedCalls()));
    // With nothing to write, WriteFile is skipped, but the create and the rename still happen and
    // replace "old" with an empty file.
    EXPECT_EQ(script.writes, 0);
    EXPECT_EQ(bytesOf(L"x.json"), "");
}

TEST_F(StorageTest, AtomicWriteFailsAgainstARealLockAndKeepsTheOldFile) {
    const std::wstring target = historyTextPath(5);
    writeTextFile(target, L"old");
    // Held open without FILE_SHARE_DELETE: the target cannot be replaced.
    UniqueFile holder(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    // The signature and three units make 8 bytes; the explicit length is needed because of the
    // NULs between them.
    const std::string fresh("\xFF\xFEn\0e\0w\0", 8);
    // Nothing is scripted here: the rename meets a real open handle, and the call gives up while
    // it is still held.
    EXPECT_FALSE(writeFileAtomic(target, fresh.data(), fresh.size()));
    holder.reset();
    EXPECT_EQ(readTextFile(target), L"old");
    EXPECT_FALSE(dir.exists(L"history\\5.scrap.tmp"));
    // Listing the whole folder also rules out leftovers under some other temporary name.
    EXPECT_EQ(dir.list(L"history"), std::vector<std::wstring>{L"5.scrap"});
    // Once released, the same write goes through.
    EXPECT_TRUE(writeFileAtomic(target, fresh.data(), fresh.size()));
    EXPECT_EQ(readTextFile(target), L"new");
}

// ---- delete helpers -----------------------------------------------------------

TEST_F(StorageTest, DeleteHelpersRemoveExactlyTheEntrysFiles) {
    // Each kind gets a neighbour or a partner file: history 2, sticky 4 and screenshot 8 must
    // survive, while the comments of 3 and 5 must go with their texts.
    writeTextFile(historyTextPath(1), L"h");
    writeTextFile(historyTextPath(2), L"h");
    writeTextFile(stickyTextPath(3), L"s");
    writeTextFile(stickyCommentPath(3), L"c");
    writeTextFile(stickyTextPath(4), L"s");
    writeTextFile(textBlockTextPath(5), L"t");
    writeTextFile(textBlockCommentPath(5), L"c");
    writeTextFile(textBlockCommentPath(6), L"c");
    ASSERT_TRUE(dir.writeBytes(L"screenshots\\7.bmp", "BM"));
    ASSERT_TRUE(dir.writeBytes(L"screenshots\\8.bmp", "BM"));

    deleteHistoryFile(1);
    deleteStickyFiles(3);
    deleteTextBlockFiles(5);
    deleteScreenshotFile(7);
    deleteStickyFiles(99);  // nothing there: no effect
    // The missing text file must not keep the comment from being deleted; otherwise 6.comment
    // would show up in the listing below.
    deleteTextBlockFiles(6);  // comment without text

    using Names = std::vector<std::wstring>;
    EXPECT_EQ(dir.list(L"history"), Names{L"2.scrap"});
    EXPECT_EQ(dir.list(L"sticky"), Names{L"4.scrap"});
    EXPECT_EQ(dir.list(L"textbaustein"), Names{});
    EXPECT_EQ(dir.list(L"screenshots"), Names{L"8.bmp"});
}

// ---- disk usage ---------------------------------------------------------------

TEST_F(StorageTest, DiskUsageCountsTheAreasFiles) {
    // Missing index files and folders count as 0 and are no error.
    EXPECT_EQ(historyDiskUsage(), 0u);
    EXPECT_EQ(pinnedDiskUsage(), 0u);
    EXPECT_EQ(screenshotDiskUsage(), 0u);

    // The ASSERT sits in a lambda, so a failure leaves only the lambda and the test continues with
    // a smaller total.
    auto put = [&](const std::wstring& name, size_t size) { ASSERT_TRUE(dir.writeBytes(name, std::string(size, 'x'))); };
    put(L"Tindral_history.json", 10);
    put(L"history\\1.scrap", 100);
    put(L"history\\2.scrap", 50);
    put(L"history\\notes.txt", 1000);            // not *.scrap
    // Neither the folder, though its name ends in .scrap, nor the file inside it counts, because
    // subfolders are not searched.
    put(L"history\\folder.scrap\\3.scrap", 7);   // inside a folder
    put(L"Tindral_sticky.json", 7);
    put(L"Tindral_sticky_categories.txt", 3);
    put(L"sticky\\1.scrap", 20);
    put(L"sticky\\1.comment", 5);
    put(L"sticky\\1.scrap.tmp", 4);              // leftovers count in "*.*"
    put(L"Tindral_textbaustein.json", 9);
    put(L"textbaustein\\2.scrap", 30);
    put(L"Tindral_screenshots.json", 11);
    put(L"screenshots\\3.bmp", 200);
    put(L"screenshots\\3.bmp.tmp", 9);           // not *.bmp
    put(L"Tindral.ini", 500);                    // belongs to no area

    // The index plus the two texts: 10 + 100 + 50 = 160.
    EXPECT_EQ(historyDiskUsage(), 160u);
    // Sticky entries and text blocks count together, with both indexes and the categories: 7 + 3 +
    // 20 + 5 + 4 + 9 + 30 = 78.
    EXPECT_EQ(pinnedDiskUsage(), 78u);
    // The index and the one picture: 11 + 200 = 211, without the 9 bytes of the temporary file.
    EXPECT_EQ(screenshotDiskUsage(), 211u);
}

}  // namespace
