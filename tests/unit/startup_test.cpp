// The frame: once-only start-up, host status notifications, module folder.
#include "shared/clipboard_protocol.h"
#include "unit/plugin_folder_fixture.h"
#include "wfx/capture/lookout_state.h"
#include "wfx/frame/frame_state.h"
#include "wfx/core/module.h"
#include "wfx/frame/startup.h"
#include "wfx/store/store_refresh.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/writer_lock.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// The callbacks return different values, so a linker that folds identical functions cannot give
// both the same address. The tests tell them apart by address.
BOOL __stdcall firstCallback(int, int, WCHAR*, WCHAR*, WCHAR*, int) { return TRUE; }
BOOL __stdcall secondCallback(int, int, WCHAR*, WCHAR*, WCHAR*, int) { return FALSE; }

// Background windows of this process (other processes may run a plug-in too).
int backgroundWindowCount() {
    int count = 0;
    HWND w = nullptr;
    // Passing the previous window continues the search after it; the first call, with null, starts
    // at the beginning. The loop ends when no further message-only window of the class is found.
    while ((w = FindWindowExW(HWND_MESSAGE, w, backgroundWindowClass, nullptr)) != nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        if (process == GetCurrentProcessId()) ++count;
    }
    return count;
}

// Each test starts as a freshly loaded module would; only the background
// window, made once per process, stays from test to test.
class StartUpTest : public PluginFolderFixture {
protected:
    void SetUp() override {
        PluginFolderFixture::SetUp();
        resetProcess();
    }
    void TearDown() override {
        resetProcess();
        PluginFolderFixture::TearDown();
    }
    static void resetProcess() {
        FrameState& f = frame();
        // This flag is what keeps startUp from running twice, so it has to be cleared before a
        // test can start up again.
        f.started = false;
        f.hostInitialised.store(0);
        lookout().paused = false;
        // Replacing the state also drops a writer lock it holds. Without that, a later start-up in
        // the same process would find the folder taken and load as a reader.
        storeFolder() = StoreFolderState{};
        store() = EntryStore{};
        store().access.loaded = false;
    }
};

void failingStep() {
    throw std::runtime_error("step failed");
}
// A load that broke off halfway through.
void halfLoad() {
    // The category is stored before the throw, so a test can see what a broken load leaves behind.
    store().categories = {L"Half"};
    throw std::bad_alloc();
}

TEST_F(StartUpTest, SecondInitialisationOnlyReplacesNumberAndCallback) {
    // The text after the value must not disturb it: the setting still has to read as 1.
    writeSettings(L"[Settings]\nStartPaused=1 ; paused from the start\n");
    writeFile(L"Tindral_sticky_categories.txt", L"Work\r\n");

    initialiseFromHost(3, firstCallback);
    EXPECT_TRUE(frame().started);
    EXPECT_EQ(frame().hostInitialised.load(), 1);
    EXPECT_TRUE(lookout().paused);
    EXPECT_EQ(frame().pluginNumber, 3);
    EXPECT_EQ(frame().requestProc, &firstCallback);
    EXPECT_EQ(backgroundWindowCount(), 1);
    EXPECT_EQ(store().categories, std::vector<std::wstring>{L"Work"});

    // Pause flag, category file and callback all differ from the first start now. A second full
    // start-up would show itself by pausing again or by loading Home.
    lookout().paused = false;
    writeFile(L"Tindral_sticky_categories.txt", L"Work\r\nHome\r\n");
    writeSettings(L"[Settings]\nStartPaused=1\n");
    initialiseFromHost(4, secondCallback);
    EXPECT_EQ(frame().pluginNumber, 4);
    EXPECT_EQ(frame().requestProc, &secondCallback);
    EXPECT_FALSE(lookout().paused) << "the pause setting is read at the first start-up only";
    EXPECT_EQ(backgroundWindowCount(), 1);
    EXPECT_EQ(store().categories, std::vector<std::wstring>{L"Work"}) << "the store is loaded once";
}

TEST_F(StartUpTest, AFailingStepLeavesTheOthersRunning) {
    writeSettings(L"[Settings]\nStartPaused=1\n");
    writeFile(L"Tindral_sticky_categories.txt", L"Work\r\n");
    // Each step in turn fails; the others still run.
    for (int failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        // Without the reset, startUp would return at once on the second and third pass, and the
        // replaced step would not be tried.
        resetProcess();
        StartUpSteps steps = defaultStartUpSteps();
        if (failing == 0) steps.loadLanguage = failingStep;
        if (failing == 1) steps.readPauseSetting = failingStep;
        if (failing == 2) steps.createBackgroundWindow = failingStep;
        EXPECT_NO_THROW(startUp(steps));
        EXPECT_TRUE(frame().started);
        // Only the pass that breaks readPauseSetting stays unpaused, since resetProcess has just
        // set the flag to false.
        EXPECT_EQ(lookout().paused, failing != 1);
        // The count is 1 even when createBackgroundWindow fails, because the window made in an
        // earlier pass lives on. The failing window step therefore has to come after a pass that
        // creates the window.
        EXPECT_EQ(backgroundWindowCount(), 1);
        EXPECT_TRUE(store().access.loaded);
        EXPECT_TRUE(store().access.writer);
        EXPECT_EQ(store().categories, std::vector<std::wstring>{L"Work"});
    }
}

TEST_F(StartUpTest, AStoreLoadThatBreaksOffLeavesTheStoreUnloaded) {
    StartUpSteps steps = defaultStartUpSteps();
    steps.loadStore = halfLoad;
    EXPECT_NO_THROW(startUp(steps));
    EXPECT_TRUE(frame().started);
    EXPECT_FALSE(store().access.loaded) << "only a load that completed marks the store loaded";
    EXPECT_EQ(store().access.reason(Collection::Pinned), ReadOnlyReason::NotLoaded);

    // The start-up does not run again, not even its failed step.
    startUp();
    // The half-loaded content stays in the store; it is the loaded flag, still false, that keeps
    // the collections read-only.
    EXPECT_EQ(store().categories, std::vector<std::wstring>{L"Half"});
    EXPECT_FALSE(store().access.loaded);
}

TEST_F(StartUpTest, TheWriterLockIsTakenBeforeTheLoad) {
    writeFile(L"Tindral_sticky_categories.txt", L"Work\r\n");
    {
        // Another instance writes the folder: this one loads as a reader.
        WriterLock otherInstance = WriterLock::tryTake(folder());
        // The lock excludes a second holder even within one process, so this object can play the
        // other instance. It is released at the end of the block.
        ASSERT_TRUE(otherInstance.held());
        startUp();
        EXPECT_FALSE(store().access.writer);
        EXPECT_TRUE(store().access.loaded);
        // Being loaded does not make a collection writable: without the writer lock it can be read
        // but reports OtherWriter.
        EXPECT_EQ(store().access.reason(Collection::Categories), ReadOnlyReason::OtherWriter);
        EXPECT_EQ(store().categories, std::vector<std::wstring>{L"Work"});
    }
    resetProcess();
    startUp();
    EXPECT_TRUE(store().access.writer);
    EXPECT_TRUE(storeFolder().lock.held());
    EXPECT_FALSE(WriterLock::tryTake(folder()).held());
}

TEST(StatusInfo, OnlyTheDeleteOperationCounts) {
    FrameState& f = frame();
    // The decision starts as nonzero so that its reset at the start of a batch is visible.
    f.deleteBatchDecision = 1;
    // The first argument is 0 for a start and 1 for an end, the second names the operation, with 8
    // for delete.
    noteStatusInfo(0, 8);
    EXPECT_TRUE(f.deleteBatchActive);
    EXPECT_EQ(f.deleteBatchDecision, 0);
    f.deleteBatchDecision = -1;
    noteStatusInfo(0, 1);  // another operation starts: nothing changes
    EXPECT_TRUE(f.deleteBatchActive);
    EXPECT_EQ(f.deleteBatchDecision, -1);
    // The end clears the decision as well, so an answer given for one batch cannot carry over to
    // the next.
    noteStatusInfo(1, 8);
    EXPECT_FALSE(f.deleteBatchActive);
    EXPECT_EQ(f.deleteBatchDecision, 0);
    noteStatusInfo(0, 2);
    EXPECT_FALSE(f.deleteBatchActive);
}

// The separator stays at the end, so a file name can be appended directly. Without a separator the
// input comes back unchanged, not empty.
TEST(ModuleFolder, CutsAfterTheLastSeparator) {
    EXPECT_EQ(folderOfModulePath(L"C:\\tc\\plugins\\Tindral.wfx64"), L"C:\\tc\\plugins\\");
    EXPECT_EQ(folderOfModulePath(L"C:/tc/Tindral.wfx64"), L"C:/tc/");
    EXPECT_EQ(folderOfModulePath(L"C:\\a/b\\Tindral.wfx"), L"C:\\a/b\\");
    EXPECT_EQ(folderOfModulePath(L"Tindral.wfx64"), L"Tindral.wfx64");
}

}  // namespace
