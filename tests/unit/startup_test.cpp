// The frame: once-only start-up, host status notifications, module folder.
#include "unit/plugin_folder_fixture.h"
#include "wfx/frame/frame_state.h"
#include "wfx/frame/module.h"
#include "wfx/frame/startup.h"
#include "wfx/store/entry_store.h"

#include <gtest/gtest.h>

namespace {

BOOL __stdcall firstCallback(int, int, WCHAR*, WCHAR*, WCHAR*, int) { return TRUE; }
BOOL __stdcall secondCallback(int, int, WCHAR*, WCHAR*, WCHAR*, int) { return FALSE; }

// Background windows of this process (other processes may run a plug-in too).
int backgroundWindowCount() {
    int count = 0;
    HWND w = nullptr;
    while ((w = FindWindowExW(HWND_MESSAGE, w, L"TC_Tindral_BackgroundWnd_v1", nullptr)) != nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        if (process == GetCurrentProcessId()) ++count;
    }
    return count;
}

class StartUpTest : public PluginFolderFixture {};

// Start-up runs once per process, so the whole sequence is one test.
TEST_F(StartUpTest, SecondInitialisationOnlyReplacesNumberAndCallback) {
    writeSettings(L"[Settings]\nStartPaused=1 ; paused from the start\n");
    writeFile(L"Tindral_sticky_categories.txt", L"Work\r\n");

    initialiseFromHost(3, firstCallback);
    EXPECT_TRUE(frame().started);
    EXPECT_EQ(frame().hostInitialised.load(), 1);
    EXPECT_TRUE(frame().paused);
    EXPECT_EQ(frame().pluginNumber, 3);
    EXPECT_EQ(frame().requestProc, &firstCallback);
    EXPECT_EQ(backgroundWindowCount(), 1);
    EXPECT_EQ(store().categories, std::vector<std::wstring>{L"Work"});

    frame().paused = false;
    writeFile(L"Tindral_sticky_categories.txt", L"Work\r\nHome\r\n");
    writeSettings(L"[Settings]\nStartPaused=1\n");
    initialiseFromHost(4, secondCallback);
    EXPECT_EQ(frame().pluginNumber, 4);
    EXPECT_EQ(frame().requestProc, &secondCallback);
    EXPECT_FALSE(frame().paused) << "the pause setting is read at the first start-up only";
    EXPECT_EQ(backgroundWindowCount(), 1);
    EXPECT_EQ(store().categories, std::vector<std::wstring>{L"Work"}) << "the store is loaded once";
}

TEST(StatusInfo, OnlyTheDeleteOperationCounts) {
    FrameState& f = frame();
    f.deleteBatchDecision = 1;
    noteStatusInfo(0, 8);
    EXPECT_TRUE(f.deleteBatchActive);
    EXPECT_EQ(f.deleteBatchDecision, 0);
    f.deleteBatchDecision = -1;
    noteStatusInfo(0, 1);  // another operation starts: nothing changes
    EXPECT_TRUE(f.deleteBatchActive);
    EXPECT_EQ(f.deleteBatchDecision, -1);
    noteStatusInfo(1, 8);
    EXPECT_FALSE(f.deleteBatchActive);
    EXPECT_EQ(f.deleteBatchDecision, 0);
    noteStatusInfo(0, 2);
    EXPECT_FALSE(f.deleteBatchActive);
}

TEST(ModuleFolder, CutsAfterTheLastSeparator) {
    EXPECT_EQ(folderOfModulePath(L"C:\\tc\\plugins\\Tindral.wfx64"), L"C:\\tc\\plugins\\");
    EXPECT_EQ(folderOfModulePath(L"C:/tc/Tindral.wfx64"), L"C:/tc/");
    EXPECT_EQ(folderOfModulePath(L"C:\\a/b\\Tindral.wfx"), L"C:\\a/b\\");
    EXPECT_EQ(folderOfModulePath(L"Tindral.wfx64"), L"Tindral.wfx64");
}

}  // namespace
