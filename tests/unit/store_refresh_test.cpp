// One writer per store folder: two instances are two StoreFolderState and
// EntryStore pairs on one folder, whose locks meet as two processes' would.
#include "unit/plugin_folder_fixture.h"
#include "wfx/store/store_refresh.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/index_files.h"
#include "wfx/store/pinned_ops.h"
#include "wfx/store/storage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::wstring>;

int loadCount = 0;
// Reads no file but leaves the number of the load as the only category, so "loaded 2" in a view
// proves that it comes from the second load.
void countingLoad(EntryStore& s) {
    ++loadCount;
    s.categories = {L"loaded " + std::to_wstring(loadCount)};
    // A load has to report its success in this flag; a store without it refuses changes as not
    // loaded.
    s.access.loaded = true;
}
// A load during which the writer changes a file.
void loadWhileTheWriterPins(EntryStore& s) {
    countingLoad(s);
    // Written after the load has filled the store, so the change is not part of what was loaded.
    // The counter in the text gives each load its own content.
    writeUtf8File(stickyIndexPath(), L"pinned during load " + std::to_wstring(loadCount));
}
// Alters the store it is given before it throws, so a view that takes over a half-finished load
// would show "half". It does not raise the counter.
void failingLoad(EntryStore& s) {
    s.categories = {L"half"};
    throw std::runtime_error("the load broke off");
}

class StoreRefreshTest : public PluginFolderFixture {
protected:
    void SetUp() override {
        PluginFolderFixture::SetUp();
        loadCount = 0;
        // The overloads without arguments work on this process-wide pair, so whatever another test
        // left in it has to go.
        storeFolder() = StoreFolderState{};
        store() = EntryStore{};
    }
    void TearDown() override {
        // Dropped before the base tears down, because a test may have claimed the folder through
        // this pair.
        storeFolder() = StoreFolderState{};
        store() = EntryStore{};
        PluginFolderFixture::TearDown();
    }
    // The first instance writes; the second one claims the folder after it.
    void claimBoth() {
        // The order decides the roles: the first claim gets the lock. The claim itself runs no
        // load, so counting starts at 0 even if a test sets its load function before.
        claimStoreFolder(writer, writerStore, folder(), 0);
        claimStoreFolder(reader, readerStore, folder(), 0);
        // The ASSERT macros return from the function they stand in and need it to be void, which
        // is why this helper gives nothing back.
        ASSERT_TRUE(writerStore.access.writer);
        ASSERT_FALSE(readerStore.access.writer);
    }
    // A change of the writer that reaches the disk.
    void writerAddsCategory(const std::wstring& name) {
        // Goes through the real operation, so the category list on disk changes as it would for a
        // running writer.
        ASSERT_EQ(createCategory(writerStore, name).status, ChangeStatus::Done);
    }

    StoreFolderState writer, reader;
    EntryStore writerStore, readerStore;
};

TEST_F(StoreRefreshTest, OnlyTheFirstClaimWrites) {
    claimBoth();
    // The store is loaded and its files are readable; the lock held by the other pair is the sole
    // reason given.
    EXPECT_EQ(readerStore.access.reason(Collection::Pinned), ReadOnlyReason::OtherWriter);
    EXPECT_TRUE(writerStore.access.mayChange(Collection::Pinned));
    // The reader does not get the lock by asking again while the writer lives.
    EXPECT_FALSE(becomeWriterIfFree(reader, readerStore, folder()));
    EXPECT_FALSE(readerStore.access.writer);
}

TEST_F(StoreRefreshTest, AReaderShowsWhatTheWriterStoredOnceASecondHasPassed) {
    claimBoth();
    writerAddsCategory(L"Work");
    // The claim was at 0, so one millisecond less than the interval is too early and the interval
    // itself is enough.
    EXPECT_FALSE(refreshReadOnlyView(reader, readerStore, storeCheckIntervalMs - 1));
    EXPECT_TRUE(readerStore.categories.empty()) << "looked too soon";
    EXPECT_TRUE(refreshReadOnlyView(reader, readerStore, storeCheckIntervalMs));
    EXPECT_EQ(readerStore.categories, Names{L"Work"});
    EXPECT_FALSE(readerStore.access.writer) << "a re-read view stays read-only";
    EXPECT_TRUE(readerStore.access.loaded);
}

TEST_F(StoreRefreshTest, AReaderLoadsOnlyWhenOneOfTheFilesChanged) {
    reader.load = countingLoad;
    claimBoth();
    const ULONGLONG second = storeCheckIntervalMs;
    // A look that finds nothing still counts as the last look. That is why the one at one and a
    // half intervals below has to wait and the one at two may load.
    EXPECT_FALSE(refreshReadOnlyView(reader, readerStore, second)) << "nothing changed since the start";
    writerAddsCategory(L"Work");
    EXPECT_FALSE(refreshReadOnlyView(reader, readerStore, second + second / 2)) << "the last look was half a second ago";
    EXPECT_TRUE(refreshReadOnlyView(reader, readerStore, 2 * second));
    EXPECT_FALSE(refreshReadOnlyView(reader, readerStore, 3 * second));
    EXPECT_EQ(loadCount, 1);

    // Each of the five files counts, whether it appears, grows or goes.
    ASSERT_TRUE(writeUtf8File(historyIndexPath(), L"{}"));
    EXPECT_TRUE(refreshReadOnlyView(reader, readerStore, 4 * second));
    ASSERT_TRUE(writeUtf8File(textBlockIndexPath(), L"{}"));
    EXPECT_TRUE(refreshReadOnlyView(reader, readerStore, 5 * second));
    // One more character than before, so the file has changed although it was there already.
    ASSERT_TRUE(writeUtf8File(textBlockIndexPath(), L"{ }"));
    EXPECT_TRUE(refreshReadOnlyView(reader, readerStore, 6 * second));
    ASSERT_TRUE(DeleteFileW(textBlockIndexPath().c_str()));
    EXPECT_TRUE(refreshReadOnlyView(reader, readerStore, 7 * second));
    ASSERT_TRUE(writeUtf8File(screenshotIndexPath(), L"{}"));
    EXPECT_TRUE(refreshReadOnlyView(reader, readerStore, 8 * second));
    // The pinned index is the last of the five; the category list was covered by the writer's
    // change at the start.
    saveStickyIndex(writerStore);
    EXPECT_TRUE(refreshReadOnlyView(reader, readerStore, 9 * second));
    // One load for the category and six since: history, text blocks three times, screenshots and
    // pinned entries.
    EXPECT_EQ(loadCount, 7);
    EXPECT_EQ(readerStore.categories, Names{L"loaded 7"});
}

// The popup looks at once: the user picks from it before a second passes.
TEST_F(StoreRefreshTest, ALookNowDoesNotWaitForTheSecondButStillOnlyLoadsChanges) {
    reader.load = countingLoad;
    writer.load = countingLoad;
    claimBoth();
    EXPECT_FALSE(refreshReadOnlyViewNow(reader, readerStore, 1)) << "nothing changed";
    writerAddsCategory(L"Work");
    // Only 2 milliseconds after the claim, so the throttled look does not even see that a file
    // changed.
    EXPECT_FALSE(refreshReadOnlyView(reader, readerStore, 2)) << "the throttled look waits";
    EXPECT_TRUE(refreshReadOnlyViewNow(reader, readerStore, 2));
    EXPECT_EQ(readerStore.categories, Names{L"loaded 1"});
    EXPECT_FALSE(readerStore.access.writer);
    EXPECT_FALSE(refreshReadOnlyViewNow(reader, readerStore, 3)) << "nothing changed since";
    writerAddsCategory(L"Home");
    EXPECT_FALSE(refreshReadOnlyViewNow(writer, writerStore, 4)) << "the writer's store is the disk";
    // Both states count into the same variable, so this also shows that the writer's load did not
    // run.
    EXPECT_EQ(loadCount, 1);
}

TEST_F(StoreRefreshTest, AChangeDuringTheLoadIsSeenAtTheNextLook) {
    // The writer's second change falls inside the reader's load, after the content has been taken.
    reader.load = loadWhileTheWriterPins;
    claimBoth();
    writerAddsCategory(L"Work");
    EXPECT_TRUE(refreshReadOnlyView(reader, readerStore, storeCheckIntervalMs));
    reader.load = countingLoad;
    // Nothing is written between the two looks. The second can only load because the files' state
    // was noted before the first load; noted afterwards, it would include the writer's change and
    // the view would stay behind.
    EXPECT_TRUE(refreshReadOnlyView(reader, readerStore, 2 * storeCheckIntervalMs));
    EXPECT_EQ(loadCount, 2);
}

TEST_F(StoreRefreshTest, TheWriterNeverReReads) {
    writer.load = countingLoad;
    claimBoth();
    // Memory and file differ on purpose, so a re-read would show in the categories.
    writerStore.categories = {L"in memory"};
    ASSERT_TRUE(writeUtf8File(categoriesPath(), L"Changed by hand\r\n"));
    // Ten intervals after the claim, so the throttle cannot be what prevents the load.
    EXPECT_FALSE(refreshReadOnlyView(writer, writerStore, 10 * storeCheckIntervalMs));
    EXPECT_EQ(loadCount, 0);
    EXPECT_EQ(writerStore.categories, Names{L"in memory"});
}

TEST_F(StoreRefreshTest, AReaderTakesOverFromDiskWhenTheWriterEnds) {
    claimBoth();
    writerAddsCategory(L"Work");
    writerAddsCategory(L"Home");
    // The reader has not looked since; its view is the empty start.
    ASSERT_TRUE(readerStore.categories.empty());
    writer.lock.release();  // the writer's process ends

    // The reader keeps its default load here, so the take-over reads the real files.
    EXPECT_TRUE(becomeWriterIfFree(reader, readerStore, folder()));
    EXPECT_TRUE(readerStore.access.writer);
    EXPECT_TRUE(readerStore.access.mayChange(Collection::Categories));
    EXPECT_EQ(readerStore.categories, (Names{L"Work", L"Home"})) << "taken over from what the last writer left";
    EXPECT_FALSE(WriterLock::tryTake(folder()).held()) << "the new writer holds the lock";
    // Asking again as the writer simply answers yes.
    EXPECT_TRUE(becomeWriterIfFree(reader, readerStore, folder()));
}

TEST_F(StoreRefreshTest, NothingIsSwappedWhileAChangeRuns) {
    reader.load = countingLoad;
    claimBoth();
    writerAddsCategory(L"Work");
    writer.lock.release();
    readerStore.categories = {L"view of the running change"};
    // Stands in for a change in progress; StoreChangeScope keeps the same counter.
    reader.changesRunning = 1;
    EXPECT_FALSE(becomeWriterIfFree(reader, readerStore, folder()));
    EXPECT_FALSE(refreshReadOnlyView(reader, readerStore, 5 * storeCheckIntervalMs));
    EXPECT_EQ(readerStore.categories, Names{L"view of the running change"});
    EXPECT_FALSE(reader.lock.held()) << "the lock is not taken while the store cannot follow";

    reader.changesRunning = 0;
    // Same time as the skipped look above. Had that one been recorded as the last look, this would
    // come too soon and return false.
    EXPECT_TRUE(refreshReadOnlyView(reader, readerStore, 5 * storeCheckIntervalMs)) << "the skipped look is not lost";
    EXPECT_TRUE(becomeWriterIfFree(reader, readerStore, folder()));
    // The take-over loads although the view was re-read a moment ago: one load for the look, one
    // for the take-over.
    EXPECT_EQ(loadCount, 2);
}

TEST_F(StoreRefreshTest, AFailedLoadKeepsTheViewAndIsTriedAgain) {
    reader.load = failingLoad;
    claimBoth();
    readerStore.categories = {L"old view"};
    writerAddsCategory(L"Work");
    EXPECT_FALSE(refreshReadOnlyView(reader, readerStore, storeCheckIntervalMs));
    // Neither the "half" of the broken load nor an empty list may replace what the user sees.
    EXPECT_EQ(readerStore.categories, Names{L"old view"});
    reader.load = countingLoad;
    // The files have not changed since the failed look, so a load now proves that the failure did
    // not mark them as seen.
    EXPECT_TRUE(refreshReadOnlyView(reader, readerStore, 2 * storeCheckIntervalMs));
    EXPECT_EQ(readerStore.categories, Names{L"loaded 1"});

    // A take-over whose load fails holds the lock but stays read-only until
    // a load succeeds.
    writer.lock.release();
    reader.load = failingLoad;
    // Writing from the old view would overwrite what the last writer saved, so the store must not
    // become writable before a load succeeds.
    EXPECT_FALSE(becomeWriterIfFree(reader, readerStore, folder()));
    EXPECT_TRUE(reader.lock.held());
    EXPECT_FALSE(readerStore.access.writer);
    EXPECT_EQ(readerStore.categories, Names{L"loaded 1"});
    reader.load = countingLoad;
    // The lock is already held by this state, so only the load is tried again.
    EXPECT_TRUE(becomeWriterIfFree(reader, readerStore, folder()));
    EXPECT_TRUE(readerStore.access.writer);
    EXPECT_EQ(readerStore.categories, Names{L"loaded 2"});
}

TEST_F(StoreRefreshTest, AFolderNeverClaimedIsLeftAlone) {
    // A host that never ran the start-up: nothing is taken over or re-read.
    StoreFolderState unclaimed;
    unclaimed.load = countingLoad;
    EntryStore unloaded;
    // A new store counts as its own writer, so the read-only role has to be set by hand.
    unloaded.access.writer = false;
    EXPECT_FALSE(becomeWriterIfFree(unclaimed, unloaded, folder()));
    EXPECT_FALSE(unclaimed.lock.held());
    EXPECT_FALSE(refreshReadOnlyView(unclaimed, unloaded, 10 * storeCheckIntervalMs));
    EXPECT_EQ(loadCount, 0);
    // The store of a unit test is its own writer.
    EntryStore inMemory;
    // Already the writer by default, so the answer is yes without any claim.
    EXPECT_TRUE(becomeWriterIfFree(unclaimed, inMemory, folder()));
}

TEST_F(StoreRefreshTest, AChangeScopeTakesOverFirstAndHoldsSwapsOffWhileItLives) {
    // Takes the lock directly, without a state or store, to play the other instance.
    WriterLock otherProcess = WriterLock::tryTake(folder());
    ASSERT_TRUE(otherProcess.held());
    claimStoreFolder();
    ASSERT_FALSE(store().access.writer);
    {
        // The scope asks for the lock when it is made. It is still taken here, so the store stays
        // read-only.
        const StoreChangeScope changing;
        EXPECT_FALSE(store().access.writer) << "the writer still runs";
        otherProcess.release();
        // A clipboard notification while a confirmation box is open.
        EXPECT_FALSE(becomeWriterIfFree());
        EXPECT_FALSE(store().access.writer);
    }
    {
        // The take-over has to happen before the scope raises the counter, since a running change
        // holds becomeWriterIfFree off.
        const StoreChangeScope changing;
        EXPECT_TRUE(store().access.writer);
        EXPECT_TRUE(store().access.loaded);
    }
    // Both scopes have given back their count; one left over would block each later re-read and
    // take-over.
    EXPECT_EQ(storeFolder().changesRunning, 0);
}

}  // namespace
