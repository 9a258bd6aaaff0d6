// Pictures on the clipboard: the CF_DIB block turned into a BMP file image,
// the program it came from and the exclusion by program, and the rules a
// new picture is judged by (the newest screenshot, the pictures the plug-in
// itself put into circulation, the limits of the collection). What is kept
// is decided by the capture chain (wfx/capture/capture_chain.h).
#pragma once
#include "shared/settings_table.h"
#include "wfx/capture/source.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/screenshot_ops.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// ---- Limits -------------------------------------------------------------------

// [image_capture] max_screenshots and max_total_size_mb (in MiB); values of
// 0 or below count as 1. (applyScreenshotLimits, in
// wfx/store/screenshot_ops.h, applies them when a capture is stored.)
ScreenshotLimits screenshotLimitsOf(const TindralSettings& options);

// ---- Duplicates ---------------------------------------------------------------

// The shot's contentHash; when not known yet, computed from its image file
// (its `size` bytes) and kept. 0 when the file cannot be read or holds fewer
// bytes; it is tried again next time.
uint64_t screenshotContentHash(ScreenshotEntry& shot);

enum class ImageVerdict { Store, RepeatsNewest, RecentlyWritten };
// Whether a picture of `size` bytes with this content hash and CRC-32 becomes
// a new screenshot: not when (with dedup) it repeats the newest screenshot
// (the same size and content hash), nor when the plug-in wrote a picture with
// this CRC-32 less than 20 seconds ago.
ImageVerdict judgeImage(EntryStore& s, size_t size, uint64_t contentHash, uint32_t crc, bool dedup);

// ---- Reading the clipboard ------------------------------------------------------

// clipboardOwnerName, asked up to 8 times, 15 ms apart, while it is empty.
std::wstring imageSourceName(const SourceCalls& calls);

// Fills `image` with the BMP file image of the clipboard's CF_DIB data
// (Windows makes it from a CF_BITMAP too); the clipboard must be open. False
// when there is no such data, it cannot be locked, the block is shorter than
// 40 bytes or too large for a BMP file, or memory runs out.
bool readClipboardImage(std::vector<uint8_t>& image);

// A picture as the capture found it.
struct FoundPicture {
    std::vector<uint8_t>& image;  // the BMP file image, in the capture's kept buffer
    std::wstring source;
    std::wstring sourcePath;
};

// The clipboard's picture with the program it came from. Nothing when image
// capture is off ([image_capture] FishImage), the clipboard offers no
// picture, cannot be opened or holds the plug-in's own write, privacy marks
// keep the content out (and [Settings] RespectClipboardExclude is on), the
// picture cannot be read, or its program is excluded. The picture stays in
// the kept buffer until releasePictureBuffer().
std::optional<FoundPicture> findClipboardPicture(const TindralSettings& options);

// Lets go of the kept buffer when the last picture made it very large: a
// kept buffer saves a page fault per page of the next picture, but not at
// any size.
void releaseLargePictureBuffer();
