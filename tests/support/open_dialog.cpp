/*
 * Acts on a modal dialog from inside the dialog's own message loop. whileDialogOpen points the
 * global probe at a local object, starts a thread timer and calls the blocking open(); the
 * dialog's loop then dispatches the timer, whose callback finds the dialog, runs the tick and
 * posts WM_CLOSE once the tick is done or the deadline has passed. There is one probe, so calls
 * must not nest or overlap on two threads.
 */
#include "support/open_dialog.h"

#include <string>
#include <utility>

namespace {

struct OpenDialogProbe {
    std::function<bool(HWND)> tick;
    bool seen = false;
    bool done = false;
    ULONGLONG deadline = 0;
};
OpenDialogProbe* probe = nullptr;

BOOL CALLBACK findOpenDialog(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // #32770 is the window class of standard dialogs. A dialog disabled by a nested modal one is
    // passed over; TRUE goes on with the enumeration.
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

void CALLBACK lookAtDialog(HWND, UINT, UINT_PTR, DWORD) {
    if (!probe) return;
    const HWND dialog = openDialogOfThisThread();
    if (!dialog) return;
    // After done the tick is not called again, but WM_CLOSE is posted on each later timer call
    // until the dialog is gone.
    if (!probe->done) {
        probe->seen = true;
        probe->done = !probe->tick(dialog);
    }
    // Never hang on a dialog that stays.
    if (probe->done || GetTickCount64() > probe->deadline) PostMessageW(dialog, WM_CLOSE, 0, 0);
}

}  // namespace

HWND openDialogOfThisThread() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findOpenDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool whileDialogOpen(const std::function<void()>& open, std::function<bool(HWND)> tick, DWORD limitMs) {
    OpenDialogProbe p;
    p.tick = std::move(tick);
    p.deadline = GetTickCount64() + limitMs;
    probe = &p;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, lookAtDialog);
    open();
    KillTimer(nullptr, timer);
    probe = nullptr;
    return p.seen;
}

bool withOpenDialog(const std::function<void()>& open, std::function<void(HWND)> whileOpen) {
    return whileDialogOpen(open, [&](HWND dialog) {
        whileOpen(dialog);
        return false;
    });
}

std::wstring dialogItemText(HWND dialog, int id) {
    wchar_t text[512] = {};
    GetDlgItemTextW(dialog, id, text, 512);
    return text;
}
