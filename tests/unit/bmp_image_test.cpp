// BMP file images from clipboard DIB blocks, and the thumbnail drawn from
// them: honest headers give the exact bytes and pixels, lying headers never
// lead outside the block. Every block and image lies flush against a page
// that cannot be read, so a single byte read past the end crashes the test.
#include "shared/bmp_image.h"
#include "wfx/capture/thumbnail.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bytes placed so that the first byte after them is on a no-access page.
class GuardedBytes {
public:
    // Allocates enough pages for the bytes, one spare page and a final guard page, then slides the
    // data up against the guard. With 4096-byte pages, 70 bytes give two data pages, and the data
    // starts at offset 8192 - 70 = 8122. Its start therefore has no particular alignment.
    explicit GuardedBytes(const std::vector<uint8_t>& bytes) : size_(bytes.size()) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
        // The extra page keeps the count at one or more. For empty input data() then points
        // straight at the guard page, so reading even one byte faults.
        const size_t dataPages = (bytes.size() + page - 1) / page + 1;
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, (dataPages + 1) * page, MEM_COMMIT | MEM_RESERVE,
                                                   PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(base_ + dataPages * page, page, PAGE_NOACCESS, &old);
        data_ = base_ + dataPages * page - bytes.size();
        // An empty vector may hand out a null data pointer, which memcpy must not be given even
        // for zero bytes.
        if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
    }
    // MEM_RELEASE wants the address VirtualAlloc returned and a size of 0, which is why base_ is
    // kept apart from data_. Pointers from data() end with this object.
    ~GuardedBytes() { VirtualFree(base_, 0, MEM_RELEASE); }
    // A copy would release the same pages a second time.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Writes the low byte first, so 70 becomes 46 00 00 00 in hex. The four bytes must already exist,
// since the index is not checked.
void putLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t le32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return readLe32(bytes.data(), offset);
}

// The defaults describe an uncompressed 2x2 picture with 24 bits. The test tables fill the fields
// by position, so {40, 1, 1, 4, 0, 0, 3} sets clrUsed to 3. Reordering or inserting a member
// silently changes those rows.
struct HeaderFields {
    uint32_t headerSize = 40;
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    uint32_t clrUsed = 0;
};

// A DIB block: a 40-byte info header with the fields, then `tail` (colour
// table, masks, pixels, as the case needs).
std::vector<uint8_t> dibBlock(const HeaderFields& f, const std::vector<uint8_t>& tail) {
    // The header part takes 40 bytes whatever headerSize claims. A row claiming 124 supplies the
    // other 84 bytes through its tail, and one claiming 12 still gets 40.
    std::vector<uint8_t> block(40 + tail.size(), 0);
    std::copy(tail.begin(), tail.end(), block.begin() + 40);
    putLe32(block, 0, f.headerSize);
    // The cast keeps the two's complement bits, so a height of -2 is stored as FE FF FF FF.
    putLe32(block, 4, static_cast<uint32_t>(f.width));
    putLe32(block, 8, static_cast<uint32_t>(f.height));
    block[12] = 1;  // planes
    block[14] = static_cast<uint8_t>(f.bitCount);
    block[15] = static_cast<uint8_t>(f.bitCount >> 8);
    putLe32(block, 16, f.compression);
    putLe32(block, 20, f.sizeImage);
    putLe32(block, 32, f.clrUsed);
    return block;
}

std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    // The value wraps at 256. As 7 is odd, no value repeats within 256 bytes, so shifted or
    // swapped bytes show up in a comparison.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + 7 * i);
    return bytes;
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The file image the builder makes of a guarded copy of the block.
std::optional<std::vector<uint8_t>> buildGuarded(const std::vector<uint8_t>& block) {
    GuardedBytes guarded(block);
    return bmpFileFromDib(guarded.data(), guarded.size());
}

// Holds a copy of the section's bytes, because the bitmap itself is gone once the helper returns.
struct Thumbnail {
    bool made = false;
    LONG width = 0, height = 0;
    WORD bits = 0;
    std::vector<uint8_t> pixels;  // the section's pixel bytes
};

Thumbnail thumbnailOfGuarded(const std::vector<uint8_t>& image) {
    GuardedBytes guarded(image);
    UniqueGdiObject bitmap = makeToastThumbnail(guarded.data(), guarded.size());
    Thumbnail t;
    if (!bitmap) return t;
    DIBSECTION d{};
    // GetObjectW fills a whole DIBSECTION only for a bitmap made as a DIB section. Any other
    // bitmap gives a smaller size and is reported as not made.
    if (GetObjectW(bitmap.get(), sizeof d, &d) != sizeof d) return t;
    t.made = true;
    t.width = d.dsBm.bmWidth;
    t.height = d.dsBm.bmHeight;
    t.bits = d.dsBm.bmBitsPixel;
    const auto* bits = static_cast<const uint8_t*>(d.dsBm.bmBits);
    // bmWidthBytes includes the row padding, so a 2x2 picture with 24 bits yields 8 * 2 = 16
    // bytes. They must be copied before `bitmap` is destroyed.
    t.pixels.assign(bits, bits + static_cast<size_t>(d.dsBm.bmWidthBytes) * static_cast<size_t>(d.dsBm.bmHeight));
    return t;
}

// ------------------------------------------------------------------ builder

TEST(BmpFileFromDib, HonestBlockIsPrefixedWithItsFileHeader) {
    const std::vector<uint8_t> block = dibBlock({}, pattern(16, 1));  // 2x2, 24 bits: two rows of 8
    const auto file = buildGuarded(block);
    ASSERT_TRUE(file);
    // The size field holds 14 + 40 + 16 = 70, and the pixel offset at byte 10 holds 14 + 40 = 54.
    std::vector<uint8_t> expected = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(*file, expected);
}

TEST(BmpFileFromDib, FillsAKeptBufferAndEmptiesItOnFailure) {
    // The buffer starts far larger than the 70 bytes needed, so filling it calls for no new
    // memory, and a leftover 0xEE or a wrong length would fail the comparison.
    std::vector<uint8_t> file(100000, 0xEE);
    const uint8_t* storage = file.data();
    const std::vector<uint8_t> block = dibBlock({}, pattern(16, 1));
    ASSERT_TRUE(bmpFileFromDib(block.data(), block.size(), file));
    EXPECT_EQ(file, bmpFileFromDib(block.data(), block.size()).value());
    EXPECT_EQ(file.data(), storage) << "the buffer's memory is reused";
    // 39 bytes are one short of the info header. The earlier contents must not survive the
    // refusal.
    EXPECT_FALSE(bmpFileFromDib(block.data(), 39, file));
    EXPECT_TRUE(file.empty());
}

TEST(BmpFileFromDib, RefusesBlocksTooShortForAHeader) {
    const std::vector<uint8_t> full = dibBlock({}, {});
    for (size_t size : {size_t{0}, size_t{1}, size_t{39}}) {
        GuardedBytes guarded(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_FALSE(bmpFileFromDib(guarded.data(), guarded.size())) << size;
    }
    EXPECT_FALSE(bmpFileFromDib(nullptr, 100));
    // The check looks at the size only: the whole file is never built for a
    // block beyond what a 32-bit file size can describe.
    EXPECT_FALSE(bmpFileFromDib(full.data(), size_t{0xFFFFFFFFu} - 13));
}

// The file header's pixel offset for headers that lie; the file size is
// always 14 + the block, and the block follows unchanged.
TEST(BmpFileFromDib, RecordsTheFormulaOffsetForLyingHeaders) {
    struct Case {
        const char* name;
        HeaderFields fields;
        size_t tailBytes;
        uint32_t offset;
    };
    // The expected offset is 14 + biSize, plus 12 for masks after a 40-byte header, plus 4 per
    // colour table entry up to 8 bits, capped at 0xFFFFFFFF. Bit count 7 with clrUsed 0 gives 128
    // entries, so 54 + 512. With 0x3FFFFFF2 entries the sum is 0xFFFFFFC8 + 54 = 0xFFFFFFFE, which
    // still fits.
    const Case cases[] = {
        {"24 bits, no table", {}, 16, 54},
        {"8 bits, clrUsed 0: 256 entries", {40, 1, 1, 8}, 1024 + 4, 14 + 40 + 1024},
        {"4 bits, clrUsed 3", {40, 1, 1, 4, 0, 0, 3}, 12 + 4, 14 + 40 + 12},
        {"1 bit, 2 entries", {40, 1, 1, 1}, 8 + 4, 14 + 40 + 8},
        {"bitfields, 40-byte header: masks follow", {40, 1, 1, 32, 3}, 12 + 4, 14 + 40 + 12},
        {"bitfields, larger header: masks inside", {124, 1, 1, 32, 3}, 84 + 4, 14 + 124},
        {"16 bits, clrUsed ignored", {40, 1, 1, 16, 0, 0, 99}, 4, 54},
        {"biSize larger than the block", {0x1000, 2, 2, 24}, 20, 14 + 0x1000},
        {"biSize at its maximum", {0xFFFFFFFF, 2, 2, 24}, 20, 0xFFFFFFFF},
        {"clrUsed at its maximum", {40, 2, 2, 8, 0, 0, 0xFFFFFFFF}, 20, 0xFFFFFFFF},
        {"palette of exactly 4 GiB (wraps to 54 in 32 bits)", {40, 2, 2, 8, 0, 0, 0x40000000}, 20, 0xFFFFFFFF},
        {"palette just fitting 32 bits", {40, 2, 2, 8, 0, 0, 0x3FFFFFF2}, 20, 0xFFFFFFFE},
        {"bit count 0xFFFF", {40, 2, 2, 0xFFFF}, 20, 54},
        {"bit count 7 counts a table", {40, 2, 2, 7}, 20, 54 + 512},
        {"negative height", {40, 2, -2, 24}, 16, 54},
        {"zero height", {40, 2, 0, 24}, 0, 54},
        {"header only, 40 bytes", {}, 0, 54},
        {"core-sized header", {12, 2, 2, 24}, 20, 26},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> block = dibBlock(c.fields, pattern(c.tailBytes, 3));
        const auto file = buildGuarded(block);
        ASSERT_TRUE(file) << c.name;
        // This has to stop the test on a mismatch, because the std::equal below reads block.size()
        // bytes after the file header.
        ASSERT_EQ(file->size(), 14 + block.size()) << c.name;
        EXPECT_EQ(le32At(*file, 2), 14 + block.size()) << c.name;
        EXPECT_EQ(le32At(*file, 6), 0u) << c.name;
        EXPECT_EQ(le32At(*file, 10), c.offset) << c.name;
        EXPECT_TRUE(std::equal(block.begin(), block.end(), file->begin() + 14)) << c.name;
    }
}

TEST(DibArithmetic, RowAndPixelBytes) {
    struct Case {
        HeaderFields fields;
        uint64_t row, pixels;
    };
    // Rows are rounded up to 32 bits: 33 pixels of 1 bit take 8 bytes, and height -3 counts as
    // three rows, so 24. A negative width gives 0. The last row needs 64-bit arithmetic
    // throughout: (2^33 - 4) * 2^31 is 2^64 - 2^33, which just fits.
    const Case cases[] = {
        {{40, 1, 1, 24}, 4, 4},
        {{40, 3, 2, 24}, 12, 24},
        {{40, 33, -3, 1}, 8, 24},
        {{40, 1920, 1080, 32}, 7680, 7680ull * 1080},
        {{40, -5, 5, 32}, 0, 0},
        {{40, INT_MAX, INT_MIN, 32}, 8589934588ull, 8589934588ull * 2147483648ull},
    };
    for (const Case& c : cases) {
        const auto header = readDibHeader(dibBlock(c.fields, {}).data(), 40);
        ASSERT_TRUE(header);
        EXPECT_EQ(dibRowBytes(*header), c.row) << c.fields.width << "x" << c.fields.height;
        EXPECT_EQ(dibPixelBytes(*header), c.pixels) << c.fields.width << "x" << c.fields.height;
    }
}

// ---------------------------------------------------------------- thumbnail

std::vector<uint8_t> fileOf(const std::vector<uint8_t>& block) {
    // value() throws if the builder refuses the block, so a thumbnail test cannot go on with an
    // empty image.
    return bmpFileFromDib(block.data(), block.size()).value();
}

TEST(ToastThumbnail, DrawsAnHonestPictureWithItsPixels) {
    const std::vector<uint8_t> pixels = pattern(16, 9);  // 2x2, 24 bits
    const Thumbnail t = thumbnailOfGuarded(fileOf(dibBlock({}, pixels)));
    ASSERT_TRUE(t.made);
    EXPECT_EQ(t.width, 2);
    EXPECT_EQ(t.height, 2);
    EXPECT_EQ(t.bits, 24);
    // The comparison includes the two padding bytes of each row, as the section has the same row
    // layout as the file.
    EXPECT_EQ(t.pixels, pixels);
}

TEST(ToastThumbnail, TakesTheColourTableAndMasks) {
    // 8 bits with three colours; the one pixel uses entry 2.
    std::vector<uint8_t> table = {1, 2, 3, 0, 4, 5, 6, 0, 0x30, 0x20, 0x10, 0};
    // The tail is a 12-byte table and then one padded row, so the pixels start at 14 + 40 + 12 =
    // 66 of 70 bytes. An offset that left out the table would deliver table bytes as pixels.
    const Thumbnail palette =
        thumbnailOfGuarded(fileOf(dibBlock({40, 1, 1, 8, 0, 0, 3}, concat(table, {2, 0, 0, 0}))));
    ASSERT_TRUE(palette.made);
    EXPECT_EQ(palette.bits, 8);
    // The section of an 8-bit picture holds table indexes, not colours, so the pixel is expected
    // as 2.
    EXPECT_EQ(palette.pixels, (std::vector<uint8_t>{2, 0, 0, 0}));

    // 32-bit bitfields, masks after a 40-byte header.
    const std::vector<uint8_t> masks = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
    const Thumbnail fields = thumbnailOfGuarded(fileOf(dibBlock({40, 1, 1, 32, 3}, concat(masks, {7, 8, 9, 0}))));
    ASSERT_TRUE(fields.made);
    EXPECT_EQ(fields.pixels, (std::vector<uint8_t>{7, 8, 9, 0}));
}

// Lying headers: the builder's file goes to the thumbnail as it would after a
// capture. Either no thumbnail, or one whose pixels are the bytes that were
// really there (zero beyond them).
TEST(ToastThumbnail, LyingHeadersNeverReachOutsideTheImage) {
    struct Case {
        const char* name;
        HeaderFields fields;
        size_t tailBytes;
        bool made;
        size_t copied;  // pixel bytes taken from the image when made
    };
    // Refused rows include those whose pixel offset is at or past the end: 300 table entries give
    // 54 + 1200 = 1254 in a file of 74 bytes. Made rows copy the smaller of what the file holds
    // and what the section needs, which is 16 bytes here. Neither a biSizeImage that is too large
    // nor a top-down height changes that.
    const Case cases[] = {
        {"biSize larger than the block", {0x1000, 2, 2, 24}, 20, false, 0},
        {"biSize at its maximum", {0xFFFFFFFF, 2, 2, 24}, 20, false, 0},
        {"clrUsed at its maximum", {40, 2, 2, 8, 0, 0, 0xFFFFFFFF}, 20, false, 0},
        {"palette wrapping to 4 GiB", {40, 2, 2, 8, 0, 0, 0x40000000}, 20, false, 0},
        {"palette larger than the block", {40, 2, 2, 8, 0, 0, 300}, 20, false, 0},
        {"bit count 0xFFFF", {40, 2, 2, 0xFFFF}, 20, false, 0},
        {"zero height", {40, 2, 0, 24}, 16, false, 0},
        {"height INT_MIN", {40, 2, INT_MIN, 24}, 16, false, 0},
        {"huge width and height", {40, INT_MAX, INT_MAX, 32}, 16, false, 0},
        {"negative width", {40, -2, 2, 24}, 16, false, 0},
        {"run-length compression", {40, 2, 2, 8, 1}, 1024 + 16, false, 0},
        {"core-sized header", {12, 2, 2, 24}, 20, false, 0},
        {"header only (offset at the end)", {}, 0, false, 0},
        {"bitfields with a 44-byte header and no room for masks", {44, 1, 1, 32, 3}, 8, false, 0},
        {"pixels shorter than claimed", {}, 10, true, 10},
        {"biSizeImage beyond the block", {40, 2, 2, 24, 0, 0xFFFFFFF0}, 16, true, 16},
        {"biSizeImage beyond the section", {40, 2, 2, 24, 0, 100}, 100, true, 16},
        {"top-down rows", {40, 2, -2, 24}, 16, true, 16},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> tail = pattern(c.tailBytes, 5);
        const Thumbnail t = thumbnailOfGuarded(fileOf(dibBlock(c.fields, tail)));
        ASSERT_EQ(t.made, c.made) << c.name;
        if (!t.made) continue;
        // Starts as zeros, so with a tail of 10 bytes the last 6 of 16 must be zero. A new row's
        // `copied` may exceed neither its tail nor the section, or the copy below runs past a
        // vector.
        std::vector<uint8_t> expected(t.pixels.size(), 0);
        std::copy(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(c.copied), expected.begin());
        EXPECT_EQ(t.pixels, expected) << c.name;
        // The INT_MIN row never gets here because it makes no thumbnail; its absolute value does
        // not fit an int.
        EXPECT_EQ(t.height, std::abs(c.fields.height)) << c.name;
    }
}

TEST(ToastThumbnail, RefusesImagesThatAreNoBitmapFiles) {
    std::vector<uint8_t> good = fileOf(dibBlock({}, pattern(16, 1)));
    // Shows that the unchanged image is accepted, so each refusal below comes from the one thing
    // changed.
    ASSERT_TRUE(thumbnailOfGuarded(good).made);

    std::vector<uint8_t> wrongSignature = good;
    wrongSignature[0] = 'X';
    EXPECT_FALSE(thumbnailOfGuarded(wrongSignature).made);

    std::vector<uint8_t> offsetAtEnd = good;
    putLe32(offsetAtEnd, 10, static_cast<uint32_t>(good.size()));
    EXPECT_FALSE(thumbnailOfGuarded(offsetAtEnd).made);

    std::vector<uint8_t> lastByteOnly = good;  // an offset inside is taken even when it disagrees
    // The offset becomes 69 although the header implies 54, leaving a single byte to take as
    // pixels.
    putLe32(lastByteOnly, 10, static_cast<uint32_t>(good.size() - 1));
    EXPECT_TRUE(thumbnailOfGuarded(lastByteOnly).made);

    // 53 bytes are one short of the two headers, 14 + 40.
    EXPECT_FALSE(thumbnailOfGuarded(std::vector<uint8_t>(good.begin(), good.begin() + 53)).made);
    EXPECT_FALSE(makeToastThumbnail(nullptr, 100));
}

}  // namespace
