/*
 * Size and content are read through separate handles, so the caller carries the length from one
 * call to the other.
 */
#include "wfx/core/file_pieces.h"

#include "shared/win_handles.h"

#include <algorithm>
#include <vector>

namespace {
constexpr DWORD pieceBytes = 1 << 20;

UniqueFile openForReading(const std::wstring& path) {
    // Other readers are admitted, but the open fails while someone holds the file open for
    // writing.
    return UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}
}  // namespace

std::optional<uint64_t> fileSizeOf(const std::wstring& path) {
    UniqueFile file = openForReading(path);
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return std::nullopt;
    return static_cast<uint64_t>(size.QuadPart);
}

bool readFilePieces(const std::wstring& path, uint64_t length,
                    const std::function<void(const unsigned char* piece, size_t size)>& take) {
    UniqueFile file = openForReading(path);
    if (!file) return false;
    std::vector<unsigned char> piece(static_cast<size_t>(std::min<uint64_t>(length, pieceBytes)));
    // For 2,500,000 bytes the pieces are 1,048,576, 1,048,576 and 402,848; a length of 0 calls
    // nothing and succeeds once the file is open.
    for (uint64_t left = length; left > 0;) {
        const DWORD want = static_cast<DWORD>(std::min<uint64_t>(left, pieceBytes));
        DWORD read = 0;
        if (!ReadFile(file.get(), piece.data(), want, &read, nullptr) || read != want) return false;
        take(piece.data(), read);
        left -= read;
    }
    return true;
}
