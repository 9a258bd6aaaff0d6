// The toast's arithmetic (label, corner, font size, picture box) and its
// painting, drawn into a bitmap of the test's own.
#include "wfx/shell/toast.h"
#include "wfx/shell/toast_layout.h"

#include "support/bmp_files.h"
#include "unit/plugin_folder_fixture.h"
#include "wfx/capture/thumbnail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// One UTF-16 unit, whereas the emoji below is a surrogate pair and takes two; the limit cases
// count on both.
const std::wstring ellipsis = L"\u2026";
const std::wstring grin = L"\U0001F600";

// The cut to 180 units comes before the blanks are collapsed, and the first case proves it. Its 30
// groups of 9 units and 30 z would collapse to 150 + 30 = 180 units and fit without an ellipsis.
// Cutting first leaves 20 groups, so 20 words, one space from the last run of blanks, and the
// ellipsis.
TEST(ToastLabel, First180UnitsOneParagraphAndTheEllipsis) {
    std::wstring threeHundred;
    for (int i = 0; i < 30; ++i) threeHundred += L"word  \t  ";  // 9 units, runs of 5 blanks
    threeHundred.resize(300, L'z');
    std::wstring expected300;
    for (int i = 0; i < 20; ++i) expected300 += L"word ";  // 180 units = 20 runs
    expected300.pop_back();
    expected300 += L" " + ellipsis;

    struct Case {
        std::wstring text;
        std::wstring label;
    };
    // At exactly 180 units nothing is added; 181 is the first length with an ellipsis. With 179
    // letters the emoji would fill units 180 and 181, so both halves go; with 178 it ends on the
    // limit and stays. Blanks at either end shrink to one space but are not trimmed away.
    const Case cases[] = {
        {threeHundred, expected300},
        {std::wstring(180, L'a'), std::wstring(180, L'a')},
        {std::wstring(181, L'a'), std::wstring(180, L'a') + ellipsis},
        {L"First line\r\nsecond\tline\nthird", L"First line second line third"},
        {L"  lead and trail  ", L" lead and trail "},
        {L"", L""},
        // an emoji across the limit stays out whole instead of ending in half of it
        {std::wstring(179, L'a') + grin + L"b", std::wstring(179, L'a') + ellipsis},
        {std::wstring(178, L'a') + grin + L"b", std::wstring(178, L'a') + grin + ellipsis},
        {std::wstring(178, L'a') + grin, std::wstring(178, L'a') + grin},
    };
    for (const Case& c : cases) EXPECT_EQ(toastLabel(c.text), c.label) << toUtf8(c.text.substr(0, 40));
}

// The work area starts at (100, 50) rather than the origin, so a position that ignores its left or
// top fails. The far corners subtract the toast's own size as well as the margin: 1380 - 16 - 320
// = 1044 and 1010 - 16 - 100 = 894. Names match in any case and without a trailing "; comment"; an
// empty, partial or repeated name falls back to the bottom right.
TEST(ToastPosition, EachCornerSixteenPixelsFromTheWorkAreaEdges) {
    const RECT workArea{100, 50, 1380, 1010};
    struct Case {
        const wchar_t* setting;
        ToastCorner corner;
        POINT at;
    };
    const Case cases[] = {
        {L"TopLeft", ToastCorner::TopLeft, {116, 66}},
        {L"topright", ToastCorner::TopRight, {1380 - 336, 66}},
        {L"BOTTOMLEFT", ToastCorner::BottomLeft, {116, 1010 - 116}},
        {L"BottomRight", ToastCorner::BottomRight, {1380 - 336, 1010 - 116}},
        {L"TopLeft ; upper left", ToastCorner::TopLeft, {116, 66}},
        {L"middle", ToastCorner::BottomRight, {1044, 894}},
        {L"", ToastCorner::BottomRight, {1044, 894}},
        {L"TopLeftTopLeftTopLeft", ToastCorner::BottomRight, {1044, 894}},
        {L"Top", ToastCorner::BottomRight, {1044, 894}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toastCornerOf(c.setting), c.corner) << toUtf8(c.setting);
        const POINT at = toastPosition(toastCornerOf(c.setting), workArea);
        EXPECT_EQ(at.x, c.at.x) << toUtf8(c.setting);
        EXPECT_EQ(at.y, c.at.y) << toUtf8(c.setting);
    }
}

// Each row holds the setting, the clamped height and the small font's height. The small font is
// two pixels lower but also stops at 6: 14 gives 12, 8 gives 6, and 7 gives 6 instead of 5.
TEST(ToastFontHeight, ClampedToSixToSeventyTwo) {
    const int cases[][3] = {{14, 14, 12}, {100, 72, 70}, {2, 6, 6}, {7, 7, 6}, {-5, 6, 6}, {72, 72, 70}, {8, 8, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(toastFontHeight(c[0]), c[1]) << c[0];
        EXPECT_EQ(toastSmallFontHeight(toastFontHeight(c[0])), c[2]) << c[0];
    }
}

// For 640 x 480 the height is the tighter side: 64 / 480 gives a width of 85, and (300 - 85) / 2 =
// 107 puts the left edge at 10 + 107 = 117. For 3000 x 10 the width decides, leaving one row at 10
// + (64 - 1) / 2 = 41. A picture with a zero or negative side gets the whole box.
TEST(FitPicture, ScaledByTheSmallerRatioAndCentred) {
    const RECT box{10, 10, 310, 74};  // 300 x 64
    struct Case {
        int width, height;
        RECT placed;
    };
    const Case cases[] = {
        {640, 480, {117, 10, 202, 74}},  // 85 x 64
        {300, 64, {10, 10, 310, 74}},
        {30, 8, {40, 10, 280, 74}},       // grows to 240 x 64
        {3000, 10, {10, 41, 310, 42}},    // 300 x 1
        {0, 480, box},
        {640, -1, box},
    };
    for (const Case& c : cases) {
        const RECT placed = fitPicture(box, c.width, c.height);
        EXPECT_EQ(placed.left, c.placed.left) << c.width << "x" << c.height;
        EXPECT_EQ(placed.top, c.placed.top) << c.width << "x" << c.height;
        EXPECT_EQ(placed.right, c.placed.right) << c.width << "x" << c.height;
        EXPECT_EQ(placed.bottom, c.placed.bottom) << c.width << "x" << c.height;
    }
    EXPECT_EQ(fitPicture(RECT{0, 0, 0, 10}, 5, 5).right, 0) << "a box without area stays as it is";
}

// ------------------------------------------------------------ painting

// The toast painted into a 32-bit bitmap of its size.
class Canvas {
public:
    // The negative height makes the bitmap top-down, so row y starts at y * toastWidth in bits_.
    // At 32 bits a pixel the rows have no padding, which pixel() and pixels() rely on.
    Canvas() {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = toastWidth;
        info.bmiHeader.biHeight = -toastHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0));
        dc_.reset(CreateCompatibleDC(nullptr));
        // The bitmap selected before is kept because the destructor has to put it back: GDI does
        // not delete a bitmap that is still selected into a device context.
        old_ = SelectObject(dc_.get(), bitmap_.get());
    }
    ~Canvas() { SelectObject(dc_.get(), old_); }
    bool ready() const { return bits_ && dc_; }

    void paint(const ToastState& state, const ToastLook& look) {
        paintToast(dc_.get(), toastWidth, toastHeight, state, look);
        // GDI may batch drawing calls. The tests read the bitmap's memory directly, so the batch
        // has to be finished first or they could see a half-painted toast.
        GdiFlush();
    }
    // The bitmap stores a pixel as 0xRRGGBB, while a COLORREF holds red in its lowest byte, so the
    // channels are taken apart and put together again. No bounds check: x and y must lie inside
    // the toast.
    COLORREF pixel(int x, int y) const {
        const uint32_t p = bits_[y * toastWidth + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> all(bits_, bits_ + toastWidth * toastHeight);
        // The top byte carries no colour in this format and GDI does not keep it defined. It is
        // cleared so that two paintings compare by colour alone.
        for (uint32_t& p : all) p &= 0xFFFFFF;
        return all;
    }
    // The pixels of a colour inside the rectangle, and their bounding box.
    size_t count(COLORREF colour, const RECT& area, RECT* box = nullptr) const {
        size_t n = 0;
        // Starts inside out so that the first hit sets all four sides. Right and bottom are one
        // past the last hit, as usual for a RECT; without a hit the box stays inside out, so look
        // at the count first.
        RECT found{INT_MAX, INT_MAX, -1, -1};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (pixel(x, y) == colour) {
                    ++n;
                    found = {std::min<LONG>(found.left, x), std::min<LONG>(found.top, y), std::max<LONG>(found.right, x + 1),
                             std::max<LONG>(found.bottom, y + 1)};
                }
        if (box) *box = found;
        return n;
    }

private:
    // Members are destroyed in reverse order, so the device context goes before the bitmap. The
    // destructor's body has already deselected the bitmap by then.
    UniqueBitmap bitmap_;
    UniqueMemoryDc dc_;
    // Points into the bitmap's own memory: valid only as long as bitmap_ lives, and not to be
    // freed separately.
    uint32_t* bits_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

const RECT textArea{10, 10, toastWidth - 10, toastHeight - 28};
const RECT sourceArea{10, toastHeight - 24, toastWidth - 10, toastHeight - 10};
// Leaves out the one-pixel frame, which is painted in the muted colour.
const RECT inside{1, 1, toastWidth - 1, toastHeight - 1};

// The colours are the ones the last test expects with IgnoreTheme=1. The face keeps the default of
// ToastLook.
ToastLook plainLook(int fontHeight = 14) {
    ToastLook look;
    look.background = RGB(0xFF, 0xFF, 0xFF);
    look.foreground = RGB(0, 0, 0);
    look.muted = RGB(0x5A, 0x5A, 0x5A);
    look.fontHeight = fontHeight;
    return look;
}

ToastState textState(const std::wstring& text, const std::wstring& source) {
    ToastState state;
    state.text = text;
    state.source = source;
    return state;
}

// Frame and source line share the muted colour, so the source line is counted in an area that
// starts ten pixels in, clear of the frame. The text counts are only lower bounds, because
// smoothed glyph edges have blended colours and the number of pure pixels depends on the font.
TEST(PaintToast, BackgroundFrameTextAndSourceInTheirColours) {
    Canvas canvas;
    ASSERT_TRUE(canvas.ready());
    ToastLook look = plainLook();
    look.background = RGB(0x20, 0x30, 0x40);
    look.foreground = RGB(0xF0, 0xE0, 0xD0);
    look.muted = RGB(0x80, 0x80, 0x00);
    canvas.paint(textState(L"Meeting at ten", L"notepad.exe"), look);
    for (const POINT p : {POINT{0, 0}, POINT{toastWidth - 1, 0}, POINT{0, toastHeight - 1},
                          POINT{toastWidth - 1, toastHeight - 1}, POINT{160, 0}, POINT{0, 50}})
        EXPECT_EQ(canvas.pixel(p.x, p.y), look.muted) << p.x << "," << p.y << ": the frame";
    EXPECT_EQ(canvas.pixel(toastWidth - 5, 50), look.background);
    EXPECT_GT(canvas.count(look.foreground, textArea), 20u) << "the text is drawn in the foreground colour";
    EXPECT_EQ(canvas.count(look.foreground, sourceArea), 0u);
    EXPECT_GT(canvas.count(look.muted, RECT{10, toastHeight - 24, 200, toastHeight - 10}), 10u)
        << "the source line is drawn in the muted colour";
}

TEST(PaintToast, FontSizeIsClampedToSixAndSeventyTwo) {
    const std::wstring text = L"Hg Hg";
    // Each call paints on a fresh canvas, so nothing of an earlier size can remain in the pixels
    // that are compared.
    const auto painted = [&](int fontHeight) {
        Canvas canvas;
        canvas.paint(textState(text, L"x.exe"), plainLook(fontHeight));
        return canvas.pixels();
    };
    EXPECT_EQ(painted(100), painted(72));
    EXPECT_NE(painted(71), painted(72)) << "the sizes differ enough to tell them apart";
    EXPECT_EQ(painted(2), painted(6));
    EXPECT_NE(painted(9), painted(6));
}

// Comparing whole paintings avoids reading glyphs. The third canvas is the counter-check: without
// it the test would also pass if the source line were not drawn at all.
TEST(PaintToast, AnUnknownSourceShowsTheUnknownText) {
    Canvas withEmpty, withWord, withOther;
    withEmpty.paint(textState(L"Text", L""), plainLook());
    withWord.paint(textState(L"Text", L"unknown"), plainLook());
    withOther.paint(textState(L"Text", L"known.exe"), plainLook());
    EXPECT_EQ(withEmpty.pixels(), withWord.pixels());
    EXPECT_NE(withEmpty.pixels(), withOther.pixels());
}

TEST(PaintToast, AFaceTheSystemLacksStillGivesReadableText) {
    for (const wchar_t* face : {L"Segoe UI", L"No Such Face Tindral"}) {
        Canvas canvas;
        ToastLook look = plainLook(20);
        look.face = face;
        canvas.paint(textState(L"Readable text", L"app.exe"), look);
        EXPECT_GT(canvas.count(look.foreground, textArea), 50u) << toUtf8(face);

        const UniqueFont font = createToastFont(face, 20);
        UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
        ASSERT_TRUE(font && dc);
        // Declared after the font and the device context, so it is destroyed before either of
        // them.
        SelectedObject selected(dc.get(), font.get());
        // Windows replaces a missing face with another one. A symbol font would still paint enough
        // pixels to pass the count above, but as signs nobody can read.
        EXPECT_NE(GetTextCharset(dc.get()), SYMBOL_CHARSET) << toUtf8(face);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc.get(), &metrics);
        // Cell height less internal leading is the character height. It shows that 20 is taken as
        // the height of the characters and not of the whole line cell, for a substituted face too.
        EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, 20) << "character height in pixels";
    }
}

TEST(PaintToast, APictureIsScaledIntoItsBoxAndCentred) {
    const COLORREF orange = RGB(0xFF, 0x88, 0x00);
    const std::vector<uint8_t> image = solidBmpFileImage(640, 480, orange);
    ToastState state = textState(L"not shown", L"mspaint.exe");
    state.showsImage = true;
    state.thumbnail = makeToastThumbnail(image.data(), image.size());
    ASSERT_TRUE(state.thumbnail);
    Canvas canvas;
    canvas.paint(state, plainLook());
    RECT box{};
    // Counted over everything inside the frame, not just the box, so stray orange elsewhere fails
    // too. The exact 85 * 64 = 5440 also rules out blended pixels at the picture's edges.
    EXPECT_EQ(canvas.count(orange, inside, &box), 85u * 64u);
    EXPECT_EQ(box.left, 117);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right - box.left, 85);
    EXPECT_EQ(box.bottom - box.top, 64);
    EXPECT_EQ(canvas.count(RGB(0, 0, 0), textArea), 0u) << "the text is not drawn beside a picture";
    EXPECT_GT(canvas.count(plainLook().muted, sourceArea), 10u) << "the source line is";
}

class ToastLookTest : public PluginFolderFixture {};

// The second settings text still names a custom background, so getting white shows that
// IgnoreTheme wins over a theme that is present. The look is fetched again after each write, as
// the struct already returned does not follow the settings.
TEST_F(ToastLookTest, FixedColoursWithIgnoreThemeElseTheThemes) {
    writeSettings("[Theme]\r\nName=custom\r\nBackground=#102030\r\nForeground=#F0E0D0\r\nMuted=#808000\r\n"
                  "[notifications]\r\nFontSize=30\r\n");
    ToastLook look = currentToastLook();
    EXPECT_EQ(look.background, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(look.foreground, RGB(0xF0, 0xE0, 0xD0));
    EXPECT_EQ(look.muted, RGB(0x80, 0x80, 0x00));
    EXPECT_EQ(look.fontHeight, 30);

    writeSettings("[Theme]\r\nName=custom\r\nBackground=#102030\r\n[notifications]\r\nIgnoreTheme=1\r\n");
    look = currentToastLook();
    EXPECT_EQ(look.background, RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(look.foreground, RGB(0, 0, 0));
    EXPECT_EQ(look.muted, RGB(0x5A, 0x5A, 0x5A));
}

}  // namespace
