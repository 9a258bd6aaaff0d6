// The picture linked to an entry: the ".image" file beside the entry's copy
// that names it, and the preview window that shows it.
#pragma once
#include <windows.h>

#include <string>

#include "shared/bitmap_file.h"
#include "wlx/lister_window.h"

// Sidecars longer than this name no path and are ignored.
constexpr unsigned long long maxImageSidecarBytes = 128 * 1024;

// The image path named by `<filePath>.image` (UTF-8, taken as it stands);
// empty when the file is missing, unreadable, empty or too long.
std::wstring readImageSidecar(const std::wstring& filePath);

// Whether a click on the preview may hand the path to the shell: only a
// file with the extension ".bmp", compared without regard to case. The
// sidecar lies in a folder any program can write, so nothing else is opened.
bool isOpenablePreviewPath(const std::wstring& imagePath);

// Replaces the record's picture with the one its sidecar names, if that
// loads as a bitmap; the record keeps the path only when it may be opened.
void loadPreviewImage(ListerWindow& record);

LRESULT CALLBACK previewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
