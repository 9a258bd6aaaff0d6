// The arithmetic of BMP file images: the 14-byte file header put in front of
// a device-independent bitmap as the clipboard holds it (CF_DIB), and the
// checked reading of such an image for drawing it. Plain values only; every
// offset and size is computed in 64 bits and compared with the bytes at hand,
// so a header that lies never leads outside the block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

constexpr size_t bmpFileHeaderSize = 14;
// A CF_DIB block must hold at least a whole BITMAPINFOHEADER.
constexpr size_t minDibBlockSize = 40;
constexpr uint32_t dibCompressionBitfields = 3;

// The fields of the BITMAPINFOHEADER that starts a DIB (little-endian).
struct DibHeader {
    uint32_t headerSize = 0;  // biSize
    int32_t width = 0;
    int32_t height = 0;  // negative: rows top-down
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    uint32_t clrUsed = 0;
};

// The header fields of a DIB; nothing when fewer than 40 bytes are given.
std::optional<DibHeader> readDibHeader(const void* dib, size_t size);

// Colour-table bytes: 4 x (clrUsed, or 2 to the power bitCount when clrUsed
// is 0) for bit counts 1 to 8; 0 otherwise.
uint64_t dibPaletteBytes(const DibHeader& header);
// 12 for BI_BITFIELDS with a header of exactly 40 bytes; 0 otherwise.
uint64_t dibMaskBytes(const DibHeader& header);
// 14 + header size + palette + masks, exactly.
uint64_t pixelDataOffset(const DibHeader& header);
// The offset the file header records: pixelDataOffset, or 0xFFFFFFFF when
// that does not fit the 32-bit field (so it still points past any file).
uint32_t recordedPixelOffset(const DibHeader& header);

// Bytes of one pixel row: ((width x bitCount + 31) / 32) x 4; 0 for a
// negative width.
uint64_t dibRowBytes(const DibHeader& header);
// |height| x row bytes.
uint64_t dibPixelBytes(const DibHeader& header);

// The BMP file image of a CF_DIB block: "BM", 14 + size, two zero words, the
// recorded pixel offset, then the block byte for byte. False (and `file`
// empty) for a null block, a block of fewer than 40 bytes, or one whose file
// would not fit a 32-bit size. `file` keeps its capacity, so a caller that
// reuses it copies into memory it already owns.
bool bmpFileFromDib(const void* dib, size_t size, std::vector<uint8_t>& file);
// The same into a new vector; nothing on the same failures.
std::optional<std::vector<uint8_t>> bmpFileFromDib(const void* dib, size_t size);

// The 32-bit little-endian value at `offset`; the caller has checked the range.
uint32_t readLe32(const uint8_t* bytes, size_t offset);

// What drawing a BMP file image needs, checked against the image's size.
struct BmpDrawLayout {
    DibHeader header;
    size_t colorTableOffset = 0;  // where the colour table starts in the image
    uint32_t colorEntries = 0;    // entries to hand over (0 to 256)
    bool masks = false;           // three DWORD masks at image offset 14 + 40
    size_t pixelOffset = 0;       // from the file header
    size_t pixelBytes = 0;        // bytes to copy: what the header claims, never more than follow pixelOffset
};

// Pictures whose pixel rows would take more than this are not drawn.
constexpr uint64_t maxDrawPixelBytes = 256ull << 20;

// The layout of a BMP file image for drawing, or nothing when the image is
// 53 bytes or shorter, does not start with "BM", its pixel offset is not
// inside it, its header is shorter than 40 bytes, its colour table or masks
// run past its end, it is not uncompressed RGB or BI_BITFIELDS with 1, 4, 8,
// 16, 24 or 32 bits, its width is not positive, its height is 0, or its rows
// would exceed maxDrawPixelBytes.
std::optional<BmpDrawLayout> bmpDrawLayout(const uint8_t* image, size_t size);
