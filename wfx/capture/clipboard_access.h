// The clipboard as every capture and write path of the plug-in meets it:
// opening it with retries, writing a text as the plug-in's own, the verdicts
// on clipboard sequence numbers, and the marks by which other programs ask
// clipboard monitors to leave their content alone.
#pragma once
#include "shared/clipboard_protocol.h"
#include "wfx/capture/lookout_state.h"

#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// ---- Writing --------------------------------------------------------------------

// Opening the clipboard with its retries and putting a text on it are shared
// with the viewer (shared/clipboard_protocol.h).

// Puts `text` on the clipboard as CF_UNICODETEXT, owned by the background
// window, as the plug-in's own write, so that the change it causes is not
// captured; when another instance writes the store folder, it is told before
// the write (relayWriteAhead). False when the clipboard
// could not be opened or the data could not be handed over; the clipboard may
// then be empty, and nothing is recorded.
bool writeClipboardText(const std::wstring& text);

// ---- Sequence verdicts ----------------------------------------------------------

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
// takeClipboardRead with the current sequence, after recognising a write
// another instance announced; call with the clipboard open.
bool claimClipboardContent();

// ---- Privacy marks --------------------------------------------------------------

// A registered format that carries a 32-bit value: whether the clipboard
// offers it, and its value (nothing when its data cannot be read or holds
// fewer than 4 bytes).
struct ValueMark {
    bool offered = false;
    std::optional<uint32_t> value;
};

// The marks password managers and other careful programs put beside secret
// content, as the clipboard offers them.
struct PrivacyMarks {
    bool excludeFromMonitoring = false;  // "ExcludeClipboardContentFromMonitorProcessing"
    bool viewerIgnore = false;           // "Clipboard Viewer Ignore"
    ValueMark historyAllowed;            // "CanIncludeInClipboardHistory"
    ValueMark cloudAllowed;              // "CanUploadToCloudClipboard"
};

// Whether the marks keep the content out of the history: either of the first
// two offered, or either value mark offered with a value other than a
// non-zero number (0, or a value that cannot be read, counts as "no").
bool marksKeepContentOut(const PrivacyMarks& marks);

// The first 4 bytes of a clipboard block as a little-endian number; nothing
// for a null block or one of fewer than 4 bytes.
std::optional<uint32_t> markValueOfBlock(const void* data, size_t size);

// The marks the clipboard offers now; the clipboard must be open (the value
// marks are read). A format whose name cannot be registered is never offered.
PrivacyMarks readPrivacyMarks();

// Whether the content on the (open) clipboard is to be left alone: the marks
// keep it out and [Settings] RespectClipboardExclude (given) is non-zero.
bool clipboardContentPrivate(int respectClipboardExclude);
