// The cost of capturing one copied 1920x1080 picture of 32 bits (about 8 MB),
// from the clipboard notification to the return of the capture chain,
// against the one piece of work no capture can avoid: its BMP file's bytes,
// prepared beforehand, written to a new file with the same atomic replace.
#include "bench.h"

#include "shared/win_handles.h"
#include "wfx/capture/background_window.h"
#include "wfx/capture/lookout_state.h"
#include "shared/bmp_image.h"
#include "wfx/capture/image_capture.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/storage.h"

#include <cstring>

namespace {

constexpr int32_t pictureWidth = 1920;
constexpr int32_t pictureHeight = 1080;
constexpr int rounds = 21;  // 22 pictures with the warm-up stay below the default 200 MiB: no evictions

// A CF_DIB block of the picture; every round's pixels differ.
std::vector<uint8_t> pictureDib(int round) {
    const size_t pixels = size_t{pictureWidth} * pictureHeight;
    std::vector<uint8_t> dib(40 + 4 * pixels);
    auto put = [&](size_t offset, uint32_t value) { std::memcpy(&dib[offset], &value, sizeof value); };
    put(0, 40);
    put(4, pictureWidth);
    put(8, pictureHeight);
    dib[12] = 1;
    dib[14] = 32;
    uint32_t state = 2166136261u ^ static_cast<uint32_t>(round);
    for (size_t i = 0; i < pixels; ++i) {
        if (i % 64 == 0) state = state * 1103515245u + 12345u;  // a screenshot has runs of equal pixels
        put(40 + 4 * i, state >> 8);
    }
    return dib;
}

// Another program's copy: a window of this process that is not Lookout's.
bool copyPicture(HWND window, const std::vector<uint8_t>& dib) {
    return benchCopyToClipboard(window, CF_DIB, dib.data(), dib.size());
}

BenchResult imageCapture() {
    const std::wstring folder = benchFolder(L"image");
    setPluginFolderForTesting(folder);
    HANDLE ini = CreateFileW((folder + L"Tindral.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const char settings[] = "[image_capture]\r\nFishImage=1\r\n";
    DWORD written = 0;
    WriteFile(ini, settings, sizeof(settings) - 1, &written, nullptr);
    CloseHandle(ini);
    resetSettingsCache();
    store() = EntryStore{};

    createBackgroundWindow();
    HWND lookoutWindow = backgroundWindow();
    // The notification is delivered by hand below, timed; the real ones
    // would run the chain a second time outside the measurement.
    RemoveClipboardFormatListener(lookoutWindow);
    HWND otherProgram = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);

    std::vector<double> captures, floors, reads;
    size_t fileBytes = 0;
    std::vector<uint8_t> file;  // kept from round to round, as the capture keeps its buffer
    for (int round = -1; round < rounds; ++round) {  // round -1 warms up
        const std::vector<uint8_t> dib = pictureDib(round);
        bmpFileFromDib(dib.data(), dib.size(), file);
        if (!copyPicture(otherProgram, dib)) continue;
        const uint32_t expectedId = store().nextId;
        const std::wstring floorPath = screenshotPath(1000000 + static_cast<uint32_t>(round + 1));

        // The floor: the same bytes into a new file through the same replace.
        // Floor and capture take turns at going first, so that neither
        // always meets the other's data still being flushed.
        double floorTime = 0;
        auto writeFloor = [&] {
            const double start = benchSeconds();
            writeFileAtomic(floorPath, file.data(), file.size());
            floorTime = benchSeconds() - start;
        };
        if (round % 2 == 0) writeFloor();
        const double t0 = benchSeconds();
        SendMessageW(lookoutWindow, WM_CLIPBOARDUPDATE, 0, 0);
        const double t1 = benchSeconds();
        if (round % 2 != 0) writeFloor();  // kept like the screenshot: both leave the same to flush
        if (store().screenshots.empty() || store().screenshots.front().id != expectedId) continue;

        // The system's own share: handing the 8 MB block out of the clipboard.
        const double t4 = benchSeconds();
        if (OpenClipboard(otherProgram)) {
            LockedGlobal locked(GetClipboardData(CF_DIB));
            CloseClipboard();
        }
        const double t5 = benchSeconds();

        if (round < 0) continue;
        fileBytes = file.size();
        captures.push_back(t1 - t0);
        floors.push_back(floorTime);
        reads.push_back(t5 - t4);
    }
    DestroyWindow(otherProgram);
    const size_t stored = store().screenshots.size();
    store() = EntryStore{};
    removeBenchFolder(folder);

    const double capture = median(captures), floor = median(floors), read = median(reads);
    benchDetail("%zu of %d pictures captured, %zu screenshots kept; files of %zu bytes", captures.size(), rounds,
                stored, fileBytes);
    benchDetail("capture %.2f ms, writing the file alone %.2f ms (medians); of the capture, the system's "
                "GetClipboardData of the block takes %.2f ms",
                capture * 1000, floor * 1000, read * 1000);
    return {"image_capture", floor > 0 ? capture / floor : 0, 2.0};
}
TINDRAL_BENCH("image_capture", imageCapture);

}  // namespace
