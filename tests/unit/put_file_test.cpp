// Writing entries in: pinned entries and pinned screenshots from local files,
// fragments of draft text blocks, the folders that store nothing, and the
// refusals (unknown folder, unreadable, oversized or unholdable files).
#include "plugin_folder_fixture.h"
#include "shared/text_files.h"
#include "shared/win_handles.h"
#include "support/store_files.h"
#include "support/temp_folder.h"
#include "wfx/frame/file_results.h"
#include "wfx/frame/put_file.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sends local files through putFile and checks where they land: in the EntryStore in memory, in an
// entry file named by its id, and in the index or category list read back from disk. The remote
// folder and the first bytes choose the kind: below the pinned folder a file becomes a text entry,
// or a screenshot if it begins with BM, while the text block folders append it to a draft. Refused
// files must leave the store and the lists as they were. bytesAt gives "<missing>" for an
// unreadable file, so a comparison fails with a readable message.
std::string bytesAt(const std::wstring& path) { return readFileBytes(path).value_or("<missing>"); }

// A file of the given size whose first bytes are `start`, the rest a hole
// (sparse: no disk space, written at once).
bool makeLargeFile(const std::wstring& path, const std::string& start, long long size) {
    // The handle is owned by a local object, so each early return below closes the file.
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    if (!WriteFile(file.get(), start.data(), static_cast<DWORD>(start.size()), &written, nullptr)) return false;
    LARGE_INTEGER end;
    end.QuadPart = size;
    // Moving the pointer past the written bytes and setting the end there extends the file without
    // writing the rest. The 64-bit offset allows sizes beyond 4 GiB.
    return SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
}

class PutFileTest : public PluginFolderFixture {
protected:
    void SetUp() override {
        PluginFolderFixture::SetUp();
        // A fixed first id makes the expected file names predictable, such as sticky\40.scrap, and
        // shows whether a refused file used up an id.
        s.nextId = 40;
    }
    // A local file to copy in, in a folder of its own.
    std::wstring localFile(const std::wstring& name, const std::string& bytes) {
        const std::wstring path = folder() + L"local\\" + name;
        // EXPECT is used because ASSERT cannot stand in a function that returns a value; a failed
        // write is reported and the test runs on.
        EXPECT_TRUE(writeFileBytes(path, bytes));
        return path;
    }
    // Takes a path relative to the plug-in's folder and returns the raw bytes, so encodings are
    // compared without decoding.
    std::string stored(const std::wstring& relative) const { return bytesAt(folder() + relative); }

    EntryStore s;
    FrameState f;
};

// ---- pinned entries -------------------------------------------------------------

TEST_F(PutFileTest, ATextFileBecomesAPinnedEntryInTheCategory) {
    // The file is UTF-8: the bytes C3 A4 must arrive as the single character U+00E4, with the line
    // break kept as it is.
    const std::wstring notes = localFile(L"notes.txt", "first line\r\nzweite Zeile \xC3\xA4");
    // The folder below the pinned root becomes the category. The file name serves neither as
    // category nor as comment.
    EXPECT_EQ(putFile(s, f, notes, L"\\! StickyScraps\\Work\\notes.txt"), FS_FILE_OK);
    ASSERT_EQ(s.sticky.size(), 1u);
    const StickyEntry& e = s.sticky[0];
    EXPECT_EQ(e.text, L"first line\r\nzweite Zeile \x00E4");
    EXPECT_EQ(e.category, L"Work");
    EXPECT_EQ(e.id, 40u);
    EXPECT_EQ(s.nextId, 41u);
    EXPECT_NE(e.time.dwHighDateTime, 0u);
    EXPECT_TRUE(e.source.empty() && e.sourcePath.empty() && e.comment.empty() && !e.edited);
    EXPECT_EQ(s.categories, std::vector<std::wstring>{L"Work"});

    // The stored file is UTF-16 whatever the encoding of the source. The lists are loaded from
    // disk again, because a correct store in memory would not prove that anything was saved.
    EXPECT_EQ(stored(L"sticky\\40.scrap"), utf16EntryFile(e.text));
    const std::vector<StickyObject> index = loadStickyIndex();
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].id, 40u);
    EXPECT_EQ(index[0].category, L"Work");
    EXPECT_EQ(loadCategories(), std::vector<std::wstring>{L"Work"});
}

TEST_F(PutFileTest, TwoLevelsOfCategoryAndAKnownCategoryIsNotAddedAgain) {
    // The remote folders Work\Old correspond to the category "Work/Old". It is already listed, so
    // the list must keep both its length and its order.
    s.categories = {L"Home", L"Work/Old"};
    const std::wstring notes = localFile(L"n.txt", "x");
    EXPECT_EQ(putFile(s, f, notes, L"\\! StickyScraps\\Work\\Old\\n.txt"), FS_FILE_OK);
    // The remote name does not identify an entry. The second copy gets the next id, 41, instead of
    // replacing entry 40.
    EXPECT_EQ(putFile(s, f, notes, L"\\! StickyScraps\\Work\\Old\\n.txt"), FS_FILE_OK) << "the same name again";
    ASSERT_EQ(s.sticky.size(), 2u);
    EXPECT_EQ(s.sticky[0].category, L"Work/Old");
    EXPECT_EQ(s.sticky[1].id, 41u) << "a second copy is a new entry, nothing is overwritten";
    EXPECT_EQ(s.categories, (std::vector<std::wstring>{L"Home", L"Work/Old"}));
}

TEST_F(PutFileTest, ThePinnedRootFilesIntoTheDefaultCategory) {
    const std::wstring notes = localFile(L"notes.txt", "text");
    EXPECT_EQ(putFile(s, f, notes, L"\\! StickyScraps\\notes.txt"), FS_FILE_OK);
    // The value stands between extra spaces and a trailing comment, and both have to be stripped
    // to give "Inbox". The change applies to the very next file.
    writeSettings(L"[sticky]\ndefault_category =  Inbox ; where new ones go\n");
    // The pinned folder is also reached through the menu folder and behaves the same there.
    EXPECT_EQ(putFile(s, f, notes, L"\\! menu\\! StickyScraps\\notes.txt"), FS_FILE_OK);
    ASSERT_EQ(s.sticky.size(), 2u);
    EXPECT_EQ(s.sticky[0].category, L"Unsortiert");
    EXPECT_EQ(s.sticky[1].category, L"Inbox");
    EXPECT_EQ(loadCategories(), (std::vector<std::wstring>{L"Unsortiert", L"Inbox"}));
}

TEST_F(PutFileTest, ARefusedFileLeavesTheCategoriesAsTheyWere) {
    // The category is recorded only once the file has been read, so a missing file leaves neither
    // the default category in the store nor a category file on disk.
    EXPECT_EQ(putFile(s, f, folder() + L"absent.txt", L"\\! StickyScraps\\absent.txt"), FS_FILE_READERROR);
    EXPECT_TRUE(s.sticky.empty());
    EXPECT_TRUE(s.categories.empty());
    EXPECT_FALSE(pathExists(folder() + L"Tindral_sticky_categories.txt"));
}

TEST_F(PutFileTest, EncodingsAreDecodedByTheLocalTextReader) {
    // The expected texts depend on this: in code page 1252 the byte E4 is U+00E4 and 80 is the
    // euro sign.
    ASSERT_EQ(GetACP(), 1252u) << "the ANSI case below is written for code page 1252";
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring text;
    };
    // E4 followed by "s" is not valid UTF-8, so that file is read as ANSI. The byte order mark
    // does not become part of the text. The case with a null gives its length of 3, since a plain
    // literal would end after "a". The literal before "e" is split because e is a hex digit and
    // would join the escape.
    const Case cases[] = {
        {"utf16.txt", utf16EntryFile(L"Gr\x00FC\x00DF" L"e \x20AC\r\n"), L"Gr\x00FC\x00DF" L"e \x20AC\r\n"},
        {"ansi.txt", "K\xE4se \x80", L"K\x00E4se \x20AC"},
        {"bom.txt", "\xEF\xBB\xBF\xC3\xA4", L"\x00E4"},
        {"zeros.txt", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases) {
        const std::wstring local = localFile(fromUtf8(c.name), c.bytes);
        ASSERT_EQ(putFile(s, f, local, L"\\! StickyScraps\\Enc\\x.txt"), FS_FILE_OK) << c.name;
        EXPECT_EQ(s.sticky.back().text, c.text) << c.name;
        // Reads the entry file back as well, so a character lost on writing is noticed.
        EXPECT_EQ(readTextFile(stickyTextPath(s.sticky.back().id)), c.text) << c.name;
    }
    // Both files go to the same draft: each is decoded by itself before joining, so a UTF-16
    // fragment and an ANSI one make one clean text.
    ASSERT_EQ(putFile(s, f, localFile(L"utf16.txt", utf16EntryFile(L"ab")), L"\\! Text blocks\\u.txt"), FS_FILE_OK);
    ASSERT_EQ(putFile(s, f, localFile(L"ansi.txt", "\xE4"), L"\\! Text blocks\\u.txt"), FS_FILE_OK);
    EXPECT_EQ(s.textbaustein.back().text, L"ab\r\n\r\n\x00E4");
}

// ---- screenshots ------------------------------------------------------------------

TEST_F(PutFileTest, ABmpBecomesAPinnedScreenshotAtTheFront) {
    // An entry that is already there shows that the new screenshot goes in front of it, unlike
    // pinned texts, which are appended.
    ScreenshotEntry older;
    older.id = 3;
    s.screenshots.push_back(older);
    // These 107 bytes end in nulls, so a copy that treated the image as a string would come out
    // too short.
    const std::string image = std::string("BM") + std::string(100, '\x7F') + std::string(5, '\0');
    const std::wstring shot = localFile(L"shot.bmp", image);
    EXPECT_EQ(putFile(s, f, shot, L"\\! StickyScraps\\Work\\shot.bmp"), FS_FILE_OK);
    ASSERT_EQ(s.screenshots.size(), 2u);
    const ScreenshotEntry& e = s.screenshots[0];
    EXPECT_EQ(e.id, 40u);
    EXPECT_EQ(e.category, L"Work");
    EXPECT_EQ(e.size, image.size());
    EXPECT_TRUE(e.source.empty() && e.sourcePath.empty());
    EXPECT_NE(e.time.dwHighDateTime, 0u);
    EXPECT_TRUE(s.sticky.empty());
    EXPECT_EQ(stored(L"screenshots\\40.bmp"), image);
    EXPECT_EQ(s.categories, std::vector<std::wstring>{L"Work"});
    const std::vector<ScreenshotObject> index = loadScreenshotIndex();
    // The index on disk has to hold both screenshots in the store's order, not just the new one.
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0].id, 40u);
    EXPECT_EQ(index[0].size, image.size());
    EXPECT_EQ(index[0].category, L"Work");
}

TEST_F(PutFileTest, OnlyTheTwoBytesBMMakeAnImage) {
    const std::string png = "\x89PNG\r\n\x1A\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool image;
        bool stored;  // an empty file is no image and no text worth keeping
    };
    // The content decides, not the extension: "BM" in a .txt file is an image, while a lone "B" or
    // a lower-case "bm" in a .bmp file is text.
    const Case cases[] = {{"a.png", png, false, true}, {"b.bmp", "B", false, true}, {"c.bmp", "bm..", false, true},
                          {"d.txt", "BM", true, true}, {"e.bmp", "", false, false}};
    for (const Case& c : cases) {
        const std::wstring local = localFile(fromUtf8(c.name), c.bytes);
        EXPECT_EQ(hasBmpSignature(local), c.image) << c.name;
        // Entries pile up from case to case, so the counts are taken before each call and the
        // growth is compared.
        const size_t shots = s.screenshots.size(), pinned = s.sticky.size();
        ASSERT_EQ(putFile(s, f, local, L"\\! StickyScraps\\Work\\f"), c.stored ? FS_FILE_OK : FS_FILE_NOTSUPPORTED)
            << c.name;
        EXPECT_EQ(s.screenshots.size(), shots + (c.image ? 1 : 0)) << c.name;
        EXPECT_EQ(s.sticky.size(), pinned + (c.image || !c.stored ? 0 : 1)) << c.name;
    }
    EXPECT_EQ(s.sticky[0].text, readLocalTextFile(folder() + L"local\\a.png").text) << "a PNG is taken as text";
    EXPECT_FALSE(hasBmpSignature(folder() + L"absent.bmp"));
}

TEST_F(PutFileTest, ABmpWhoseSizeDoesNotFitIsRefusedWithoutCrashing) {
    const std::wstring huge = folder() + L"local\\huge.bmp";
    // CreateFileW makes no folders, so the folder has to exist before makeLargeFile is called.
    CreateDirectoryW((folder() + L"local").c_str(), nullptr);
    // Cut to 32 bits this size would be 10, which would pass for a tiny image. The full size must
    // lead to a read error.
    ASSERT_TRUE(makeLargeFile(huge, "BM", 0x100000000ll + 10));  // 4 GiB + 10 bytes, sparse
    EXPECT_EQ(putFile(s, f, huge, L"\\! StickyScraps\\Work\\huge.bmp"), FS_FILE_READERROR);
    EXPECT_TRUE(s.screenshots.empty());
    EXPECT_TRUE(s.sticky.empty());
    // The reading fails before an id is taken, so the next entry can still become 40.
    EXPECT_EQ(s.nextId, 40u);
    EXPECT_FALSE(pathExists(folder() + L"screenshots\\40.bmp"));
    EXPECT_FALSE(pathExists(folder() + L"Tindral_screenshots.json"));
}

TEST_F(PutFileTest, ReadingAWholeImageHonoursItsLimit) {
    const std::wstring image = localFile(L"i.bmp", "BM12345678");
    FileBytes bytes;
    ASSERT_TRUE(readWholeImageFile(image, bytes));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.bytes.get()), bytes.size), "BM12345678");
    // The limit is inclusive: the file has 2 + 8 = 10 bytes, which passes at 10 and fails at 9.
    EXPECT_TRUE(readWholeImageFile(image, bytes, 10));
    EXPECT_FALSE(readWholeImageFile(image, bytes, 9));
    // The buffer still held the image from the successful call before. A failure has to clear it,
    // so that old data is not mistaken for the new file.
    EXPECT_EQ(bytes.bytes, nullptr);
    EXPECT_EQ(bytes.size, 0u);
    EXPECT_FALSE(readWholeImageFile(folder() + L"absent.bmp", bytes));
}

TEST_F(PutFileTest, AnImageThatCannotBeStoredIsAWriteErrorAndUsesItsId) {
    // A folder where the new image file should go: the replace cannot succeed.
    ASSERT_TRUE(CreateDirectoryW(screenshotPath(40).c_str(), nullptr));
    // Here the image is read without trouble and the writing fails. By then id 40 has been taken,
    // so the counter stands at 41 and the number is not given out again, unlike after a read
    // error.
    EXPECT_EQ(putFile(s, f, localFile(L"s.bmp", "BMxx"), L"\\! StickyScraps\\Work\\s.bmp"), FS_FILE_WRITEERROR);
    EXPECT_TRUE(s.screenshots.empty());
    EXPECT_EQ(s.nextId, 41u);
    EXPECT_FALSE(pathExists(folder() + L"Tindral_screenshots.json"));
    // The temporary file of the failed replace must not stay behind.
    EXPECT_FALSE(pathExists(screenshotPath(40) + L".tmp"));
}

TEST_F(PutFileTest, ATextThatCannotBeStoredIsAWriteErrorAndLeavesNothing) {
    // Files where the entry folders should be: no entry file can be made.
    ASSERT_TRUE(writeFileBytes(folder() + L"sticky", "in the way"));
    // A folder cannot be created where a file has the same name, so both kinds of entry fail on
    // writing.
    ASSERT_TRUE(writeFileBytes(folder() + L"textbaustein", "in the way"));
    const std::wstring notes = localFile(L"n.txt", "text");
    EXPECT_EQ(putFile(s, f, notes, L"\\! StickyScraps\\Work\\n.txt"), FS_FILE_WRITEERROR);
    EXPECT_EQ(putFile(s, f, notes, L"\\! Text blocks\\n.txt"), FS_FILE_WRITEERROR);
    EXPECT_TRUE(s.sticky.empty() && s.textbaustein.empty());
    EXPECT_TRUE(s.categories.empty()) << "no category for an entry that was not made";
    // The index and category files do not exist beforehand, so finding one would mean that a list
    // was saved despite the failure.
    for (const wchar_t* file : {L"Tindral_sticky.json", L"Tindral_textbaustein.json", L"Tindral_sticky_categories.txt"})
        EXPECT_FALSE(pathExists(folder() + file)) << toUtf8(file);
}

TEST_F(PutFileTest, AnEmptyFileStartsNoEntryButMayFeedAnExistingDraft) {
    const std::wstring empty = localFile(L"empty.txt", "");
    // Neither an empty pinned text nor an empty new draft is worth an entry, so both are refused
    // before an id or category is used.
    EXPECT_EQ(putFile(s, f, empty, L"\\! StickyScraps\\Work\\empty.txt"), FS_FILE_NOTSUPPORTED);
    EXPECT_EQ(putFile(s, f, empty, L"\\! Text blocks\\Draft\\part1.txt"), FS_FILE_NOTSUPPORTED);
    EXPECT_TRUE(s.sticky.empty() && s.textbaustein.empty() && s.categories.empty());
    EXPECT_EQ(s.nextId, 40u);

    EXPECT_EQ(putFile(s, f, localFile(L"part1.txt", "first"), L"\\! Text blocks\\part1.txt"), FS_FILE_OK);
    // The same empty file is accepted once a draft of that name exists: the separator is added and
    // the fragment counted. "first" and two line breaks make 9 characters, so the last fragment
    // starts and ends at 9.
    EXPECT_EQ(putFile(s, f, empty, L"\\! Text blocks\\part1.txt"), FS_FILE_OK);
    ASSERT_EQ(s.textbaustein.size(), 1u);
    EXPECT_EQ(s.textbaustein[0].text, L"first\r\n\r\n");
    EXPECT_EQ(s.textbaustein[0].fragments, 2u);
    EXPECT_EQ(s.textbaustein[0].appendStart, s.textbaustein[0].appendEnd) << "the last fragment is empty";
}

// ---- text blocks -------------------------------------------------------------------

TEST_F(PutFileTest, TwoCopiesOfOneFileMakeOneDraftOfTwoFragments) {
    const std::wstring part = localFile(L"part1.txt", "first");
    EXPECT_EQ(putFile(s, f, part, L"\\! Text blocks\\part1.txt"), FS_FILE_OK);
    // The local file is rewritten under the same name. The block name comes from the remote path,
    // and the text block root and its Draft folder lead to the same draft.
    ASSERT_TRUE(writeFileBytes(part, "second"));
    EXPECT_EQ(putFile(s, f, part, L"\\! Text blocks\\Draft\\part1.txt"), FS_FILE_OK);
    ASSERT_EQ(s.textbaustein.size(), 1u);
    const TextBlock& b = s.textbaustein[0];
    EXPECT_EQ(b.name, L"part1");
    EXPECT_EQ(b.text, L"first\r\n\r\nsecond");
    EXPECT_EQ(b.fragments, 2u);
    EXPECT_TRUE(b.entwurf);
    EXPECT_EQ(b.text.substr(b.appendStart, b.appendEnd - b.appendStart), L"second");
    EXPECT_EQ(b.appendEnd, b.text.size());
    EXPECT_EQ(b.id, 40u);
    EXPECT_EQ(stored(L"textbaustein\\40.scrap"), utf16EntryFile(b.text));
    const std::vector<TextBlockObject> index = loadTextBlockIndex();
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].fragments, 2u);
    // "first" has 5 characters and the separator 4, so "second" starts at 9 and, being 6 long,
    // ends at 15. The end is exclusive.
    EXPECT_EQ(index[0].appendStart, 9u);
    EXPECT_EQ(index[0].appendEnd, 15u);
    EXPECT_TRUE(index[0].entwurf);
}

TEST_F(PutFileTest, AFinishedBlockOfTheNameIsLeftAloneAndANewDraftStarts) {
    appendFragment(s, L"part1", L"one");
    // With `entwurf` cleared the block takes no more fragments, so the next "part1" has to start a
    // new block.
    s.textbaustein[0].entwurf = false;
    // Names are compared with their case: "Part1" becomes a block of its own and takes id 41,
    // which leaves 42 for the new "part1".
    appendFragment(s, L"Part1", L"case differs");
    appendFragment(s, L"part1", L"two");
    appendFragment(s, L"part1", L"three");
    ASSERT_EQ(s.textbaustein.size(), 3u);
    EXPECT_EQ(s.textbaustein[0].text, L"one");
    EXPECT_EQ(s.textbaustein[0].fragments, 1u);
    EXPECT_EQ(s.textbaustein[1].name, L"Part1");
    const TextBlock& fresh = s.textbaustein[2];
    EXPECT_EQ(fresh.text, L"two\r\n\r\nthree");
    // "two" and the separator take 3 + 4 = 7 characters; "three" then runs from 7 to 12.
    EXPECT_EQ(fresh.appendStart, 7u);
    EXPECT_EQ(fresh.appendEnd, 12u);
    EXPECT_EQ(fresh.id, 42u);
}

TEST_F(PutFileTest, AFirstFragmentCoversTheWholeText) {
    // There is nothing to separate the first fragment from, so its range starts at 0 without a
    // line break in front.
    appendFragment(s, L"n", L"abc");
    ASSERT_EQ(s.textbaustein.size(), 1u);
    const TextBlock& b = s.textbaustein[0];
    EXPECT_EQ(b.fragments, 1u);
    EXPECT_TRUE(b.entwurf);
    EXPECT_EQ(b.appendStart, 0u);
    EXPECT_EQ(b.appendEnd, 3u);
    EXPECT_TRUE(b.comment.empty());
    EXPECT_NE(b.time.dwHighDateTime, 0u);
}

TEST_F(PutFileTest, TheSeparatorFollowsTheBlankLineSetting) {
    struct Case {
        const wchar_t* setting;
        std::wstring separator;
    };
    // A setting of n blank lines gives n + 1 line breaks, since the first one merely ends the
    // current line. Values are held between 0 and 3, so 7 acts as 3 and -2 as 0; without a setting
    // there is one blank line.
    const Case cases[] = {
        {L"", L"\r\n\r\n"},         {L"0", L"\r\n"},          {L"3", L"\r\n\r\n\r\n\r\n"},
        {L"7", L"\r\n\r\n\r\n\r\n"}, {L"-2", L"\r\n"},         {L"2", L"\r\n\r\n\r\n"},
    };
    for (const Case& c : cases) {
        writeSettings(*c.setting ? std::wstring(L"[textbaustein]\nseparator_blank_lines=") + c.setting + L"\n" : L"");
        // A new store for each case, because the draft of the case before would otherwise take
        // these fragments too.
        EntryStore fresh;
        appendFragment(fresh, L"b", L"x");
        appendFragment(fresh, L"b", L"yz");
        ASSERT_EQ(fresh.textbaustein.size(), 1u);
        EXPECT_EQ(fresh.textbaustein[0].text, L"x" + c.separator + L"yz") << c.setting;
        // The start moves with the separator: at 2 blank lines, one character and three line
        // breaks of two characters put "yz" at 7.
        EXPECT_EQ(fresh.textbaustein[0].appendStart, 1 + c.separator.size()) << c.setting;
    }
}

TEST(BlockNameTest, IsTheFileNameCutBeforeItsLastDot) {
    struct Case {
        const wchar_t* remote;
        const wchar_t* name;
    };
    // Folders are ignored and only the last dot cuts, so "a.b.txt" keeps "a.b". A name that begins
    // with its only dot becomes empty.
    const Case cases[] = {{L"\\! Text blocks\\part1.txt", L"part1"},
                          {L"\\! Text blocks\\Draft\\a.b.txt", L"a.b"},
                          {L"\\! Text blocks\\noext", L"noext"},
                          {L"\\! Text blocks\\.txt", L""}};
    for (const Case& c : cases) EXPECT_EQ(blockNameOf(c.remote), c.name) << c.remote;
}

// ---- folders that refuse or ignore ----------------------------------------------------

// A success would make the host delete the local file after a move.
TEST_F(PutFileTest, FoldersThatStoreNothingRefuseTheFile) {
    const std::wstring notes = localFile(L"n.txt", "text");
    const std::wstring shot = localFile(L"s.bmp", "BMxx");
    // Text and image are both tried in each folder. Even the screenshot folder refuses a BMP,
    // because pictures come in through the pinned folder.
    for (const wchar_t* remote : {L"\\n.txt", L"n.txt", L"\\! Paths\\n.txt", L"\\! menu\\n.txt",
                                  L"\\! Screenshots\\s.bmp", L"\\! menu\\! Screenshots\\s.bmp"}) {
        EXPECT_EQ(putFile(s, f, notes, remote), FS_FILE_NOTSUPPORTED) << remote;
        EXPECT_EQ(putFile(s, f, shot, remote), FS_FILE_NOTSUPPORTED) << remote;
    }
    EXPECT_TRUE(s.history.empty() && s.sticky.empty() && s.textbaustein.empty() && s.screenshots.empty());
    EXPECT_EQ(s.nextId, 40u);
    EXPECT_FALSE(pathExists(folder() + L"Tindral_screenshots.json"));
}

TEST_F(PutFileTest, UnknownFoldersAreNotSupported) {
    const std::wstring notes = localFile(L"n.txt", "text");
    // Folder names are compared with their case, so "! stickyscraps" is unknown, and the Draft
    // folder has no folders below it.
    for (const wchar_t* remote : {L"\\nowhere\\n.txt", L"\\! Text blocks\\Other\\n.txt", L"\\! Pause Lookout\\n.txt",
                                  L"\\! Text blocks\\Draft\\x\\n.txt", L"\\! stickyscraps\\n.txt"}) {
        EXPECT_EQ(putFile(s, f, notes, remote), FS_FILE_NOTSUPPORTED) << remote;
    }
    EXPECT_TRUE(s.sticky.empty() && s.textbaustein.empty());
}

TEST_F(PutFileTest, UnreadableAndOversizedFilesAreReadErrors) {
    CreateDirectoryW((folder() + L"local").c_str(), nullptr);
    const std::wstring big = folder() + L"local\\big.txt";
    // The size alone makes this file unreadable here. It begins with "text" and not with BM, so
    // the text reader's limit applies and not the one for images.
    ASSERT_TRUE(makeLargeFile(big, "text", 70000000));
    const std::wstring absent = folder() + L"local\\absent.txt";
    // Both files are tried in the pinned folder and in both text block folders, since a failed
    // read has to be reported alike for entries and drafts.
    for (const std::wstring& local : {big, absent}) {
        for (const wchar_t* remote : {L"\\! StickyScraps\\Work\\x.txt", L"\\! Text blocks\\x.txt",
                                      L"\\! Text blocks\\Draft\\x.txt"}) {
            EXPECT_EQ(putFile(s, f, local, remote), FS_FILE_READERROR) << toUtf8(local) << " " << toUtf8(remote);
        }
    }
    EXPECT_TRUE(s.sticky.empty() && s.textbaustein.empty());
    // Six failed reads have taken no id.
    EXPECT_EQ(s.nextId, 40u);
}

}  // namespace
