// BMP files on disk for drawing: the first bytes of a file, and the check
// that a picture's headers and pixel rows are whole before the system's
// loader sees the file. The viewer's preview and the drive's thumbnails both
// refuse a damaged picture this way instead of handing it to LoadImageW.
#pragma once
#include <optional>
#include <string>

// The first bytes of a file (at most maxBytes) and its whole size.
struct FileStart {
    std::string bytes;
    unsigned long long size = 0;
};

// Nothing when the file cannot be opened (every sharing mode is allowed),
// its size cannot be taken, or the first bytes cannot be read.
std::optional<FileStart> readFileStart(const std::wstring& path, unsigned long long maxBytes);

// Headers, colour tables and masks of a BMP file come before its pixels and
// take far less than this.
constexpr unsigned long long maxBitmapHeaderBytes = 64 * 1024;

// Whether a BMP file, given by its first bytes (at least its headers, colour
// table and masks) and its whole size, is one that can be drawn: headers a
// picture can be drawn from (bmpDrawLayout), and every pixel row present.
bool isCompleteBitmapFile(const std::string& start, unsigned long long fileSize);

// isCompleteBitmapFile over the file at `path`; false when it cannot be read.
bool isCompleteBitmapFileOnDisk(const std::wstring& path);
