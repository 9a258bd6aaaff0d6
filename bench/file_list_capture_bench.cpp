// The cost of reading a copied list of 20,000 files into path lines, from
// opening the clipboard to the joined text with its source program, against
// the floor of walking the same DROPFILES block once: every name's
// terminator found, nothing copied. A capture that asked for the names one
// by one by index (each question walks the list from its start) would grow
// with the square of the count; a detail line shows that on a tenth of the
// list. The text is made in a buffer the capture keeps; its copy into the new
// history entry belongs to the store's side and is shown apart.
#include "bench.h"

#include "wfx/capture/path_capture.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int fileCount = 20000;
constexpr int rounds = 31;

// A CF_HDROP block of `count` wide names of about 70 characters each.
std::string dropBlock(int count) {
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    std::string block(reinterpret_cast<const char*>(&header), sizeof header);
    for (int i = 0; i < count; ++i) {
        const std::wstring name = L"C:\\Users\\someone\\Documents\\Projects\\Tindral\\assets\\pictures\\image_" +
                                  std::to_wstring(100000 + i) + L".png";
        block.append(reinterpret_cast<const char*>(name.c_str()), (name.size() + 1) * sizeof(wchar_t));
    }
    block.append(2, '\0');
    return block;
}

bool putOnClipboard(HWND owner, const std::string& block) {
    return benchCopyToClipboard(owner, CF_HDROP, block.data(), block.size());
}

// The floor: one pass over the names, counting them.
volatile size_t floorSink = 0;
int walkOnce(const std::string& block) {
    DROPFILES header;
    std::memcpy(&header, block.data(), sizeof header);
    const auto* units = reinterpret_cast<const wchar_t*>(block.data() + header.pFiles);
    const size_t count = (block.size() - header.pFiles) / sizeof(wchar_t);
    int names = 0;
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        if (units[i] != L'\0') continue;
        if (i == start) break;  // the empty name that ends the list
        ++names;
        floorSink = floorSink + (i - start);
        start = i + 1;
    }
    return names;
}

// The names asked one by one by index, as DragQueryFileW answers them.
double queryByIndex(HWND owner, const std::string& block) {
    if (!putOnClipboard(owner, block) || !OpenClipboard(owner)) return -1;
    const double t0 = benchSeconds();
    const auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::wstring path;
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        path.resize(length + 1);
        DragQueryFileW(drop, i, path.data(), length + 1);
    }
    const double t1 = benchSeconds();
    CloseClipboard();
    return t1 - t0;
}

BenchResult fileListCapture() {
    const std::wstring folder = benchFolder(L"filelist");
    setPluginFolderForTesting(folder);
    resetSettingsCache();
    TindralSettings options = settings();
    options.pathResolveEnabled = 1;
    options.maxChars = 0;  // the whole list, about 1.5 million characters

    HWND otherProgram = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const std::string block = dropBlock(fileCount);
    std::vector<double> captures, floors, copies;
    size_t lines = 0, textLength = 0;
    if (putOnClipboard(otherProgram, block)) {
        for (int round = -1; round < rounds; ++round) {  // round -1 warms up
            const double t0 = benchSeconds();
            const std::optional<FoundPaths> found = findClipboardFileList(options);
            const double t1 = benchSeconds();
            const int names = walkOnce(block);
            const double t2 = benchSeconds();
            if (!found || names != fileCount || round < 0) continue;
            const double t3 = benchSeconds();
            const std::wstring entryText = found->text;  // what the new history entry holds
            copies.push_back(benchSeconds() - t3);
            lines = static_cast<size_t>(std::count(found->text.begin(), found->text.end(), L'\n')) + 1;
            textLength = found->text.size();
            captures.push_back(t1 - t0);
            floors.push_back(t2 - t1);
        }
    }
    const double byIndex = queryByIndex(otherProgram, dropBlock(fileCount / 10));
    DestroyWindow(otherProgram);
    removeBenchFolder(folder);

    const size_t measured = captures.size();
    const double capture = median(captures), floor = median(floors);
    benchDetail("%zu of %d reads made %zu path lines, %zu characters, from a block of %zu bytes", measured, rounds,
                lines, textLength, block.size());
    benchDetail("reading the list %.3f ms, walking the block once %.3f ms (medians)", capture * 1000, floor * 1000);
    benchDetail("outside the figure: copying the text into a new entry %.3f ms (fresh memory faults in page by page)",
                median(copies) * 1000);
    benchDetail("asking for the names one by one by index, %d files: %.1f ms", fileCount / 10, byIndex * 1000);
    if (measured != static_cast<size_t>(rounds) || lines != static_cast<size_t>(fileCount) || floor <= 0)
        return {"capture_file_list", std::nan(""), 2.0};
    return {"capture_file_list", capture / floor, 2.0};
}
TINDRAL_BENCH("capture_file_list", fileListCapture);

}  // namespace
