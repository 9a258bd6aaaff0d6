/*
 * Builds uncompressed BMP files in memory and overwrites little-endian fields in them. One path
 * fills a string with a single colour, using the same patching functions that callers can apply
 * afterwards, and a wrapper turns that string into a byte vector. The other path writes its own
 * vector and takes its pixel data from a callback. Both put 54 bytes of headers before rows padded
 * to 4 bytes.
 */
#include "bmp_files.h"

// The lowest byte goes first: 0x0118 is stored as 18 01. Both bytes must lie inside the string, as
// the index is not checked.
void putLe16(std::string& bytes, size_t offset, uint16_t value) {
    for (int i = 0; i < 2; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

void putLe32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

std::string solidBmpFile(int32_t width, int32_t height, uint32_t rgb, uint16_t bitCount) {
    const size_t pixelBytes = bitCount / 8;
    // Rounds the row up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, so 12 bytes with 3 of padding.
    const size_t row = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
    // Widened before the negation, because the lowest int32_t has no positive counterpart.
    const size_t rows = static_cast<size_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    std::string file(54 + row * rows, '\0');
    file[0] = 'B';
    file[1] = 'M';
    putLe32(file, 2, static_cast<uint32_t>(file.size()));
    putLe32(file, bmpPixelOffsetField, 54);
    putLe32(file, bmpHeaderSizeField, 40);
    putLe32(file, bmpWidthField, static_cast<uint32_t>(width));
    putLe32(file, bmpHeightField, static_cast<uint32_t>(height));
    putLe16(file, 26, 1);
    putLe16(file, bmpBitCountField, bitCount);
    putLe32(file, bmpSizeImageField, static_cast<uint32_t>(row * rows));
    for (size_t y = 0; y < rows; ++y) {
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
            char* pixel = &file[54 + y * row + x * pixelBytes];
            // BMP stores blue, green, red, so the low byte of 0xRRGGBB comes first.
            pixel[0] = static_cast<char>(rgb & 0xFF);
            pixel[1] = static_cast<char>((rgb >> 8) & 0xFF);
            pixel[2] = static_cast<char>((rgb >> 16) & 0xFF);
            if (pixelBytes == 4) pixel[3] = static_cast<char>(0xFF);
        }
    }
    return file;
}

std::vector<uint8_t> bmpFileImage(int32_t width, int32_t height, const std::function<uint8_t(size_t)>& byteAt) {
    const uint32_t row = ((static_cast<uint32_t>(width) * 24 + 31) / 32) * 4;
    const uint32_t pixels = row * static_cast<uint32_t>(height);
    const uint32_t fileSize = 54 + pixels;
    std::vector<uint8_t> image(fileSize, 0);
    auto put = [&](size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) image[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    image[0] = 'B';
    image[1] = 'M';
    put(2, fileSize);
    put(10, 54);
    put(14, 40);
    put(18, static_cast<uint32_t>(width));
    put(22, static_cast<uint32_t>(height));
    image[26] = 1;
    image[28] = 24;
    // The index runs through the row padding too: at width 3, bytes 9 to 11 of the first row are
    // padding.
    for (size_t i = 0; i < pixels; ++i) image[54 + i] = byteAt(i);
    return image;
}

std::vector<uint8_t> solidBmpFileImage(int32_t width, int32_t height, COLORREF colour) {
    // A COLORREF keeps red in its low byte, so the channels are swapped: RGB(1, 2, 3) becomes
    // 0x010203.
    const std::string file = solidBmpFile(
        width, height, (uint32_t{GetRValue(colour)} << 16) | (uint32_t{GetGValue(colour)} << 8) | GetBValue(colour));
    return std::vector<uint8_t>(file.begin(), file.end());
}
