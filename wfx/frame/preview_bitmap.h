// Thumbnails of screenshots for the host's thumbnail view.
#pragma once
#include "shared/win_handles.h"
#include "wfx/store/entry_store.h"

#include <string>

constexpr int fsBitmapNone = 0;
constexpr int fsBitmapExtracted = 1;
constexpr int fsBitmapCache = 256;

struct ThumbnailSize {
    int width = 1;
    int height = 1;
};

// The picture scaled by the smaller of requested / image width and requested
// / image height, never above 1, each side truncated toward zero and then
// raised to at least 1. Exact: the sides are computed as integer quotients,
// so a side the request limits is exactly the requested one. Image sides
// must be positive; a request of 0 or less gives 1 x 1.
ThumbnailSize thumbnailSize(int imageWidth, int imageHeight, int requestedWidth, int requestedHeight);

// A new bitmap, compatible with the screen, of the picture scaled to `size`
// with halftoning; empty when it cannot be made.
UniqueBitmap scaledCopy(HBITMAP picture, int pictureWidth, int pictureHeight, ThumbnailSize size);

// FsGetPreviewBitmapW: the thumbnail of the screenshot the name resolves to,
// a new bitmap the caller owns. Empty for any other name, and for an image
// file that is missing, damaged (a header that lies about its size, pixel
// rows cut short, compressed or odd headers) or does not load: the file is
// checked before the system's loader sees it.
UniqueBitmap previewBitmap(EntryStore& s, const std::wstring& remoteName, int width, int height);
