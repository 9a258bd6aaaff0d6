// The small helpers at the bottom of the file-system plug-in: the CRC-32 and
// the content hash of pictures, files read in pieces, FILETIME as a number.
#include "support/temp_folder.h"
#include "wfx/core/content_hash.h"
#include "wfx/core/crc32.h"
#include "wfx/core/file_pieces.h"
#include "wfx/core/file_time.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the checksum, hash, file-reading and time helpers against fixed values and against each
// other. The CRC-32 of a whole buffer is tied to known values first; it then serves as the
// reference for a CRC added up in pieces and for the CRC of a file. The file tests write their own
// data through a fixture that holds a temporary folder, and also ask for a file that was never
// written.
TEST(Crc32Test, MatchesTheStandardCheckValues) {
    struct Case {
        std::string bytes;
        uint32_t crc;
    };
    // The zero-byte row needs its explicit length: a string built from the literal alone would end
    // at the first zero byte and repeat the empty row.
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string("\0\0\0\0", 4), 0x2144DF1Cu},
        {std::string("\xFF\xFF\xFF\xFF", 4), 0xFFFFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(crc32Of(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;
}

// Every length from 0 to 40 in pieces of every split: the eight-byte steps
// and the byte-at-a-time tail meet at each position.
TEST(Crc32Test, PiecesGiveTheCrcOfTheWhole) {
    std::string bytes;
    // The factor 7 is odd, so the 40 bytes all differ even after the cast cuts them to eight bits
    // (i = 37 gives 262, stored as 6). A skipped or swapped byte therefore changes the data.
    for (int i = 0; i < 40; ++i) bytes += static_cast<char>(i * 7 + 3);
    for (size_t length = 0; length <= bytes.size(); ++length) {
        const uint32_t whole = crc32Of(bytes.data(), length);
        // Split 0 and split == length make one of the two pieces empty, so adding nothing must
        // leave the running value as it was.
        for (size_t split = 0; split <= length; ++split) {
            Crc32 pieces;
            pieces.add(bytes.data(), split);
            pieces.add(bytes.data() + split, length - split);
            EXPECT_EQ(pieces.value(), whole) << length << " split at " << split;
        }
    }
}

TEST(ContentHashTest, IsSixtyFourBitFnv1a) {
    struct Case {
        std::string bytes;
        uint64_t hash;
    };
    const Case cases[] = {
        {"", 0xCBF29CE484222325ull},  // the offset basis
        {"a", 0xAF63DC4C8601EC8Cull},
        {"foobar", 0x85944171F73967E8ull},
        {std::string("\0", 1), 0xAF63BD4C8601B7DFull},
    };
    for (const Case& c : cases) EXPECT_EQ(contentHashOf(c.bytes.data(), c.bytes.size()), c.hash) << c.bytes;

    // Fed as "foo", nothing and "bar", the running hash must reach the table's value for "foobar";
    // the empty piece must not disturb it.
    ContentHash pieces;
    pieces.add("foo", 3);
    pieces.add("", 0);
    pieces.add("bar", 3);
    EXPECT_EQ(pieces.value(), 0x85944171F73967E8ull);
}

// GoogleTest builds a new fixture object for each test, so each one writes the files it needs
// itself.
class FileHelpersTest : public ::testing::Test {
protected:
    std::wstring path(const wchar_t* name) const { return dir.path() + L"\\" + name; }
    TempFolder dir;
};

TEST_F(FileHelpersTest, PiecesCoverTheAskedBytesInOrder) {
    std::string bytes;
    // 1,048,576 + 12,345 = 1,060,921 bytes, enough for one full piece and a short second one.
    for (int i = 0; i < (1 << 20) + 12345; ++i) bytes += static_cast<char>(i * 31);
    ASSERT_TRUE(writeFileBytes(path(L"big.bin"), bytes));
    EXPECT_EQ(fileSizeOf(path(L"big.bin")), bytes.size());

    struct Case {
        uint64_t length;
        bool read;
        size_t pieces;
    };
    const Case cases[] = {
        {bytes.size(), true, 2},      // more than one piece of 1 MiB
        {1 << 20, true, 1},           // exactly one
        {10, true, 1},                // the start only
        {0, true, 0},
        {bytes.size() + 1, false, 1},  // the file is shorter: its last piece comes up short
    };
    for (const Case& c : cases) {
        std::string seen;
        size_t pieces = 0;
        // The callback may run before the read fails. With one byte too many asked for, the first
        // full piece is handed over, then the second finds 12,345 of 12,346 bytes and is not
        // delivered.
        const bool read = readFilePieces(path(L"big.bin"), c.length, [&](const unsigned char* piece, size_t size) {
            seen.append(reinterpret_cast<const char*>(piece), size);
            ++pieces;
        });
        EXPECT_EQ(read, c.read) << c.length;
        EXPECT_EQ(pieces, c.pieces) << c.length;
        if (c.read) {
            // Compared inside EXPECT_TRUE, so a mismatch reports the length rather than two
            // strings of about a megabyte.
            EXPECT_TRUE(seen == bytes.substr(0, c.length)) << c.length;
        }
    }
    // Asking for 0 bytes succeeds on an existing file but fails here, so a missing file is
    // reported even when nothing is to be read.
    EXPECT_FALSE(readFilePieces(path(L"absent.bin"), 0, [](const unsigned char*, size_t) {}));
    EXPECT_EQ(fileSizeOf(path(L"absent.bin")), std::nullopt);
}

TEST_F(FileHelpersTest, CrcOfAFileCoversItWhole) {
    std::string bytes;
    for (int i = 0; i < (1 << 20) + 12345; ++i) bytes += static_cast<char>(i * 31);
    ASSERT_TRUE(writeFileBytes(path(L"big.bin"), bytes));
    ASSERT_TRUE(writeFileBytes(path(L"empty.bin"), ""));
    EXPECT_EQ(crc32OfFile(path(L"big.bin")), crc32Of(bytes.data(), bytes.size()));
    // An empty file gives no value, although the CRC of empty data is 0. The caller cannot tell it
    // from a missing file by this result.
    EXPECT_EQ(crc32OfFile(path(L"empty.bin")), std::nullopt);
    EXPECT_EQ(crc32OfFile(path(L"absent.bin")), std::nullopt);
}

TEST(FileTimeTest, TicksAndBack) {
    struct Case {
        DWORD high, low;
        uint64_t ticks;
    };
    // The high half fills the upper 32 bits: {1, 0} is 0x100000000. The row with only the low half
    // set shows that its top bit must not spread into the high half.
    const Case cases[] = {
        {0, 0, 0},
        {0, 0xFFFFFFFFu, 0xFFFFFFFFull},
        {1, 0, 0x100000000ull},
        {0x01DA6B5Cu, 0x12345678u, 0x01DA6B5C12345678ull},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFFFFFFFFFull},
    };
    for (const Case& c : cases) {
        FILETIME time;
        time.dwHighDateTime = c.high;
        time.dwLowDateTime = c.low;
        EXPECT_EQ(ticksOf(time), c.ticks);
        const FILETIME back = fileTimeOfTicks(c.ticks);
        EXPECT_EQ(back.dwHighDateTime, c.high);
        EXPECT_EQ(back.dwLowDateTime, c.low);
    }
}

}  // namespace
