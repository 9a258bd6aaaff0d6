#include "bmp_files.h"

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
    for (size_t i = 0; i < pixels; ++i) image[54 + i] = byteAt(i);
    return image;
}

std::vector<uint8_t> solidBmpFileImage(int32_t width, int32_t height, COLORREF colour) {
    const size_t row = ((static_cast<size_t>(width) * 24 + 31) / 32) * 4;
    const uint8_t channels[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    return bmpFileImage(width, height, [&](size_t i) {
        const size_t column = i % row;
        return column < static_cast<size_t>(width) * 3 ? channels[column % 3] : uint8_t{0};
    });
}
