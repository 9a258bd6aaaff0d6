// What is kept of a clipboard change once a capture has found something: the
// decision chain of a new history entry (copied texts and file lists alike)
// and of a new screenshot, each ending in one operation of the store.
#pragma once
#include "shared/settings_table.h"
#include "wfx/store/records.h"

#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- History entries ------------------------------------------------------------

// The history settings as one capture sees them.
struct HistoryLimits {
    int maxChars = 1000000;  // 0 or negative: no limit
    bool dedupConsecutive = true;
    size_t maxEntries = 100;  // already clamped to 1..1000
};

// [history] max_entries clamped to 1..1000.
size_t clampMaxEntries(int value);
// [history] max_chars, dedup_consecutive and max_entries of the settings.
HistoryLimits historyLimitsOf(const TindralSettings& options);

enum class CaptureVerdict { Capture, Empty, TooLong, RepeatsNewest };
// Whether a text becomes a new history entry: not when it is empty, over the
// length limit, or (with dedupConsecutive) equal to the newest entry's text.
CaptureVerdict judgeCapture(const std::vector<HistoryEntry>& history, const std::wstring& text,
                            const HistoryLimits& limits);

// A fresh history entry with its counts computed from the text; every other
// field at its default.
HistoryEntry makeHistoryEntry(std::wstring text, const std::wstring& source, const std::wstring& sourcePath,
                              bool pathResolved, uint32_t resolvedFormat, uint32_t id, FILETIME time);

// The decision chain of every capture (texts and copied file lists) with the
// current settings: limits, duplicate rule, then the new entry stored
// (storeHistoryEntry: front, eviction and, when the history is persisted,
// its file and the index). Nothing is reported: a text that is not taken, a
// store that may not be changed and a file that cannot be written all leave
// everything unchanged. An entry that was added is announced by a toast and
// the file manager's panel is refreshed when it shows the drive.
void addHistoryEntry(std::wstring text, const std::wstring& source, const std::wstring& sourcePath,
                     bool pathResolved, uint32_t resolvedFormat);

// Number of entries addHistoryEntry added since the module was loaded.
uint32_t lookoutCaptureCount();

// ---- Screenshots ----------------------------------------------------------------

enum class PictureKept { Declined, Stored, RepeatsNewest };
// Everything after finding a picture: its checksums, the duplicate checks,
// the new screenshot with its content hash, its file, the limits and the
// index (addScreenshot), the remembered write, the toast and the refresh of
// the file manager's panel. Declined when the picture
// was written recently, the store may not be changed, or its file or the
// index cannot be written (nothing is kept; the text capture then gets its
// turn); RepeatsNewest when it equals the newest screenshot.
PictureKept keepPicture(const std::vector<uint8_t>& image, const std::wstring& source, const std::wstring& sourcePath,
                        const TindralSettings& options);
