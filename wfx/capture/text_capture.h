// Turning a clipboard text into a history entry: the exclusion format, the
// decision chain with its limits, the figures of the current Lookout run and
// the texts that present capture times.
#pragma once
#include "wfx/store/history_ops.h"
#include "wfx/store/records.h"

#include <windows.h>
#include <cstddef>
#include <cstdint>
#include "wfx/store/clock.h"

#include <string>
#include <vector>

// The history settings as one capture sees them.
struct HistoryLimits {
    int maxChars = 1000000;  // 0 or negative: no limit
    bool dedupConsecutive = true;
    size_t maxEntries = 100;  // already clamped to 1..1000
};

// [history] max_entries clamped to 1..1000.
size_t clampMaxEntries(int value);
// The current [history] max_chars, dedup_consecutive and max_entries.
HistoryLimits historyLimits();

// Whether a text of `length` code units is over the max_chars limit, or
// longer than an entry file can hold (maxEntryTextChars) whatever the limit.
bool exceedsMaxChars(size_t length, int maxChars);

enum class CaptureVerdict { Capture, Empty, TooLong, RepeatsNewest };
// Whether a text becomes a new history entry: not when it is empty, over the
// length limit, or (with dedupConsecutive) equal to the newest entry's text.
CaptureVerdict judgeCapture(const std::vector<HistoryEntry>& history, const std::wstring& text,
                            const HistoryLimits& limits);

// A fresh history entry with its counts computed from the text; every other
// field at its default.
HistoryEntry makeHistoryEntry(std::wstring text, const std::wstring& source, const std::wstring& sourcePath,
                              bool pathResolved, uint32_t resolvedFormat, uint32_t id, FILETIME time);

// The decision chain of every capture (texts and copied file lists): limits,
// duplicate rule, then the new entry stored (storeHistoryEntry: front,
// eviction and, when the history is persisted, its file and the index).
// Nothing is reported: a text that is not taken, a store that may not be
// changed and a file that cannot be written all leave everything unchanged.
void addHistoryEntry(std::wstring text, const std::wstring& source, const std::wstring& sourcePath,
                     bool pathResolved, uint32_t resolvedFormat);

// Number of entries addHistoryEntry added since the module was loaded.
uint32_t lookoutCaptureCount();

// The text of a clipboard memory block of `byteSize` bytes: the UTF-16 code
// units up to the first zero, never beyond the block (a block without a
// terminator gives all its whole code units; an odd last byte is ignored).
// A null block gives the empty string.
std::wstring textOfClipboardBlock(const void* data, size_t byteSize);
// The length textOfClipboardBlock would return, without copying.
size_t textLengthOfClipboardBlock(const void* data, size_t byteSize);

// The clipboard carries the registered format
// "ExcludeClipboardContentFromMonitorProcessing". False when that format
// could not be registered.
bool clipboardMarkedExcluded();

// Reads the clipboard's Unicode text and hands it to addHistoryEntry with the
// clipboard owner as its source; without text, a copied file list goes to the
// file-list capture when path capture is on. Does nothing when the clipboard
// is marked excluded (and that is honoured), holds neither, or cannot be opened.
void captureClipboardText();

// The age of `time` at `now`: "just now", minutes, hours, days or weeks, from
// the language table. A time later than `now` is "just now".
std::wstring ageTextAt(FILETIME time, FILETIME now);
std::wstring ageText(FILETIME time);

// "{h} h {m} min" for the whole seconds from `start` to `now`; a start that
// is unset (0) or later than `now` counts as no time at all.
std::wstring durationTextAt(FILETIME start, FILETIME now);
// The time since Lookout started.
std::wstring lookoutDurationText();
