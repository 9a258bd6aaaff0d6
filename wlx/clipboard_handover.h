// Handing an edited text to the file-system plug-in: the clipboard write and
// the own-write marker sent to its background window.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

constexpr wchar_t backgroundWindowClass[] = L"TC_Tindral_BackgroundWnd_v1";
constexpr wchar_t ownWriteMarkerName[] = L"Tindral_OwnClipboardWrite_v2";

// The points where the clipboard write can fail, so tests can provoke them.
struct ClipboardCalls {
    BOOL(WINAPI* openClipboard)(HWND) = ::OpenClipboard;
    void(WINAPI* sleep)(DWORD) = ::Sleep;
};
const ClipboardCalls& realClipboardCalls();

// Puts the text on the clipboard as CF_UNICODETEXT, owned by `owner`. The
// clipboard is tried 10 times, 15 ms apart. Returns false when it could not
// be opened, or when memory or the clipboard failed (it is then left empty).
bool putClipboardText(HWND owner, const std::wstring& text, const ClipboardCalls& calls = realClipboardCalls());

// The background window of the file-system plug-in loaded in this process,
// or null. Other processes (other file manager instances) have windows of
// the same class; they are not this viewer's business.
HWND ownBackgroundWindow();

// How long a save waits for the background window to take the marker. The
// window normally belongs to the viewer's own thread and is called directly;
// the limit only matters when it does not answer.
constexpr UINT ownWriteMarkerTimeoutMs = 1000;

// Tells the file-system plug-in's background window in this process,
// synchronously, that the clipboard now holds the edited text of entry `id`
// (0: none) at `distance` from the shown text. Does nothing when the window
// is not there; gives up after ownWriteMarkerTimeoutMs, or at once when the
// window's thread is hung.
void notifyOwnClipboardWrite(uint32_t id, uint32_t distance);
