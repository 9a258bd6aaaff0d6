#include "wfx/capture/image_capture.h"

#include "shared/win_handles.h"
#include "wfx/capture/background_window.h"
#include "wfx/capture/bmp_image.h"
#include "wfx/capture/recent_images.h"
#include "wfx/capture/source.h"
#include "wfx/capture/text_capture.h"
#include "wfx/frame/plugin_settings.h"
#include "wfx/store/index_files.h"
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

uint64_t atLeastOne(int value) {
    return value <= 0 ? 1 : static_cast<uint64_t>(value);
}

// The FNV-1a state after `size` more bytes (contentHashOf in pieces).
uint64_t fnvAdd(uint64_t hash, const unsigned char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * fnvPrime;
    return hash;
}

// contentHashOf over the first `size` bytes of a file; 0 when it cannot be
// opened or is shorter.
uint64_t contentHashOfFile(const std::wstring& path, uint32_t size) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 0;
    std::vector<unsigned char> chunk(std::min<DWORD>(size, hashChunkBytes));
    uint64_t hash = fnvOffsetBasis;
    for (uint32_t left = size; left > 0;) {
        const DWORD want = std::min<DWORD>(left, hashChunkBytes);
        DWORD read = 0;
        if (!ReadFile(file.get(), chunk.data(), want, &read, nullptr) || read != want) return 0;
        hash = fnvAdd(hash, chunk.data(), read);
        left -= read;
    }
    return hash == 0 ? 1 : hash;
}
}  // namespace

ScreenshotLimits screenshotLimits() {
    ScreenshotLimits limits;
    limits.maxCount = atLeastOne(getInt(L"image_capture", L"max_screenshots", 50));
    limits.maxBytes = atLeastOne(getInt(L"image_capture", L"max_total_size_mb", 200)) * bytesPerMebibyte;
    return limits;
}

std::vector<uint32_t> applyScreenshotLimits(std::vector<ScreenshotEntry>& shots, const ScreenshotLimits& limits) {
    uint64_t count = 0;
    uint64_t total = 0;
    for (const ScreenshotEntry& shot : shots) {
        if (!shot.category.empty()) continue;
        ++count;
        total += shot.size;
    }
    std::vector<uint32_t> removed;
    for (size_t i = shots.size(); i-- > 1;) {  // the front entry is never touched
        if (count <= limits.maxCount && total <= limits.maxBytes) break;
        if (!shots[i].category.empty()) continue;
        removed.push_back(shots[i].id);
        --count;
        total -= shots[i].size;
        shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return removed;
}

void enforceScreenshotLimits() {
    for (uint32_t id : applyScreenshotLimits(store().screenshots, screenshotLimits())) deleteScreenshotFile(id);
}

uint64_t screenshotContentHash(ScreenshotEntry& shot) {
    if (shot.contentHash == 0) shot.contentHash = contentHashOfFile(screenshotPath(shot.id), shot.size);
    return shot.contentHash;
}

ImageVerdict judgeImage(EntryStore& s, uint64_t contentHash, uint32_t size, uint32_t crc, bool dedup) {
    // Files of different sizes cannot hold the same bytes: the newest one's
    // file need not be read for its hash then.
    if (dedup && !s.screenshots.empty() && s.screenshots.front().size == size &&
        screenshotContentHash(s.screenshots.front()) == contentHash) {
        return ImageVerdict::RepeatsNewest;
    }
    if (imageRecentlyWritten(crc)) return ImageVerdict::RecentlyWritten;
    return ImageVerdict::Store;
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

std::optional<std::vector<uint8_t>> readClipboardImage() {
    HANDLE data = GetClipboardData(CF_DIB);
    if (!data) return std::nullopt;
    class GlobalLock locked(data);
    if (!locked.data()) return std::nullopt;
    try {
        return bmpFileFromDib(locked.data(), locked.size());
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

ImageCaptureResult takeClipboardImage(const std::vector<uint8_t>& image) {
    const ImageCaptureCalls& calls = imageCaptureCalls();
    const std::wstring source = imageSourceName(calls);
    if (!source.empty() && imageSourceExcluded(source)) return ImageCaptureResult::Declined;

    const uint32_t crc = crc32Of(image.data(), image.size());
    const uint64_t contentHash = contentHashOf(image.data(), image.size());
    const auto size = static_cast<uint32_t>(image.size());
    EntryStore& s = store();
    const bool dedup = getInt(L"image_capture", L"dedup_consecutive", 1) != 0;
    switch (judgeImage(s, contentHash, size, crc, dedup)) {
    case ImageVerdict::RepeatsNewest:
        return ImageCaptureResult::RepeatsNewest;
    case ImageVerdict::RecentlyWritten:
        return ImageCaptureResult::Declined;
    case ImageVerdict::Store:
        break;
    }

    ScreenshotEntry shot;
    shot.id = allocateId(s);
    shot.contentHash = contentHash;
    shot.source = source;
    shot.sourcePath = calls.ownerPath();
    shot.size = size;
    shot.time = captureNow();
    if (!writeFileAtomic(screenshotPath(shot.id), image.data(), image.size())) return ImageCaptureResult::Declined;
    s.screenshots.insert(s.screenshots.begin(), std::move(shot));
    enforceScreenshotLimits();
    saveScreenshotIndex(s);
    rememberImageWrite(crc);
    return ImageCaptureResult::Stored;
}

bool captureImage() {
    if (!IsClipboardFormatAvailable(CF_DIB) && !IsClipboardFormatAvailable(CF_BITMAP)) return false;
    if (getInt(L"image_capture", L"FishImage", 0) == 0) return false;
    std::optional<std::vector<uint8_t>> image;
    {
        OpenClipboardScope clipboard(openClipboardWithRetry(backgroundWindow()));
        if (!clipboard.opened()) return false;
        image = readClipboardImage();
    }
    if (!image) return false;
    return takeClipboardImage(*image) != ImageCaptureResult::Declined;
}
