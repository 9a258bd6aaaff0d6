// Reading entries out: the UTF-8 hand-out, screenshots with their CRC
// announcement, the range file of text blocks, the linked-image pair of
// pinned entries, and the result codes.
#include "plugin_folder_fixture.h"
#include "support/temp_folder.h"
#include "wfx/capture/recent_images.h"
#include "wfx/core/crc32.h"
#include "wfx/frame/file_results.h"
#include "wfx/frame/get_file.h"
#include "wfx/store/storage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// When readFileBytes gives no value, the text "<missing>" stands in, so a comparison with expected
// content fails with a readable result instead of needing its own existence check.
std::string bytesAt(const std::wstring& path) { return readFileBytes(path).value_or("<missing>"); }

// A folder outside the temporary folder (copies there are not views).
class OutsideFolder {
public:
    OutsideFolder() {
        path_ = L"C:\\tindral_get_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount64());
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    // This also runs when a fatal assertion returns from the test early, so the copies do not stay
    // behind on the drive.
    ~OutsideFolder() { removeRecursively(path_); }
    std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// Each test fills the store s by hand and passes it to getFile directly; local is the target
// folder for the files handed out.
class GetFileTest : public PluginFolderFixture {
protected:
    void SetUp() override {
        PluginFolderFixture::SetUp();
        // The list of announced images is shared by the whole process, so it is emptied before and
        // after each test. Otherwise the checks for an empty list or exactly one announcement
        // would see another test's entries.
        recentImageWrites().clear();
        // The path ends in a backslash, so tests append a file name directly. It is built from the
        // fixture's folder, which is why the base SetUp has to run first.
        local = folder() + L"out\\";
        CreateDirectoryW(local.c_str(), nullptr);
    }
    void TearDown() override {
        recentImageWrites().clear();
        PluginFolderFixture::TearDown();
    }

    // The reference points into the vector. Adding another entry of the same kind may move the
    // elements and leave it dangling, so use it before the next add.
    HistoryEntry& addHistory(uint32_t id, const std::wstring& text) {
        HistoryEntry e;
        e.id = id;
        e.text = text;
        e.chars = static_cast<uint32_t>(text.size());
        s.history.push_back(e);
        return s.history.back();
    }
    StickyEntry& addSticky(uint32_t id, const std::wstring& text, const std::wstring& category) {
        StickyEntry e;
        e.id = id;
        e.text = text;
        e.category = category;
        s.sticky.push_back(e);
        return s.sticky.back();
    }
    TextBlock& addBlock(uint32_t id, const std::wstring& name, const std::wstring& text, uint32_t start,
                        uint32_t end) {
        TextBlock b;
        b.id = id;
        b.name = name;
        b.text = text;
        b.appendStart = start;
        b.appendEnd = end;
        s.textbaustein.push_back(b);
        return s.textbaustein.back();
    }
    // A screenshot record and, unless the bytes are empty, its image file.
    void addShot(uint32_t id, const std::wstring& category, const std::string& bytes) {
        // Records are appended, and the linked-image lookup takes the first match, so the order of
        // these calls stands for newest first.
        ScreenshotEntry shot;
        shot.id = id;
        shot.category = category;
        shot.size = static_cast<uint32_t>(bytes.size());
        s.screenshots.push_back(shot);
        if (!bytes.empty()) {
            // A fatal assertion needs a function returning void, and it leaves only this helper;
            // the calling test carries on after the recorded failure.
            ASSERT_TRUE(writeFileBytes(screenshotPath(id), bytes));
        }
    }

    EntryStore s;
    std::wstring local;
};

// ---- text entries -----------------------------------------------------------

TEST_F(GetFileTest, TextEntriesAreHandedOutAsUtf8WithSignature) {
    // The literal is split before the "e" because that letter is a hex digit and would otherwise
    // be read as part of the \x00DF escape. The byte strings in the table below are split before
    // "a" for the same reason.
    addHistory(3, L"Gr\x00FC\x00DF" L"e");
    addSticky(4, L"pinned \x20AC", L"Work");
    addBlock(5, L"block", L"a\r\nb", 0, 0);
    addHistory(6, L"");
    struct Case {
        std::wstring remote;
        std::string bytes;
    };
    // The number after the underscore picks the entry, and the name before it does not have to
    // match: "Gr-e_3" and "x_3" both give entry 3. Its two umlaut characters become C3 BC and C3
    // 9F after the signature EF BB BF. Entry 6 has no text and still gives the three signature
    // bytes.
    const Case cases[] = {
        {L"\\Gr-e_3.scrap", "\xEF\xBB\xBF\x47\x72\xC3\xBC\xC3\x9F\x65"},
        {L"\\! StickyScraps\\Work\\whatever_4.scrap", "\xEF\xBB\xBFpinned \xE2\x82\xAC"},
        {L"\\! Text blocks\\block_5.scrap", "\xEF\xBB\xBF" "a\r\nb"},
        {L"\\! Text blocks\\Draft\\block_5.scrap", "\xEF\xBB\xBF" "a\r\nb"},
        {L"\\! menu\\! Paths\\x_3.scrap", "\xEF\xBB\xBF\x47\x72\xC3\xBC\xC3\x9F\x65"},
        {L"\\scrap_6.scrap", "\xEF\xBB\xBF"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a fresh target name, since with flags 0 a file left by the case before
        // would turn the answer into FS_FILE_EXISTS.
        const std::wstring target = local + L"copy" + std::to_wstring(n++) + L".scrap";
        EXPECT_EQ(getFile(s, c.remote, target, 0), FS_FILE_OK) << toUtf8(c.remote);
        EXPECT_EQ(bytesAt(target), c.bytes) << toUtf8(c.remote);
    }
}

TEST_F(GetFileTest, LongTextsConvertLikeOneWholeConversion) {
    // Surrogate pairs right at the 16384-character piece boundary, and an
    // unpaired surrogate, must come out as a single conversion gives them.
    std::wstring text(16383, L'a');
    // After 16383 letters the pair fills positions 16383 and 16384 counted from zero, so its first
    // half ends the first piece and its second half would start the next one.
    text += L"\xD83D\xDE00";
    // The text now has 16385 characters; 16382 more make 32767, which puts the next pair across
    // the second boundary at 32768.
    text += std::wstring(16382, L'b');
    // The last \xD83D is followed by an ordinary letter and so has no partner. The \xDC00 further
    // down is the opposite case, a second half without a first.
    text += L"\xD83D\xDE01\xD83D";
    text += std::wstring(40000, L'\x00E9');
    text += L"\xDC00z";
    addHistory(8, text);
    ASSERT_EQ(getFile(s, L"\\x_8.scrap", local + L"long.scrap", 0), FS_FILE_OK);
    const std::string expected = "\xEF\xBB\xBF" + toUtf8(text);
    const std::string actual = bytesAt(local + L"long.scrap");
    EXPECT_EQ(actual.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of more than 110000
    // bytes each; the size check above already gives a readable hint.
    EXPECT_TRUE(actual == expected);
    // These two checks look at the expected bytes themselves. They make sure that toUtf8 really
    // kept the surrogate pair and replaced the unpaired half, so the comparison above means
    // something.
    EXPECT_NE(expected.find("\xF0\x9F\x98\x80"), std::string::npos);
    EXPECT_NE(expected.find("\xEF\xBF\xBD"), std::string::npos) << "an unpaired surrogate becomes U+FFFD";
}

TEST_F(GetFileTest, AnExistingLocalFileNeedsTheOverwriteFlag) {
    addHistory(3, L"new");
    const std::wstring target = local + L"there.scrap";
    ASSERT_TRUE(writeFileBytes(target, "old content"));
    // The move flag alone does not allow replacing a file; only FS_COPYFLAGS_OVERWRITE does.
    EXPECT_EQ(getFile(s, L"\\x_3.scrap", target, FS_COPYFLAGS_MOVE), FS_FILE_EXISTS);
    EXPECT_EQ(getFile(s, L"\\no such_99.scrap", target, 0), FS_FILE_EXISTS) << "checked before the entry";
    EXPECT_EQ(bytesAt(target), "old content");
    EXPECT_EQ(getFile(s, L"\\x_3.scrap", target, FS_COPYFLAGS_OVERWRITE), FS_FILE_OK);
    EXPECT_EQ(bytesAt(target), "\xEF\xBB\xBFnew");
}

TEST_F(GetFileTest, NamesThatAreNoEntryAreNotFound) {
    addHistory(3, L"text");
    addSticky(4, L"pinned", L"Work");
    // The rows cover the parent entry, a folder, a pinned entry under the wrong category, an
    // unknown number, a name without a number, an unknown folder, an empty path, and the number of
    // a text entry used under the screenshots.
    const std::wstring remotes[] = {L"\\..",        L"\\! Paths",     L"\\! StickyScraps\\Home\\p_4.scrap",
                                    L"\\x_99.scrap", L"\\x.scrap",    L"\\! Nothing\\x_3.scrap",
                                    L"",            L"\\! Screenshots\\x_3.bmp"};
    for (const std::wstring& remote : remotes) {
        EXPECT_EQ(getFile(s, remote, local + L"nf.scrap", 0), FS_FILE_NOTFOUND) << toUtf8(remote);
        // No file may be left after a refusal. It would also make the next round, which uses the
        // same target with flags 0, answer FS_FILE_EXISTS.
        EXPECT_FALSE(pathExists(local + L"nf.scrap")) << toUtf8(remote);
    }
}

TEST_F(GetFileTest, MovingLeavesTheEntryInTheStore) {
    addSticky(4, L"pinned", L"Work");
    // A move writes the same file and gives the same result as a copy. Taking the entry out of the
    // store is not part of getFile, as the checks below show.
    EXPECT_EQ(getFile(s, L"\\! StickyScraps\\Work\\p_4.scrap", local + L"moved.scrap", FS_COPYFLAGS_MOVE), FS_FILE_OK);
    ASSERT_EQ(s.sticky.size(), 1u);
    EXPECT_EQ(s.sticky[0].text, L"pinned");
    EXPECT_EQ(bytesAt(local + L"moved.scrap"), "\xEF\xBB\xBFpinned");
}

TEST_F(GetFileTest, ALocalFileThatCannotBeMadeIsAWriteError) {
    addHistory(3, L"text");
    // getFile does not create the missing parent folder, so making the file fails although the
    // entry was found.
    EXPECT_EQ(getFile(s, L"\\x_3.scrap", local + L"missing folder\\x.scrap", 0), FS_FILE_WRITEERROR);
}

// Lets the first `allowed` WriteFile calls through, then fails every one.
int writesAllowed = 0;
// Stands in for WriteFile through the call table given to getFile. On failure it behaves like the
// real function on a full disk: last error set, zero bytes written, FALSE returned.
BOOL WINAPI failingWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
    // The counter drops on failing calls too and goes below zero, so once the allowance is used up
    // each further write fails until a test sets it again.
    if (writesAllowed-- > 0) return WriteFile(file, data, size, written, overlapped);
    SetLastError(ERROR_DISK_FULL);
    if (written) *written = 0;
    return FALSE;
}

TEST_F(GetFileTest, AFailedWriteIsReportedAndLeavesNoPartialFile) {
    // In pieces of 16384 characters this text needs four writes after the signature: three full
    // ones and one of 848. Failing after 0, 1 or 2 writes therefore hits the start and the middle,
    // and 10 allowed writes are enough for all of it.
    addHistory(3, std::wstring(50000, L'x'));
    FileWriteCalls calls;
    calls.writeFile = failingWrite;
    for (int allowed : {0, 1, 2}) {  // the signature, the first piece, the second piece
        writesAllowed = allowed;
        EXPECT_EQ(getFile(s, L"\\x_3.scrap", local + L"full.scrap", 0, calls), FS_FILE_WRITEERROR) << allowed;
        // The partial file has to be gone for the next round as well, because the same path is
        // used again without the overwrite flag.
        EXPECT_FALSE(pathExists(local + L"full.scrap")) << allowed;
    }
    writesAllowed = 10;
    EXPECT_EQ(getFile(s, L"\\x_3.scrap", local + L"full.scrap", 0, calls), FS_FILE_OK);
    EXPECT_EQ(bytesAt(local + L"full.scrap").size(), 3u + 50000u);
}

// ---- screenshots ------------------------------------------------------------

TEST_F(GetFileTest, AScreenshotIsCopiedAndAnnouncedByItsCrc) {
    const std::string image = std::string("BM") + std::string(200, '\x11') + "tail";
    // An empty category puts the screenshot under "! Screenshots"; the one with a category is
    // reached through that category below "! StickyScraps".
    addShot(7, L"", image);
    addShot(8, L"Work", "BMpinned");
    EXPECT_EQ(getFile(s, L"\\! Screenshots\\mspaint_7.bmp", local + L"a.bmp", 0), FS_FILE_OK);
    EXPECT_EQ(bytesAt(local + L"a.bmp"), image);
    ASSERT_EQ(recentImageWrites().size(), 1u);
    // The checksum covers the complete file, here 2 + 200 + 4 = 206 bytes, exactly as they were
    // handed out.
    EXPECT_EQ(recentImageWrites().back().checksum, crc32Of(image.data(), image.size()));
    EXPECT_TRUE(imageRecentlyWritten(crc32Of(image.data(), image.size())));

    EXPECT_EQ(getFile(s, L"\\! StickyScraps\\Work\\Screenshot_8.bmp", local + L"b.bmp", FS_COPYFLAGS_MOVE), FS_FILE_OK);
    EXPECT_EQ(bytesAt(local + L"b.bmp"), "BMpinned");
    // The latest announcement is the last element. The 8 is the length of "BMpinned" without its
    // terminating zero.
    EXPECT_EQ(recentImageWrites().back().checksum, crc32Of("BMpinned", 8));
    EXPECT_EQ(s.screenshots.size(), 2u);
}

TEST_F(GetFileTest, AScreenshotWithoutItsImageIsAReadError) {
    // Empty bytes create the record but no image file. The name is therefore found, and the answer
    // is a read error rather than FS_FILE_NOTFOUND.
    addShot(7, L"", "");
    EXPECT_EQ(getFile(s, L"\\! Screenshots\\x_7.bmp", local + L"a.bmp", 0), FS_FILE_READERROR);
    EXPECT_TRUE(recentImageWrites().empty());
    EXPECT_FALSE(pathExists(local + L"a.bmp"));
}

// ---- range file ---------------------------------------------------------------

class RangeFileTest : public GetFileTest {
protected:
    void TearDown() override {
        // Range files lie directly in the temporary folder and are named by entry number alone, so
        // they are removed here one by one.
        for (uint32_t id : {900009u, 900010u}) DeleteFileW(rangeFilePath(id).c_str());
        GetFileTest::TearDown();
    }
};

TEST_F(RangeFileTest, ATextBlockLeavesItsLastFragmentRange) {
    addBlock(900009, L"b", std::wstring(30, L'x'), 10, 25);
    // A file left by an earlier run could already hold "10,25"; deleting it first proves that this
    // call wrote it.
    DeleteFileW(rangeFilePath(900009).c_str());
    ASSERT_EQ(getFile(s, L"\\! Text blocks\\b_900009.scrap", local + L"b.scrap", 0), FS_FILE_OK);
    EXPECT_EQ(rangeFilePath(900009), temporaryFolder() + L"Tindral_range_900009.txt");
    EXPECT_EQ(bytesAt(rangeFilePath(900009)), "10,25");

    s.textbaustein[0].appendStart = 0;
    s.textbaustein[0].appendEnd = 7;
    // The overwrite flag is needed for b.scrap, which exists by now. A start of 0 with an end of 7
    // still counts as a range.
    ASSERT_EQ(getFile(s, L"\\! Text blocks\\b_900009.scrap", local + L"b.scrap", FS_COPYFLAGS_OVERWRITE), FS_FILE_OK);
    EXPECT_EQ(bytesAt(rangeFilePath(900009)), "0,7") << "an older range file is replaced";
}

TEST_F(RangeFileTest, NoRangeFileWithoutARangeOrWithHighlightingOff) {
    addBlock(900009, L"b", L"text", 0, 0);
    addBlock(900010, L"c", L"text", 1, 3);
    addSticky(11, L"pinned", L"Work");
    addHistory(12, L"hist");
    for (uint32_t id : {900009u, 900010u, 11u, 12u}) DeleteFileW(rangeFilePath(id).c_str());
    // With the setting at 0 even block 900010, which has the range 1 to 3, leaves no file.
    writeSettings(L"[textbaustein]\nhighlight_last_append=0\n");
    EXPECT_EQ(getFile(s, L"\\! Text blocks\\b_900009.scrap", local + L"1.scrap", 0), FS_FILE_OK);
    EXPECT_EQ(getFile(s, L"\\! Text blocks\\c_900010.scrap", local + L"2.scrap", 0), FS_FILE_OK);
    EXPECT_EQ(getFile(s, L"\\! StickyScraps\\Work\\p_11.scrap", local + L"3.scrap", 0), FS_FILE_OK);
    EXPECT_EQ(getFile(s, L"\\h_12.scrap", local + L"4.scrap", 0), FS_FILE_OK);
    for (uint32_t id : {900009u, 900010u, 11u, 12u}) EXPECT_FALSE(pathExists(rangeFilePath(id))) << id;

    // A value of 2 switches highlighting on just as 1 would, and the change takes effect at the
    // next getFile.
    writeSettings(L"[textbaustein]\nhighlight_last_append=2\n");
    EXPECT_EQ(getFile(s, L"\\! Text blocks\\c_900010.scrap", local + L"2.scrap", FS_COPYFLAGS_OVERWRITE), FS_FILE_OK);
    EXPECT_EQ(bytesAt(rangeFilePath(900010)), "1,3");
}

TEST(RangeFileRuleTest, ARangeIsDueWhenEitherEndIsSetAndHighlightingIsOn) {
    struct Case {
        uint32_t start, end;
        bool highlight, due;
    };
    // Only 0 and 0 together mean that there is no range; 5 and 0 is still written. Highlighting
    // switched off overrides any range.
    const Case cases[] = {{10, 25, true, true}, {0, 5, true, true},  {5, 0, true, true},
                          {0, 0, true, false},  {10, 25, false, false}};
    for (const Case& c : cases) {
        TextBlock b;
        b.appendStart = c.start;
        b.appendEnd = c.end;
        EXPECT_EQ(wantsRangeFile(b, c.highlight), c.due) << c.start << "," << c.end << " " << c.highlight;
    }
    EXPECT_EQ(rangeFileText(10, 25), "10,25");
    // The largest 32-bit value must come out unsigned, not as -1.
    EXPECT_EQ(rangeFileText(0, 4294967295u), "0,4294967295");
}

// ---- linked-image pair --------------------------------------------------------

TEST_F(GetFileTest, AViewOfAPinnedEntryGetsTheNewestScreenshotOfItsCategory) {
    addSticky(4, L"pinned", L"Work");
    addShot(20, L"Home", "BMhome");
    // Number 21 stands before 22 in the store and is therefore the newest of "Work"; 20 comes
    // earlier but belongs to another category.
    addShot(21, L"Work", "BMnewest work");
    addShot(22, L"Work", "BMolder work");
    addShot(23, L"", "BMunpinned");
    const std::wstring view = local + L"Meeting_4.scrap";
    ASSERT_EQ(getFile(s, L"\\! StickyScraps\\Work\\Meeting_4.scrap", view, 0), FS_FILE_OK);
    EXPECT_EQ(bytesAt(view + L".linkedimage.bmp"), "BMnewest work");
    // The pointer file holds the full path of the image copy as plain UTF-8, with no signature and
    // no line end.
    EXPECT_EQ(bytesAt(view + L".image"), toUtf8(view + L".linkedimage.bmp"));
    EXPECT_TRUE(recentImageWrites().empty()) << "only screenshots handed out themselves are announced";
}

TEST_F(GetFileTest, TheTemporaryFolderIsComparedWithoutCase) {
    std::wstring upper = temporaryFolder();
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    std::wstring lower = temporaryFolder();
    CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    EXPECT_TRUE(isInsideFolder(upper + L"x\\a.scrap", temporaryFolder()));
    EXPECT_TRUE(isInsideFolder(lower + L"a.scrap", temporaryFolder()));
    EXPECT_FALSE(isInsideFolder(L"C:\\elsewhere\\a.scrap", temporaryFolder()));
    // The first three characters, such as "C:\", are only the beginning of the folder's path. A
    // path that is shorter than the folder is not inside it.
    EXPECT_FALSE(isInsideFolder(temporaryFolder().substr(0, 3), temporaryFolder()));
    // An empty folder contains nothing, although an empty prefix would fit every path.
    EXPECT_FALSE(isInsideFolder(L"C:\\a.scrap", L""));
}

TEST_F(GetFileTest, ACopyOutsideTheTemporaryFolderGetsNoPair) {
    addSticky(4, L"pinned", L"Work");
    addShot(21, L"Work", "BMwork");
    OutsideFolder outside;
    const std::wstring copy = outside.file(L"Meeting_4.scrap");
    ASSERT_EQ(getFile(s, L"\\! StickyScraps\\Work\\Meeting_4.scrap", copy, 0), FS_FILE_OK);
    EXPECT_EQ(bytesAt(copy), "\xEF\xBB\xBFpinned");
    EXPECT_FALSE(pathExists(copy + L".linkedimage.bmp"));
    EXPECT_FALSE(pathExists(copy + L".image"));
}

TEST_F(GetFileTest, NoPairWithoutAScreenshotOfTheCategoryOrForOtherKinds) {
    addSticky(4, L"pinned", L"Work");
    // The entry without a category and the unpinned screenshot 23 both have an empty category, and
    // that must not count as a match. Neither does "Work/Sub" count for "Work".
    addSticky(5, L"no category", L"");
    addShot(20, L"Home", "BMhome");
    addShot(23, L"", "BMunpinned");
    addShot(24, L"Work/Sub", "BMsub");
    addHistory(6, L"history");
    addBlock(7, L"block", L"text", 0, 0);
    const std::wstring remotes[] = {L"\\! StickyScraps\\Work\\p_4.scrap", L"\\! StickyScraps\\p_5.scrap",
                                    L"\\h_6.scrap", L"\\! Text blocks\\b_7.scrap"};
    int n = 0;
    for (const std::wstring& remote : remotes) {
        const std::wstring view = local + L"v" + std::to_wstring(n++) + L".scrap";
        ASSERT_EQ(getFile(s, remote, view, 0), FS_FILE_OK) << toUtf8(remote);
        EXPECT_FALSE(pathExists(view + L".linkedimage.bmp")) << toUtf8(remote);
        EXPECT_FALSE(pathExists(view + L".image")) << toUtf8(remote);
    }
}

TEST_F(GetFileTest, AMissingLinkedImageOrPointerFileLeavesNoHalfPair) {
    addSticky(4, L"pinned", L"Work");
    addShot(21, L"Work", "");  // image file missing
    const std::wstring view = local + L"a.scrap";
    // The pair is an extra: when it cannot be made, the entry itself is still handed out and the
    // result stays FS_FILE_OK.
    ASSERT_EQ(getFile(s, L"\\! StickyScraps\\Work\\p_4.scrap", view, 0), FS_FILE_OK);
    EXPECT_FALSE(pathExists(view + L".linkedimage.bmp"));
    EXPECT_FALSE(pathExists(view + L".image"));

    ASSERT_TRUE(writeFileBytes(screenshotPath(21), "BMwork"));
    const std::wstring blocked = local + L"b.scrap";
    // A folder already holding the pointer file's name makes creating that file fail, while the
    // image can now be read. The image copy must then not stay behind alone.
    ASSERT_TRUE(CreateDirectoryW((blocked + L".image").c_str(), nullptr));  // the pointer file cannot be created
    ASSERT_EQ(getFile(s, L"\\! StickyScraps\\Work\\p_4.scrap", blocked, 0), FS_FILE_OK);
    EXPECT_FALSE(pathExists(blocked + L".linkedimage.bmp"));
    EXPECT_EQ(bytesAt(blocked), "\xEF\xBB\xBFpinned");
}

TEST(LinkedScreenshotTest, IsTheFirstOfExactlyThatCategory) {
    EntryStore s;
    // The first pair spells out its type so that the braced ones after it can take it. For "Work"
    // the search passes over 1, which differs in case, and 2, which is a subcategory, and stops at
    // 3 before it reaches 4.
    for (auto [id, category] : {std::pair<uint32_t, const wchar_t*>{1, L"work"}, {2, L"Work/Old"}, {3, L"Work"},
                                {4, L"Work"}, {5, L""}}) {
        ScreenshotEntry shot;
        shot.id = id;
        shot.category = category;
        s.screenshots.push_back(shot);
    }
    ASSERT_NE(linkedScreenshot(s, L"Work"), nullptr);
    EXPECT_EQ(linkedScreenshot(s, L"Work")->id, 3u);
    EXPECT_EQ(linkedScreenshot(s, L"Work/Old")->id, 2u);
    EXPECT_EQ(linkedScreenshot(s, L"Home"), nullptr);
    EXPECT_EQ(linkedScreenshot(s, L""), nullptr);
}

}  // namespace
