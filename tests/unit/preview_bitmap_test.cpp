// Thumbnails of screenshots: the scale arithmetic, and the pictures that are
// drawn or refused, with real files on disk.
#include "support/bmp_files.h"
#include "unit/plugin_folder_fixture.h"
#include "wfx/frame/preview_bitmap.h"
#include "wfx/store/storage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the size arithmetic on plain numbers, then has previewBitmap draw or refuse real BMP
// files. The fixture's store lists screenshots 5 and 6 and text block 7, but no image exists until
// a test calls writeImage. thumbnail() then asks for a picture by its plug-in path and reduces the
// answer to a short string of size and centre colour. A picture needs both the store entry and a
// valid file on disk.
TEST(ThumbnailSize, ShrinksByTheSmallerFactorAndNeverEnlarges) {
    // The smaller of the two ratios scales both sides, fractions are dropped, and no side falls
    // below 1. For 1920x1080 in 200x200 the width decides: 1080 * 200 / 1920 = 112.5 gives 112.
    // For 5000x2 in 100x100 the height would be 0.04 and is raised to 1. The cases with 2147483647
    // need products wider than 32 bits.
    const struct {
        int imageWidth, imageHeight, wantWidth, wantHeight;
        int width, height;
    } cases[] = {
        {1920, 1080, 200, 200, 200, 112},
        {100, 50, 200, 200, 100, 50},
        {5000, 2, 100, 100, 100, 1},
        {2, 5000, 100, 100, 1, 100},
        {100, 50, 100, 50, 100, 50},
        {100, 50, 50, 1000, 50, 25},
        // Exact where a product in floating point falls just short.
        {22, 22, 15, 15, 15, 15},
        {2560, 1440, 112, 112, 112, 63},
        // Requests of nothing still give a picture.
        {1920, 1080, 0, 0, 1, 1},
        {1920, 1080, -5, 200, 1, 1},
        {1, 1, 1, 1, 1, 1},
        {2147483647, 1, 2147483647, 2147483647, 2147483647, 1},
        {2147483647, 2147483647, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        const ThumbnailSize size = thumbnailSize(c.imageWidth, c.imageHeight, c.wantWidth, c.wantHeight);
        EXPECT_EQ(size.width, c.width) << c.imageWidth << "x" << c.imageHeight << " at " << c.wantWidth << "x"
                                       << c.wantHeight;
        EXPECT_EQ(size.height, c.height) << c.imageWidth << "x" << c.imageHeight << " at " << c.wantWidth << "x"
                                         << c.wantHeight;
    }
}

class Thumbnails : public PluginFolderFixture {
protected:
    void SetUp() override {
        // This override replaces the base's SetUp, so the base has to be called explicitly.
        PluginFolderFixture::SetUp();
        // The entries exist in the store alone at this point. Entry 6 never gets a file and serves
        // as the screenshot whose image is missing.
        for (uint32_t id : {5u, 6u}) {
            ScreenshotEntry shot;
            shot.id = id;
            shot.source = L"mspaint.exe";
            s.screenshots.push_back(shot);
        }
        TextBlock block;
        block.id = 7;
        s.textbaustein.push_back(block);
    }
    void writeImage(uint32_t id, const std::string& bytes) {
        const std::string path = toUtf8(screenshotPath(id));
        // A failed ASSERT leaves this helper but not the calling test, which goes on and is still
        // reported as failed.
        ASSERT_TRUE(writeFileBytes(screenshotPath(id), bytes)) << path;
    }
    // "<w>x<h> #RRGGBB" of the centre pixel, or "none".
    std::string thumbnail(const std::wstring& name, int width, int height) {
        UniqueBitmap bitmap = previewBitmap(s, name, width, height);
        if (!bitmap) return "none";
        BITMAP info{};
        if (!GetObjectW(bitmap.get(), sizeof info, &info)) return "not a bitmap";
        // Pixels are read through a device context, so the bitmap is selected into one in memory.
        // The selection is declared last and therefore ends first, before the context and the
        // bitmap are released.
        UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
        const SelectedObject selected(dc.get(), bitmap.get());
        const COLORREF centre = GetPixel(dc.get(), info.bmWidth / 2, info.bmHeight / 2);
        // Room for "#", six hex digits and the terminating null.
        char colour[8];
        snprintf(colour, sizeof colour, "#%02X%02X%02X", GetRValue(centre), GetGValue(centre), GetBValue(centre));
        return std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight) + " " + colour;
    }
    EntryStore s;
};

TEST_F(Thumbnails, WholePicturesAreScaledWithTheirColours) {
    // One solid colour fills the picture, so scaling cannot change the centre pixel and the colour
    // can be compared exactly. Red, green and blue differ in the first three cases, which exposes
    // swapped channels; the fourth covers 32 bits a pixel.
    const struct {
        std::string file;
        int width, height;
        const char* shown;
    } cases[] = {
        {solidBmpFile(1920, 1080, 0xCC2211), 200, 200, "200x112 #CC2211"},
        {solidBmpFile(100, 50, 0x1133EE), 200, 200, "100x50 #1133EE"},
        {solidBmpFile(5000, 2, 0x22AA44), 100, 100, "100x1 #22AA44"},
        {solidBmpFile(40, 30, 0x808000, 32), 20, 20, "20x15 #808000"},
    };
    for (const auto& c : cases) {
        writeImage(5, c.file);
        EXPECT_EQ(thumbnail(L"\\! Screenshots\\mspaint_5.bmp", c.width, c.height), c.shown);
    }
}

// Rows stored top-down load with their size; Wine's loader leaves their
// pixels black, so only the size is compared.
TEST_F(Thumbnails, TopDownPicturesKeepTheirShape) {
    // A negative height marks rows stored from the top down. It counts as 30 for the scaling, so
    // 40x30 halves to 20x15.
    writeImage(5, solidBmpFile(40, -30, 0x808000));
    EXPECT_EQ(thumbnail(L"\\! Screenshots\\mspaint_5.bmp", 20, 20).substr(0, 5), "20x15");
}

TEST_F(Thumbnails, DamagedPicturesGiveNone) {
    const std::string whole = solidBmpFile(64, 32, 0x3366CC);
    // Patches a copy, so each case departs from the valid file in its own field and the refusal
    // can be traced to it.
    auto changed = [&](size_t offset, uint32_t value) {
        std::string file = whole;
        putLe32(file, offset, value);
        return file;
    };
    auto bitCount = [&](uint16_t bits) {
        std::string file = whole;
        putLe16(file, bmpBitCountField, bits);
        return file;
    };
    // The header's claims have to fit the real file length: a height of 33 needs one row more than
    // the 32 present. A negative width is refused, while a negative height is a valid form.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"last pixel row cut short", whole.substr(0, whole.size() - 1)},
        {"only the headers", whole.substr(0, 54)},
        {"height claims more rows than the file holds", changed(bmpHeightField, 33)},
        {"width claims longer rows than the file holds", changed(bmpWidthField, 65)},
        {"a height of a billion", changed(bmpHeightField, 1000000000)},
        {"pixel offset beyond the end", changed(bmpPixelOffsetField, static_cast<uint32_t>(whole.size()) + 10)},
        {"RLE compressed", changed(bmpCompressionField, 1)},
        {"a core header of 12 bytes", changed(bmpHeaderSizeField, 12)},
        {"header size beyond the end", changed(bmpHeaderSizeField, 0x7FFFFFFF)},
        {"width 0", changed(bmpWidthField, 0)},
        {"negative width", changed(bmpWidthField, static_cast<uint32_t>(-64))},
        {"height 0", changed(bmpHeightField, 0)},
        {"2 bits a pixel", bitCount(2)},
        {"a colour table past the end", [&] {
             // An 8-bit picture has a colour table of four bytes an entry, so 0x01000000 colours
             // would take 64 MiB, far beyond the end of this small file.
             std::string file = bitCount(8);
             putLe32(file, bmpColoursUsedField, 0x01000000);
             return file;
         }()},
        {"no BM", "XX" + whole.substr(2)},
        {"two bytes", "BM"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        writeImage(5, c.file);
        EXPECT_EQ(thumbnail(L"\\! Screenshots\\mspaint_5.bmp", 100, 100), "none") << c.what;
    }
}

TEST_F(Thumbnails, OnlyScreenshotsWithTheirFileGetOne) {
    // The valid picture for entry 5 is requested last as a control: it shows that the refusals
    // before it come from the names asked for, not from a setup that draws nothing.
    writeImage(5, solidBmpFile(10, 10, 0x000000));
    EXPECT_EQ(thumbnail(L"\\! Screenshots\\mspaint_6.bmp", 100, 100), "none") << "no image file";
    EXPECT_EQ(thumbnail(L"\\! Text blocks\\Letter_7.scrap", 100, 100), "none");
    EXPECT_EQ(thumbnail(L"\\! Screenshots", 100, 100), "none");
    EXPECT_EQ(thumbnail(L"\\! Screenshots\\mspaint_5.bmp", 100, 100), "10x10 #000000");
}

TEST_F(Thumbnails, EveryCallMakesANewBitmapForTheCaller) {
    writeImage(5, solidBmpFile(10, 10, 0x445566));
    // Both bitmaps are alive when their handles are compared; after a deletion the system could
    // hand out the same value again.
    UniqueBitmap first = previewBitmap(s, L"\\! Screenshots\\mspaint_5.bmp", 100, 100);
    UniqueBitmap second = previewBitmap(s, L"\\! Screenshots\\mspaint_5.bmp", 100, 100);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    // Deletes the first bitmap. If both calls had returned one shared handle, the query on the
    // second would now fail.
    first.reset();
    BITMAP info{};
    EXPECT_TRUE(GetObjectW(second.get(), sizeof info, &info)) << "deleting one leaves the other alone";
}

}  // namespace
