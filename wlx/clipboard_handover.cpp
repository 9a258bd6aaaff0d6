#include "wlx/clipboard_handover.h"

#include <cstring>

#include "shared/process_window.h"
#include "shared/win_handles.h"

const ClipboardCalls& realClipboardCalls() {
    static const ClipboardCalls calls;
    return calls;
}

namespace {
bool openClipboardWithRetries(HWND owner, const ClipboardCalls& calls) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (calls.openClipboard(owner)) return true;
        calls.sleep(15);
    }
    return false;
}
}  // namespace

bool putClipboardText(HWND owner, const std::wstring& text, const ClipboardCalls& calls) {
    if (!openClipboardWithRetries(owner, calls)) return false;
    OpenClipboardScope clipboard(true);
    EmptyClipboard();
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory) return false;
    {
        LockedGlobal locked(memory.get());
        if (!locked.data()) return false;
        std::memcpy(locked.data(), text.c_str(), bytes);
    }
    if (!SetClipboardData(CF_UNICODETEXT, memory.get())) return false;
    memory.release();  // the clipboard owns it now
    return true;
}

HWND ownBackgroundWindow() {
    return findOwnMessageWindow(backgroundWindowClass);
}

void notifyOwnClipboardWrite(uint32_t id, uint32_t distance) {
    HWND window = ownBackgroundWindow();
    if (!window) return;
    const UINT marker = RegisterWindowMessageW(ownWriteMarkerName);
    if (marker == 0) return;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, marker, static_cast<WPARAM>(id), static_cast<LPARAM>(distance), SMTO_ABORTIFHUNG,
                        ownWriteMarkerTimeoutMs, &ignored);
}
