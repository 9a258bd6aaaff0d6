// The notification toast: one small window per process, in a corner of the
// screen, that announces a capture with the start of its text (or a
// thumbnail of its picture) and the program it came from. It never takes the
// focus, stays on top, and hides itself after [notifications] DurationMs or
// when clicked. Main thread only.
#pragma once
#include "shared/theme.h"
#include "shared/win_handles.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

constexpr wchar_t toastWindowClass[] = L"TC_Tindral_Notification_v1";
constexpr UINT_PTR toastTimerId = 1;

struct ToastState {
    HWND window = nullptr;        // created at the first notification, never destroyed
    bool classAttempted = false;  // the class is registered once, whether or not that worked
    std::wstring text;            // the label of the last text notification
    std::wstring source;          // the source line of the last notification
    bool showsImage = false;      // the last notification was a picture
    UniqueGdiObject thumbnail;    // its picture; replaced by the next one
};
ToastState& toast();

// [notifications] Enabled is non-zero.
bool notificationsEnabled();

// Registers the class once and creates the window when there is none; the
// window, or null when it cannot be created (tried again next time).
HWND ensureToastWindow();

// Announces a text: its label (toastLabel) and the source. Nothing when
// notifications are off or the window cannot be made.
void showTextToast(const std::wstring& text, const std::wstring& source);

// Announces a picture given as a BMP file image: its thumbnail and the
// source. Nothing when notifications are off, the window cannot be made or
// no thumbnail can be made of the image (the previous one then stays).
void showImageToast(const uint8_t* image, size_t size, const std::wstring& source);

// Moves the window to the configured corner of the work area, shows it
// without activating it, and (re)starts its timer.
void placeAndShowToast();

// How the toast is drawn: its colours and the face of its fonts.
struct ToastLook {
    COLORREF background = 0;
    COLORREF foreground = 0;
    COLORREF muted = 0;
    int fontHeight = 14;  // [notifications] FontSize as given; clamped when drawn
    const wchar_t* face = L"Segoe UI";
};
// The look the settings ask for now: the theme's colours (read afresh), or
// the fixed black on white with [notifications] IgnoreTheme.
ToastLook currentToastLook();

// Draws the toast's content for `state` into `dc` (a client area of
// width x height), covering every pixel.
void paintToast(HDC dc, int width, int height, const ToastState& state, const ToastLook& look);

// The font the toast draws with: the face at that pixel height, or, when the
// system maps the face to a symbol font, the system's default face.
UniqueFont createToastFont(const wchar_t* face, int pixelHeight);
