/*
 * Reads the start of a file together with its full size, so that a bitmap can be judged complete
 * without loading its pixels. The headers are checked by bmpDrawLayout, and the pixel rows are
 * then compared with the file size alone.
 */
#include "shared/bitmap_file.h"

#include "shared/bmp_image.h"
#include "shared/win_handles.h"

std::optional<FileStart> readFileStart(const std::wstring& path, unsigned long long maxBytes) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    if (!SetFilePointerEx(file.get(), LARGE_INTEGER{}, &size, FILE_END) || size.QuadPart < 0) return std::nullopt;
    // Finding the size moved the file pointer to the end; reading has to start from the front
    // again.
    if (!SetFilePointerEx(file.get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return std::nullopt;
    FileStart start;
    start.size = static_cast<unsigned long long>(size.QuadPart);
    start.bytes.resize(static_cast<size_t>(start.size < maxBytes ? start.size : maxBytes));
    DWORD read = 0;
    if (!ReadFile(file.get(), start.bytes.data(), static_cast<DWORD>(start.bytes.size()), &read, nullptr) ||
        read != start.bytes.size()) {
        return std::nullopt;
    }
    return start;
}

bool isCompleteBitmapFile(const std::string& start, unsigned long long fileSize) {
    if (start.size() > fileSize) return false;
    const auto* image = reinterpret_cast<const uint8_t*>(start.data());
    const std::optional<BmpDrawLayout> layout = bmpDrawLayout(image, start.size());
    // The subtraction cannot wrap: the offset lies inside the start, which is no longer than the
    // file. A 3x2 picture of 24 bits has 12-byte rows, so with offset 54 it needs 78 bytes.
    return layout && fileSize - layout->pixelOffset >= dibPixelBytes(layout->header);
}

bool isCompleteBitmapFileOnDisk(const std::wstring& path) {
    const std::optional<FileStart> start = readFileStart(path, maxBitmapHeaderBytes);
    return start && isCompleteBitmapFile(start->bytes, start->size);
}
