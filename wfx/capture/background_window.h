// Lookout's hidden window: the message-only window that hears clipboard
// changes and own-write markers, the capture chain it runs, and the two
// clipboard primitives every capture and write path uses.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

// Process-wide state of the window; main thread only.
struct LookoutState {
    HWND window = nullptr;           // the BackgroundWindow; never destroyed once made
    UINT ownWriteMessage = 0;        // 0: registration failed, no marker is recognised
    DWORD ownWriteSequence = 0;      // clipboard sequence of the last own write or marker; 0 = none
    DWORD lastSeenSequence = 0;      // sequence of the last clipboard change looked at or read; 0 = none
    FILETIME lookoutStart{};         // when the window's creation was entered
};
LookoutState& lookout();

constexpr wchar_t backgroundWindowClass[] = L"TC_Tindral_BackgroundWnd_v1";
constexpr wchar_t ownWriteMessageName[] = L"Tindral_OwnClipboardWrite_v2";

// The BackgroundWindow, or null before it was created (or when creation failed).
HWND backgroundWindow();

// Creates the window once per process, starts listening to the clipboard and
// registers the marker message. Failures leave Lookout off, silently.
void createBackgroundWindow();

// The Win32 calls behind openClipboardWithRetry, replaceable by tests.
struct ClipboardOpenCalls {
    BOOL(WINAPI* open)(HWND owner) = OpenClipboard;
    void(WINAPI* wait)(DWORD milliseconds) = Sleep;
};
ClipboardOpenCalls& clipboardOpenCalls();

// Opens the clipboard for `owner`: up to 10 attempts, 15 ms after each failed
// one (the tenth too). True when open; the caller must close it. False when
// every attempt failed.
bool openClipboardWithRetry(HWND owner);

// Puts `text` on the clipboard as CF_UNICODETEXT as the plug-in's own write,
// so that the change it causes is not captured. False when the clipboard
// could not be opened or the data could not be handed over; the clipboard may
// then be empty, and nothing is recorded.
bool writeClipboardText(const std::wstring& text);

enum class NotificationVerdict { OwnWrite, AlreadySeen, Paused, Capture };
// What a clipboard notification carrying `sequence` leads to, remembering the
// sequence as seen. A notification repeating the sequence of the previous one
// (X hands the same change over twice) is not a new change. A sequence of 0
// (no access to the numbers) is always treated as a new change.
NotificationVerdict takeNotification(LookoutState& state, DWORD sequence, bool paused);

// Whether the content a capture path reads while it holds the clipboard open
// (sequence `sequence`) is still to be captured: not when it is the plug-in's
// own write. Remembers the sequence as seen: a change can land between a
// notification and the read (X hands one copy over as two changes), and the
// notification of the change already read is then not taken again.
bool takeClipboardRead(LookoutState& state, DWORD sequence);
// takeClipboardRead with the current sequence; call with the clipboard open.
bool claimClipboardContent();

// The capture chain of one clipboard notification.
void runCaptureChain();

// The own-write marker: records the current clipboard sequence as own, marks
// the entry and saves its index (the history index only while persisted;
// markEntryEdited). A store that may not be changed is left as it is.
void noteOwnWriteMarker(uint32_t id, uint32_t distance);
