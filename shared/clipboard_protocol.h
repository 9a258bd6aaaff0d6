// What the file-system plug-in and the viewer agree on when the viewer hands
// an edited text back: the class of Lookout's background window, the marker
// messages and how a mark travels in their parameters; and the clipboard text
// write with its retries, which both plug-ins use for every text they put on
// the clipboard.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

// ---- Names ----------------------------------------------------------------------

// Lookout's message-only window; every instance of the file manager that
// loaded the file-system plug-in has one.
constexpr wchar_t backgroundWindowClass[] = L"TC_Tindral_BackgroundWnd_v1";
// Sent after a write of one's own: wParam the entry's identifier (0 none),
// lParam the edit distance (packing below).
constexpr wchar_t ownWriteMessageName[] = L"Tindral_OwnClipboardWrite_v2";
// Sent right before a write of one's own (wParam ownWriteComing), and again
// when that write failed (wParam ownWriteFailed); lParam 0. Lookout then
// tells the instance that writes the store folder, when that is another
// process, to leave the coming change alone, or that none is coming.
constexpr wchar_t ownWriteAheadMessageName[] = L"Tindral_OwnClipboardWriteAhead_v1";
constexpr WPARAM ownWriteComing = 0;
constexpr WPARAM ownWriteFailed = 1;

// How long a sender waits for a background window to take a message; a
// window whose thread is hung is given up at once.
constexpr UINT backgroundWindowTimeoutMs = 1000;

// ---- The mark -------------------------------------------------------------------

// The entry an own-write marker names and the distance it carries.
struct EntryMark {
    uint32_t id = 0;
    uint32_t distance = 0;
};

// The marker's parameters for an entry and a distance.
struct MarkerParameters {
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
MarkerParameters markerParameters(uint32_t id, uint32_t distance);

// The entry mark of a marker's parameters, compared at their full width:
// nothing for identifier 0, or when the identifier or the distance (an
// unsigned count) does not fit 32 bits.
std::optional<EntryMark> entryMarkOf(WPARAM wParam, LPARAM lParam);

// Sends a registered message of the names above to a background window and
// waits for it at most backgroundWindowTimeoutMs. Nothing is sent when the
// window is null or the name cannot be registered.
void sendToBackgroundWindow(HWND window, const wchar_t* messageName, WPARAM wParam, LPARAM lParam);

// ---- The clipboard --------------------------------------------------------------

// The Win32 calls behind the clipboard retries (see wfx/core/seam.h): a
// process-wide slot that tests replace for a scope.
struct ClipboardCalls {
    BOOL(WINAPI* open)(HWND owner) = ::OpenClipboard;
    void(WINAPI* wait)(DWORD milliseconds) = ::Sleep;
};
ClipboardCalls& clipboardCalls();

// Opens the clipboard for `owner`: up to 10 attempts, 15 ms after each failed
// one (the tenth too). True when open; the caller must close it. False when
// every attempt failed.
bool openClipboardWithRetry(HWND owner, const ClipboardCalls& calls = clipboardCalls());

// Puts `text` on the clipboard as CF_UNICODETEXT, owned by `owner`. False
// when the clipboard could not be opened (it is then unchanged), or when
// memory or the clipboard failed (it may then be empty).
bool putClipboardText(HWND owner, const std::wstring& text, const ClipboardCalls& calls = clipboardCalls());
