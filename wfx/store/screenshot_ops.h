// The changes of the screenshots: a new one (captured, or put into a
// category) with the capture's limits on the unpinned ones, a loose one
// filed into a category, and deleting one.
#pragma once
#include "wfx/store/store_change.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ScreenshotLimits {
    uint64_t maxCount = 50;
    uint64_t maxBytes = 200ull << 20;
};

// Removes unpinned screenshots from the oldest end until the unpinned ones
// number at most maxCount and add up to at most maxBytes. Pinned screenshots
// and the newest (front) one are never removed. Returns the identifiers
// removed, oldest first.
std::vector<uint32_t> applyScreenshotLimits(std::vector<ScreenshotEntry>& shots, const ScreenshotLimits& limits);

// Gives the screenshot a new identifier, writes the image file with the
// bytes, adds its category when new, puts it at the front, applies the
// limits when given (a put into a category passes none), saves the index and
// then deletes the image files of the screenshots the limits removed. The
// Done result carries the identifier.
StoreChange addScreenshot(EntryStore& s, ScreenshotEntry shot, const void* bytes, size_t byteCount,
                          const ScreenshotLimits* limits);

// Files the unpinned screenshot with the identifier into the category (copy
// and move alike: the image is never duplicated). NotFound when no unpinned
// screenshot has it.
StoreChange fileScreenshot(EntryStore& s, uint32_t id, const std::wstring& category);

// Deletes the screenshot with the identifier pinned into exactly this
// category (empty: an unpinned one) with its image file. While a pinned
// entry shares the category the screenshot only returns to the screenshots
// folder.
StoreChange deleteScreenshot(EntryStore& s, const std::wstring& category, uint32_t id);
