// Reading a file front to back in pieces, for checksums over files of any
// size without holding them whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The size of the file; nothing when it cannot be opened (read sharing) or
// its size cannot be taken.
std::optional<uint64_t> fileSizeOf(const std::wstring& path);

// Hands the first `length` bytes of the file to `take`, in order, in pieces
// of at most 1 MiB. False when the file cannot be opened or holds fewer
// bytes; `take` may then have seen a part of them.
bool readFilePieces(const std::wstring& path, uint64_t length,
                    const std::function<void(const unsigned char* piece, size_t size)>& take);
