// The standard reflected CRC-32 (polynomial 0xEDB88320, initial value
// 0xFFFFFFFF, final complement): the checksum by which pictures the plug-in
// put into circulation are recognised.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The CRC-32 fed piece by piece.
class Crc32 {
public:
    void add(const void* bytes, size_t size);
    uint32_t value() const { return ~state_; }

private:
    uint32_t state_ = 0xFFFFFFFFu;
};

// The CRC-32 of one block of bytes.
uint32_t crc32Of(const void* bytes, size_t size);

// The CRC-32 of a whole file, read in pieces with read sharing. Nothing when
// the file cannot be opened or read completely, or is empty or larger than
// 4,294,967,294 bytes.
std::optional<uint32_t> crc32OfFile(const std::wstring& path);
