// BMP files for tests: a picture of one colour with honest headers, and the
// little-endian patching that makes a copy of it lie.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A BMP file of width x |height| pixels, all of colour 0xRRGGBB, uncompressed
// with 24 or 32 bits a pixel; a negative height stores the rows top-down.
std::string solidBmpFile(int32_t width, int32_t height, uint32_t rgb, uint16_t bitCount = 24);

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
