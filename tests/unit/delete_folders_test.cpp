// Deleting entries with the history confirmation asked once per delete
// batch, and the pinned categories as folders.
#include "shared/text_files.h"
#include "unit/drive_store_fixture.h"
#include "unit/request_recorder.h"
#include "wfx/frame/delete_folders.h"
#include "wfx/frame/startup.h"

#include <gtest/gtest.h>

namespace {

// Drives the deletion of history, pinned, text block and screenshot entries, and the making and
// removing of category folders, by the paths the host would pass. A test fills the store, queues
// answers for the request recorder, deletes by name, and then compares the results with the store
// in memory, the files on disk and a store loaded again. The decision for a batch lives in the
// frame between the two status calls, so deletes made between them share one answer. Category
// tests use the same store but no recorder.
constexpr int deleteOperation = 8;

// Adds the request recorder and the batch state to the drive fixture.
class DeleteTest : public DriveStoreFixture {
protected:
    void SetUp() override {
        DriveStoreFixture::SetUp();
        // Batch flag and decision sit in the frame, outside the test object. A decision left there
        // by another test could answer this one's question, so both are cleared before the
        // recorder goes in.
        frame().deleteBatchActive = false;
        frame().deleteBatchDecision = 0;
        RequestRecorder::install(frame());
    }
    void TearDown() override {
        // The callback is detached before the base class tears down, so nothing run there can
        // reach the recorder.
        frame().requestProc = nullptr;
        frame().deleteBatchActive = false;
        frame().deleteBatchDecision = 0;
        DriveStoreFixture::TearDown();
    }
    bool del(const std::wstring& name) { return deleteEntry(s, frame(), name); }
    // One multi-file delete as the host runs it.
    std::vector<bool> deleteBatch(const std::vector<std::wstring>& names) {
        std::vector<bool> results;
        // Status 0 before the names and 1 after them mark the start and end of the batch. Plain
        // del() calls without this pair each count as a separate delete.
        noteStatusInfo(0, deleteOperation);
        for (const auto& name : names) results.push_back(del(name));
        noteStatusInfo(1, deleteOperation);
        return results;
    }
    std::vector<RecordedRequest>& requests() { return RequestRecorder::current().requests; }
    // Answers must be queued before the delete that asks for them; they are used up in the order
    // they were added.
    void answer(bool yes) { RequestRecorder::current().answers.push_back(yes); }

    void addThreeHistoryEntries() {
        addHistory(1, L"Alpha");
        addHistory(2, L"Beta");
        addHistory(3, L"Gamma");
    }
    // Beta is addressed through another folder on purpose: the same history entry can be reached
    // as \Beta_2.scrap too, and the batch answer must hold whichever folder the name comes from.
    const std::vector<std::wstring> threeNames = {L"\\Alpha_1.scrap", L"\\! Paths\\Beta_2.scrap", L"\\Gamma_3.scrap"};
};

TEST_F(DeleteTest, AMultiFileDeleteAsksOnceAndTheAnswerHoldsForTheBatch) {
    addThreeHistoryEntries();
    // A single "no" is queued for three names, and the request count below shows that it was used
    // for all of them.
    answer(false);
    EXPECT_EQ(deleteBatch(threeNames), (std::vector<bool>{false, false, false}));
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].type, 9);
    EXPECT_EQ(requests()[0].pluginNumber, 7);
    EXPECT_EQ(requests()[0].title, L"Tindral");
    EXPECT_EQ(requests()[0].text,
              L"Delete from the otherwise immutable history? Deleted entries cannot be restored.");
    EXPECT_EQ(requests()[0].replyLength, 4);
    // A refusal must leave both the list in memory and the files as they were.
    EXPECT_EQ(idsOf(s.history), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_TRUE(onDisk(L"history\\2.scrap"));

    answer(true);
    EXPECT_EQ(deleteBatch(threeNames), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(requests().size(), 2u) << "one more question for the second batch";
    EXPECT_TRUE(s.history.empty());
    for (const wchar_t* file : {L"history\\1.scrap", L"history\\2.scrap", L"history\\3.scrap"})
        EXPECT_FALSE(onDisk(file));
    // The files are gone, but the index must have dropped the entries too, or they would come back
    // with the next load.
    EXPECT_TRUE(reloaded().history.empty());
}

TEST_F(DeleteTest, SeparateDeletesOutsideABatchAskEachTime) {
    addThreeHistoryEntries();
    answer(true);
    answer(false);
    EXPECT_TRUE(del(L"\\Alpha_1.scrap"));
    EXPECT_FALSE(del(L"\\Beta_2.scrap"));
    // Only two answers were queued, yet this third delete asks and goes through: the recorder's
    // reply to an unanswered request counts as yes.
    EXPECT_TRUE(del(L"\\Gamma_3.scrap"));
    EXPECT_EQ(requests().size(), 3u);
    EXPECT_EQ(idsOf(reloaded().history), std::vector<uint32_t>{2});
}

TEST_F(DeleteTest, ARefusedHistoryDeletionStillLetsOtherEntriesOfTheBatchGo) {
    addHistory(1, L"Alpha");
    addPinned(30, L"Note", L"Work", L"a comment");
    addBlock(5, L"Intro", L"x", true, L"block comment");
    answer(false);
    // The refused history entry comes first, so its "no" is already held when the other two names
    // arrive. They must ignore it, as the question concerns the history only.
    EXPECT_EQ(deleteBatch({L"\\Alpha_1.scrap", L"\\! StickyScraps\\Work\\Note_30.scrap",
                           L"\\! Text blocks\\Draft\\Intro_5.scrap"}),
              (std::vector<bool>{false, true, true}));
    EXPECT_EQ(requests().size(), 1u);
    // The text and its comment are separate files under the same number; deleting the entry has to
    // remove both.
    EXPECT_FALSE(onDisk(L"sticky\\30.scrap"));
    EXPECT_FALSE(onDisk(L"sticky\\30.comment"));
    EXPECT_FALSE(onDisk(L"textbaustein\\5.scrap"));
    EXPECT_FALSE(onDisk(L"textbaustein\\5.comment"));
    EntryStore after = reloaded();
    EXPECT_EQ(idsOf(after.history), std::vector<uint32_t>{1});
    EXPECT_TRUE(after.sticky.empty());
    EXPECT_TRUE(after.textbaustein.empty());
    EXPECT_TRUE(hasCategory(after, L"Work")) << "deleting the entry keeps its category";
}

TEST_F(DeleteTest, WithoutSingleDeleteTheHistoryIsKeptWithoutAQuestion) {
    // With this setting at 0 the delete fails before any request is made, while pinned entries are
    // not affected by it.
    writeSettings(L"[history]\r\nAllowSingleDelete=0\r\n");
    addHistory(1, L"Alpha");
    addPinned(30, L"Note", L"Work");
    EXPECT_FALSE(del(L"\\Alpha_1.scrap"));
    EXPECT_TRUE(del(L"\\! StickyScraps\\Work\\Note_30.scrap"));
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(s.history.size(), 1u);
}

TEST_F(DeleteTest, WithoutARequestCallbackNothingIsAsked) {
    // With no callback there is nobody to ask, and the delete goes ahead as if the answer were
    // yes.
    frame().requestProc = nullptr;
    addThreeHistoryEntries();
    EXPECT_EQ(deleteBatch(threeNames), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(s.history.empty());
}

TEST_F(DeleteTest, AnUnpersistedHistoryLeavesTheFilesOnDiskAlone) {
    // Files of an earlier, persisted session may carry the same numbers.
    addHistory(1, L"Alpha");
    // Written only after the entry was added, so that its file and index line are already on disk
    // when persistence is switched off.
    writeSettings(L"[history]\r\npersist_history=0\r\n");
    // Comparing the whole index text shows that the delete did not rewrite it, beyond leaving the
    // entry's file in place.
    const std::wstring indexBefore = readUtf8File(historyIndexPath());
    EXPECT_TRUE(del(L"\\Alpha_1.scrap"));
    EXPECT_TRUE(s.history.empty());
    EXPECT_TRUE(onDisk(L"history\\1.scrap"));
    EXPECT_EQ(readUtf8File(historyIndexPath()), indexBefore);
}

TEST_F(DeleteTest, NamesWithoutAnEntryFail) {
    addHistory(1, L"Alpha");
    addPinned(30, L"Note", L"Work");
    addScreenshot(7, L"Work");
    // Several rows carry numbers that do exist, so the folder has to be checked as well as the
    // number: entry 30 is filed under Work and must not be found under Home.
    const wchar_t* names[] = {
        L"\\! menu\\! Clear history",            // a row: no identifier
        L"\\Alpha.scrap",                        // no identifier
        L"\\Unknown_99.scrap",                   // no such entry
        L"\\! StickyScraps\\Home\\Note_30.scrap",  // pinned entry of another category
        L"\\! Screenshots\\mspaint_7.bmp",         // screenshot filed in a category
        L"\\! Text blocks\\Alpha_1.scrap",         // history entry seen as a block
        L"\\Nowhere\\Alpha_1.scrap",               // unknown folder
    };
    for (const wchar_t* name : names) EXPECT_FALSE(del(name)) << std::string(name, name + wcslen(name));
    // Failing is not enough; each list must still hold its one entry after all the names were
    // tried.
    EXPECT_EQ(s.history.size(), 1u);
    EXPECT_EQ(s.sticky.size(), 1u);
    EXPECT_EQ(s.screenshots.size(), 1u);
}

TEST_F(DeleteTest, APinnedEntryWithoutACategoryIsDeletedFromThePinnedRoot) {
    writeSettings(L"[sticky]\r\ndefault_category=\r\n");
    addPinned(30, L"Loose", L"", L"a comment");
    addHistory(31, L"History");
    EXPECT_TRUE(del(L"\\! StickyScraps\\Loose_30.scrap"));
    EXPECT_TRUE(s.sticky.empty());
    EXPECT_TRUE(requests().empty()) << "no history question for a pinned entry";
    EXPECT_FALSE(onDisk(L"sticky\\30.scrap"));
    EXPECT_FALSE(onDisk(L"sticky\\30.comment"));
    EXPECT_TRUE(reloaded().sticky.empty());
    // Queued only now, after the pinned delete, so that the answer is left for the history entry.
    answer(false);
    EXPECT_FALSE(del(L"\\! StickyScraps\\History_31.scrap")) << "a history entry there is still asked about";
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(DeleteTest, AScreenshotBesideAPinnedEntryReturnsToTheScreenshotsFolder) {
    addPinned(30, L"Note", L"Work");
    addScreenshot(7, L"Work");
    addScreenshot(8, L"Work");

    // With the pinned entry still there the screenshot only leaves the category.
    EXPECT_TRUE(del(L"\\! StickyScraps\\Work\\mspaint_7.bmp"));
    // Clearing the category is what moves the screenshot back to the Screenshots folder; its image
    // file stays.
    EXPECT_TRUE(findScreenshot(s, 7)->category.empty());
    EXPECT_TRUE(onDisk(L"screenshots\\7.bmp"));

    // Deleting the pinned entry sends the first screenshot of its category back.
    EXPECT_TRUE(del(L"\\! StickyScraps\\Work\\Note_30.scrap"));
    // Number 7 has already left Work, so 8 is the first screenshot still filed there when the
    // pinned entry goes.
    EXPECT_TRUE(findScreenshot(s, 8)->category.empty());

    // A screenshot alone in its category, and a loose one, are deleted with their image.
    addScreenshot(9, L"Home");
    EXPECT_TRUE(del(L"\\! StickyScraps\\Home\\mspaint_9.bmp"));
    EXPECT_FALSE(onDisk(L"screenshots\\9.bmp"));
    // This depends on the first step: 7 lost its category there, so it is now found under
    // Screenshots and this second delete removes the image.
    EXPECT_TRUE(del(L"\\! Screenshots\\mspaint_7.bmp"));
    EXPECT_FALSE(onDisk(L"screenshots\\7.bmp"));

    EntryStore after = reloaded();
    // An assertion, because the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(idsOf(after.screenshots), std::vector<uint32_t>{8});
    EXPECT_TRUE(after.screenshots[0].category.empty());
    EXPECT_TRUE(after.sticky.empty());
}

class CategoryFolderTest : public DriveStoreFixture {};

TEST_F(CategoryFolderTest, MakingAFolderBelowThePinnedRootCreatesACategoryOnce) {
    // The second call names the same category with a trailing backslash. It also returns true but
    // adds nothing, so Work appears once in the list below.
    EXPECT_TRUE(makeCategoryFolder(s, frame(), L"\\! StickyScraps\\Work"));
    EXPECT_TRUE(makeCategoryFolder(s, frame(), L"\\! StickyScraps\\Work\\"));
    // Two levels are kept here: A\B\C creates A/B and the third part is dropped.
    EXPECT_TRUE(makeCategoryFolder(s, frame(), L"\\! StickyScraps\\A\\B\\C"));
    // The pinned root may also be reached through the menu folder, and the result is the same.
    EXPECT_TRUE(makeCategoryFolder(s, frame(), L"\\! menu\\! StickyScraps\\Home"));
    for (const wchar_t* path : {L"\\! Paths\\New", L"\\! StickyScraps", L"\\New", L"\\! Text blocks\\Draft",
                                L"\\! Screenshots\\New", L"\\! Clear history\\New"})
        EXPECT_FALSE(makeCategoryFolder(s, frame(), path)) << std::string(path, path + wcslen(path));
    const std::vector<std::wstring> expected = {L"Work", L"A/B", L"Home"};
    EXPECT_EQ(s.categories, expected);
    EXPECT_EQ(reloaded().categories, expected);
}

TEST_F(CategoryFolderTest, OnlyAnEmptyCategoryWithoutSubcategoriesIsRemoved) {
    addPinned(30, L"Note", L"Full/Deep/Deeper");
    addScreenshot(7, L"Pictures");
    // Parent and Parent/Child are separate entries in the list, while Full and Full/Deep are not
    // in it; they exist only as the leading parts of Full/Deep/Deeper.
    for (const wchar_t* name : {L"Empty", L"Parent", L"Parent/Child", L"Work"}) addCategory(name);

    struct Case {
        const wchar_t* path;
        bool removed;
    };
    // The rows run in order on one store and build on each other: Parent is refused while
    // Parent/Child exists, then removed once the child is gone. Sorting or reordering them changes
    // the expected results.
    const Case cases[] = {
        {L"\\! StickyScraps\\Full", false},           // an entry below it
        {L"\\! StickyScraps\\Full\\Deep", false},     // the entry lies deeper still
        {L"\\! StickyScraps\\Pictures", false},       // a pinned screenshot
        {L"\\! StickyScraps\\Parent", false},         // a subcategory
        {L"\\! StickyScraps", false},                 // the pinned root
        {L"\\! Paths", false},
        {L"\\! StickyScraps\\Missing", false},        // not in the list
        {L"\\! StickyScraps\\Parent\\Child", true},
        {L"\\! StickyScraps\\Parent", true},          // now without its subcategory
        {L"\\! StickyScraps\\Empty", true},
        {L"\\! StickyScraps\\Empty", false},          // already gone
    };
    for (const Case& c : cases)
        EXPECT_EQ(removeCategoryFolder(s, frame(), c.path), c.removed) << std::string(c.path, c.path + wcslen(c.path));
    const std::vector<std::wstring> left = {L"Full/Deep/Deeper", L"Pictures", L"Work"};
    EXPECT_EQ(s.categories, left);
    EXPECT_EQ(reloaded().categories, left);
}

TEST_F(CategoryFolderTest, RemovingACategoryRemovesEveryCopyOfItsName) {
    // A hand-edited categories file may name a category twice.
    writeFile(L"Tindral_sticky_categories.txt", L"Work\r\nOld\r\nWork\r\n");
    // The list is loaded again by hand, because writing the file does not change the store already
    // in memory.
    s.categories = loadCategories();
    // Removing just the first match would leave the other Work in the list, and the category would
    // still be shown.
    EXPECT_TRUE(removeCategoryFolder(s, frame(), L"\\! StickyScraps\\Work"));
    EXPECT_EQ(s.categories, std::vector<std::wstring>{L"Old"});
    EXPECT_EQ(loadCategories(), std::vector<std::wstring>{L"Old"});
}

}  // namespace
