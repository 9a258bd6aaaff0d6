/*
 * Shows capture notices in one reused popup window. A show function checks the setting and the
 * window, stores the content in the shared ToastState and calls placeAndShowToast, which positions
 * the window, invalidates it and starts its timer. The drawing happens later, in WM_PAINT, from
 * that stored state and a look taken from the settings at that moment. The timer or a click hides
 * the window, which stays ready for the next notice.
 */
#include "wfx/shell/toast.h"

#include "shared/language.h"
#include "wfx/capture/thumbnail.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/shell/toast_layout.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int textInset = 10;
constexpr int textBottomGap = 28;   // the text ends this far above the bottom
constexpr int sourceTop = 24;       // the source line starts this far above the bottom
constexpr int pictureBottomGap = 26;

void hideToast(HWND window) {
    // A window timer repeats until it is killed, so it has to stop here, also when a click hides
    // the toast early.
    KillTimer(window, toastTimerId);
    ShowWindow(window, SW_HIDE);
}

LRESULT handleToastMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PaintDc paint(window);
        RECT client{};
        GetClientRect(window, &client);
        if (paint.dc()) paintToast(paint.dc(), client.right, client.bottom, toast(), currentToastLook());
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // the painting covers every pixel
    case WM_TIMER:
        if (wParam == toastTimerId) hideToast(window);
        return 0;
    case WM_LBUTTONUP:
        hideToast(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The host's message loop calls this: nothing may escape into it.
LRESULT CALLBACK toastWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return handleToastMessage(window, message, wParam, lParam);
    } catch (...) {
        return message == WM_ERASEBKGND ? 1 : 0;
    }
}

void drawPicture(HDC dc, const RECT& box, HGDIOBJ picture) {
    BITMAP bitmap{};
    if (!GetObjectW(picture, sizeof bitmap, &bitmap)) return;
    const int width = bitmap.bmWidth;
    // Only the size matters here: StretchBlt mirrors the picture when the source and target
    // heights differ in sign.
    const int height = std::abs(bitmap.bmHeight);
    UniqueMemoryDc source(CreateCompatibleDC(dc));
    if (!source) return;
    SelectedObject selected(source.get(), picture);
    if (!selected.selected()) return;
    const RECT target = fitPicture(box, width, height);
    SetStretchBltMode(dc, HALFTONE);
    // Windows asks for the brush origin to be set again after HALFTONE is chosen, or the brush
    // pattern may be misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, source.get(), 0,
               0, width, height, SRCCOPY);
}

// The length is passed explicitly, so DrawTextW does not look for a terminator. The rectangle is
// taken by value because DrawTextW wants a writable one.
void drawText(HDC dc, const std::wstring& text, RECT area, HFONT font, COLORREF colour, UINT format) {
    SelectedObject selected(dc, font);
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
}

}  // namespace

ToastState& toast() {
    static ToastState instance;
    return instance;
}

bool notificationsEnabled() {
    return settings().notificationsEnabled != 0;
}

HWND ensureToastWindow() {
    ToastState& t = toast();
    if (!t.classAttempted) {
        t.classAttempted = true;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = toastWindowProc;
        windowClass.hInstance = moduleHandle();
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = toastWindowClass;
        RegisterClassW(&windowClass);
    }
    if (!t.window) {
        // Created without WS_VISIBLE, so it stays hidden until placeAndShowToast. WS_EX_NOACTIVATE
        // keeps a click from activating it, and WS_EX_TOOLWINDOW keeps it off the taskbar.
        t.window = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, toastWindowClass, L"", WS_POPUP,
                                   0, 0, toastWidth, toastHeight, nullptr, nullptr, moduleHandle(), nullptr);
    }
    return t.window;
}

void showTextToast(const std::wstring& text, const std::wstring& source) {
    if (!notificationsEnabled() || !ensureToastWindow()) return;
    ToastState& t = toast();
    // An earlier thumbnail stays in the state; this flag alone makes paintToast draw the text
    // instead.
    t.showsImage = false;
    t.text = toastLabel(text);
    t.source = source;
    placeAndShowToast();
}

void showImageToast(const uint8_t* image, size_t size, const std::wstring& source) {
    if (!notificationsEnabled() || !ensureToastWindow()) return;
    // Made in a local first, so that a failure leaves the state of the previous notice untouched.
    UniqueGdiObject thumbnail = makeToastThumbnail(image, size);
    if (!thumbnail) return;
    ToastState& t = toast();
    t.thumbnail = std::move(thumbnail);
    t.showsImage = true;
    t.source = source;
    placeAndShowToast();
}

void placeAndShowToast() {
    ToastState& t = toast();
    // With a null window SetTimer would ignore toastTimerId and start a timer under an id of its
    // own, which hideToast could not stop.
    if (!t.window) return;
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    const TindralSettings& options = settings();
    const POINT at = toastPosition(toastCornerOf(options.notificationCorner), workArea);
    // Worked out at each notice, so a changed corner setting or work area takes effect with the
    // next toast.
    SetWindowPos(t.window, HWND_TOPMOST, at.x, at.y, toastWidth, toastHeight, SWP_NOACTIVATE);
    ShowWindow(t.window, SW_SHOWNOACTIVATE);
    // A toast that is still visible is not repainted by ShowWindow; without this it would keep the
    // previous content.
    InvalidateRect(t.window, nullptr, TRUE);
    SetTimer(t.window, toastTimerId, static_cast<UINT>(options.notificationDurationMs), nullptr);
}

ToastLook currentToastLook() {
    ToastLook look;
    const TindralSettings& options = settings();
    // Set before the branch, as the font size applies with or without the theme.
    look.fontHeight = options.notificationFontSize;
    if (options.notificationIgnoreTheme != 0) {
        look.background = RGB(0xFF, 0xFF, 0xFF);
        look.foreground = RGB(0, 0, 0);
        look.muted = RGB(0x5A, 0x5A, 0x5A);
        return look;
    }
    const ThemeColors colours = resolveTheme(settingsFilePath());
    look.background = colours.Background;
    look.foreground = colours.Foreground;
    look.muted = colours.Muted;
    return look;
}

// Windows substitutes fonts silently, so creating one proves little about the face. The font is
// therefore selected into a scratch DC and the character set of what was really chosen is read
// back; only a symbol set leads to a second attempt. If the check or that attempt cannot be made,
// the first font is returned.
UniqueFont createToastFont(const wchar_t* face, int pixelHeight) {
    LOGFONTW font{};
    // A negative height asks for the character height; a positive one would include the internal
    // leading and give smaller letters.
    font.lfHeight = -pixelHeight;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = CLEARTYPE_QUALITY;
    // A face the system lacks is replaced by a sans-serif text face, not by
    // whatever the mapper finds first.
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // Copies at most 31 characters and the terminator, the room lfFaceName has.
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    UniqueFont made(CreateFontIndirectW(&font));

    UniqueMemoryDc probe(CreateCompatibleDC(nullptr));
    if (!made || !probe) return made;
    int charset = DEFAULT_CHARSET;
    {
        // The block ends the selection before the font is returned, since a font should not be
        // deleted while a DC holds it.
        SelectedObject selected(probe.get(), made.get());
        charset = GetTextCharset(probe.get());
    }
    if (charset != SYMBOL_CHARSET) return made;
    font.lfFaceName[0] = L'\0';  // the system's default face
    UniqueFont fallback(CreateFontIndirectW(&font));
    // A conditional expression does not move its operands by itself, hence the explicit moves.
    return fallback ? std::move(fallback) : std::move(made);
}

// Composes everything on a bitmap in memory and copies it to the window in one step, so that no
// half-drawn state flickers. The layers go on in order: background, border, text or picture,
// source line.
void paintToast(HDC dc, int width, int height, const ToastState& state, const ToastLook& look) {
    const int w = std::max(width, 1);
    const int h = std::max(height, 1);
    UniqueMemoryDc memory(CreateCompatibleDC(dc));
    UniqueBitmap canvas(CreateCompatibleBitmap(dc, w, h));
    if (!memory || !canvas) return;
    // Declared after the bitmap and the DC, so it is undone first and the bitmap is free again
    // when it is deleted.
    SelectedObject selectedCanvas(memory.get(), canvas.get());
    const HDC m = memory.get();

    UniqueBrush background(CreateSolidBrush(look.background));
    const RECT all{0, 0, w, h};
    if (background) FillRect(m, &all, background.get());
    UniqueGdiObject pen(CreatePen(PS_SOLID, 1, look.muted));
    {
        SelectedObject selectedPen(m, pen.get());
        // Rectangle also fills its inside with the current brush; the null brush leaves the
        // background just painted.
        SelectedObject noFill(m, GetStockObject(NULL_BRUSH));
        Rectangle(m, 0, 0, w, h);
    }
    SetBkMode(m, TRANSPARENT);

    const int fontHeight = toastFontHeight(look.fontHeight);
    const UniqueFont mainFont = createToastFont(look.face, fontHeight);
    const UniqueFont smallFont = createToastFont(look.face, toastSmallFontHeight(fontHeight));
    if (state.showsImage && state.thumbnail) {
        // In a toast of 320 x 100 this box runs from (10, 10) to (310, 74), which leaves the
        // source line its strip from 76 to 90.
        drawPicture(m, RECT{textInset, textInset, w - textInset, h - pictureBottomGap}, state.thumbnail.get());
    } else {
        // DT_EDITCONTROL shows no half-visible last line and lets the ellipsis show.
        drawText(m, state.text, RECT{textInset, textInset, w - textInset, h - textBottomGap}, mainFont.get(),
                 look.foreground, DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS | DT_EDITCONTROL);
    }
    const std::wstring source = state.source.empty() ? translate(L"PropUnknown", L"unknown") : state.source;
    drawText(m, source, RECT{textInset, h - sourceTop, w - textInset, h - textInset}, smallFont.get(), look.muted,
             DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);

    BitBlt(dc, 0, 0, w, h, m, 0, 0, SRCCOPY);
}
