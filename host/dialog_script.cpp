#include "host/dialog_script.h"

#include "host/host_window.h"

namespace {

constexpr UINT kLookIntervalMs = 20;

struct DialogScript {
    HostContext* context = nullptr;
    AvailableLine next;
    int runningLines = 0;
    int blockedLines = 0;
    UINT_PTR timer = 0;
};

DialogScript& script() {
    static DialogScript state;
    return state;
}

bool ownDialog(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId() && windowClassName(window) == L"#32770";
}

bool usableDialog(HWND window) {
    return window && IsWindowVisible(window) && IsWindowEnabled(window) && ownDialog(window);
}

// A dialog box that exists but is not shown yet: the dialog manager shows a
// new dialog when its loop first finds the queue empty, and the timer's
// message can come before that.
BOOL CALLBACK findHiddenDialog(HWND window, LPARAM found) {
    if (IsWindowVisible(window) || !ownDialog(window)) return TRUE;
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

bool dialogBeingShown() {
    bool found = false;
    EnumWindows(findHiddenDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

BOOL CALLBACK findActiveDialog(HWND window, LPARAM found) {
    if (!usableDialog(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Runs the next line when every line in progress is blocked in a dialog, a
// dialog is there to work in and none is still on its way to the screen
// (so the line finds the newest one). A line that ends the script (quit, a
// wait that ran out of time) ends the process: the dialogs it would have to
// unwind belong to the plug-in.
void CALLBACK runNextLine(HWND, UINT, UINT_PTR, DWORD) {
    DialogScript& s = script();
    if (!s.context || !s.next || s.runningLines != s.blockedLines || dialogBeingShown() || !activeDialog()) return;
    std::wstring line;
    if (!s.next(line)) return;
    runScriptLine(*s.context, line);
    if (s.context->quit) ExitProcess(static_cast<UINT>(s.context->exitCode));
}

}  // namespace

void setScriptLines(HostContext& context, AvailableLine next) {
    script().context = &context;
    script().next = std::move(next);
}

BlockingCall::BlockingCall() {
    DialogScript& s = script();
    if (s.blockedLines++ == 0) s.timer = SetTimer(nullptr, 0, kLookIntervalMs, runNextLine);
}

BlockingCall::~BlockingCall() {
    DialogScript& s = script();
    if (--s.blockedLines == 0 && s.timer) {
        KillTimer(nullptr, s.timer);
        s.timer = 0;
    }
}

RunningLine::RunningLine() { ++script().runningLines; }

RunningLine::~RunningLine() { --script().runningLines; }

bool isDialogScriptTimer(UINT_PTR timer) { return timer != 0 && timer == script().timer; }

HWND activeDialog() {
    const HWND active = GetActiveWindow();
    if (usableDialog(active)) return active;
    HWND found = nullptr;
    EnumWindows(findActiveDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}
