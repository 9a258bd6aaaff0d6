/*
 * Takes pictures of windows through GDI and turns them into packed RGB bytes that can be read by
 * pixel, counted by colour or written out as PNG. Both capture functions measure the window, force
 * a repaint and run the same copy routine, first from a device context and then through
 * PrintWindow if the first picture is empty or black. An empty Capture is the failure value
 * throughout; saving turns it into an error message.
 */
#include "host/window_capture.h"

#include <unordered_map>
#include <unordered_set>

#include <shlobj.h>

#include "host/commands.h"
#include "host/output.h"
#include "host/png_writer.h"
#include "host/script_syntax.h"
#include "shared/win_handles.h"

namespace {

constexpr size_t kColourCountLimit = 100000;

// The result of creating the folder is ignored, because an existing folder is reported as an error
// too; whether CreateFileW succeeds decides. A write that stores fewer bytes than asked counts as
// failure.
bool writeWholeFile(const std::wstring& path, const std::string& bytes) {
    const size_t cut = path.find_last_of(L"\\/");
    if (cut != std::wstring::npos) SHCreateDirectoryExW(nullptr, path.substr(0, cut).c_str(), nullptr);
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

enum class CopyBy { ClientDc, PrintClient, WindowDc, PrintWindow };

// Copies the client area (or the whole window) into a top-down 32-bit DIB by
// BitBlt from the window's DC, or with PrintWindow. Empty on failure.
Capture copyWindowArea(HWND window, int width, int height, CopyBy by) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueMemoryDc memory(CreateCompatibleDC(nullptr));
    if (!bitmap || !memory || !bits) return {};
    const HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
    bool copied;
    if (by == CopyBy::PrintClient || by == CopyBy::PrintWindow) {
        copied = PrintWindow(window, memory.get(), by == CopyBy::PrintClient ? PW_CLIENTONLY : 0) != FALSE;
    } else {
        // Each DC has its origin at the corner of its own area, client or whole window, so both
        // copies can start at 0, 0.
        const HDC source = by == CopyBy::ClientDc ? GetDC(window) : GetWindowDC(window);
        copied = source && BitBlt(memory.get(), 0, 0, width, height, source, 0, 0, SRCCOPY);
        if (source) ReleaseDC(window, source);
    }
    // GDI may batch drawing calls; the flush finishes them before the bitmap's memory is read
    // directly.
    GdiFlush();
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back before
    // the owners clean up.
    SelectObject(memory.get(), old);
    if (!copied) return {};
    Capture capture;
    capture.width = width;
    capture.height = height;
    capture.rgb.resize(static_cast<size_t>(width) * height * 3);
    const auto* pixels = static_cast<const unsigned char*>(bits);  // blue, green, red, unused
    // Rows of 32-bit pixels need no padding, so pixel i starts at byte i * 4 across the whole
    // picture.
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        capture.rgb[i * 3] = static_cast<char>(pixels[i * 4 + 2]);
        capture.rgb[i * 3 + 1] = static_cast<char>(pixels[i * 4 + 1]);
        capture.rgb[i * 3 + 2] = static_cast<char>(pixels[i * 4]);
    }
    return capture;
}

// True for an empty capture as well, since no non-zero byte is found.
bool allBlack(const Capture& capture) {
    return capture.rgb.find_first_not_of('\0') == std::string::npos;
}

// Reads unsigned bytes so that values above 127 stay positive. The caller keeps the index below
// rgb.size() / 3. Red lands in the low byte: 1, 2, 3 gives 0x030201.
uint32_t packed(const Capture& capture, size_t pixel) {
    const auto* p = reinterpret_cast<const unsigned char*>(capture.rgb.data()) + pixel * 3;
    return RGB(p[0], p[1], p[2]);
}

}  // namespace

COLORREF Capture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    // In a picture 10 pixels wide, x = 2 and y = 1 give index 12.
    return packed(*this, static_cast<size_t>(y) * width + x);
}

Capture captureClientArea(HWND window) {
    RECT area{};
    if (!IsWindow(window) || !GetClientRect(window, &area) || area.right <= 0 || area.bottom <= 0) return {};
    // RDW_UPDATENOW has the painting done before the call returns, so the copy below does not read
    // stale content.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Capture capture = copyWindowArea(window, area.right, area.bottom, CopyBy::ClientDc);
    // A window that really is black takes this path too, and the second result replaces the first
    // even if it is empty.
    if (capture.empty() || allBlack(capture)) capture = copyWindowArea(window, area.right, area.bottom, CopyBy::PrintClient);
    return capture;
}

Capture captureWindow(HWND window) {
    RECT box{};
    if (!IsWindow(window) || !GetWindowRect(window, &box) || box.right <= box.left || box.bottom <= box.top) return {};
    // GetWindowRect gives screen coordinates, so the size is a difference, unlike the client
    // rectangle, which starts at 0, 0.
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Capture capture = copyWindowArea(window, width, height, CopyBy::WindowDc);
    if (capture.empty() || allBlack(capture)) capture = copyWindowArea(window, width, height, CopyBy::PrintWindow);
    return capture;
}

void saveCapture(const Capture& capture, const std::wstring& path) {
    if (capture.empty()) return printError("cannot capture the window");
    const std::string saved = saveCaptureAsPng(capture, path);
    if (saved.empty()) return printError("cannot write " + utf8FromWide(path));
    writeLine(saved);
}

// Gives CLR_INVALID for an empty capture. On a tie the winner depends on the map's unspecified
// order.
COLORREF mostFrequentColour(const Capture& capture) {
    std::unordered_map<uint32_t, size_t> counts;
    const size_t pixels = capture.rgb.size() / 3;
    for (size_t i = 0; i < pixels; ++i) ++counts[packed(capture, i)];
    COLORREF best = CLR_INVALID;
    size_t bestCount = 0;
    for (const auto& [colour, count] : counts) {
        if (count > bestCount) best = colour, bestCount = count;
    }
    return best;
}

size_t distinctColours(const Capture& capture, size_t limit) {
    std::unordered_set<uint32_t> seen;
    const size_t pixels = capture.rgb.size() / 3;
    // The limit is tested before each insert, so the result never exceeds it.
    for (size_t i = 0; i < pixels && seen.size() < limit; ++i) seen.insert(packed(capture, i));
    return seen.size();
}

std::string saveCaptureAsPng(const Capture& capture, const std::wstring& path) {
    const std::string png =
        encodePng(static_cast<uint32_t>(capture.width), static_cast<uint32_t>(capture.height), capture.rgb);
    if (png.empty() || !writeWholeFile(path, png)) return {};
    return "saved " + std::to_string(capture.width) + "x" + std::to_string(capture.height) + " colours " +
           std::to_string(distinctColours(capture, kColourCountLimit));
}
