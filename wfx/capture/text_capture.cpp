#include "wfx/capture/text_capture.h"

#include "shared/language.h"
#include "shared/win_handles.h"
#include "wfx/capture/background_window.h"
#include "wfx/capture/path_capture.h"
#include "wfx/capture/source.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/storage.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int minEntries = 1;
constexpr int maxEntriesCeiling = 1000;

constexpr unsigned long long ticksPerSecond = 10000000ULL;
constexpr unsigned long long ticksPerMinute = 60 * ticksPerSecond;
constexpr unsigned long long ticksPerHour = 60 * ticksPerMinute;
constexpr unsigned long long ticksPerDay = 24 * ticksPerHour;
constexpr unsigned long long ticksPerWeek = 7 * ticksPerDay;

uint32_t& captureCounter() {
    static uint32_t count = 0;
    return count;
}

unsigned long long ticksOf(FILETIME time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
}  // namespace

size_t clampMaxEntries(int value) {
    return static_cast<size_t>(std::clamp(value, minEntries, maxEntriesCeiling));
}

HistoryLimits historyLimits() {
    HistoryLimits limits;
    limits.maxChars = getInt(L"history", L"max_chars", 1000000);
    limits.dedupConsecutive = getInt(L"history", L"dedup_consecutive", 1) != 0;
    limits.maxEntries = clampMaxEntries(getInt(L"history", L"max_entries", 100));
    return limits;
}

bool exceedsMaxChars(size_t length, int maxChars) {
    // Whatever max_chars allows, a text its entry file cannot hold would be
    // dropped at the next start.
    if (length > maxEntryTextChars) return true;
    return maxChars > 0 && length > static_cast<size_t>(maxChars);
}

CaptureVerdict judgeCapture(const std::vector<HistoryEntry>& history, const std::wstring& text,
                            const HistoryLimits& limits) {
    if (text.empty()) return CaptureVerdict::Empty;
    if (exceedsMaxChars(text.size(), limits.maxChars)) return CaptureVerdict::TooLong;
    if (limits.dedupConsecutive && !history.empty() && history.front().text == text)
        return CaptureVerdict::RepeatsNewest;
    return CaptureVerdict::Capture;
}

HistoryEntry makeHistoryEntry(std::wstring text, const std::wstring& source, const std::wstring& sourcePath,
                              bool pathResolved, uint32_t resolvedFormat, uint32_t id, FILETIME time) {
    HistoryEntry entry;
    entry.chars = textChars(text);
    entry.lines = textLines(text);
    entry.text = std::move(text);
    entry.source = source;
    entry.sourcePath = sourcePath;
    entry.id = id;
    entry.pathResolved = pathResolved;
    entry.resolvedFormat = resolvedFormat;
    entry.time = time;
    return entry;
}

void addHistoryEntry(std::wstring text, const std::wstring& source, const std::wstring& sourcePath,
                     bool pathResolved, uint32_t resolvedFormat) {
    EntryStore& s = store();
    const HistoryLimits limits = historyLimits();
    if (judgeCapture(s.history, text, limits) != CaptureVerdict::Capture) return;
    HistoryEntry entry =
        makeHistoryEntry(std::move(text), source, sourcePath, pathResolved, resolvedFormat, 0, currentTime());
    if (!storeHistoryEntry(s, std::move(entry), limits.maxEntries).done()) return;
    ++captureCounter();
}

uint32_t lookoutCaptureCount() {
    return captureCounter();
}

size_t textLengthOfClipboardBlock(const void* data, size_t byteSize) {
    if (!data) return 0;
    const size_t units = byteSize / sizeof(wchar_t);
    const auto* chars = static_cast<const wchar_t*>(data);
    const wchar_t* end = std::find(chars, chars + units, L'\0');
    return static_cast<size_t>(end - chars);
}

std::wstring textOfClipboardBlock(const void* data, size_t byteSize) {
    const size_t length = textLengthOfClipboardBlock(data, byteSize);
    if (length == 0) return L"";
    return std::wstring(static_cast<const wchar_t*>(data), length);
}

bool clipboardMarkedExcluded() {
    static const UINT excludeFormat = RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing");
    return excludeFormat != 0 && IsClipboardFormatAvailable(excludeFormat);
}

namespace {
// The clipboard's Unicode text, or nothing when it cannot be read. A text
// over the length limit is not copied at all: the decision chain would drop
// it anyway, and it may be huge.
bool readClipboardText(std::wstring& text) {
    OpenClipboardScope clipboard(openClipboardWithRetry(backgroundWindow()));
    if (!clipboard.opened()) return false;
    if (!claimClipboardContent()) return false;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return false;
    LockedGlobal locked(data);
    const size_t length = textLengthOfClipboardBlock(locked.data(), locked.size());
    if (exceedsMaxChars(length, getInt(L"history", L"max_chars", 1000000))) return false;
    if (length > 0) text.assign(static_cast<const wchar_t*>(locked.data()), length);
    return true;
}
}  // namespace

void captureClipboardText() {
    if (getInt(L"Settings", L"RespectClipboardExclude", 1) != 0 && clipboardMarkedExcluded()) return;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        if (IsClipboardFormatAvailable(CF_HDROP) && getInt(L"path_resolve", L"Enabled", 0) != 0) captureFileList();
        return;
    }
    std::wstring text;
    if (!readClipboardText(text)) return;
    // The owner is asked once: its name is the file name of its path, as
    // clipboardOwnerName() gives it, without a second round of process calls.
    const std::wstring sourcePath = clipboardOwnerPath();
    addHistoryEntry(std::move(text), fileNameOfPath(sourcePath), sourcePath, false, 0);
}

std::wstring ageTextAt(FILETIME time, FILETIME now) {
    const unsigned long long then = ticksOf(time);
    const unsigned long long current = ticksOf(now);
    if (then > current || current - then < ticksPerMinute) return translate(L"AgeJustNow", L"just now");
    const unsigned long long d = current - then;
    if (d < ticksPerHour) return fillNumber(translate(L"AgeMinutes", L"{n} min ago"), L"{n}", d / ticksPerMinute);
    if (d < ticksPerDay) return fillNumber(translate(L"AgeHours", L"{n} h ago"), L"{n}", d / ticksPerHour);
    if (d < ticksPerWeek) return fillNumber(translate(L"AgeDays", L"{n} days ago"), L"{n}", d / ticksPerDay);
    return fillNumber(translate(L"AgeWeeks", L"{n} weeks ago"), L"{n}", d / ticksPerWeek);
}

std::wstring ageText(FILETIME time) {
    return ageTextAt(time, currentTime());
}

std::wstring durationTextAt(FILETIME start, FILETIME now) {
    const unsigned long long from = ticksOf(start);
    const unsigned long long to = ticksOf(now);
    const unsigned long long seconds = (from == 0 || from > to) ? 0 : (to - from) / ticksPerSecond;
    std::wstring text = translate(L"DurationHoursMinutes", L"{h} h {m} min");
    text = fillNumber(text, L"{h}", seconds / 3600);
    return fillNumber(text, L"{m}", (seconds % 3600) / 60);
}

std::wstring lookoutDurationText() {
    return durationTextAt(lookout().lookoutStart, currentTime());
}
