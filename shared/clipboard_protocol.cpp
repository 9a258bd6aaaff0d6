/*
 * Packs an id and a distance into window message parameters and back, sends named messages to a
 * window, and puts text on the clipboard. Clipboard opening and waiting go through a
 * ClipboardCalls object, so the retry loop runs on whatever calls it is given.
 */
#include "shared/clipboard_protocol.h"

#include "shared/win_handles.h"

#include <cstring>

namespace {
constexpr int clipboardOpenAttempts = 10;
constexpr DWORD clipboardOpenWaitMs = 15;
}  // namespace

MarkerParameters markerParameters(uint32_t id, uint32_t distance) {
    // The distance is an unsigned count: widened without a sign.
    return MarkerParameters{static_cast<WPARAM>(id), static_cast<LPARAM>(static_cast<ULONG_PTR>(distance))};
}

std::optional<EntryMark> entryMarkOf(WPARAM wParam, LPARAM lParam) {
    const ULONG_PTR id = wParam;
    const ULONG_PTR distance = static_cast<ULONG_PTR>(lParam);  // an unsigned count in a signed parameter
    const EntryMark mark{static_cast<uint32_t>(id), static_cast<uint32_t>(distance)};
    // Where parameters are 64 bits wide, 0x100000001 narrows to 1 and no longer matches, so it is
    // rejected. An id of 0 is never a mark.
    if (mark.id != id || mark.distance != distance || mark.id == 0) return std::nullopt;
    return mark;
}

void sendToBackgroundWindow(HWND window, const wchar_t* messageName, WPARAM wParam, LPARAM lParam) {
    if (!window) return;
    // Registering the same name gives the same number in every process of the session, so sender
    // and receiver need only share the name.
    const UINT message = RegisterWindowMessageW(messageName);
    if (message == 0) return;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, backgroundWindowTimeoutMs, &ignored);
}

ClipboardCalls& clipboardCalls() {
    static ClipboardCalls calls;
    return calls;
}

bool openClipboardWithRetry(HWND owner, const ClipboardCalls& calls) {
    for (int attempt = 0; attempt < clipboardOpenAttempts; ++attempt) {
        if (calls.open(owner)) return true;
        // The wait also follows the last failed attempt, so giving up takes ten waits, 150 ms in
        // all.
        calls.wait(clipboardOpenWaitMs);
    }
    return false;
}

bool putClipboardText(HWND owner, const std::wstring& text, const ClipboardCalls& calls) {
    OpenClipboardScope clipboard(openClipboardWithRetry(owner, calls));
    if (!clipboard.opened()) return false;
    EmptyClipboard();
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory) return false;
    {
        // The inner scope ends the lock before the memory is handed to the clipboard.
        LockedGlobal locked(memory.get());
        if (!locked.data()) return false;
        std::memcpy(locked.data(), text.c_str(), bytes);
    }
    if (!SetClipboardData(CF_UNICODETEXT, memory.get())) return false;
    memory.release();  // the system owns it now
    return true;
}
