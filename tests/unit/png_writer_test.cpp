// The host stand-in's PNG writer, checked against an independent decoder:
// Python's zlib on the Linux side reads every file back, so a wrong CRC,
// Adler-32 or stored-block length fails here rather than in a picture
// viewer later.
#include "host/png_writer.h"
#include "support/host_session.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks signature, chunk order and CRCs, decompresses the image data and
// writes the pixel rows without their filter bytes to argv[2]; prints
// "ok <width> <height> <blocks>" with the number of deflate blocks.
const char* const kDecoder = R"PY(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'signature'
pos, chunks, idat = 8, [], b''
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    crc, = struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])
    assert zlib.crc32(kind + body) & 0xFFFFFFFF == crc, 'crc of ' + kind.decode()
    chunks.append(kind)
    if kind == b'IDAT':
        idat += body
    pos += 12 + length
assert chunks[0] == b'IHDR' and chunks[-1] == b'IEND', chunks
width, height, depth, colour, method, filtering, interlace = struct.unpack('>IIBBBBB', data[16:29])
assert (depth, colour, method, filtering, interlace) == (8, 2, 0, 0, 0)
stream = zlib.decompressobj()
raw = stream.decompress(idat)
assert stream.eof and not stream.unused_data, 'zlib stream end'
# Walk the stored blocks: each header byte, LEN and NLEN, and BFINAL only on the last.
blocks, at = 0, 2
while True:
    final = idat[at] & 1
    assert idat[at] >> 1 == 0, 'stored block type'
    size, inverse = struct.unpack('<HH', idat[at + 1:at + 5])
    assert size ^ inverse == 0xFFFF, 'NLEN'
    at += 5 + size
    blocks += 1
    if final:
        break
assert at + 4 == len(idat), 'data after the final block'
row = width * 3 + 1
assert len(raw) == row * height
assert all(raw[r * row] == 0 for r in range(height)), 'filter bytes'
open(sys.argv[2], 'wb').write(b''.join(raw[r * row + 1:(r + 1) * row] for r in range(height)))
print('ok', width, height, blocks)
)PY";

std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

struct PngCase {
    uint32_t width;
    uint32_t height;
    int blocks;  // (3 x width + 1) x height bytes of image data in blocks of 65,535
};

class PngWriterTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngWriterTest, DecodesToTheSamePixels) {
    const PngCase c = GetParam();
    const std::string rgb = pattern(size_t{c.width} * c.height * 3);
    TempFolder folder;
    ASSERT_TRUE(folder.writeBytes(L"picture.png", encodePng(c.width, c.height, rgb)));
    ASSERT_TRUE(folder.writeText(L"decode.py", std::string(kDecoder)));
    const LinuxCommandResult decoded =
        runLinuxCommand("/usr/bin/python3 '" + wineToLinux(folder.file(L"decode.py")) + "' '" +
                        wineToLinux(folder.file(L"picture.png")) + "' '" + wineToLinux(folder.file(L"pixels")) + "'");
    ASSERT_EQ(decoded.exitCode, 0) << decoded.output;
    EXPECT_EQ(decoded.output, "ok " + std::to_string(c.width) + " " + std::to_string(c.height) + " " +
                                  std::to_string(c.blocks) + "\n");
    EXPECT_TRUE(folder.readBytes(L"pixels") == rgb) << "the pixels read back differ";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngWriterTest,
                         ::testing::Values(PngCase{1, 1, 1},        // 4 bytes
                                           PngCase{1456, 15, 1},    // exactly 65,535 bytes: one full block
                                           PngCase{85, 256, 2},     // 65,536 bytes: one byte spills over
                                           PngCase{100, 233, 2},    // 70,133 bytes
                                           PngCase{700, 500, 17})); // a viewer window: 1,050,500 bytes

TEST(PngWriter, RefusesSizesThatDoNotMatchThePixels) {
    EXPECT_EQ(encodePng(2, 2, std::string(11, '\0')), "");
    EXPECT_EQ(encodePng(0, 5, std::string()), "");
    EXPECT_EQ(encodePng(0x80000000u, 1, std::string()), "");
    EXPECT_NE(encodePng(2, 2, std::string(12, '\0')), "");
}

TEST(PngWriter, ChecksumsMatchTheirPublishedValues) {
    const std::string text = "123456789";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    EXPECT_EQ(crc32Update(0, bytes, text.size()), 0xCBF43926u);
    EXPECT_EQ(adler32Update(1, bytes, text.size()), 0x091E01DEu);
    // Continuing a checksum over a second piece gives the checksum of the whole.
    EXPECT_EQ(crc32Update(crc32Update(0, bytes, 4), bytes + 4, 5), 0xCBF43926u);
}

}  // namespace
