/*
 * Carries a running CRC state from call to call, so a file delivered in pieces gives the same
 * checksum as one block. The lookup tables are built on first use and shared by later calls. Whole
 * files go through the same class, in file order.
 */
#include "wfx/core/crc32.h"

#include "wfx/core/file_pieces.h"

#include <array>
#include <cstring>

namespace {

constexpr uint64_t maxCrcFileBytes = 4294967294ull;

// Eight tables for reading eight bytes per step ("slicing by eight"): table
// k gives the CRC of a byte followed by k zero bytes. Table 0 is the classic
// byte-at-a-time table.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

const CrcTables& crcTables() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        // Table k is made from table k - 1 by appending one zero byte, so the tables must be
        // filled in this order.
        for (size_t k = 1; k < t.size(); ++k)
            for (uint32_t n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
        return t;
    }();
    return tables;
}

}  // namespace

void Crc32::add(const void* bytes, size_t size) {
    const CrcTables& t = crcTables();
    const auto* p = static_cast<const unsigned char*>(bytes);
    uint32_t c = state_;
    for (; size >= 8; p += 8, size -= 8) {
        uint32_t low = 0;
        uint32_t high = 0;
        std::memcpy(&low, p, 4);  // Windows runs little-endian only
        std::memcpy(&high, p + 4, 4);
        // The state so far mixes only into the first four bytes. Byte 0 has seven bytes after it
        // and uses table 7; byte 7 uses table 0.
        low ^= c;
        c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
            t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; size > 0; ++p, --size) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    state_ = c;
}

uint32_t crc32Of(const void* bytes, size_t size) {
    Crc32 crc;
    crc.add(bytes, size);
    return crc.value();
}

std::optional<uint32_t> crc32OfFile(const std::wstring& path) {
    const std::optional<uint64_t> size = fileSizeOf(path);
    if (!size || *size < 1 || *size > maxCrcFileBytes) return std::nullopt;
    Crc32 crc;
    // A file that shrank since its size was taken gives nothing here.
    if (!readFilePieces(path, *size, [&](const unsigned char* piece, size_t length) { crc.add(piece, length); }))
        return std::nullopt;
    return crc.value();
}
