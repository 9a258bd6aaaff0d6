// BMP files for tests that hand pictures to the plug-in: pictures with honest
// headers, and the little-endian patching that makes a copy of one lie.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A BMP file of width x |height| pixels, all of colour 0xRRGGBB, uncompressed
// with 24 or 32 bits a pixel; a negative height stores the rows top-down.
std::string solidBmpFile(int32_t width, int32_t height, uint32_t rgb, uint16_t bitCount = 24);

// The same as bytes, 24 bits a pixel, bottom-up, of one COLORREF colour.
std::vector<uint8_t> solidBmpFileImage(int32_t width, int32_t height, COLORREF colour);

// A 24-bit bottom-up BMP file image of width x height pixels (54-byte
// headers, rows padded to 4 bytes); byte i of the pixel data is byteAt(i).
std::vector<uint8_t> bmpFileImage(int32_t width, int32_t height, const std::function<uint8_t(size_t)>& byteAt);

// Offsets of the header fields a test changes.
constexpr size_t bmpPixelOffsetField = 10;
constexpr size_t bmpHeaderSizeField = 14;
constexpr size_t bmpWidthField = 18;
constexpr size_t bmpHeightField = 22;
constexpr size_t bmpBitCountField = 28;  // 16 bits
constexpr size_t bmpCompressionField = 30;
constexpr size_t bmpSizeImageField = 34;
constexpr size_t bmpColoursUsedField = 46;

void putLe16(std::string& bytes, size_t offset, uint16_t value);
void putLe32(std::string& bytes, size_t offset, uint32_t value);
