// Copied files and pictures for real: the built plug-in runs in the host
// stand-in, whose helper process copies a file list (CF_HDROP) or a picture
// (CF_DIB, or a CF_BITMAP that Windows turns into a DIB) as another program
// would; the listings of "! Paths" and "! Screenshots", the index files and
// the image files on disk show what was captured.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/host_session.h"
#include "wfx/core/module.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

namespace {

using Lines = std::vector<std::string>;

const std::string paths = "\\! Paths";
const std::string shots = "\\! Screenshots";
// The host commands quote a folder name that contains a space; the root in listRoot has none and
// goes without quotes. The two strings above are the bare names, as waitEntries and waitListed
// take them.
const std::string listPaths = "list \"\\! Paths\"";
const std::string listShots = "list \"\\! Screenshots\"";
const std::string listRoot = "list \\";
const std::string listWork = "list \"\\! StickyScraps\\Work\"";
// What listing an empty folder prints (FsFindFirstW: ERROR_NO_MORE_FILES).
const std::string emptyListing = "ERROR 18";

// A clean run whose only ERROR lines are empty listings.
void expectCleanListingRun(const HostRun& run) {
    expectCleanRun(run);
    for (const std::string& line : run.lines()) {
        if (line.rfind("ERROR", 0) == 0) {
            // Error 18 is what an empty folder gives, so it is allowed here; an ERROR line with
            // another code or extra text fails the test and prints the whole output.
            EXPECT_EQ(line, emptyListing) << run.output;
        }
    }
}

// init, then the commands; the helper keeps owning the clipboard for a while
// so that the plug-in can find the program a copy came from.
HostRun start(const PluginFolder& folder, const Lines& commands) {
    HostRun run = runHost(folder, "init\nclip-hold 800\n" + scriptText(commands));
    expectCleanListingRun(run);
    return run;
}

// The records a command printed, without the count line; each record cut to
// its first `fields` tab-separated fields.
Lines recordsOf(const HostRun& run, const std::string& command, int fields = 1, size_t occurrence = 0) {
    Lines records;
    for (const std::string& line : run.outputOf(command, occurrence)) {
        // Only the count line is dropped. An ERROR line stays as a record, which is why tests for
        // an empty folder compare with Lines{emptyListing} and not with an empty list.
        if (line.rfind("count ", 0) == 0) continue;
        size_t cut = line.find('\t');
        // Moves to the tab that ends the last wanted field: with fields = 3, "a, 80, 18, more" is
        // cut before the third tab. A line with too few tabs leaves cut at npos, and substr then
        // keeps the whole line.
        for (int i = 1; i < fields && cut != std::string::npos; ++i) cut = line.find('\t', cut + 1);
        records.push_back(line.substr(0, cut));
    }
    return records;
}

std::string quoted(const std::wstring& path) { return "\"" + toUtf8(path) + "\""; }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Reads a little-endian 32-bit number, highest byte first, so 36 00 00 00 gives 54. The cast to
// unsigned char keeps bytes from 0x80 up from being sign-extended. The index is not checked:
// offset + 3 must lie inside the string, so callers assert the size first.
uint32_t le32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// The counterpart of le32: overwrites four bytes in place, lowest byte first, and never lengthens
// the string.
void putLe32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// A 24-bit BMP file of w x h pixels with an honest header; pixel bytes from `seed`.
std::string bmpFile(uint32_t width, uint32_t height, unsigned char seed) {
    // BMP rows are padded to a multiple of four bytes. Width 7 needs 168 bits: (168 + 31) / 32 = 6
    // words, so 24 bytes, of which 21 are pixels and 3 padding.
    const uint32_t row = (width * 24 + 31) / 32 * 4;
    // 54 is the 14-byte file header plus the 40-byte info header. Filling with zeros also sets the
    // fields not written below, such as compression and the number of colours.
    std::string file(54 + row * height, '\0');
    file[0] = 'B';
    file[1] = 'M';
    putLe32(file, 2, static_cast<uint32_t>(file.size()));
    // Offsets from the start of the file: 10 is where the pixels begin, 14 the info header's own
    // size, 18 and 22 width and height, 26 the planes and 28 the bits per pixel. The tests below
    // patch and read the same offsets.
    putLe32(file, 10, 54);
    putLe32(file, 14, 40);
    putLe32(file, 18, width);
    putLe32(file, 22, height);
    file[26] = 1;
    file[28] = 24;
    // The padding is filled as well, so a comparison of whole files covers it too. Values wrap at
    // 256; with seed 1 the first pixel byte is 1 + 3 * 54 = 163.
    for (size_t i = 54; i < file.size(); ++i) file[i] = static_cast<char>(seed + 3 * i);
    return file;
}

// ------------------------------------------------------------- file lists

TEST(CopiedFiles, EveryFormatGivesItsPathEntry) {
    // One setting of Format with what it must produce: the listed name, the stored text and the
    // number written to the index as resolvedFormat.
    struct Case {
        const char* format;
        const char* entryName;
        std::wstring text;
        int formatValue;
    };
    // The expected names are the first 20 characters of the text, with colons and slashes turned
    // into "-" and the line break into a space, then "_" and the identifier. "C:\Data\Report.txt"
    // gives 18 characters, so the space and the "D" of the second path still fit. The last case
    // also shows that spaces, upper case and text after a semicolon in the setting do no harm.
    const Case cases[] = {
        {"local", "C--Data-Report.txt D_1.scrap", L"C:\\Data\\Report.txt\r\nD:\\Two words\\b.md", 0},
        {"forwardslash", "C--Data-Report.txt D_1.scrap", L"C:/Data/Report.txt\r\nD:/Two words/b.md", 1},
        {"unc", "C--Data-Report.txt D_1.scrap", L"C:\\Data\\Report.txt\r\nD:\\Two words\\b.md", 2},
        {"fileuri", "file----C--Data-Repo_1.scrap", L"file:///C:/Data/Report.txt\r\nfile:///D:/Two words/b.md", 3},
        {" WSL ; as Linux sees it", "-mnt-c-Data-Report.t_1.scrap", L"/mnt/c/Data/Report.txt\r\n/mnt/d/Two words/b.md",
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        PluginFolder folder(std::string("[path_resolve]\r\nEnabled=1\r\nFormat=") + c.format + "\r\n");
        const std::string copy = "clip-files C:\\Data\\Report.txt \"D:\\Two words\\b.md\"";
        HostRun run = start(folder, {copy, waitEntries(paths, 1), listPaths, listRoot});
        EXPECT_EQ(recordsOf(run, listPaths), Lines{c.entryName}) << run.output;
        EXPECT_EQ(recordsOf(run, listRoot), Lines{"! menu"}) << "path entries are listed only under \"! Paths\"";
        EXPECT_EQ(folder.readBytes(L"history\\1.scrap").value_or("<missing>"), utf16EntryFile(c.text));
        const std::string index = folder.readBytes(L"Tindral_history.json").value_or("");
        // The character count includes the line break between the paths but there is none at the
        // end: 18 + 2 + 17 = 37 for the local format, on 2 lines.
        EXPECT_TRUE(contains(index, "\"source\":\"tindral_host.exe\",\"chars\":" + std::to_string(c.text.size()) +
                                        ",\"lines\":2,"))
            << index;
        EXPECT_TRUE(contains(index, ",\"pathResolved\":1,\"resolvedFormat\":" + std::to_string(c.formatValue)))
            << index;
    }
}

TEST(CopiedFiles, FiltersDuplicatesAndTheSwitch) {
    PluginFolder folder("[path_resolve]\r\nEnabled=1\r\nAllowExtensions=.txt;.md\r\nAllowFolders=C:\\Data\r\n");
    // Only the first path passes. Its extension matches despite the upper case, image.png has the
    // wrong extension, C:\DataOld merely begins with the same letters as the allowed folder, and
    // C:\Data has no extension at all.
    const std::string mixed = "clip-files C:\\Data\\Report.TXT C:\\Data\\image.png C:\\DataOld\\a.txt C:\\Data";
    // The first path fails on its extension, the second on its folder.
    const std::string filteredOut = "clip-files C:\\Data\\image.png C:\\Other\\a.txt";
    // A refused list is looked at on its own (pump 0); the entry after it
    // shows that it took no identifier.
    HostRun run =
        start(folder, {filteredOut, "pump 0", listPaths, mixed, waitListed(paths, "C--Data-Report.TXT_1.scrap"), mixed,
                       "pump 0", "clip-text Control", waitListed("\\", "Control_2.scrap"), listPaths});
    EXPECT_EQ(recordsOf(run, listPaths, 1, 0), Lines{emptyListing}) << "a list filtered down to nothing leaves no trace";
    // 18 is the length of C:\Data\Report.TXT. That the text copied afterwards became entry 2 shows
    // that the duplicate took no identifier either.
    EXPECT_EQ(recordsOf(run, listPaths, 3, 1), Lines{"C--Data-Report.TXT_1.scrap\t81\t18"})
        << "filtered, and the same list again is a duplicate of the newest entry";
    EXPECT_EQ(folder.readBytes(L"history\\1.scrap").value_or(""), utf16EntryFile(L"C:\\Data\\Report.TXT"));

    PluginFolder off;  // path capture is off by default
    // Waiting for the later text entry proves that the host was capturing, so the empty listing
    // does not just come from looking too early. Its identifier 1 shows that the ignored list used
    // none.
    HostRun quiet = start(off, {"clip-files C:\\Data\\Report.txt", "pump 0", "clip-text Control",
                                waitListed("\\", "Control_1.scrap"), listPaths, listRoot});
    EXPECT_EQ(recordsOf(quiet, listPaths), Lines{emptyListing});
    EXPECT_EQ(recordsOf(quiet, listRoot), (Lines{"! menu", "Control_1.scrap"}));
}

// ---------------------------------------------------------------- pictures

const char* const fishing = "[image_capture]\r\nFishImage=1\r\n";

TEST(CopiedPictures, ADibBecomesAScreenshotByteForByte) {
    PluginFolder folder(fishing);
    // Seven pixels per row force 3 padding bytes, so the file has 54 + 5 * 24 = 174 bytes and the
    // comparison below would notice lost padding.
    const std::string picture = bmpFile(7, 5, 1);
    ASSERT_TRUE(folder.writeBytes(L"picture.bmp", picture));
    const std::string copy = "clip-dib " + quoted(folder.file(L"picture.bmp"));
    HostRun run = start(folder, {copy, waitEntries(shots, 1), listShots, listRoot, copy, "pump 0", "clip-text Control",
                                 waitListed("\\", "Control_2.scrap"), listShots});

    // The name is built from the program the picture came from and the identifier; the third field
    // is the size of the whole file, headers included.
    EXPECT_EQ(recordsOf(run, listShots, 3), Lines{"tindral_host_1.bmp\t80\t" + std::to_string(picture.size())})
        << run.output;
    EXPECT_EQ(recordsOf(run, listRoot), Lines{"! menu"}) << "a picture is no text entry";
    EXPECT_EQ(recordsOf(run, listShots, 1, 1), Lines{"tindral_host_1.bmp"}) << "the same picture again is dropped";
    EXPECT_EQ(folder.readBytes(L"screenshots\\1.bmp").value_or("<missing>"), picture);
    EXPECT_FALSE(folder.exists(L"screenshots\\1.bmp.tmp"));
    const std::string index = folder.readBytes(L"Tindral_screenshots.json").value_or("");
    EXPECT_TRUE(contains(index, "{\"id\":1,\"time\":\"")) << index;
    EXPECT_TRUE(contains(index, "\"source\":\"tindral_host.exe\",\"size\":" + std::to_string(picture.size()) +
                                    ",\"sourcePath\":\""))
        << index;
    // Only the end of the path is compared, because the folder the host runs from depends on the
    // build.
    EXPECT_TRUE(contains(index, "\\tindral_host.exe\"}")) << index;
}

TEST(CopiedPictures, ABitmapArrivesAsADibOfItsPixels) {
    PluginFolder folder(fishing);
    HostRun run = start(folder, {"clip-bitmap 40 30 #FF8000", waitEntries(shots, 1), listShots});
    ASSERT_EQ(recordsOf(run, listShots).size(), 1u) << run.output;
    const std::string file = folder.readBytes(L"screenshots\\1.bmp").value_or("");
    // The reads at fixed offsets below need both headers to be there, so the test stops here if
    // the file is shorter.
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(le32(file, 2), file.size());
    EXPECT_EQ(le32(file, 18), 40u);
    EXPECT_EQ(le32(file, 22), 30u);
    // The pixel loop steps four bytes at a time, which holds only for 32 bits per pixel; any other
    // depth must end the test here.
    ASSERT_EQ(static_cast<unsigned char>(file[28]), 32) << "the screen's format under Xvfb";
    // The offset is taken from the file and not assumed to be 54, since a DIB may carry colour
    // masks between header and pixels.
    const uint32_t offset = le32(file, 10);
    ASSERT_LE(offset + 40u * 30 * 4, file.size());
    size_t wrong = 0;
    // Rows of 32-bit pixels need no padding, and with a single colour the row order does not
    // matter, so the image can be walked as one run of 1200 pixels.
    for (uint32_t pixel = 0; pixel < 40 * 30; ++pixel) {
        const std::string bgr = file.substr(offset + 4 * pixel, 3);
        // #FF8000 is stored as blue 00, green 80, red FF; the fourth byte is left out. The
        // explicit length 3 is needed because the literal starts with a zero byte and would
        // otherwise make an empty string. Counting gives one failure instead of up to 1200.
        wrong += bgr != std::string("\x00\x80\xFF", 3);
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(recordsOf(run, listShots, 3), Lines{"tindral_host_1.bmp\t80\t" + std::to_string(file.size())});
}

TEST(CopiedPictures, HostileDibsAreStoredAsGivenWithoutHarm) {
    PluginFolder folder(fishing);
    // recordedOffset is the pixel offset the stored file header must carry at byte 10, worked out
    // from the fields of the damaged info header.
    struct Case {
        const wchar_t* name;
        std::string file;
        uint32_t recordedOffset;
    };
    std::string bigHeader = bmpFile(2, 2, 1);
    putLe32(bigHeader, 14, 0x7FFFFFF0);  // biSize far beyond the block
    std::string wrappingPalette = bmpFile(2, 2, 2);
    // At 8 bits per pixel the header has a palette, whose number of colours stands at offset 46.
    wrappingPalette[28] = 8;
    putLe32(wrappingPalette, 46, 0x40000000);  // 4 x clrUsed is exactly 4 GiB
    std::string shortPixels = bmpFile(200, 200, 3).substr(0, 54 + 100);  // 120,000 pixel bytes claimed
    std::string tiny = bmpFile(1, 1, 4).substr(0, 14 + 41);  // a block of 41 bytes
    std::string flat = bmpFile(3, 3, 5);
    putLe32(flat, 22, 0);  // zero height
    // The first offset, 14 + 0x7FFFFFF0, still fits 32 bits and is stored as it is. For the
    // palette, 14 + 40 + 4 * 0x40000000 does not fit: it must be capped at 0xFFFFFFFF, where
    // wrapping round would give a plausible 54.
    const Case cases[] = {
        {L"bigHeader.bmp", bigHeader, 14 + 0x7FFFFFF0},
        {L"palette.bmp", wrappingPalette, 0xFFFFFFFF},
        {L"short.bmp", shortPixels, 54},
        {L"tiny.bmp", tiny, 54},
        {L"flat.bmp", flat, 54},
    };
    Lines commands;
    size_t copies = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(folder.writeBytes(c.name, c.file));
        commands.push_back("clip-dib " + quoted(folder.file(c.name)));
        // Each copy is waited for before the next replaces it on the clipboard. This also ties
        // identifier n to cases[n - 1], which the checks below rely on.
        commands.push_back(waitEntries(shots, ++copies));
    }
    // One byte less than the 40-byte info header; the tiny case above, with 41, has a full header
    // and a single pixel byte.
    std::string tooShort = bmpFile(1, 1, 6).substr(0, 14 + 39);
    ASSERT_TRUE(folder.writeBytes(L"tooShort.bmp", tooShort));
    commands.push_back("clip-dib " + quoted(folder.file(L"tooShort.bmp")));
    commands.push_back("pump 0");
    commands.push_back("clip-text Control");  // entry 6: the short block took no identifier
    commands.push_back(waitListed("\\", "Control_6.scrap"));
    commands.push_back(listShots);
    HostRun run = start(folder, commands);

    EXPECT_EQ(recordsOf(run, listShots).size(), 5u) << run.output;
    for (uint32_t id = 1; id <= 5; ++id) {
        const Case& c = cases[id - 1];
        SCOPED_TRACE(toUtf8(c.name));
        const std::string stored = folder.readBytes(L"screenshots\\" + std::to_wstring(id) + L".bmp").value_or("");
        ASSERT_EQ(stored.size(), c.file.size());
        // The size in the file header must be the real one. It is compared with the length of the
        // input, not with its header, because the shortened inputs still claim their old size
        // there.
        EXPECT_EQ(le32(stored, 2), c.file.size());
        EXPECT_EQ(le32(stored, 10), c.recordedOffset);
        // Everything after the 14-byte file header is the clipboard block itself and must be
        // stored unchanged, wrong fields included.
        EXPECT_EQ(stored.substr(14), c.file.substr(14));
    }
    EXPECT_FALSE(folder.exists(L"screenshots\\6.bmp")) << "a block of 39 bytes is no picture";
}

TEST(CopiedPictures, ExcludedProgramsAndTheSwitch) {
    // The second entry has a folder and upper-case letters, yet must match the host's
    // tindral_host.exe.
    PluginFolder folder("[image_capture]\r\nFishImage=1\r\nExclude=paint.exe, C:\\Tools\\TINDRAL_HOST.EXE\r\n");
    ASSERT_TRUE(folder.writeBytes(L"picture.bmp", bmpFile(4, 4, 1)));
    HostRun run = start(folder, {"clip-dib " + quoted(folder.file(L"picture.bmp")), "pump 0", listShots,
                                 "clip-text \"Text from the same program\"",
                                 waitListed("\\", "Text from the same p_1.scrap"), listRoot});
    EXPECT_EQ(recordsOf(run, listShots), Lines{emptyListing});
    EXPECT_FALSE(folder.exists(L"screenshots\\1.bmp"));
    EXPECT_EQ(recordsOf(run, listRoot), (Lines{"! menu", "Text from the same p_1.scrap"}))
        << "the list applies to pictures only";

    PluginFolder off;  // image capture is off by default
    ASSERT_TRUE(off.writeBytes(L"picture.bmp", bmpFile(4, 4, 1)));
    HostRun quiet = start(off, {"clip-dib " + quoted(off.file(L"picture.bmp")), "pump 0", "clip-text Control",
                                waitListed("\\", "Control_1.scrap"), listShots});
    EXPECT_EQ(recordsOf(quiet, listShots), Lines{emptyListing});
    // With the switch off not even an index file is created.
    EXPECT_FALSE(off.exists(L"Tindral_screenshots.json"));
}

// A store as an earlier session left it: an unpinned screenshot (1) and one
// pinned into "Work" (2), older than anything captured now.
void prepareScreenshots(const PluginFolder& folder) {
    // screenshotPath and the save functions take no folder, so it has to be set before the first
    // of them is used.
    setPluginFolderForTesting(folder.path() + L"\\");
    EntryStore s;
    for (auto [id, category] : {std::pair<uint32_t, const wchar_t*>{2, L"Work"}, {1, L""}}) {
        const std::string picture = bmpFile(3, 3, static_cast<unsigned char>(100 + id));
        ASSERT_TRUE(writeFileBytes(screenshotPath(id), picture));
        // No source is set, which is why these two are listed as Screenshot_1.bmp and
        // Screenshot_2.bmp, without a program name.
        ScreenshotEntry shot;
        shot.id = id;
        shot.category = category;
        shot.size = static_cast<uint32_t>(picture.size());
        shot.time = {0x12345678, 0x01DA0000};
        s.screenshots.push_back(shot);
    }
    // The category is saved on its own besides the screenshot that names it, so that "Work" exists
    // as a folder to list.
    s.categories = {L"Work"};
    saveScreenshotIndex(s);
    saveCategories(s);
}

// The pinned screenshot 2 does not count towards the limit of two. Picture 3 joins 1 and nothing
// goes; picture 4 pushes out 1, picture 5 pushes out 3, leaving 5, 4 and the pinned 2.
TEST(CopiedPictures, LimitsEvictOldUnpinnedScreenshotsOnly) {
    PluginFolder folder("[image_capture]\r\nFishImage=1\r\nmax_screenshots=2\r\n");
    prepareScreenshots(folder);
    Lines commands;
    for (int n = 0; n < 3; ++n) {
        const std::wstring name = L"p" + std::to_wstring(n) + L".bmp";
        // A different seed each time keeps the pictures from being dropped as duplicates.
        // Identifiers go on from 3 because the prepared store already uses 1 and 2.
        ASSERT_TRUE(folder.writeBytes(name, bmpFile(6, 6, static_cast<unsigned char>(n))));
        commands.push_back("clip-dib " + quoted(folder.file(name)));
        commands.push_back(waitListed(shots, "tindral_host_" + std::to_string(3 + n) + ".bmp"));
        commands.push_back(listShots);
    }
    commands.push_back(listWork);
    HostRun run = start(folder, commands);
    EXPECT_EQ(recordsOf(run, listShots, 1, 0), (Lines{"tindral_host_3.bmp", "Screenshot_1.bmp"})) << run.output;
    EXPECT_EQ(recordsOf(run, listShots, 1, 1), (Lines{"tindral_host_4.bmp", "tindral_host_3.bmp"}));
    EXPECT_EQ(recordsOf(run, listShots, 1, 2), (Lines{"tindral_host_5.bmp", "tindral_host_4.bmp"}));
    EXPECT_EQ(recordsOf(run, listWork), Lines{"Screenshot_2.bmp"});
    EXPECT_FALSE(folder.exists(L"screenshots\\1.bmp"));
    EXPECT_FALSE(folder.exists(L"screenshots\\3.bmp"));
    EXPECT_TRUE(folder.exists(L"screenshots\\2.bmp"));
    EXPECT_EQ(folder.readBytes(L"screenshots\\5.bmp").value_or(""), bmpFile(6, 6, 2));
    const std::string index = folder.readBytes(L"Tindral_screenshots.json").value_or("");
    EXPECT_TRUE(contains(index, "{\"id\":5,") && contains(index, "{\"id\":4,") && contains(index, "{\"id\":2,"))
        << index;
    EXPECT_FALSE(contains(index, "{\"id\":3,") || contains(index, "{\"id\":1,")) << index;
}

TEST(CopiedPictures, ABigNewPictureClearsOutOlderOnesBySize) {
    PluginFolder folder("[image_capture]\r\nFishImage=1\r\nmax_total_size_mb=1\r\n");
    prepareScreenshots(folder);
    // 1024 * 3 = 3072 bytes per row, times 400 rows plus 54, is 1,228,854 bytes: over the limit of
    // 1 MB on its own. The newest picture must be kept all the same, while the unpinned 1 goes and
    // the pinned 2 stays.
    const std::string big = bmpFile(1024, 400, 9);  // 1.2 MB
    ASSERT_TRUE(folder.writeBytes(L"big.bmp", big));
    HostRun run = start(
        folder, {"clip-dib " + quoted(folder.file(L"big.bmp")), waitListed(shots, "tindral_host_3.bmp"), listShots});
    EXPECT_EQ(recordsOf(run, listShots), Lines{"tindral_host_3.bmp"}) << run.output;
    EXPECT_FALSE(folder.exists(L"screenshots\\1.bmp"));
    EXPECT_TRUE(folder.exists(L"screenshots\\2.bmp"));
    EXPECT_EQ(folder.readBytes(L"screenshots\\3.bmp").value_or(""), big);
}

}  // namespace
