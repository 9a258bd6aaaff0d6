/*
 * Decides whether a found text, file list or picture is kept, and carries the decision through to
 * the store. Both paths run in the same order: judge against the current store, build the record,
 * hand it to one store operation, and only after that has succeeded show a toast and refresh the
 * host panel. A rejected text ends silently, while keepPicture returns a result that tells its
 * caller whether to try text next.
 */
#include "wfx/capture/capture_rules.h"

#include "wfx/capture/image_capture.h"
#include "wfx/capture/recent_images.h"
#include "wfx/capture/text_capture.h"
#include "wfx/core/content_hash.h"
#include "wfx/core/crc32.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/shell/host_panel.h"
#include "wfx/shell/toast.h"
#include "wfx/store/clock.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/history_ops.h"
#include "wfx/store/screenshot_ops.h"

#include <algorithm>

namespace {
constexpr int minEntries = 1;
constexpr int maxEntriesCeiling = 1000;

uint32_t& captureCounter() {
    static uint32_t count = 0;
    return count;
}
}  // namespace

// The clamp comes before the cast: -5 becomes 1, where a plain cast to size_t would turn it into a
// huge limit.
size_t clampMaxEntries(int value) {
    return static_cast<size_t>(std::clamp(value, minEntries, maxEntriesCeiling));
}

HistoryLimits historyLimitsOf(const TindralSettings& options) {
    HistoryLimits limits;
    limits.maxChars = options.maxChars;
    limits.dedupConsecutive = options.historyDedupConsecutive != 0;
    limits.maxEntries = clampMaxEntries(options.maxEntries);
    return limits;
}

// Only the newest entry counts as a duplicate, so copying A, B, A stores three entries. The
// emptiness test must stay ahead of front(), which is undefined on an empty vector.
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
    // Both counts must be taken before the move below, which leaves text with unspecified content.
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
    const HistoryLimits limits = historyLimitsOf(settings());
    if (judgeCapture(s.history, text, limits) != CaptureVerdict::Capture) return;
    HistoryEntry entry =
        makeHistoryEntry(std::move(text), source, sourcePath, pathResolved, resolvedFormat, 0, currentTime());
    const StoreChange stored = storeHistoryEntry(s, std::move(entry), limits.maxEntries);
    if (!stored.done()) return;
    ++captureCounter();
    // Looked up again by the identifier the store returned, because the local record was moved
    // away and had gone in with identifier 0.
    if (const HistoryEntry* added = findHistory(s, stored.id)) showTextToast(added->text, added->source);
    refreshHostPanel();
}

uint32_t lookoutCaptureCount() {
    return captureCounter();
}

PictureKept keepPicture(const std::vector<uint8_t>& image, const std::wstring& source, const std::wstring& sourcePath,
                        const TindralSettings& options) {
    const uint32_t crc = crc32Of(image.data(), image.size());
    const uint64_t hash = contentHashOf(image.data(), image.size());
    EntryStore& s = store();
    switch (judgeImage(s, image.size(), hash, crc, options.imageDedupConsecutive != 0)) {
    case ImageVerdict::RepeatsNewest:
        return PictureKept::RepeatsNewest;
    case ImageVerdict::RecentlyWritten:
        // Declined makes capturePicture return false, so runCaptureChain goes on to text or files;
        // RepeatsNewest above ends the chain.
        return PictureKept::Declined;
    case ImageVerdict::Store:
        break;
    }
    ScreenshotEntry shot;
    shot.contentHash = hash;  // from the bytes about to be written, not from a file read later
    shot.source = source;
    shot.sourcePath = sourcePath;
    shot.size = static_cast<uint32_t>(image.size());
    shot.time = currentTime();
    const ScreenshotLimits limits = screenshotLimitsOf(options);
    if (!addScreenshot(s, std::move(shot), image.data(), image.size(), &limits).done()) return PictureKept::Declined;
    // Reached only once the screenshot is stored, so a failed write is not remembered as a recent
    // one.
    rememberImageWrite(crc);
    showImageToast(image.data(), image.size(), source);
    refreshHostPanel();
    return PictureKept::Stored;
}
