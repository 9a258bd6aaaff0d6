/*
 * Creates the main window with its path child, records what arrives there, and offers two ways to
 * wait while messages are served. createHostWindow comes first, since the other window functions
 * use the handles it stores. pumpMessagesUntil dispatches posted messages to hostWindowProc, whose
 * records the accessors hand out; waitServingSentMessages lets only sent ones through. These
 * records have no lock and belong to the thread that runs the window. Separately, a background
 * thread closes dialogs left open too long, sharing DialogWatch with its callers under a mutex.
 */
#include "host/host_window.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "host/crash_guard.h"

namespace {

HWND mainWindow = nullptr;
HWND panelWindow = nullptr;
std::vector<WPARAM> commands;
unsigned closeMessages = 0;
unsigned clipboardUpdates = 0;
std::map<UINT, unsigned> threadMessages;  // registered messages posted to the thread, by number

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kQueryMessage:
        return wParam == 13 ? reinterpret_cast<LRESULT>(panelWindow) : 0;
    case kCommandMessage:
        commands.push_back(wParam);
        return 0;
    case WM_SIZE:
        // The low word is the new client width; 4 pixels stay free on each side, so a width of 640
        // gives a child of 632. The test covers sizes that arrive before the child exists.
        if (panelWindow) MoveWindow(panelWindow, 4, 4, LOWORD(lParam) - 8, 20, TRUE);
        return 0;
    case WM_CLIPBOARDUPDATE:
        ++clipboardUpdates;
        return 0;
    // Returning without DefWindowProcW is what keeps the window alive, as the default handling
    // would destroy it.
    case WM_CLOSE:
        ++closeMessages;  // counted, since the file manager would end here
        return 0;         // the script decides when the stand-in ends
    case kSelfTestCrashMessage: {
        volatile int* nowhere = nullptr;  // proves the crash report from inside the message loop
        *nowhere = 1;
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The lock guards the other members, which the watching thread and the command thread both use.
// since is the tick when a dialog was first seen or last told to close.
struct DialogWatch {
    std::mutex lock;
    DWORD timeout = 0;
    std::vector<std::wstring> closedTitles;
    struct Seen {
        ULONGLONG since = 0;
        bool cancelled = false;  // IDCANCEL was posted and it stayed
    };
    std::map<HWND, Seen> seen;
    bool threadStarted = false;
};

DialogWatch& dialogWatch() {
    static DialogWatch watch;
    return watch;
}

BOOL CALLBACK collectOwnWindow(HWND window, LPARAM list) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// Looks about every 50 ms. With a timeout of 1000, a dialog first seen at tick 5000 gets IDCANCEL
// on the first pass at 6000 or later, then WM_CLOSE after each further 1000 it stays. Its title is
// recorded once, with the IDCANCEL.
void watchDialogs() {
    for (;;) {
        Sleep(50);
        DialogWatch& watch = dialogWatch();
        std::vector<HWND> windows;
        EnumWindows(collectOwnWindow, reinterpret_cast<LPARAM>(&windows));
        std::lock_guard<std::mutex> guard(watch.lock);
        const ULONGLONG now = GetTickCount64();
        // Rebuilt on each pass from the dialogs visible now, so one that was closed or hidden is
        // forgotten and starts with its full time if the handle appears again.
        std::map<HWND, DialogWatch::Seen> seen;
        for (HWND window : windows) {
            if (windowClassName(window) != L"#32770" || !IsWindowVisible(window)) continue;
            const auto known = watch.seen.find(window);
            DialogWatch::Seen& entry = seen[window];
            entry = known == watch.seen.end() ? DialogWatch::Seen{now, false} : known->second;
            // With a timeout of 0 the entry is still kept, so a timeout set later counts from when
            // the dialog was first seen.
            if (watch.timeout == 0 || now - entry.since < watch.timeout) continue;
            // A dialog that ignores IDCANCEL (one without a cancel command)
            // gets WM_CLOSE when its time has run out once more.
            if (!entry.cancelled) watch.closedTitles.push_back(windowTitle(window));
            PostMessageW(window, entry.cancelled ? WM_CLOSE : WM_COMMAND, entry.cancelled ? 0 : IDCANCEL, 0);
            entry = DialogWatch::Seen{now, true};  // the full time again should it stay
        }
        watch.seen = seen;
    }
}

}  // namespace

// The zeroed buffer makes a failed call return an empty string, which matches no class name the
// callers compare with.
std::wstring windowClassName(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring windowTitle(HWND window) {
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    return title;
}

HWND createHostWindow(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = hostWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour is passed as its index plus one, so that index 0 can't be mistaken for no
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"TTOTAL_CMD";
    if (!RegisterClassExW(&windowClass)) return nullptr;
    mainWindow = CreateWindowExW(0, L"TTOTAL_CMD", L"Total Commander stand-in", WS_OVERLAPPEDWINDOW, 40, 40, 640,
                                 200, nullptr, nullptr, instance, nullptr);
    if (!mainWindow) return nullptr;
    panelWindow = CreateWindowExW(0, L"STATIC", L"C:\\", WS_CHILD | WS_VISIBLE, 4, 4, 600, 20, mainWindow, nullptr,
                                  instance, nullptr);
    // From here on Windows posts WM_CLIPBOARDUPDATE to the window; the count rises only as those
    // messages are dispatched.
    AddClipboardFormatListener(mainWindow);
    ShowWindow(mainWindow, SW_SHOWNOACTIVATE);
    UpdateWindow(mainWindow);
    return mainWindow;
}

HWND hostWindow() { return mainWindow; }

void setPanelPath(const std::wstring& path) {
    if (panelWindow) SetWindowTextW(panelWindow, path.c_str());
}

// Refers to the live list: a pump may append to it, so don't keep iterators across one.
const std::vector<WPARAM>& recordedCommands() { return commands; }

void clearRecordedCommands() { commands.clear(); }

unsigned mainWindowCloseMessages() { return closeMessages; }

unsigned clipboardUpdateMessages() { return clipboardUpdates; }

const std::map<UINT, unsigned>& registeredThreadMessages() { return threadMessages; }

bool pumpMessages(DWORD milliseconds) {
    return pumpMessagesUntil(nullptr, milliseconds) != PumpEnd::Quit;
}

PumpEnd pumpMessagesUntil(HANDLE event, DWORD milliseconds) {
    CallScope scope("message loop");
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    const DWORD handleCount = event ? 1 : 0;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return PumpEnd::Quit;
            // A message posted to the thread has no window, so DispatchMessageW would reach no
            // procedure; it is counted here. Registered message numbers start at 0xC000.
            if (!message.hwnd && message.message >= 0xC000) ++threadMessages[message.message];
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0) return PumpEnd::Signalled;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return PumpEnd::TimedOut;
        // MWMO_INPUTAVAILABLE also wakes the wait for input already seen but not removed, which
        // could otherwise lie there until the deadline. The subtraction can't wrap, as the line
        // above has returned once the deadline is reached.
        MsgWaitForMultipleObjectsEx(handleCount, &event, static_cast<DWORD>(deadline - now), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
}

// Returns the index of the signalled handle, or -1 when time runs out or the wait fails.
int waitServingSentMessages(const HANDLE* handles, DWORD count, DWORD milliseconds) {
    CallScope scope("message loop");
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD remaining = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        const DWORD result = MsgWaitForMultipleObjectsEx(count, handles, remaining, QS_SENDMESSAGE, 0);
        // With one handle, 0 means it is signalled and 1 that a sent message is waiting; only the
        // latter goes round again, with the time that remains.
        if (result < WAIT_OBJECT_0 + count) return static_cast<int>(result - WAIT_OBJECT_0);
        if (result != WAIT_OBJECT_0 + count) return -1;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // delivers sent messages
    }
}

void setDialogTimeout(DWORD milliseconds) {
    DialogWatch& watch = dialogWatch();
    std::lock_guard<std::mutex> guard(watch.lock);
    watch.timeout = milliseconds;
    // The thread is started once, by the first non-zero timeout, and never ends; later calls just
    // change the value it reads on its next pass.
    if (!watch.threadStarted && milliseconds != 0) {
        std::thread(watchDialogs).detach();
        watch.threadStarted = true;
    }
}

std::vector<std::wstring> closedDialogTitles() {
    DialogWatch& watch = dialogWatch();
    std::lock_guard<std::mutex> guard(watch.lock);
    // The copy is made before the guard lets go, so the caller can walk it while the watching
    // thread adds titles.
    return watch.closedTitles;
}

std::vector<WindowInfo> processWindows() {
    std::vector<WindowInfo> result;
    std::vector<HWND> windows;
    EnumWindows(collectOwnWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        result.push_back({windowClassName(window), windowTitle(window), IsWindowVisible(window) != 0, false});
    }
    // EnumWindows leaves out message-only windows, so they are walked separately under
    // HWND_MESSAGE, each call continuing after the window found before.
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) result.push_back({windowClassName(window), windowTitle(window), false, true});
    }
    return result;
}
