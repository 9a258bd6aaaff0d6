/*
 * Builds a complete PNG in memory from packed RGB rows. encodePng checks the sizes, puts a filter
 * byte before each row, has zlibStored wrap the rows in a stream without compressing them, and
 * frames header, image data and end marker as chunks. Two checksums cover different layers:
 * Adler-32 the row bytes inside the zlib stream, CRC-32 the type and data of each chunk.
 */
#include "host/png_writer.h"

#include <algorithm>

namespace {

constexpr size_t kStoredBlockLimit = 65535;
constexpr uint32_t kPngLimit = 0x7FFFFFFF;  // the largest width, height or chunk length PNG allows

void appendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void appendChunk(std::string& out, const char type[4], const std::string& data) {
    // The length field counts the data alone, while the CRC below also covers the four type bytes.
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t typeStart = out.size();
    out.append(type, 4);
    out += data;
    // Taken only after both appends, because growing the string can move its buffer.
    const auto* checked = reinterpret_cast<const unsigned char*>(out.data() + typeStart);
    appendBigEndian(out, crc32Update(0, checked, 4 + data.size()));
}

}  // namespace

uint32_t crc32Update(uint32_t crc, const unsigned char* data, size_t size) {
    static const auto table = [] {
        struct Table {
            uint32_t entries[256];
        } t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t.entries[n] = c;
        }
        return t;
    }();
    // Inverting on entry and exit lets calls be chained: the second inversion is undone when a
    // result is passed back in, and a start value of 0 becomes all ones.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table.entries[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32Update(uint32_t adler, const unsigned char* data, size_t size) {
    constexpr uint32_t kModulus = 65521;
    uint32_t a = adler & 0xFFFF;
    uint32_t b = adler >> 16;
    for (size_t i = 0; i < size; ++i) {
        // Reducing at every byte keeps both sums below 65521, so each fits its 16-bit half. From
        // 1, the byte 97 gives a = 98 and b = 98, so 0x00620062.
        a = (a + data[i]) % kModulus;
        b = (b + a) % kModulus;
    }
    return (b << 16) | a;
}

std::string zlibStored(const std::string& data) {
    std::string out;
    out.reserve(data.size() + data.size() / kStoredBlockLimit * 5 + 16);
    out += '\x78';  // deflate, 32 KiB window
    out += '\x01';  // no dictionary, fastest; (0x78 * 256 + 0x01) is a multiple of 31
    size_t position = 0;
    // Tested at the end so that empty input still gets its final block; 65,536 bytes give one
    // block of 65,535 and one of 1.
    do {
        const size_t length = std::min(kStoredBlockLimit, data.size() - position);
        const bool last = position + length == data.size();
        out += static_cast<char>(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        out += static_cast<char>(length & 0xFF);
        out += static_cast<char>(length >> 8);
        // The length is repeated as its complement, low byte first: 5 is written 05 00 FA FF.
        out += static_cast<char>(~length & 0xFF);
        out += static_cast<char>((~length >> 8) & 0xFF);
        out.append(data, position, length);
        position += length;
    } while (position < data.size());
    appendBigEndian(out, adler32Update(1, reinterpret_cast<const unsigned char*>(data.data()), data.size()));
    return out;
}

std::string encodePng(uint32_t width, uint32_t height, const std::string& rgb) {
    if (width == 0 || height == 0 || width > kPngLimit || height > kPngLimit) return {};
    // 64-bit, since 3 * 0x7FFFFFFF * 0x7FFFFFFF still fits and the comparison with the real size
    // cannot wrap.
    const uint64_t rowBytes = uint64_t{width} * 3;
    if (rgb.size() != rowBytes * height) return {};
    // One filter byte a row: 2 x 2 pixels give (6 + 1) * 2 = 14. The limit checked next keeps the
    // IDAT length within what appendChunk writes in 32 bits.
    const uint64_t rawSize = (rowBytes + 1) * height;
    // Stored blocks add 5 bytes per 65,535; the zlib frame 6 more.
    if (rawSize + rawSize / kStoredBlockLimit * 5 + 11 > kPngLimit) return {};

    std::string raw;
    raw.reserve(static_cast<size_t>(rawSize));
    for (uint32_t row = 0; row < height; ++row) {
        raw += '\0';  // filter type None
        raw.append(rgb, static_cast<size_t>(row * rowBytes), static_cast<size_t>(rowBytes));
    }
    std::string header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header += '\x08';  // bit depth
    header += '\x02';  // colour type: truecolour
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace

    std::string png("\x89PNG\r\n\x1A\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", zlibStored(raw));
    appendChunk(png, "IEND", std::string());
    return png;
}
