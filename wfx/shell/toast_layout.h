// The arithmetic of the notification toast: its label, where it stands on
// the screen, its font sizes and where a picture goes inside it.
#pragma once
#include <windows.h>

#include <string>

constexpr int toastWidth = 320;
constexpr int toastHeight = 100;
constexpr int toastMargin = 16;  // from the edges of the work area

// The text as the toast shows it: its first 180 code units (a surrogate pair
// that would be split there is left out whole) with tabs and line breaks made
// blanks and every run of blanks made one blank, then "…" when the text was
// longer than 180 code units.
std::wstring toastLabel(const std::wstring& text);

enum class ToastCorner { TopLeft, TopRight, BottomLeft, BottomRight };
// [notifications] Corner: TopLeft, TopRight or BottomLeft compared without
// regard to case on the value's first 15 characters (after its comment is
// cut off); anything else is BottomRight.
ToastCorner toastCornerOf(const std::wstring& setting);

// The top-left corner of the toast in that corner of the work area.
POINT toastPosition(ToastCorner corner, const RECT& workArea);

// [notifications] FontSize clamped to 6...72 pixels, and the source line's
// size, two pixels smaller but at least 6.
int toastFontHeight(int setting);
int toastSmallFontHeight(int fontHeight);

// Where a picture of this size is drawn inside `box`: scaled by the smaller
// of the two ratios (small pictures grow), cut to whole pixels and centred.
// A picture or box without area fills the whole box.
RECT fitPicture(const RECT& box, int pictureWidth, int pictureHeight);
