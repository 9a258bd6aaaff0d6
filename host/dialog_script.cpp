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

BOOL CALLBACK findActiveDialog(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) || !IsWindowEnabled(window) ||
        windowClassName(window) != L"#32770") {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Runs the next line when every line in progress is blocked in a dialog and
// a dialog is there to work in. A line that ends the script (quit, a wait
// that ran out of time) ends the process: the dialogs it would have to
// unwind belong to the plug-in.
void CALLBACK runNextLine(HWND, UINT, UINT_PTR, DWORD) {
    DialogScript& s = script();
    if (!s.context || !s.next || s.runningLines != s.blockedLines || !activeDialog()) return;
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
    HWND found = nullptr;
    EnumWindows(findActiveDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}
