/*
 * Turns a panel name into a thumbnail: previewBitmap resolves the screenshot, checks and loads its
 * file, has thumbnailSize work out the sides and lets scaledCopy draw them. A failure at any of
 * these steps returns an empty UniqueBitmap. Bitmaps and memory device contexts sit in owning
 * wrappers, so the early returns need no clean-up of their own.
 */
#include "wfx/frame/preview_bitmap.h"

#include "shared/bitmap_file.h"
#include "wfx/frame/panel_entry.h"
#include "wfx/store/storage.h"

#include <algorithm>
#include <cstdint>

namespace {
// side x numerator / denominator, truncated, and at least 1.
int scaledSide(int side, int64_t numerator, int64_t denominator) {
    // Multiplying before dividing keeps the quotient exact, and 64 bits hold the product of two
    // int values. A side of 3 scaled by 100 / 2000 truncates to 0 and is raised to 1.
    const int64_t scaled = int64_t{side} * numerator / denominator;
    return static_cast<int>(std::max<int64_t>(1, scaled));
}
}  // namespace

ThumbnailSize thumbnailSize(int imageWidth, int imageHeight, int requestedWidth, int requestedHeight) {
    const int64_t width = std::max(1, imageWidth), height = std::max(1, imageHeight);
    const int64_t wantWidth = std::max(0, requestedWidth), wantHeight = std::max(0, requestedHeight);
    // The smaller factor of wantWidth / width and wantHeight / height, as a fraction.
    int64_t numerator = wantWidth, denominator = width;
    // Cross-multiplied to compare the two factors without rounding. For 1920 x 1080 into 200 x
    // 100, 192000 is less than 216000, so the height limits; the factor 100 / 1080 gives 177 x
    // 100.
    if (wantHeight * width < wantWidth * height) {
        numerator = wantHeight;
        denominator = height;
    }
    // A factor of 1 or more returns the image's own size, so small pictures are not enlarged.
    if (numerator >= denominator) return ThumbnailSize{static_cast<int>(width), static_cast<int>(height)};
    return ThumbnailSize{scaledSide(static_cast<int>(width), numerator, denominator),
                         scaledSide(static_cast<int>(height), numerator, denominator)};
}

UniqueBitmap scaledCopy(HBITMAP picture, int pictureWidth, int pictureHeight, ThumbnailSize size) {
    const WindowDc screen(nullptr);
    if (!screen.dc()) return UniqueBitmap();
    // Made from the screen's context because a new memory context holds a monochrome bitmap, and a
    // bitmap compatible with that would be monochrome too.
    UniqueBitmap target(CreateCompatibleBitmap(screen.dc(), size.width, size.height));
    UniqueMemoryDc from(CreateCompatibleDC(screen.dc()));
    UniqueMemoryDc to(CreateCompatibleDC(screen.dc()));
    if (!target || !from || !to) return UniqueBitmap();
    {
        // This inner block ends both selections before target is returned; a bitmap can be
        // selected into just one device context at a time.
        const SelectedObject source(from.get(), picture);
        const SelectedObject drawn(to.get(), target.get());
        if (!source.selected() || !drawn.selected()) return UniqueBitmap();
        SetStretchBltMode(to.get(), HALFTONE);
        // Windows asks for the brush origin to be set again after HALFTONE is chosen; otherwise
        // brushes may be misaligned.
        SetBrushOrgEx(to.get(), 0, 0, nullptr);
        if (!StretchBlt(to.get(), 0, 0, size.width, size.height, from.get(), 0, 0, pictureWidth, pictureHeight,
                        SRCCOPY)) {
            return UniqueBitmap();
        }
    }
    return target;
}

UniqueBitmap previewBitmap(EntryStore& s, const std::wstring& remoteName, int width, int height) {
    const EntryRef ref = resolvePanelEntry(s, remoteName);
    if (!ref.screenshot) return UniqueBitmap();
    const std::wstring path =
        entryFilePath(existingStoreFolderPath(StoreFolder::Screenshots), ref.screenshot->id, L".bmp");
    if (!isCompleteBitmapFileOnDisk(path)) return UniqueBitmap();
    UniqueBitmap picture(static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    BITMAP info{};
    if (!picture || !GetObjectW(picture.get(), sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
        return UniqueBitmap();
    }
    return scaledCopy(picture.get(), info.bmWidth, info.bmHeight,
                      thumbnailSize(info.bmWidth, info.bmHeight, width, height));
}
