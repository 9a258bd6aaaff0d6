/*
 * Finds the picture linked to an entry, loads it and paints it in the preview window.
 * loadPreviewImage reads the path from the sidecar and fills the record's bitmap and, for an
 * openable path, its imagePath. The window procedure later fetches that record through the parent
 * container, paints the bitmap and hands imagePath to the shell on a click. Painting and clicking
 * thus depend on the preview being a direct child of the container.
 */
#include "wlx/image_preview.h"

#include <shellapi.h>

#include <optional>

#include "shared/bitmap_file.h"
#include "shared/utf8_text.h"
#include "shared/win_handles.h"
#include "wlx/editor.h"
#include "wlx/lister_layout.h"

std::wstring readImageSidecar(const std::wstring& filePath) {
    const std::optional<FileStart> read = readFileStart(filePath + L".image", maxImageSidecarBytes);
    // A sidecar of 131072 bytes still passes; one of 131073 is ignored as a whole, not cut to a
    // partial path.
    if (!read || read->size == 0 || read->size > maxImageSidecarBytes) return std::wstring();
    std::wstring path;
    if (!wideFromCodePage(CP_UTF8, 0, read->bytes.data(), read->bytes.size(), path)) return std::wstring();
    return path;
}

bool isOpenablePreviewPath(const std::wstring& imagePath) {
    // Without this check the subtraction below would wrap around for a shorter path and substr
    // would throw.
    if (imagePath.size() < 4) return false;
    const std::wstring extension = imagePath.substr(imagePath.size() - 4);
    return CompareStringOrdinal(extension.c_str(), 4, L".bmp", 4, TRUE) == CSTR_EQUAL;
}

void loadPreviewImage(ListerWindow& record) {
    // Both fields are cleared first, so that each early return below leaves no picture or path of
    // the previous entry.
    record.previewBitmap.reset();
    record.imagePath.clear();
    const std::wstring path = readImageSidecar(record.filePath);
    // An embedded NUL would end c_str() early, and the path loaded would differ from the one whose
    // extension is checked.
    if (path.empty() || path.find(L'\0') != std::wstring::npos) return;
    if (!isCompleteBitmapFileOnDisk(path)) return;
    record.previewBitmap.reset(static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    // A bitmap under another extension is still shown, but with imagePath empty a click does
    // nothing.
    if (record.previewBitmap && isOpenablePreviewPath(path)) record.imagePath = path;
}

namespace {
ListerWindow* recordOfPreview(HWND preview) {
    return listerWindowOf(GetParent(preview));
}

// Draws the whole bitmap into `to` of the target, scaled with halftoning.
void drawScaled(HDC target, const RECT& to, HBITMAP bitmap, const BITMAP& info) {
    UniqueMemoryDc source(CreateCompatibleDC(target));
    if (!source) return;
    // Declared after the memory DC and so destroyed before it.
    const SelectedObject selected(source.get(), bitmap);
    if (!selected.selected()) return;
    SetStretchBltMode(target, HALFTONE);
    // Windows requires the brush origin to be set after choosing HALFTONE, else the brush pattern
    // can be misaligned.
    SetBrushOrgEx(target, 0, 0, nullptr);
    StretchBlt(target, to.left, to.top, to.right - to.left, to.bottom - to.top, source.get(), 0, 0, info.bmWidth,
               info.bmHeight, SRCCOPY);
}

// Paints into a memory bitmap first, then copies it to the window at once.
void paintPreview(HWND window) {
    const PaintDc paint(window);
    if (!paint.dc()) return;
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right, height = client.bottom;
    const ListerWindow* record = recordOfPreview(window);
    UniqueMemoryDc buffer(CreateCompatibleDC(paint.dc()));
    // At least 1 x 1, because a zero size would make CreateCompatibleBitmap return a monochrome
    // bitmap.
    UniqueBitmap canvas(CreateCompatibleBitmap(paint.dc(), width > 1 ? width : 1, height > 1 ? height : 1));
    if (!buffer || !canvas) return;
    const SelectedObject selected(buffer.get(), canvas.get());
    if (!selected.selected()) return;
    UniqueBrush background(CreateSolidBrush(listerColours(record && record->editMode).Background));
    const RECT all{0, 0, width, height};
    if (background) FillRect(buffer.get(), &all, background.get());
    if (record && record->previewBitmap) {
        BITMAP info{};
        if (GetObjectW(record->previewBitmap.get(), sizeof(info), &info)) {
            // previewTarget may leave margins around the picture; they show the background filled
            // in above.
            drawScaled(buffer.get(), previewTarget(width, height, info.bmWidth, info.bmHeight),
                       record->previewBitmap.get(), info);
        }
    }
    BitBlt(paint.dc(), 0, 0, width, height, buffer.get(), 0, 0, SRCCOPY);
}

LRESULT handlePreviewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        // The picture is scaled to the window, so a new size changes all of it, not just the
        // uncovered strip.
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_PAINT:
        paintPreview(window);
        return 0;
    case WM_SETCURSOR:
        // The preview class is registered without a cursor, so the hand is set here.
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    case WM_ERASEBKGND:
        // Reports the background as erased: paintPreview covers the whole client area, and erasing
        // first would flicker.
        return 1;
    case WM_LBUTTONUP: {
        const ListerWindow* record = recordOfPreview(window);
        if (record && !record->imagePath.empty() && isOpenablePreviewPath(record->imagePath)) {
            ShellExecuteW(nullptr, L"open", record->imagePath.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        }
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
}  // namespace

LRESULT CALLBACK previewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return handlePreviewMessage(window, message, wParam, lParam);
    } catch (...) {
        // A C++ exception must not leave a window procedure and unwind through the system code
        // that called it.
        return 0;
    }
}
