#include "wfx/capture/background_window.h"

#include "shared/win_handles.h"
#include "wfx/capture/image_capture.h"
#include "wfx/capture/text_capture.h"
#include "wfx/frame/frame_state.h"
#include "wfx/core/module.h"
#include "wfx/store/store_refresh.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/history_ops.h"

#include <cstring>

namespace {
constexpr int clipboardOpenAttempts = 10;
constexpr DWORD clipboardOpenWaitMs = 15;

// A window of our class that belongs to this process already (a second
// creation call, or a second copy of the plug-in's code in the process).
bool ownProcessHasBackgroundWindow() {
    const DWORD self = GetCurrentProcessId();
    HWND candidate = nullptr;
    while ((candidate = FindWindowExW(HWND_MESSAGE, candidate, backgroundWindowClass, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(candidate, &owner);
        if (owner == self) return true;
    }
    return false;
}

LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLIPBOARDUPDATE) {
        runCaptureChain();
        return 0;
    }
    const UINT marker = lookout().ownWriteMessage;
    if (marker != 0 && message == marker) {
        noteOwnWriteMarker(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The host's message loop calls this: nothing may escape into it.
LRESULT CALLBACK backgroundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return handleMessage(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}
}  // namespace

LookoutState& lookout() {
    static LookoutState state;
    return state;
}

HWND backgroundWindow() {
    return lookout().window;
}

void createBackgroundWindow() {
    LookoutState& state = lookout();
    state.lookoutStart = currentTime();
    if (state.window) return;
    if (ownProcessHasBackgroundWindow()) return;

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = backgroundWindowProc;
    windowClass.hInstance = moduleHandle();
    windowClass.lpszClassName = backgroundWindowClass;
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;

    state.window = CreateWindowExW(0, backgroundWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   moduleHandle(), nullptr);
    if (!state.window) return;
    AddClipboardFormatListener(state.window);
    state.ownWriteMessage = RegisterWindowMessageW(ownWriteMessageName);
}

ClipboardOpenCalls& clipboardOpenCalls() {
    static ClipboardOpenCalls calls;
    return calls;
}

bool openClipboardWithRetry(HWND owner) {
    const ClipboardOpenCalls& calls = clipboardOpenCalls();
    for (int attempt = 0; attempt < clipboardOpenAttempts; ++attempt) {
        if (calls.open(owner)) return true;
        calls.wait(clipboardOpenWaitMs);
    }
    return false;
}

bool writeClipboardText(const std::wstring& text) {
    LookoutState& state = lookout();
    bool handedOver = false;
    {
        OpenClipboardScope clipboard(openClipboardWithRetry(state.window));
        if (!clipboard.opened()) return false;
        EmptyClipboard();
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
        if (!memory) return false;
        {
            LockedGlobal locked(memory.get());
            if (!locked.data()) return false;
            std::memcpy(locked.data(), text.c_str(), bytes);
        }
        handedOver = SetClipboardData(CF_UNICODETEXT, memory.get()) != nullptr;
        if (handedOver) memory.release();  // the system owns it now
    }
    if (handedOver) state.ownWriteSequence = GetClipboardSequenceNumber();
    return handedOver;
}

NotificationVerdict takeNotification(LookoutState& state, DWORD sequence, bool paused) {
    if (state.ownWriteSequence != 0 && sequence == state.ownWriteSequence) {
        state.lastSeenSequence = sequence;
        return NotificationVerdict::OwnWrite;
    }
    if (sequence != 0 && sequence == state.lastSeenSequence) return NotificationVerdict::AlreadySeen;
    state.lastSeenSequence = sequence;
    if (paused) return NotificationVerdict::Paused;
    return NotificationVerdict::Capture;
}

bool takeClipboardRead(LookoutState& state, DWORD sequence) {
    if (sequence == 0) return true;
    if (state.ownWriteSequence != 0 && sequence == state.ownWriteSequence) return false;
    state.lastSeenSequence = sequence;
    return true;
}

bool claimClipboardContent() {
    return takeClipboardRead(lookout(), GetClipboardSequenceNumber());
}

void runCaptureChain() {
    // Only the instance that writes the store folder captures; another one
    // takes the folder over here once its writer has ended.
    if (!becomeWriterIfFree()) return;
    if (takeNotification(lookout(), GetClipboardSequenceNumber(), frame().paused) != NotificationVerdict::Capture)
        return;
    if (captureImage()) return;
    captureClipboardText();
}

void noteOwnWriteMarker(uint32_t id, uint32_t distance) {
    if (!becomeWriterIfFree()) return;  // a viewer of another instance may reach this window
    lookout().ownWriteSequence = GetClipboardSequenceNumber();
    // Refused or failed marks change nothing and are not reported.
    markEntryEdited(store(), id, distance, currentTime());
}
