// Pictures on the clipboard become screenshots: the CF_DIB block is turned
// into a BMP file, checked against the newest screenshot and the pictures
// the plug-in itself put into circulation, written beside the other entry
// files and put at the front of the screenshots, whose number and total size
// are then kept within the limits.
#pragma once
#include "wfx/store/entry_store.h"
#include "wfx/store/screenshot_ops.h"

#include <windows.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// ---- Limits -------------------------------------------------------------------

// [image_capture] max_screenshots and max_total_size_mb (in MiB); values of
// 0 or below count as 1.
ScreenshotLimits screenshotLimits();
// (applyScreenshotLimits, in wfx/store/screenshot_ops.h, applies them when a
// capture is stored.)

// ---- Duplicates ---------------------------------------------------------------

// The shot's contentHash, computed from its image file (its `size` bytes) and
// kept when not known yet. 0 when the file cannot be opened or holds fewer
// bytes; it is tried again next time.
uint64_t screenshotContentHash(ScreenshotEntry& shot);

// Whether the picture repeats the shot: the same size, the same CRC-32 and
// the same contentHash. The shot's CRC-32 is known from its capture or read
// from its file; the content hashes, the costly part, are computed only when
// size and checksum already agree. False when the shot's file cannot be read.
bool repeatsScreenshot(ScreenshotEntry& shot, const std::vector<uint8_t>& image, uint32_t crc);

enum class ImageVerdict { Store, RepeatsNewest, RecentlyWritten };
// Whether a picture with this CRC-32 becomes a new screenshot: not when (with
// dedup) it repeats the newest screenshot, nor when the plug-in wrote a
// picture with this CRC-32 less than 20 seconds ago.
ImageVerdict judgeImage(EntryStore& s, const std::vector<uint8_t>& image, uint32_t crc, bool dedup);

// The CRC-32 of the screenshot captured or read last is kept by identifier;
// tests that start a new store with identifiers from 1 again drop it.
void forgetScreenshotChecksumsForTesting();

// ---- Capture ------------------------------------------------------------------

// The system calls the capture makes after the clipboard is closed,
// replaceable by tests.
struct ImageCaptureCalls {
    std::wstring (*ownerName)();
    std::wstring (*ownerPath)();
    void(WINAPI* wait)(DWORD milliseconds);
};
ImageCaptureCalls& imageCaptureCalls();

// clipboardOwnerName, asked up to 8 times, 15 ms apart, while it is empty.
std::wstring imageSourceName(const ImageCaptureCalls& calls);

// Fills `image` with the BMP file image of the clipboard's CF_DIB data
// (Windows makes it from a CF_BITMAP too); the clipboard must be open. False
// when there is no such data, it cannot be locked, the block is shorter than
// 40 bytes or too large for a BMP file, or memory runs out.
bool readClipboardImage(std::vector<uint8_t>& image);

enum class ImageCaptureResult { Declined, Stored, RepeatsNewest };
// Everything after reading the picture: source and exclusion, the duplicate
// checks, the new screenshot with its file, the limits, the index and the
// remembered write. Declined when the source is excluded, the picture was
// written recently, the store may not be changed, or its file or the index
// cannot be written (nothing is kept; the text capture then gets its turn);
// RepeatsNewest when it equals the newest screenshot.
ImageCaptureResult takeClipboardImage(const std::vector<uint8_t>& image);

// The first step of the capture chain. True when the change is dealt with (a
// screenshot stored, or a repeat of the newest one dropped); false lets the
// text capture try the same change.
bool captureImage();
