/*
 * Turns the picture on the clipboard into a BMP file image with its source program, and judges
 * whether a picture is new. findClipboardPicture makes the tests that need no open clipboard
 * first, then opens it, claims the content, checks the marks and only then copies the pixels into
 * one kept static buffer. Its result refers to that buffer, so it must be used up before the next
 * search or releaseLargePictureBuffer.
 */
#include "wfx/capture/image_capture.h"

#include "shared/bmp_image.h"
#include "shared/win_handles.h"
#include "wfx/capture/clipboard_access.h"
#include "wfx/capture/recent_images.h"
#include "wfx/core/content_hash.h"
#include "wfx/core/file_pieces.h"
#include "wfx/store/storage.h"

#include <new>

namespace {
constexpr int sourceAttempts = 8;
constexpr DWORD sourceWaitMs = 15;
constexpr uint64_t bytesPerMebibyte = 1ull << 20;
constexpr size_t keptBufferLimit = 64u << 20;

// Tested before the cast, since -1 would otherwise become an enormous unsigned limit.
uint64_t atLeastOne(int value) {
    return value <= 0 ? 1 : static_cast<uint64_t>(value);
}

// A process-wide buffer for the picture being captured: a new one of several
// megabytes costs a page fault per page at first touch, a kept one does not.
std::vector<uint8_t>& pictureBuffer() {
    static std::vector<uint8_t> buffer;
    return buffer;
}

// Reads the picture while the clipboard is open; false when it is not to be taken.
bool readOpenClipboardPicture(const TindralSettings& options, std::vector<uint8_t>& image) {
    OpenClipboardScope clipboard(openClipboardWithRetry(backgroundWindow()));
    if (!clipboard.opened()) return false;
    // Claimed ahead of the marks, so a change whose content is private counts as seen too.
    if (!claimClipboardContent()) return false;
    if (clipboardContentPrivate(options.respectClipboardExclude)) return false;
    return readClipboardImage(image);
}
}  // namespace

ScreenshotLimits screenshotLimitsOf(const TindralSettings& options) {
    ScreenshotLimits limits;
    limits.maxCount = atLeastOne(options.maxScreenshots);
    limits.maxBytes = atLeastOne(options.maxTotalSizeMb) * bytesPerMebibyte;
    return limits;
}

uint64_t screenshotContentHash(ScreenshotEntry& shot) {
    if (shot.contentHash != 0) return shot.contentHash;
    ContentHash hash;
    const bool read = readFilePieces(screenshotPath(shot.id), shot.size,
                                     [&](const unsigned char* piece, size_t size) { hash.add(piece, size); });
    // A hash over part of the file is dropped; the field stays 0, which means not known.
    if (read) shot.contentHash = hash.value();
    return shot.contentHash;
}

ImageVerdict judgeImage(EntryStore& s, size_t size, uint64_t contentHash, uint32_t crc, bool dedup) {
    if (dedup && !s.screenshots.empty()) {
        ScreenshotEntry& newest = s.screenshots.front();
        // The size is compared first, so the file is hashed only for a picture of equal length.
        if (newest.size == size && screenshotContentHash(newest) == contentHash) return ImageVerdict::RepeatsNewest;
    }
    if (imageRecentlyWritten(crc)) return ImageVerdict::RecentlyWritten;
    return ImageVerdict::Store;
}

std::wstring imageSourceName(const SourceCalls& calls) {
    std::wstring source = calls.ownerName();
    // The first question was asked above, so 8 attempts mean at most 7 waits, about 105 ms in all.
    for (int attempt = 1; attempt < sourceAttempts && source.empty(); ++attempt) {
        calls.wait(sourceWaitMs);
        source = calls.ownerName();
    }
    return source;
}

bool readClipboardImage(std::vector<uint8_t>& image) {
    // clear() keeps the capacity, which is what makes the kept buffer worth having.
    image.clear();
    HANDLE data = GetClipboardData(CF_DIB);
    if (!data) return false;
    LockedGlobal locked(data);
    if (!locked.data()) return false;
    try {
        return bmpFileFromDib(locked.data(), locked.size(), image);
    } catch (const std::bad_alloc&) {
        image.clear();
        return false;
    }
}

std::optional<FoundPicture> findClipboardPicture(const TindralSettings& options) {
    // The setting first: the format checks are server calls, and both tests
    // only decline, so their order changes nothing else.
    if (options.fishImage == 0) return std::nullopt;
    if (!IsClipboardFormatAvailable(CF_DIB) && !IsClipboardFormatAvailable(CF_BITMAP)) return std::nullopt;
    std::vector<uint8_t>& image = pictureBuffer();
    if (!readOpenClipboardPicture(options, image)) return std::nullopt;
    const SourceCalls& owner = sourceCalls();
    std::wstring source = imageSourceName(owner);
    // A program that stays unnamed cannot be matched, so its picture is taken.
    if (!source.empty() && imageSourceExcluded(source)) return std::nullopt;
    return FoundPicture{image, std::move(source), owner.ownerPath()};
}

void releaseLargePictureBuffer() {
    std::vector<uint8_t>& image = pictureBuffer();
    // Capacity counts, not size; swapping with an empty vector gives the memory back, which
    // clear() would not.
    if (image.capacity() > keptBufferLimit) std::vector<uint8_t>().swap(image);
}
