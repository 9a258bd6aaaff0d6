// The CRC-32 of images and the short memory of images the plug-in itself put
// into circulation.
#include "wfx/capture/recent_images.h"
#include "support/scoped_fake.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Crc32Test, MatchesTheStandardCheckValues) {
    struct Case {
        std::string bytes;
        uint32_t crc;
    };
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

TEST(Crc32Test, PiecesGiveTheCrcOfTheWhole) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7 + 3);
    Crc32 pieces;
    pieces.add(bytes.data(), 1);
    pieces.add(bytes.data() + 1, 0);
    pieces.add(bytes.data() + 1, 500);
    pieces.add(bytes.data() + 501, bytes.size() - 501);
    EXPECT_EQ(pieces.value(), crc32Of(bytes.data(), bytes.size()));
}

TEST(RecentImageWritesTest, KeepsTheEightNewestOldestFirst) {
    std::deque<RecentImageWrite> writes;
    for (uint32_t n = 1; n <= 10; ++n) rememberImageWriteAt(writes, n * 100, 5000 + n);
    ASSERT_EQ(writes.size(), maxRecentImageWrites);
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].checksum, (i + 3) * 100);
        EXPECT_EQ(writes[i].timeMs, 5000 + i + 3);
    }
    EXPECT_FALSE(imageRecentlyWrittenAt(writes, 100, 5011)) << "the oldest records were dropped";
    EXPECT_TRUE(imageRecentlyWrittenAt(writes, 300, 5011));
}

TEST(RecentImageWritesTest, AnImageCountsForLessThanTwentySeconds) {
    const uint64_t at = 13'000'000'000'000ull;
    std::deque<RecentImageWrite> writes;
    rememberImageWriteAt(writes, 0xCAFEu, at);
    struct Case {
        uint32_t checksum;
        uint64_t now;
        bool recent;
    };
    const Case cases[] = {
        {0xCAFEu, at, true},
        {0xCAFEu, at + 5000, true},
        {0xCAFEu, at + 19999, true},
        {0xCAFEu, at + 20000, false},
        {0xCAFEu, at + 25000, false},
        {0xCAFEu, at - 1, false},  // recorded "later" than now: the clock went back
        {0xCAFFu, at + 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(imageRecentlyWrittenAt(writes, c.checksum, c.now), c.recent) << c.checksum << " at +"
                                                                               << static_cast<long long>(c.now - at);
    }
}

uint64_t fakeNow = 0;
uint64_t fakeClock() { return fakeNow; }

TEST(RecentImageWritesTest, ProcessWideListFollowsTheInstalledClock) {
    recentImageWrites().clear();
    {
        setImageWriteClockForTesting(fakeClock);
        const ScopeExit restoreClock([] { setImageWriteClockForTesting(nullptr); });
        fakeNow = 1'000'000;
        rememberImageWrite(77);
        ASSERT_EQ(recentImageWrites().size(), 1u);
        EXPECT_EQ(recentImageWrites().back().timeMs, 1'000'000u);
        fakeNow += 5000;
        EXPECT_TRUE(imageRecentlyWritten(77));
        EXPECT_FALSE(imageRecentlyWritten(78));
        fakeNow += 20000;
        EXPECT_FALSE(imageRecentlyWritten(77));
    }
    FILETIME system{};
    GetSystemTimeAsFileTime(&system);
    const uint64_t systemMs = ((static_cast<uint64_t>(system.dwHighDateTime) << 32) | system.dwLowDateTime) / 10000;
    EXPECT_LE(systemMs, imageWriteNowMs());
    EXPECT_LT(imageWriteNowMs() - systemMs, 5000u) << "the system clock counts milliseconds since 1601";
    recentImageWrites().clear();
}

}  // namespace
