// The autostart path with a real main window on the test's thread, a real
// worker thread and a real message hook; the start-up itself is counted.
#include "wfx/shell/autostart.h"

#include "shared/win_handles.h"
#include "support/scoped_fake.h"
#include "wfx/core/seam.h"
#include "wfx/frame/frame_state.h"
#include "wfx/frame/startup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> startUps{0};
std::atomic<DWORD> startUpThread{0};
std::atomic<int> launches{0};
HANDLE lastWorker = nullptr;  // kept open to wait for the worker's end

void countedStartUp() {
    ++startUps;
    startUpThread = GetCurrentThreadId();
    frame().started = true;
}

bool keptLaunch(LPTHREAD_START_ROUTINE worker) {
    ++launches;
    lastWorker = CreateThread(nullptr, 0, worker, nullptr, 0, nullptr);
    return lastWorker != nullptr;
}

// The real calls but for the start-up, which is counted, and the worker's
// launch, which keeps the thread's handle.
AutostartCalls countingCalls() {
    AutostartCalls calls = autostartCalls();
    calls.startUp = countedStartUp;
    calls.launchWorker = keptLaunch;
    return calls;
}

// What the worker's look-up of the main window's thread gives, and the
// threads it then asked to hook (the fake installs nothing).
DWORD lookedUpThread = 0;
DWORD lookedUpProcess = 0;
std::vector<DWORD> hookedThreads;

DWORD fakeWindowThread(HWND, DWORD* process) {
    if (process) *process = lookedUpProcess;
    return lookedUpThread;
}

HHOOK recordedHook(HOOKPROC, HINSTANCE, DWORD thread) {
    hookedThreads.push_back(thread);
    return nullptr;
}

// Serves this thread's messages until the condition holds or the time is up.
template <typename Condition>
bool pumpUntil(Condition condition, DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (!condition()) {
        if (GetTickCount64() >= end) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(5);
    }
    return true;
}

void callFromAnotherThread(int times) {
    std::thread caller([times] {
        for (int i = 0; i < times; ++i) requestAutostart();
    });
    caller.join();
}

// The test's thread plays the file manager's main thread: it owns the
// "TTOTAL_CMD" window and serves its messages only when the test pumps.
class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        createMainWindow();
        ASSERT_TRUE(mainWindow);
    }
    void createMainWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TTOTAL_CMD";
        RegisterClassW(&windowClass);
        mainWindow.reset(CreateWindowExW(0, L"TTOTAL_CMD", L"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                         GetModuleHandleW(nullptr), nullptr));
    }
    void TearDown() override {
        if (lastWorker) {
            frame().hostInitialised.store(1);  // ends a worker that still posts
            WaitForSingleObject(lastWorker, 5000);
            CloseHandle(lastWorker);
            lastWorker = nullptr;
        }
        reset();
    }
    static void reset() {
        resetAutostartForTesting();
        frame().started = false;
        frame().hostInitialised.store(0);
        startUps = 0;
        startUpThread = 0;
        launches = 0;
    }
    bool workerEnds(DWORD milliseconds) const {
        return lastWorker && WaitForSingleObject(lastWorker, milliseconds) == WAIT_OBJECT_0;
    }

    ScopedCalls<AutostartCalls> fake{autostartCalls(), countingCalls()};
    UniqueWindow mainWindow;
};

TEST_F(AutostartTest, TwoCallsFromAnotherThreadStartOneWorkerAndStartUpOnceOnTheMainThread) {
    callFromAnotherThread(2);
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(startUps, 0) << "nothing runs until the main thread takes its messages";
    ASSERT_TRUE(pumpUntil([] { return startUps > 0; }, 10000));
    EXPECT_EQ(startUpThread, GetCurrentThreadId());
    EXPECT_EQ(frame().hostInitialised.load(), 1);
    EXPECT_TRUE(workerEnds(2000));
    EXPECT_FALSE(autostartHookInstalled());
    pumpUntil([] { return false; }, 600);  // posts still queued reach no hook
    EXPECT_EQ(startUps, 1);
    callFromAnotherThread(1);
    EXPECT_EQ(launches, 1) << "a later call does nothing";
}

TEST_F(AutostartTest, ACallOnTheMainThreadStartsUpBeforeItReturns) {
    requestAutostart();
    EXPECT_EQ(startUps, 1);
    EXPECT_EQ(startUpThread, GetCurrentThreadId());
    EXPECT_EQ(launches, 0);
    requestAutostart();
    EXPECT_EQ(startUps, 1);
}

TEST_F(AutostartTest, AfterTheFileManagerInitialisedThePluginNothingHappens) {
    frame().hostInitialised.store(1);
    callFromAnotherThread(1);
    requestAutostart();
    frame().hostInitialised.store(0);
    frame().started = true;  // started by an earlier call
    callFromAnotherThread(1);
    requestAutostart();
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(startUps, 0);
}

TEST_F(AutostartTest, TheFileManagersInitialisationEndsThePostingAndRemovesTheHook) {
    callFromAnotherThread(1);
    ASSERT_EQ(launches, 1);
    // The main thread is busy: it takes no message while the worker posts.
    const ULONGLONG end = GetTickCount64() + 10000;
    while (!autostartHookInstalled() && GetTickCount64() < end) Sleep(5);
    ASSERT_TRUE(autostartHookInstalled());
    frame().started = true;  // FsInitW's own start-up has run
    initialiseFromHost(1, nullptr);
    endAutostartWaiting();
    EXPECT_FALSE(autostartHookInstalled());
    EXPECT_TRUE(workerEnds(2000)) << "the worker stops posting";
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(startUps, 0) << "the queued posts reach no hook";
}

TEST_F(AutostartTest, TheWorkerWaitsForAMainWindowThatAppearsLater) {
    mainWindow.reset();
    callFromAnotherThread(1);
    Sleep(300);
    EXPECT_FALSE(autostartHookInstalled()) << "no window, no hook";
    createMainWindow();
    ASSERT_TRUE(mainWindow);
    ASSERT_TRUE(pumpUntil([] { return startUps > 0; }, 10000));
    EXPECT_EQ(startUpThread, GetCurrentThreadId());
}

// A hook with thread 0 would be global: the plug-in would be loaded into
// every program of the desktop. Only the main window's own thread in this
// process is ever hooked.
TEST_F(AutostartTest, OnlyTheMainWindowsThreadOfThisProcessIsHooked) {
    const DWORD self = GetCurrentProcessId();
    const DWORD mainThread = GetCurrentThreadId();
    const struct {
        const char* what;
        DWORD thread, process;
        bool hooked;
    } cases[] = {
        {"the window was destroyed after it was found", 0, 0, false},
        {"no thread, though a process", 0, self, false},
        {"the handle now names a window of another process", mainThread + 8, self + 8, false},
        {"the main window of this process", mainThread, self, true},
    };
    for (const auto& c : cases) {
        hookedThreads.clear();
        lookedUpThread = c.thread;
        lookedUpProcess = c.process;
        AutostartCalls calls = autostartCalls();
        calls.windowThread = fakeWindowThread;
        calls.installHook = recordedHook;
        const ScopedCalls<AutostartCalls> lookup(autostartCalls(), calls);
        autostartWorker(nullptr);
        const std::vector<DWORD> expected = c.hooked ? std::vector<DWORD>{mainThread} : std::vector<DWORD>{};
        EXPECT_EQ(hookedThreads, expected) << c.what;
    }
    EXPECT_FALSE(autostartHookInstalled());
}

}  // namespace
