// A small PNG encoder for the stand-in's window captures: 8-bit RGB, no
// filtering, the image data in uncompressed ("stored") deflate blocks. Pure
// functions, no Windows calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320), continuing `crc`
// (0 to start).
uint32_t crc32Update(uint32_t crc, const unsigned char* data, size_t size);

// Adler-32 as zlib defines it, continuing `adler` (1 to start).
uint32_t adler32Update(uint32_t adler, const unsigned char* data, size_t size);

// The zlib stream of `data` in stored blocks of at most 65,535 bytes each,
// the last one marked final (an empty input gives one empty final block).
std::string zlibStored(const std::string& data);

// The PNG file of a width x height picture whose rows are given top to
// bottom as `rgb` (3 bytes a pixel, no padding). Returns an empty string
// when the sizes are zero, beyond 0x7FFFFFFF or do not match `rgb`.
std::string encodePng(uint32_t width, uint32_t height, const std::string& rgb);
