/*
 * Computes rectangles and edges from plain sizes in whole pixels, without touching a window.
 */
#include "wlx/lister_layout.h"

#include <algorithm>

namespace {
RECT rectAt(int x, int y, int width, int height) {
    return RECT{x, y, x + width, y + height};
}
}  // namespace

ListerLayout computeListerLayout(int width, int height, bool previewShown) {
    const int above = height - statusBarHeight;
    // For a height of 600 with a preview, 578 remain above the status bar: the preview gets 190,
    // the editor 388.
    const int previewHeight = previewShown ? above * 33 / 100 : 0;
    const int editorHeight = std::max(above - previewHeight, 0);
    ListerLayout layout{};
    layout.previewShown = previewShown;
    layout.editor = rectAt(0, 0, width, editorHeight);
    layout.preview = previewShown ? rectAt(0, editorHeight, width, previewHeight) : RECT{};
    layout.statusBar = rectAt(0, editorHeight + previewHeight, width, statusBarHeight);
    return layout;
}

std::array<int, 5> statusPartEdges(int width) {
    // A width of 1000 gives the edges 150, 350, 600, 750 and -1.
    return {width * 15 / 100, width * 35 / 100, width * 60 / 100, width * 75 / 100, -1};
}

RECT previewTarget(int width, int height, int bitmapWidth, int bitmapHeight) {
    if (width <= 0 || height <= 0 || bitmapWidth <= 0 || bitmapHeight <= 0) return rectAt(0, 0, width, height);
    // The smaller ratio makes both sides fit: an 800 x 400 bitmap in 400 x 300 gets 0.5, so 400 x
    // 200 with 50 free above and below.
    const double scale = std::min(static_cast<double>(width) / bitmapWidth, static_cast<double>(height) / bitmapHeight);
    const int targetWidth = static_cast<int>(bitmapWidth * scale);
    const int targetHeight = static_cast<int>(bitmapHeight * scale);
    return rectAt((width - targetWidth) / 2, (height - targetHeight) / 2, targetWidth, targetHeight);
}
