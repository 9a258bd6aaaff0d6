/*
 * Holds the toast's calculations apart from its window: they work on their arguments alone and
 * keep no state. Settings that make no sense are not reported but brought to something usable, a
 * corner by falling back to BottomRight and a font size by clamping.
 */
#include "wfx/shell/toast_layout.h"

#include "shared/settings.h"
#include "wfx/shell/popup_labels.h"

#include <algorithm>
#include <cwctype>

namespace {
constexpr size_t labelLimit = 180;
constexpr size_t cornerCompareLength = 15;
constexpr int smallestFont = 6;
constexpr int largestFont = 72;

bool sameWordIgnoringCase(const std::wstring& a, const wchar_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != L'\0'; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    // Both must end together, so "Top" does not pass for "TopLeft".
    return i == a.size() && b[i] == L'\0';
}
}  // namespace

std::wstring toastLabel(const std::wstring& text) {
    size_t copied = std::min(text.size(), labelLimit);
    // With 200 units and a pair at indexes 179 and 180, the cut at 180 would keep only the first
    // half, so 179 units are copied.
    if (copied < text.size() && copied > 0 && isHighSurrogate(text[copied - 1]) && isLowSurrogate(text[copied]))
        --copied;  // the pair stays whole by staying out
    std::wstring label;
    for (size_t i = 0; i < copied; ++i) {
        wchar_t unit = text[i];
        if (unit == L'\t' || unit == L'\n' || unit == L'\r') unit = L' ';
        // Blanks are joined after the cut, so the label can be much shorter than 180: 200 tabs
        // give one blank and the ellipsis. A leading blank is kept.
        if (unit == L' ' && !label.empty() && label.back() == L' ') continue;
        label += unit;
    }
    if (text.size() > labelLimit) label += L'\u2026';
    return label;
}

ToastCorner toastCornerOf(const std::wstring& setting) {
    // The names compared are at most ten letters long, so the cut at 15 cannot turn a longer word
    // into a match.
    const std::wstring word = cleanValue(setting).substr(0, cornerCompareLength);
    if (sameWordIgnoringCase(word, L"TopLeft")) return ToastCorner::TopLeft;
    if (sameWordIgnoringCase(word, L"TopRight")) return ToastCorner::TopRight;
    if (sameWordIgnoringCase(word, L"BottomLeft")) return ToastCorner::BottomLeft;
    return ToastCorner::BottomRight;
}

POINT toastPosition(ToastCorner corner, const RECT& workArea) {
    const LONG left = workArea.left + toastMargin;
    // The toast's own size comes off as well, because the result is its top-left corner. A work
    // area of 1920 x 1040 at the origin gives right = 1584 and, below, bottom = 924.
    const LONG right = workArea.right - toastWidth - toastMargin;
    const LONG top = workArea.top + toastMargin;
    const LONG bottom = workArea.bottom - toastHeight - toastMargin;
    switch (corner) {
    case ToastCorner::TopLeft:
        return {left, top};
    case ToastCorner::TopRight:
        return {right, top};
    case ToastCorner::BottomLeft:
        return {left, bottom};
    case ToastCorner::BottomRight:
        break;
    }
    return {right, bottom};
}

int toastFontHeight(int setting) {
    return std::clamp(setting, smallestFont, largestFont);
}

int toastSmallFontHeight(int fontHeight) {
    return std::max(fontHeight - 2, smallestFont);
}

RECT fitPicture(const RECT& box, int pictureWidth, int pictureHeight) {
    const long long boxWidth = static_cast<long long>(box.right) - box.left;
    const long long boxHeight = static_cast<long long>(box.bottom) - box.top;
    if (pictureWidth <= 0 || pictureHeight <= 0 || boxWidth <= 0 || boxHeight <= 0) return box;
    // scale = min(boxWidth / pictureWidth, boxHeight / pictureHeight), in integers
    long long width = 0, height = 0;
    // Compares the two ratios by cross-multiplying, which avoids fractions; long long keeps the
    // products from overflowing. A 100 x 100 picture in a box of 300 x 64 gives 30000 > 6400, so
    // the height decides and the result is 64 x 64.
    if (boxWidth * pictureHeight <= boxHeight * pictureWidth) {
        width = boxWidth;
        height = boxWidth * pictureHeight / pictureWidth;
    } else {
        height = boxHeight;
        width = boxHeight * pictureWidth / pictureHeight;
    }
    // Half of the spare room goes in front: with that picture and a box starting at 10, left is 10
    // + 236 / 2 = 128.
    const LONG left = static_cast<LONG>(box.left + (boxWidth - width) / 2);
    const LONG top = static_cast<LONG>(box.top + (boxHeight - height) / 2);
    return {left, top, static_cast<LONG>(left + width), static_cast<LONG>(top + height)};
}
