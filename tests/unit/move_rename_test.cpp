// Moving, copying and renaming inside the drive: what each destination does
// with each kind of source, in memory and on disk after a restart.
#include "shared/text_files.h"
#include "unit/drive_store_fixture.h"
#include "wfx/frame/move_rename.h"
#include "wfx/frame/virtual_tree.h"

#include <gtest/gtest.h>

namespace {

// Drives renameOrMove with pairs of drive paths and checks the result code, the store in memory
// and, in many tests, a second store loaded afresh from disk. A test fills the inherited store
// through the fixture's add functions, which the identifiers in the source paths must match, and
// then calls ren, where move defaults to true. The reloaded copy matters because memory could be
// right while the saved files are not. Refused and failed calls are checked the other way round:
// counts, names, categories and index files must be as they were before.
class MoveRenameTest : public DriveStoreFixture {
protected:
    // A fixed time handed to ren's calls, so that the time of a newly pinned or copied entry can
    // be compared exactly. An entry that is merely moved must show preparedTime() instead.
    static FILETIME moment() { return utcTime(2025, 1, 2, 8, 9, 10); }
    int ren(const std::wstring& from, const std::wstring& to, bool move = true) {
        return renameOrMove(s, f, from, to, move, moment());
    }
    // CompareFileTime wants addresses; taking both values by copy lets a temporary such as
    // moment() be compared directly.
    static bool sameTime(FILETIME a, FILETIME b) { return CompareFileTime(&a, &b) == 0; }

    FrameState f;
};

TEST_F(MoveRenameTest, PinningAHistoryEntryMakesANewPinnedEntryByCopyAndByMove) {
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        // Empties the store in memory so that the second round starts again with entry 12 alone.
        // The new identifier is therefore 13 in both rounds, and the reload below must find just
        // that one pinned entry although the first round has already saved one.
        s = EntryStore{};
        addHistory(12, L"Hello", L"notepad.exe");
        ASSERT_EQ(ren(L"\\Hello_12.scrap", L"\\! StickyScraps\\Work\\Hello_12.scrap", move), FS_FILE_OK);

        ASSERT_EQ(s.sticky.size(), 1u);
        const StickyEntry& pinned = s.sticky[0];
        EXPECT_EQ(pinned.id, 13u) << "a new identifier, never the history entry's";
        EXPECT_EQ(pinned.text, L"Hello");
        EXPECT_EQ(pinned.category, L"Work");
        EXPECT_EQ(pinned.source, L"notepad.exe");
        EXPECT_EQ(pinned.sourcePath, L"C:\\Windows\\notepad.exe");
        EXPECT_TRUE(sameTime(pinned.time, moment()));
        EXPECT_FALSE(pinned.edited);
        EXPECT_TRUE(pinned.comment.empty());
        // Holds for the move as well: moving out of the history is treated as pinning a copy, so
        // the source stays.
        EXPECT_EQ(idsOf(s.history), std::vector<uint32_t>{12}) << "the history keeps its entry";

        // Loads the saved files into a separate store. Without this, a pin that reached memory but
        // was not written would pass.
        EntryStore after = reloaded();
        ASSERT_EQ(idsOf(after.sticky), std::vector<uint32_t>{13});
        EXPECT_EQ(after.sticky[0].text, L"Hello");
        EXPECT_EQ(after.sticky[0].category, L"Work");
        EXPECT_TRUE(hasCategory(after, L"Work"));
        EXPECT_EQ(idsOf(after.history), std::vector<uint32_t>{12});
    }
}

TEST_F(MoveRenameTest, ThePinnedRootFilesUnderTheDefaultCategory) {
    struct Case {
        const wchar_t* settings;
        const wchar_t* category;
    };
    // The destination in this test names no category folder, so the setting decides. With no
    // setting the category is "Unsortiert"; in the second case the surrounding spaces and the
    // comment after the semicolon must be cut off, which leaves "Inbox".
    const Case cases[] = {
        {L"", L"Unsortiert"},
        {L"[sticky]\r\ndefault_category=  Inbox  ; where new things go\r\n", L"Inbox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        s = EntryStore{};
        writeSettings(c.settings);
        addHistory(3, L"text");
        ASSERT_EQ(ren(L"\\text_3.scrap", L"\\! StickyScraps\\text_3.scrap", false), FS_FILE_OK);
        ASSERT_EQ(s.sticky.size(), 1u);
        EXPECT_EQ(s.sticky[0].category, c.category);
        // Filing under the default category must also put that category on the saved list, just as
        // naming a category folder does.
        EXPECT_TRUE(hasCategory(reloaded(), c.category));
    }
}

TEST_F(MoveRenameTest, ABlankDefaultCategoryPinsIntoThePinnedRootWhereTheEntryStaysReachable) {
    writeSettings(L"[sticky]\r\ndefault_category=   \r\n");
    addHistory(3, L"text");
    ASSERT_EQ(ren(L"\\text_3.scrap", L"\\! StickyScraps\\text_3.scrap", false), FS_FILE_OK);
    ASSERT_EQ(s.sticky.size(), 1u);
    EXPECT_EQ(s.sticky[0].category, L"");
    // The pinned entry has an identifier of its own, not the 3 of the history entry, so the path
    // to look up is built from the stored one.
    const std::wstring listed = L"\\! StickyScraps\\text_" + std::to_wstring(s.sticky[0].id) + L".scrap";
    // Compares addresses: the resolution has to lead to the very record in the store, not to one
    // with equal contents.
    EXPECT_EQ(resolveEntry(s, listed).sticky, &s.sticky[0]) << "listed in the pinned root, so it must resolve there";
}

TEST_F(MoveRenameTest, APinnedEntryMovesWithItsIdentifierAndCopiesUnderANewOne) {
    addPinned(30, L"Meeting notes", L"Work", L"about Monday");

    // The destination is called "x" and carries no identifier. Neither matters: the category comes
    // from the folder, the text from the source, and the new identifier is 31, one past the 30 in
    // use.
    ASSERT_EQ(ren(L"\\! StickyScraps\\Work\\Meeting notes_30.scrap", L"\\! StickyScraps\\Home\\x.scrap", false),
              FS_FILE_OK);
    ASSERT_EQ(idsOf(s.sticky), (std::vector<uint32_t>{30, 31}));
    // Refers to an element of the vector, so it is read before the next ren call works on the
    // store again.
    const StickyEntry& copy = s.sticky[1];
    EXPECT_EQ(copy.category, L"Home");
    EXPECT_EQ(copy.text, L"Meeting notes");
    EXPECT_EQ(copy.comment, L"about Monday");
    EXPECT_EQ(copy.source, L"winword.exe");
    EXPECT_TRUE(sameTime(copy.time, moment()));
    EXPECT_EQ(s.sticky[0].category, L"Work") << "the original stays";

    // Nested folders below the pinned root become one category name joined by a slash: Home\Sub is
    // stored as "Home/Sub".
    ASSERT_EQ(ren(L"\\! StickyScraps\\Work\\Meeting notes_30.scrap", L"\\! StickyScraps\\Home\\Sub\\x.scrap", true),
              FS_FILE_OK);
    EXPECT_EQ(s.sticky[0].id, 30u);
    EXPECT_EQ(s.sticky[0].category, L"Home/Sub");
    // The prepared time surviving proves that the entry was refiled in place; a pin or a copy
    // would have been stamped with moment().
    EXPECT_TRUE(sameTime(s.sticky[0].time, preparedTime())) << "a move is no new pinning";

    EntryStore after = reloaded();
    ASSERT_EQ(idsOf(after.sticky), (std::vector<uint32_t>{30, 31}));
    EXPECT_EQ(after.sticky[0].category, L"Home/Sub");
    EXPECT_EQ(after.sticky[1].category, L"Home");
    EXPECT_EQ(after.sticky[1].comment, L"about Monday") << "the copy has its own comment file";
    EXPECT_TRUE(hasCategory(after, L"Home"));
    EXPECT_TRUE(hasCategory(after, L"Home/Sub"));
}

// The category is what a pinned entry's destination decides. Source and destination both say Work
// here, so the different title "Other" gives the call nothing to do, and both the move and the
// copy are turned down without adding an entry.
TEST_F(MoveRenameTest, APinnedEntryIntoItsOwnCategoryIsRefused) {
    addPinned(30, L"Note", L"Work");
    for (bool move : {true, false}) {
        EXPECT_EQ(ren(L"\\! StickyScraps\\Work\\Note_30.scrap", L"\\! StickyScraps\\Work\\Other_30.scrap", move),
                  FS_FILE_NOTSUPPORTED);
    }
    EXPECT_EQ(s.sticky.size(), 1u);
}

TEST_F(MoveRenameTest, ALooseScreenshotIsFiledOnceAndThenStays) {
    addScreenshot(7, L"");
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        // Makes the screenshot loose again for the second round, since one that already has a
        // category is refused, as the call after the loop shows.
        s.screenshots[0].category.clear();
        ASSERT_EQ(ren(L"\\! Screenshots\\mspaint_7.bmp", L"\\! StickyScraps\\Work\\mspaint_7.bmp", move), FS_FILE_OK);
        EXPECT_EQ(s.screenshots.size(), 1u) << "filing never duplicates the image";
        EXPECT_EQ(s.screenshots[0].category, L"Work");
    }
    EXPECT_EQ(ren(L"\\! StickyScraps\\Work\\mspaint_7.bmp", L"\\! StickyScraps\\Home\\mspaint_7.bmp"),
              FS_FILE_NOTSUPPORTED);

    // The refused move to Home comes last, so finding Work on disk shows both that the filing was
    // saved and that the refusal wrote nothing over it.
    EntryStore after = reloaded();
    ASSERT_EQ(after.screenshots.size(), 1u);
    EXPECT_EQ(after.screenshots[0].category, L"Work");
    EXPECT_TRUE(hasCategory(after, L"Work"));
}

TEST_F(MoveRenameTest, TextBlocksAreRenamedFinishedAndReopened) {
    addBlock(5, L"Intro", L"Dear all,", true, L"opening");
    addBlock(6, L"Greeting", L"Hi", false);
    addBlock(8, L"Welcome", L"draft of the same name", true);
    struct Step {
        const wchar_t* from;
        const wchar_t* to;
        int result;
        const wchar_t* name;  // block 5 afterwards
        bool draft;
    };
    // The steps run in order on one store, and each source path carries the name that the steps
    // before it have left on block 5. Inserting or reordering a step therefore means adjusting the
    // paths after it. The last one is accepted although a finished "Greeting" exists, because
    // "Greeting_5.v2" is a different name.
    const Step steps[] = {
        // A finished "Greeting" exists: finishing under that name is refused.
        {L"\\! Text blocks\\Draft\\Intro_5.scrap", L"\\! Text blocks\\Greeting.scrap", FS_FILE_NOTSUPPORTED, L"Intro", true},
        // Renaming within the drafts folder.
        {L"\\! Text blocks\\Draft\\Intro_5.scrap", L"\\! Text blocks\\Draft\\Hello.txt", FS_FILE_OK, L"Hello", true},
        // A draft of the same name does not stand in the way of finishing.
        {L"\\! Text blocks\\Draft\\Hello_5.scrap", L"\\! Text blocks\\Welcome.scrap", FS_FILE_OK, L"Welcome", false},
        // Reopening as a draft, where block 8 already is a "Welcome" draft.
        {L"\\! Text blocks\\Welcome_5.scrap", L"\\! Text blocks\\Draft\\Welcome.scrap", FS_FILE_NOTSUPPORTED, L"Welcome", false},
        {L"\\! Text blocks\\Welcome_5.scrap", L"\\! Text blocks\\Draft\\Again.scrap", FS_FILE_OK, L"Again", true},
        // A typed identifier stays part of the name; only the last extension goes.
        {L"\\! Text blocks\\Draft\\Again_5.scrap", L"\\! Text blocks\\Greeting_5.v2.scrap", FS_FILE_OK, L"Greeting_5.v2", false},
    };
    for (const Step& step : steps) {
        // Narrows the path character by character for the trace, which works because the paths in
        // the table are plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(step.to, step.to + wcslen(step.to)));
        EXPECT_EQ(ren(step.from, step.to), step.result);
        // Looked up by identifier again after every step, because the name changes and a pointer
        // from an earlier step might not outlive the next call.
        const TextBlock* block = findTextBlock(s, 5);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->name, step.name);
        EXPECT_EQ(block->entwurf, step.draft);
    }
    EntryStore after = reloaded();
    const TextBlock* block = findTextBlock(after, 5);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->name, L"Greeting_5.v2");
    EXPECT_FALSE(block->entwurf);
    EXPECT_EQ(block->text, L"Dear all,");
    EXPECT_EQ(block->comment, L"opening");
    // "Dear all," has 9 characters, so the range still ends where the text does after several
    // renames.
    EXPECT_EQ(block->appendEnd, 9u) << "the range stays";
    EXPECT_EQ(after.textbaustein.size(), 3u);
}

TEST_F(MoveRenameTest, TextEntriesBecomeFragmentsOfADraftAndStayWhereTheyWere) {
    addHistory(12, L"first");
    addPinned(30, L"second", L"Work");
    addBlock(6, L"Notes", L"finished one", false);
    // A finished block "Notes" exists, so dropping text onto that name starts a draft "Notes"
    // beside it instead of changing the finished one. The next call finds this draft and adds to
    // it.
    ASSERT_EQ(ren(L"\\first_12.scrap", L"\\! Text blocks\\Notes.scrap", true), FS_FILE_OK);
    ASSERT_EQ(ren(L"\\! StickyScraps\\Work\\second_30.scrap", L"\\! Text blocks\\Draft\\Notes.txt", true), FS_FILE_OK);

    EXPECT_EQ(idsOf(s.history), std::vector<uint32_t>{12});
    EXPECT_EQ(idsOf(s.sticky), std::vector<uint32_t>{30});
    ASSERT_EQ(s.textbaustein.size(), 2u) << "the finished block of that name gets no fragment";
    EXPECT_EQ(s.textbaustein[0].text, L"finished one");
    const TextBlock& draft = s.textbaustein[1];
    EXPECT_EQ(draft.name, L"Notes");
    EXPECT_TRUE(draft.entwurf);
    // Fragments are joined in the order they arrive, with an empty line between them.
    EXPECT_EQ(draft.text, L"first\r\n\r\nsecond");
    EXPECT_EQ(draft.fragments, 2u);

    EntryStore after = reloaded();
    ASSERT_EQ(after.textbaustein.size(), 2u);
    EXPECT_EQ(after.textbaustein[1].text, L"first\r\n\r\nsecond");
}

TEST_F(MoveRenameTest, APinCopyOrRefileThatCannotBeSavedIsAWriteErrorAndChangesNothing) {
    addHistory(12, L"Hello");
    addPinned(30, L"Note", L"Work");
    // A folder where the pinned index's replacement is made: it cannot be written.
    ASSERT_TRUE(CreateDirectoryW((stickyIndexPath() + L".tmp").c_str(), nullptr));
    // Kept to show that the three failing calls leave the index on disk exactly as it was.
    const std::wstring indexBefore = readUtf8File(stickyIndexPath());
    EXPECT_EQ(ren(L"\\Hello_12.scrap", L"\\! StickyScraps\\Home\\Hello_12.scrap", false), FS_FILE_WRITEERROR);
    EXPECT_EQ(ren(L"\\! StickyScraps\\Work\\Note_30.scrap", L"\\! StickyScraps\\Home\\Note_30.scrap", false),
              FS_FILE_WRITEERROR);
    EXPECT_EQ(ren(L"\\! StickyScraps\\Work\\Note_30.scrap", L"\\! StickyScraps\\Home\\Note_30.scrap", true),
              FS_FILE_WRITEERROR);
    EXPECT_EQ(idsOf(s.sticky), std::vector<uint32_t>{30});
    EXPECT_EQ(s.sticky[0].category, L"Work");
    // The category Home would be new, so it must not be left behind by a failed call, neither in
    // memory nor in the saved list.
    EXPECT_EQ(s.categories, std::vector<std::wstring>{L"Work"});
    EXPECT_EQ(loadCategories(), std::vector<std::wstring>{L"Work"});
    EXPECT_EQ(readUtf8File(stickyIndexPath()), indexBefore);
    // With 30 as the highest identifier, the first attempt would write 31, and a second one 32 if
    // the failed attempt had used its number up. Neither entry file may remain.
    EXPECT_FALSE(onDisk(L"sticky\\31.scrap"));
    EXPECT_FALSE(onDisk(L"sticky\\32.scrap"));
}

TEST_F(MoveRenameTest, APinnedEntryWithoutACategoryIsRefiledFromThePinnedRoot) {
    // With an empty default category the pinned root itself stands for the empty category, which
    // is where entry 30 already is. That makes the first call below a rename within its own
    // category.
    writeSettings(L"[sticky]\r\ndefault_category=\r\n");
    addPinned(30, L"Loose", L"");
    EXPECT_EQ(ren(L"\\! StickyScraps\\Loose_30.scrap", L"\\! StickyScraps\\Other_30.scrap"), FS_FILE_NOTSUPPORTED)
        << "renaming in its own (empty) category";
    EXPECT_EQ(ren(L"\\! StickyScraps\\Loose_30.scrap", L"\\! StickyScraps\\Work\\Loose_30.scrap"), FS_FILE_OK);
    EXPECT_EQ(s.sticky[0].category, L"Work");
    EXPECT_EQ(s.categories, std::vector<std::wstring>{L"Work"}) << "an empty name never enters the list";
}

TEST_F(MoveRenameTest, EverythingElseIsRefusedAndChangesNothing) {
    addHistory(12, L"Hello");
    // The text is a file path, which gives the "! Paths" folder an entry for the first case.
    addHistory(8, L"C:\\list.txt");
    addPinned(30, L"Note", L"Work");
    addScreenshot(7, L"");
    addBlock(5, L"Intro", L"x", true);
    struct Case {
        const wchar_t* from;
        const wchar_t* to;
    };
    // Covers renames inside folders that do not take them, destinations that accept no entries,
    // unknown or too deep folders, sources that resolve to nothing, and a text block offered for
    // pinning.
    const Case cases[] = {
        {L"\\! Paths\\list_8.scrap", L"\\! Paths\\other_8.scrap"},
        {L"\\Hello_12.scrap", L"\\Other_12.scrap"},
        {L"\\Hello_12.scrap", L"\\! menu\\Hello_12.scrap"},
        {L"\\Hello_12.scrap", L"\\! Screenshots\\Hello_12.scrap"},
        {L"\\! StickyScraps\\Work\\Note_30.scrap", L"\\! Screenshots\\Note_30.scrap"},
        {L"\\Hello_12.scrap", L"\\Nowhere\\Hello_12.scrap"},
        {L"\\Hello_12.scrap", L"\\! Text blocks\\Draft\\Deeper\\x.scrap"},
        {L"\\Unknown_99.scrap", L"\\! StickyScraps\\Work\\x.scrap"},
        {L"\\Unknown_99.scrap", L"\\! Text blocks\\x.scrap"},
        {L"\\no identifier.scrap", L"\\! Text blocks\\x.scrap"},
        {L"\\! Text blocks\\Draft\\Intro_5.scrap", L"\\! StickyScraps\\Work\\Intro_5.scrap"},
    };
    const std::wstring stickyIndexBefore = readUtf8File(stickyIndexPath());
    const std::wstring blockIndexBefore = readUtf8File(textBlockIndexPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.to, c.to + wcslen(c.to)));
        EXPECT_EQ(ren(c.from, c.to), FS_FILE_NOTSUPPORTED);
    }
    // The cases share one store and are checked together at the end, since none of them may leave
    // a trace.
    EXPECT_EQ(s.sticky.size(), 1u);
    EXPECT_EQ(s.textbaustein.size(), 1u);
    EXPECT_EQ(s.textbaustein[0].name, L"Intro");
    EXPECT_TRUE(s.screenshots[0].category.empty());
    EXPECT_EQ(s.history.size(), 2u);
    EXPECT_EQ(readUtf8File(stickyIndexPath()), stickyIndexBefore);
    EXPECT_EQ(readUtf8File(textBlockIndexPath()), blockIndexBefore);
}

}  // namespace
