// BMP file images for tests that hand pictures to the plug-in.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// A 24-bit bottom-up BMP file image of width x height pixels (54-byte
// headers, rows padded to 4 bytes); byte i of the pixel data is byteAt(i).
std::vector<uint8_t> bmpFileImage(int32_t width, int32_t height, const std::function<uint8_t(size_t)>& byteAt);

// The same with every pixel of one colour.
std::vector<uint8_t> solidBmpFileImage(int32_t width, int32_t height, COLORREF colour);
