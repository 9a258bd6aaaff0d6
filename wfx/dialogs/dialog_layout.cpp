/*
 * Turns the template's geometry and a measured text size into final rectangles. The text's limit
 * can be asked for on its own, because the caller needs that width to measure the text; the layout
 * then clamps the measure to the same limit and builds the client area, window and button row
 * outwards from it.
 */
#include "wfx/dialogs/dialog_layout.h"

#include <algorithm>

namespace {

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }

RECT box(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// Space below the text control: the button row with its margins, or in a
// view without buttons the same margin as above the text.
int spaceBelowText(const DialogGeometry& g) {
    return g.buttonRow ? g.client.bottom - g.text.bottom : g.text.top;
}

}  // namespace

SIZE textControlLimit(const DialogGeometry& g) {
    const int maxWidth = static_cast<int>(0.85 * width(g.workArea)) - g.frame.cx;
    const int maxHeight = static_cast<int>(0.8 * height(g.workArea)) - g.frame.cy - spaceBelowText(g);
    return SIZE{std::max(maxWidth, width(g.text)), std::max(maxHeight, height(g.text))};
}

int twipsOfPixels(int pixels, int pixelsPerInch) {
    // MulDiv returns -1 for a zero divisor, hence the fallback; at 96, 100 pixels are 1500 twips.
    if (pixelsPerInch <= 0) pixelsPerInch = 96;
    return MulDiv(pixels, 1440, pixelsPerInch);
}

DialogLayout layoutDialog(const DialogGeometry& g, SIZE measured, bool editShown) {
    const SIZE limit = textControlLimit(g);
    // The limit is applied last, so it wins over a larger minimum.
    const int textWidth = std::min(std::max(measured.cx + g.textFrame.cx, g.minimumText.cx), limit.cx);
    const int textHeight = std::min(std::max(measured.cy + g.textFrame.cy, g.minimumText.cy), limit.cy);
    // Keeps the template's side margins: a 640 pixel client with a 612 pixel text leaves 28, so an
    // 800 pixel text needs 828.
    const int clientWidth = g.client.right - width(g.text) + textWidth;
    const int clientHeight = spaceBelowText(g) + g.text.top + textHeight;
    const int windowWidth = clientWidth + g.frame.cx;
    const int windowHeight = clientHeight + g.frame.cy;

    DialogLayout layout;
    layout.window = box(g.workArea.left + (width(g.workArea) - windowWidth) / 2,
                        g.workArea.top + (height(g.workArea) - windowHeight) / 2, windowWidth, windowHeight);
    layout.text = box(g.text.left, g.text.top, textWidth, textHeight);

    // The OK button's right margin also serves as the row's left margin and as the gap between its
    // controls.
    const int marginRight = g.client.right - g.okButton.right;
    const int marginBottom = g.client.bottom - g.okButton.bottom;
    const int buttonWidth = width(g.okButton);
    const int buttonHeight = height(g.okButton);
    const int row = clientHeight - marginBottom - buttonHeight;
    layout.okButton = box(clientWidth - marginRight - buttonWidth, row, buttonWidth, buttonHeight);
    layout.editButton = box(marginRight, row, buttonWidth, buttonHeight);
    const int uploadX = editShown ? marginRight + buttonWidth + marginRight : marginRight;
    layout.uploadButton = box(uploadX, row, g.uploadWidth, buttonHeight);
    const int statusX = uploadX + g.uploadWidth + marginRight;
    // Stays at 0 when a narrow window leaves no room before the OK button.
    const int statusWidth = std::max(0, (clientWidth - marginRight - buttonWidth - marginRight) - statusX);
    layout.statusLine = box(statusX, row + 2, statusWidth, buttonHeight);
    return layout;
}
