/*
 * Turns what GDI draws into short text: an icon becomes a digest of its pixels, a bitmap one
 * colour value. The digest comes from two passes that feed the same running hash, first on black
 * and then on white, so pixels that let the ground through change it as well. A failure found on
 * the way gives an empty string.
 */
#include "host/icon_pixels.h"

#include <cstdint>
#include <cstdio>

#include "shared/win_handles.h"

namespace {
constexpr int kIconSide = 16;

// Draws the icon over the ground colour and folds the pixels into the hash.
bool hashIconOver(HICON icon, uint32_t ground, uint64_t& hash) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kIconSide;
    // A negative height makes the rows run from the top down, so pixels[0] is the top left corner.
    info.bmiHeader.biHeight = -kIconSide;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    UniqueBitmap canvas(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc || !canvas || !bits) return false;
    const SelectedObject selected(dc.get(), canvas.get());
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int i = 0; i < kIconSide * kIconSide; ++i) pixels[i] = ground;
    if (!DrawIconEx(dc.get(), 0, 0, icon, kIconSide, kIconSide, 0, nullptr, DI_NORMAL)) return false;
    // GDI may batch drawing calls; without the flush the loop could read pixels the icon has not
    // reached yet.
    GdiFlush();
    for (int i = 0; i < kIconSide * kIconSide; ++i) {
        // The mask drops the fourth byte, which is no part of the visible colour and must not
        // change the digest.
        const uint32_t colour = pixels[i] & 0xFFFFFF;
        for (int shift = 0; shift < 24; shift += 8) {
            hash ^= (colour >> shift) & 0xFF;
            hash *= 1099511628211ull;
        }
    }
    return true;
}
}  // namespace

std::string iconPixelDigest(HICON icon) {
    uint64_t hash = 14695981039346656037ull;
    if (!icon || !hashIconOver(icon, 0x000000, hash) || !hashIconOver(icon, 0xFFFFFF, hash)) return std::string();
    char text[17];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string bitmapPixel(HBITMAP bitmap, int x, int y) {
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return std::string();
    const SelectedObject selected(dc.get(), bitmap);
    if (!selected.selected()) return std::string();
    const COLORREF colour = GetPixel(dc.get(), x, y);
    if (colour == CLR_INVALID) return std::string();
    char text[8];
    snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}
