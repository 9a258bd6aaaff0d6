#include "wfx/shell/autostart.h"

#include "wfx/core/module.h"
#include "wfx/frame/frame_state.h"
#include "wfx/frame/startup.h"
#include "wfx/shell/host_panel.h"

#include <atomic>

namespace {

constexpr int windowAttempts = 300;
constexpr DWORD windowWaitMs = 100;
constexpr int postAttempts = 240;
constexpr DWORD postWaitMs = 250;

std::atomic<LONG> autostartRequested{0};
std::atomic<UINT> autostartMessage{0};
std::atomic<HHOOK> autostartHook{nullptr};

void runStartUp() {
    startUp();
}

bool launchThread(LPTHREAD_START_ROUTINE worker) {
    const HANDLE thread = CreateThread(nullptr, 0, worker, nullptr, 0, nullptr);
    if (!thread) return false;
    CloseHandle(thread);
    return true;
}

DWORD threadOfWindow(HWND window, DWORD* process) {
    return GetWindowThreadProcessId(window, process);
}

HHOOK installGetMessageHook(HOOKPROC procedure, HINSTANCE module, DWORD thread) {
    return SetWindowsHookExW(WH_GETMESSAGE, procedure, module, thread);
}

// Whoever takes the hook out of the slot removes it, once.
void removeHook() {
    if (const HHOOK hook = autostartHook.exchange(nullptr)) UnhookWindowsHookEx(hook);
}

void startUpOnMainThread() noexcept {
    try {
        autostartCalls().startUp();
    } catch (...) {
    }
}

LRESULT CALLBACK autostartHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const UINT message = autostartMessage.load();
    MSG* const retrieved = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && message != 0 && retrieved && retrieved->message == message) {
        if (wParam == PM_REMOVE) retrieved->message = WM_NULL;  // the file manager never sees it
        if (frame().hostInitialised.load() == 0) {
            startUpOnMainThread();
            frame().hostInitialised.exchange(1);
            removeHook();
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

HWND waitForMainWindow() {
    for (int attempt = 0; attempt < windowAttempts; ++attempt) {
        if (const HWND window = findHostMainWindow()) return window;
        Sleep(windowWaitMs);
    }
    return nullptr;
}

}  // namespace

AutostartCalls& autostartCalls() {
    static AutostartCalls calls{runStartUp, launchThread, threadOfWindow, installGetMessageHook};
    return calls;
}

void requestAutostart() {
    pinModuleForProcessLife();
    FrameState& f = frame();
    if (f.started || f.hostInitialised.load() != 0) return;
    if (autostartRequested.exchange(1) == 1) return;
    const HWND mainWindow = findHostMainWindow();
    if (mainWindow && GetWindowThreadProcessId(mainWindow, nullptr) == GetCurrentThreadId()) {
        autostartCalls().startUp();
        return;
    }
    // A worker that could not be started leaves the request open for a later call.
    if (!autostartCalls().launchWorker(autostartWorker)) autostartRequested.exchange(0);
}

DWORD WINAPI autostartWorker(void*) {
    const HWND mainWindow = waitForMainWindow();
    if (!mainWindow) return 0;
    DWORD process = 0;
    const DWORD mainThread = autostartCalls().windowThread(mainWindow, &process);
    // A hook for thread 0 is global and would load the plug-in into every
    // program of the desktop. A window destroyed since it was found gives 0,
    // and a reused handle may name a window of another process: then nothing
    // is hooked, and the file manager's own initialisation starts Lookout.
    if (mainThread == 0 || process != GetCurrentProcessId()) return 0;
    autostartMessage.store(RegisterWindowMessageW(autostartMessageName));
    const HHOOK hook = autostartCalls().installHook(autostartHookProc, moduleHandle(), mainThread);
    if (!hook) return 0;
    autostartHook.store(hook);
    // FsInitW may have come while the hook was being installed.
    if (frame().hostInitialised.load() != 0) removeHook();
    for (int attempt = 0; attempt < postAttempts && frame().hostInitialised.load() == 0; ++attempt) {
        PostThreadMessageW(mainThread, autostartMessage.load(), 0, 0);
        Sleep(postWaitMs);
    }
    if (frame().hostInitialised.load() == 0) removeHook();
    return 0;
}

void endAutostartWaiting() {
    removeHook();
}

bool autostartHookInstalled() {
    return autostartHook.load() != nullptr;
}

void resetAutostartForTesting() {
    removeHook();
    autostartRequested.store(0);
}
