#include "wfx/capture/background_window.h"

#include "shared/process_window.h"
#include "wfx/capture/capture_rules.h"
#include "wfx/capture/clipboard_access.h"
#include "wfx/capture/image_capture.h"
#include "wfx/capture/lookout_state.h"
#include "wfx/capture/own_write_relay.h"
#include "wfx/capture/path_capture.h"
#include "wfx/capture/text_capture.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/shell/hotkey.h"
#include "wfx/shell/popup_menu.h"
#include "wfx/store/store_refresh.h"
#include "wfx/store/clock.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/history_ops.h"


namespace {

LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY && wParam == popupHotkeyId) {
        showPopupMenu();  // also while Lookout is paused
        return 0;
    }
    if (message == WM_CLIPBOARDUPDATE) {
        runCaptureChain();
        return 0;
    }
    const LookoutState& state = lookout();
    if (state.ownWriteMessage != 0 && message == state.ownWriteMessage) {
        noteOwnWriteMarker(wParam, lParam);
        return 0;
    }
    if (state.ownWriteAheadMessage != 0 && message == state.ownWriteAheadMessage) {
        if (wParam == ownWriteFailed) {
            relayWriteFailed();
        } else {
            relayWriteAhead();
        }
        return 0;
    }
    if (message == WM_COPYDATA)
        return receiveRelayNews(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam)) ? TRUE
                                                                                                                 : FALSE;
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

void createBackgroundWindow() {
    LookoutState& state = lookout();
    state.lookoutStart = currentTime();
    if (state.window) return;
    // A window of our class in this process already: a second creation call,
    // or a second copy of the plug-in's code in the process.
    if (findOwnMessageWindow(backgroundWindowClass)) return;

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
    state.ownWriteAheadMessage = RegisterWindowMessageW(ownWriteAheadMessageName);
    setUpPopupHotkey(state.window);
}

bool capturePicture(const TindralSettings& options) {
    const std::optional<FoundPicture> picture = findClipboardPicture(options);
    const bool dealtWith =
        picture && keepPicture(picture->image, picture->source, picture->sourcePath, options) != PictureKept::Declined;
    releaseLargePictureBuffer();
    return dealtWith;
}

void captureTextOrFiles(const TindralSettings& options) {
    if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        if (std::optional<FoundText> text = findClipboardText(options))
            addHistoryEntry(std::move(text->text), text->source, text->sourcePath, false, 0);
        return;
    }
    if (options.pathResolveEnabled == 0 || !IsClipboardFormatAvailable(CF_HDROP)) return;
    if (const std::optional<FoundPaths> paths = findClipboardFileList(options))
        addHistoryEntry(paths->text, paths->source, paths->sourcePath, true, static_cast<uint32_t>(paths->format));
    releaseLargePathBuffer();
}

void runCaptureChain() {
    // Only the instance that writes the store folder captures; another one
    // takes the folder over here once its writer has ended.
    if (!becomeWriterIfFree()) return;
    LookoutState& state = lookout();
    const DWORD sequence = GetClipboardSequenceNumber();
    recogniseAnnouncedWrite(sequence);
    if (takeNotification(state, sequence, state.paused) != NotificationVerdict::Capture) return;
    const TindralSettings options = settings();  // one view of the settings for the whole change
    if (capturePicture(options)) return;
    captureTextOrFiles(options);
}

void noteOwnWriteMarker(WPARAM wParam, LPARAM lParam) {
    lookout().ownWriteSequence = GetClipboardSequenceNumber();
    const std::optional<EntryMark> mark = entryMarkOf(wParam, lParam);
    if (!becomeWriterIfFree()) {
        // Another instance writes the store: the mark is its business.
        if (mark) relayEntryEdited(mark->id, mark->distance);
        return;
    }
    // Refused or failed marks change nothing and are not reported.
    if (mark) markEntryEdited(store(), mark->id, mark->distance, currentTime());
}
