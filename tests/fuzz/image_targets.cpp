// The readers of binary blocks from other programs: CF_DIB blocks and BMP
// file images (the header arithmetic, the toast thumbnail, the check of a
// picture on disk), the CF_HDROP file list and the clipboard's privacy marks.
// These read through raw pointers, so the input itself lies against the
// guard page.
#include "fuzz_target.h"

#include "shared/bitmap_file.h"
#include "shared/bmp_image.h"
#include "wfx/capture/clipboard_access.h"
#include "wfx/capture/path_capture.h"
#include "wfx/capture/thumbnail.h"

#include <cstring>

namespace {

// What a drawable layout promises: everything it names lies inside the image.
void checkLayout(const BmpDrawLayout& layout, size_t size) {
    fuzzCheck(layout.pixelOffset <= size, "pixel offset outside the image");
    fuzzCheck(layout.pixelBytes <= size - layout.pixelOffset, "pixel bytes run past the image");
    fuzzCheck(layout.colorEntries <= 256, "more than 256 colour entries");
    fuzzCheck(layout.colorTableOffset <= size && uint64_t{layout.colorEntries} * 4 <= size - layout.colorTableOffset,
              "colour table runs past the image");
    if (layout.masks) fuzzCheck(bmpFileHeaderSize + minDibBlockSize + 12 <= size, "masks run past the image");
    fuzzCheck(layout.header.width > 0 && layout.header.height != 0, "a layout for an empty picture");
}

void runBmpLayout(const uint8_t* data, size_t size) {
    if (auto layout = bmpDrawLayout(data, size)) checkLayout(*layout, size);
    // The check of a picture on disk, as if the file were longer than its start.
    const std::string start(reinterpret_cast<const char*>(data), size);
    isCompleteBitmapFile(start, size);
    isCompleteBitmapFile(start, size + (size > 4 ? readLe32(data, 0) : 0));
}

void runDibBlock(const uint8_t* data, size_t size) {
    if (auto header = readDibHeader(data, size)) {
        dibPaletteBytes(*header);
        dibMaskBytes(*header);
        fuzzCheck(pixelDataOffset(*header) >= bmpFileHeaderSize + header->headerSize, "pixel offset inside the header");
        recordedPixelOffset(*header);
        dibPixelBytes(*header);
    }
    std::vector<uint8_t> file;
    if (!bmpFileFromDib(data, size, file)) return;
    fuzzCheck(file.size() == size + bmpFileHeaderSize, "a BMP image of the wrong size");
    fuzzCheck(std::memcmp(file.data() + bmpFileHeaderSize, data, size) == 0, "the block not copied whole");
    fuzzCheck(readLe32(file.data(), 2) == file.size(), "the recorded file size is wrong");
    // The captured image goes on to the drawing checks.
    const uint8_t* image = guardedBytes(file.data(), file.size());
    if (auto layout = bmpDrawLayout(image, file.size())) checkLayout(*layout, file.size());
}

void runThumbnail(const uint8_t* data, size_t size) { makeToastThumbnail(data, size); }

void runDropList(const uint8_t* data, size_t size) {
    const bool fits = dropListFitsBlock(data, size);
    size_t names = 0;
    const DropWalk walk = walkDropList(data, size, [&](std::wstring_view name) {
        fuzzCheck(!name.empty(), "an empty name handed over");
        ++names;
        return true;
    });
    if (walk == DropWalk::Whole) fuzzCheck(fits, "a whole walk over a list that does not fit");
    if (!fits) fuzzCheck(walk == DropWalk::Broken, "a list that does not fit walked without a break");
    // The capture's filters and notations, one set chosen by the size.
    PathRules rules;
    static const PathFormat formats[] = {PathFormat::Local, PathFormat::ForwardSlash, PathFormat::FileUri, PathFormat::Wsl};
    rules.format = formats[size % 4];
    if (size % 3 == 1) rules.extensions = allowListOfValue(L".txt; .PNG;;.", 511);
    if (size % 5 == 2) rules.folders = allowListOfValue(L"C:\\Users;d:\\;\\\\server\\share", 1023);
    std::wstring text;
    if (pathLinesOfDropList(data, size, rules, 4096, text) == PathLinesStatus::Taken)
        fuzzCheck(text.size() <= 4096, "path text beyond its limit");
    markValueOfBlock(data, size);
}

std::vector<std::string> dibTokens() {
    std::vector<std::string> t = commonTokens();
    t.insert(t.end(), {"BM", std::string("\x28\0\0\0", 4), std::string("\x7C\0\0\0", 4), std::string("\x6C\0\0\0", 4),
                       std::string("\x0C\0\0\0", 4), std::string("\x03\0\0\0", 4), std::string("\x01\0", 2),
                       std::string("\x04\0", 2), std::string("\x08\0", 2), std::string("\x10\0", 2),
                       std::string("\x18\0", 2), std::string("\x20\0", 2), "\xFF\xFF\xFF\x7F", "\x00\x00\x00\x80",
                       "\xFF\xFF\xFF\xFF", std::string("\0\0\0\0", 4), std::string("\x00\x01\0\0", 4)});
    return t;
}

}  // namespace

void addImageTargets(std::vector<FuzzTarget>& targets) {
    targets.push_back({"bmp-layout", dibTokens(), runBmpLayout});
    targets.push_back({"dib-block", dibTokens(), runDibBlock});
    targets.push_back({"thumbnail", dibTokens(), runThumbnail});
    std::vector<std::string> drop = commonTokens();
    drop.insert(drop.end(), {std::string("\x14\0\0\0", 4), std::string("\x01\0\0\0", 4), std::string("\0\0", 2),
                             std::string("C\0:\0\\\0", 6), "C:\\", std::string("\0\0\0\0", 4), "\xFF\xFF\xFF\x7F"});
    targets.push_back({"drop-list", drop, runDropList});
}
