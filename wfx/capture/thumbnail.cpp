#include "wfx/capture/thumbnail.h"

#include "shared/bmp_image.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// The header and colour table handed to GDI: a copy of the image's own,
// trimmed to what was checked, so GDI reads nothing from the image itself.
struct ThumbnailInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];  // the colour table, or the three masks of BI_BITFIELDS
};

void fillInfo(ThumbnailInfo& info, const uint8_t* image, const BmpDrawLayout& layout) {
    std::memcpy(&info.header, image + bmpFileHeaderSize, sizeof info.header);
    info.header.biSize = sizeof info.header;
    info.header.biClrUsed = layout.colorEntries;
    if (layout.masks) {
        std::memcpy(info.colors, image + bmpFileHeaderSize + minDibBlockSize, 3 * sizeof(DWORD));
    } else if (layout.colorEntries != 0) {
        std::memcpy(info.colors, image + layout.colorTableOffset, layout.colorEntries * sizeof(RGBQUAD));
    }
}
}  // namespace

UniqueGdiObject makeToastThumbnail(const uint8_t* image, size_t size) {
    const std::optional<BmpDrawLayout> layout = bmpDrawLayout(image, size);
    if (!layout) return UniqueGdiObject();
    ThumbnailInfo info{};
    fillInfo(info, image, *layout);

    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    UniqueGdiObject section(
        CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (screen) ReleaseDC(nullptr, screen);
    if (!section || !bits) return UniqueGdiObject();

    DIBSECTION described{};
    if (GetObjectW(section.get(), sizeof described, &described) != sizeof described) return UniqueGdiObject();
    const uint64_t capacity = static_cast<uint64_t>(described.dsBm.bmWidthBytes) *
                              static_cast<uint64_t>(std::abs(described.dsBm.bmHeight));
    const size_t count = static_cast<size_t>(std::min<uint64_t>(layout->pixelBytes, capacity));
    GdiFlush();
    std::memcpy(bits, image + layout->pixelOffset, count);
    return section;
}
