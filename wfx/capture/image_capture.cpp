#include "wfx/capture/image_capture.h"

#include "shared/win_handles.h"
#include "wfx/capture/background_window.h"
#include "shared/bmp_image.h"
#include "wfx/capture/recent_images.h"
#include "wfx/capture/source.h"
#include "wfx/capture/text_capture.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/store/storage.h"

#include <algorithm>
#include <new>

namespace {
constexpr int sourceAttempts = 8;
constexpr DWORD sourceWaitMs = 15;
constexpr uint64_t bytesPerMebibyte = 1ull << 20;
constexpr DWORD hashChunkBytes = 1 << 20;
constexpr uint64_t fnvOffsetBasis = 14695981039346656037ull;
constexpr uint64_t fnvPrime = 0x100000001B3ull;
constexpr size_t keptBufferLimit = 64u << 20;

uint64_t atLeastOne(int value) {
    return value <= 0 ? 1 : static_cast<uint64_t>(value);
}

// The FNV-1a state after `size` more bytes (contentHashOf in pieces).
uint64_t fnvAdd(uint64_t hash, const unsigned char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * fnvPrime;
    return hash;
}

struct ImageChecksums {
    uint32_t crc = 0;
    uint64_t contentHash = 0;
};

// The CRC-32 and contentHash of the first `size` bytes of a file, read in
// pieces; nothing when it cannot be opened or is shorter.
std::optional<ImageChecksums> checksumsOfFile(const std::wstring& path, uint32_t size) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::vector<unsigned char> chunk(std::min<DWORD>(size, hashChunkBytes));
    Crc32 crc;
    uint64_t hash = fnvOffsetBasis;
    for (uint32_t left = size; left > 0;) {
        const DWORD want = std::min<DWORD>(left, hashChunkBytes);
        DWORD read = 0;
        if (!ReadFile(file.get(), chunk.data(), want, &read, nullptr) || read != want) return std::nullopt;
        crc.add(chunk.data(), read);
        hash = fnvAdd(hash, chunk.data(), read);
        left -= read;
    }
    return ImageChecksums{crc.value(), hash == 0 ? 1 : hash};
}

// The CRC-32 of the screenshot captured or checked last, by identifier:
// identifiers are never reused while the plug-in runs, so it stays true.
struct KnownChecksum {
    uint32_t id = 0;
    uint32_t crc = 0;
};
std::optional<KnownChecksum>& knownChecksum() {
    static std::optional<KnownChecksum> known;
    return known;
}

// Reads the shot's file once for both checksums and keeps them. False when
// the file cannot be read.
bool checksumShotFile(ScreenshotEntry& shot) {
    const std::optional<ImageChecksums> sums = checksumsOfFile(screenshotPath(shot.id), shot.size);
    if (!sums) return false;
    shot.contentHash = sums->contentHash;
    knownChecksum() = KnownChecksum{shot.id, sums->crc};
    return true;
}

std::optional<uint32_t> screenshotChecksum(ScreenshotEntry& shot) {
    const std::optional<KnownChecksum>& known = knownChecksum();
    if (known && known->id == shot.id) return known->crc;
    if (!checksumShotFile(shot)) return std::nullopt;
    return knownChecksum()->crc;
}

// A process-wide buffer for the picture being captured: a new one of several
// megabytes costs a page fault per page at first touch, a kept one does not.
// Pictures beyond keptBufferLimit do not keep theirs.
std::vector<uint8_t>& captureBuffer() {
    static std::vector<uint8_t> buffer;
    return buffer;
}
}  // namespace

ScreenshotLimits screenshotLimits() {
    ScreenshotLimits limits;
    limits.maxCount = atLeastOne(getInt(L"image_capture", L"max_screenshots", 50));
    limits.maxBytes = atLeastOne(getInt(L"image_capture", L"max_total_size_mb", 200)) * bytesPerMebibyte;
    return limits;
}

uint64_t screenshotContentHash(ScreenshotEntry& shot) {
    if (shot.contentHash == 0) checksumShotFile(shot);
    return shot.contentHash;
}

bool repeatsScreenshot(ScreenshotEntry& shot, const std::vector<uint8_t>& image, uint32_t crc) {
    if (shot.size != image.size()) return false;
    const std::optional<uint32_t> shotCrc = screenshotChecksum(shot);
    if (!shotCrc || *shotCrc != crc) return false;
    const uint64_t shotHash = screenshotContentHash(shot);
    return shotHash != 0 && shotHash == contentHashOf(image.data(), image.size());
}

ImageVerdict judgeImage(EntryStore& s, const std::vector<uint8_t>& image, uint32_t crc, bool dedup) {
    if (dedup && !s.screenshots.empty() && repeatsScreenshot(s.screenshots.front(), image, crc))
        return ImageVerdict::RepeatsNewest;
    if (imageRecentlyWritten(crc)) return ImageVerdict::RecentlyWritten;
    return ImageVerdict::Store;
}

void forgetScreenshotChecksumsForTesting() {
    knownChecksum().reset();
}

ImageCaptureCalls& imageCaptureCalls() {
    static ImageCaptureCalls calls{clipboardOwnerName, clipboardOwnerPath, Sleep};
    return calls;
}

std::wstring imageSourceName(const ImageCaptureCalls& calls) {
    std::wstring source = calls.ownerName();
    for (int attempt = 1; attempt < sourceAttempts && source.empty(); ++attempt) {
        calls.wait(sourceWaitMs);
        source = calls.ownerName();
    }
    return source;
}

bool readClipboardImage(std::vector<uint8_t>& image) {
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

ImageCaptureResult takeClipboardImage(const std::vector<uint8_t>& image) {
    const ImageCaptureCalls& calls = imageCaptureCalls();
    const std::wstring source = imageSourceName(calls);
    if (!source.empty() && imageSourceExcluded(source)) return ImageCaptureResult::Declined;

    const uint32_t crc = crc32Of(image.data(), image.size());
    EntryStore& s = store();
    const bool dedup = getInt(L"image_capture", L"dedup_consecutive", 1) != 0;
    switch (judgeImage(s, image, crc, dedup)) {
    case ImageVerdict::RepeatsNewest:
        return ImageCaptureResult::RepeatsNewest;
    case ImageVerdict::RecentlyWritten:
        return ImageCaptureResult::Declined;
    case ImageVerdict::Store:
        break;
    }

    ScreenshotEntry shot;  // its contentHash is computed when a later picture needs it
    shot.source = source;
    shot.sourcePath = calls.ownerPath();
    shot.size = static_cast<uint32_t>(image.size());
    shot.time = currentTime();
    const ScreenshotLimits limits = screenshotLimits();
    const StoreChange stored = addScreenshot(s, std::move(shot), image.data(), image.size(), &limits);
    if (!stored.done()) return ImageCaptureResult::Declined;
    knownChecksum() = KnownChecksum{stored.id, crc};
    rememberImageWrite(crc);
    return ImageCaptureResult::Stored;
}

bool captureImage() {
    // The cached setting first: the format checks are server calls, and
    // both tests only decline, so their order changes nothing else.
    if (getInt(L"image_capture", L"FishImage", 0) == 0) return false;
    if (!IsClipboardFormatAvailable(CF_DIB) && !IsClipboardFormatAvailable(CF_BITMAP)) return false;
    std::vector<uint8_t>& image = captureBuffer();
    bool read = false;
    {
        OpenClipboardScope clipboard(openClipboardWithRetry(backgroundWindow()));
        if (!clipboard.opened()) return false;
        read = readClipboardImage(image);
    }
    const bool dealtWith = read && takeClipboardImage(image) != ImageCaptureResult::Declined;
    if (image.capacity() > keptBufferLimit) std::vector<uint8_t>().swap(image);
    return dealtWith;
}
