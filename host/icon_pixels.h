// What the stand-in's panel would show of an icon or a thumbnail, as text a
// test can compare: icons by their pixels, not just by "an icon came back".
#pragma once
#include <windows.h>

#include <string>

// The icon drawn at 16 x 16 (DrawIconEx, DI_NORMAL) over black and over
// white, both pictures' colours hashed (64-bit FNV-1a) into 16 hex digits.
// Two icons give the same digest when they look the same on any ground.
// Empty when the icon cannot be drawn (a destroyed icon, for one).
std::string iconPixelDigest(HICON icon);

// The colour of the pixel at (x, y) of the bitmap as "#RRGGBB"; empty when
// it cannot be read.
std::string bitmapPixel(HBITMAP bitmap, int x, int y);
