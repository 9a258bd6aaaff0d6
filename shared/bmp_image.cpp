/*
 * Does the size and offset arithmetic for BMP images in both directions. One path puts a file
 * header in front of a DIB block, the other checks a finished image and reports where its parts
 * lie. Both read the header through readDibHeader and share the same palette and row formulas. The
 * formulas accept whatever the header claims, so comparing the results with the real size is left
 * to bmpDrawLayout.
 */
#include "shared/bmp_image.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint64_t fileSizeLimit = 0xFFFFFFFFull;
constexpr size_t minDrawableImage = 54;  // file header + a whole info header
constexpr uint32_t compressionRgb = 0;
constexpr size_t maskTableBytes = 12;
constexpr uint32_t maxColorEntries = 256;

uint16_t readLe16(const uint8_t* bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void putLe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The colour-table entries the formula counts (clrUsed, or 2^bitCount).
uint64_t paletteEntries(const DibHeader& header) {
    if (header.bitCount < 1 || header.bitCount > 8) return 0;
    // clrUsed is not capped here, so the count may be far above 256.
    return header.clrUsed != 0 ? header.clrUsed : (1ull << header.bitCount);
}

bool drawableBitCount(uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}
}  // namespace

uint32_t readLe32(const uint8_t* bytes, size_t offset) {
    // Each byte is widened before shifting; a high byte of 0x80 or more would otherwise overflow a
    // signed int.
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

std::optional<DibHeader> readDibHeader(const void* dib, size_t size) {
    // Forty bytes cover every field read below. The headerSize value itself is not checked here.
    if (!dib || size < minDibBlockSize) return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(dib);
    DibHeader header;
    header.headerSize = readLe32(bytes, 0);
    header.width = static_cast<int32_t>(readLe32(bytes, 4));
    header.height = static_cast<int32_t>(readLe32(bytes, 8));
    header.bitCount = readLe16(bytes, 14);
    header.compression = readLe32(bytes, 16);
    header.sizeImage = readLe32(bytes, 20);
    header.clrUsed = readLe32(bytes, 32);
    return header;
}

uint64_t dibPaletteBytes(const DibHeader& header) {
    return 4 * paletteEntries(header);
}

uint64_t dibMaskBytes(const DibHeader& header) {
    // Longer headers hold the masks inside themselves, where headerSize already counts them.
    return header.compression == dibCompressionBitfields && header.headerSize == minDibBlockSize ? maskTableBytes : 0;
}

uint64_t pixelDataOffset(const DibHeader& header) {
    // An 8-bit picture with a 40-byte header and clrUsed 0 gives 14 + 40 + 1024 = 1078.
    return bmpFileHeaderSize + uint64_t{header.headerSize} + dibPaletteBytes(header) + dibMaskBytes(header);
}

uint32_t recordedPixelOffset(const DibHeader& header) {
    return static_cast<uint32_t>(std::min(pixelDataOffset(header), fileSizeLimit));
}

uint64_t dibRowBytes(const DibHeader& header) {
    if (header.width < 0) return 0;
    // Rounds the bits up to whole 32-bit words: 5 pixels of 1 bit give 36 / 32 = 1 word, so 4
    // bytes.
    return (uint64_t{static_cast<uint32_t>(header.width)} * header.bitCount + 31) / 32 * 4;
}

uint64_t dibPixelBytes(const DibHeader& header) {
    const int64_t height = header.height;
    // Height was widened to 64 bits first, so even the lowest 32-bit value can be negated.
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
    return rows * dibRowBytes(header);
}

// The output is cleared before the block is read, so dib must not point into file.
bool bmpFileFromDib(const void* dib, size_t size, std::vector<uint8_t>& file) {
    file.clear();
    const std::optional<DibHeader> header = readDibHeader(dib, size);
    // Subtracting on the limit's side keeps the comparison from overflowing when size is very
    // large.
    if (!header || size > fileSizeLimit - bmpFileHeaderSize) return false;
    file.reserve(bmpFileHeaderSize + size);
    file.push_back('B');
    file.push_back('M');
    putLe32(file, static_cast<uint32_t>(bmpFileHeaderSize + size));
    putLe32(file, 0);
    putLe32(file, recordedPixelOffset(*header));
    const auto* bytes = static_cast<const uint8_t*>(dib);
    file.insert(file.end(), bytes, bytes + size);
    return true;
}

std::optional<std::vector<uint8_t>> bmpFileFromDib(const void* dib, size_t size) {
    std::vector<uint8_t> file;
    if (!bmpFileFromDib(dib, size, file)) return std::nullopt;
    return file;
}

std::optional<BmpDrawLayout> bmpDrawLayout(const uint8_t* image, size_t size) {
    // The minimum of 54 bytes keeps both the offset field at byte 10 and the header read in range.
    if (!image || size < minDrawableImage || image[0] != 'B' || image[1] != 'M') return std::nullopt;
    const size_t pixelOffset = readLe32(image, 10);
    if (pixelOffset >= size) return std::nullopt;
    const std::optional<DibHeader> header = readDibHeader(image + bmpFileHeaderSize, size - bmpFileHeaderSize);
    if (!header || header->headerSize < minDibBlockSize) return std::nullopt;
    if (header->compression != compressionRgb && header->compression != dibCompressionBitfields) return std::nullopt;
    if (!drawableBitCount(header->bitCount) || header->width <= 0 || header->height == 0) return std::nullopt;
    // This must follow the bit count check: with at most 32 bits a pixel, the product of rows and
    // row bytes fits 64 bits.
    if (dibPixelBytes(*header) > maxDrawPixelBytes) return std::nullopt;

    BmpDrawLayout layout;
    layout.header = *header;
    const uint64_t tableOffset = bmpFileHeaderSize + uint64_t{header->headerSize};
    // The whole claimed table must be present, though at most 256 entries are reported. With
    // clrUsed 300, 1200 bytes are required.
    if (tableOffset + dibPaletteBytes(*header) > size) return std::nullopt;
    layout.colorTableOffset = static_cast<size_t>(tableOffset);
    layout.colorEntries = static_cast<uint32_t>(std::min<uint64_t>(paletteEntries(*header), maxColorEntries));
    layout.masks = header->compression == dibCompressionBitfields;
    // The masks start at byte 54 for any header length, either right after a 40-byte header or
    // within a longer one, so 66 bytes are needed.
    if (layout.masks && bmpFileHeaderSize + minDibBlockSize + maskTableBytes > size) return std::nullopt;
    layout.pixelOffset = pixelOffset;
    const uint64_t claimed = header->sizeImage != 0 ? header->sizeImage : dibPixelBytes(*header);
    // May be less than the full rows need; a caller that wants every row compares with
    // dibPixelBytes, as isCompleteBitmapFile does.
    layout.pixelBytes = static_cast<size_t>(std::min<uint64_t>(claimed, size - pixelOffset));
    return layout;
}
