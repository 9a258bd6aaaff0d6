// The short memory of images the plug-in itself put into circulation.
#include "wfx/capture/recent_images.h"
#include "support/scoped_fake.h"

#include "wfx/core/file_time.h"
#include "wfx/store/clock.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Ten records go in and the two oldest fall out at the front, so index 0 holds n = 3 with checksum
// 300 and time 5003. At time 5011 even the first record would be recent, so only its removal
// explains why 100 is not found.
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

// The window includes the moment of writing and ends before 20000 ms: an age of 19999 counts,
// 20000 does not.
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
        // The difference is unsigned; the cast lets a moment before the write print as -1 instead
        // of a huge number.
        EXPECT_EQ(imageRecentlyWrittenAt(writes, c.checksum, c.now), c.recent) << c.checksum << " at +"
                                                                               << static_cast<long long>(c.now - at);
    }
}

uint64_t fakeNowMs = 0;
FILETIME fakeClock() {
    return fileTimeOfTicks(fakeNowMs * ticksPerMillisecond);
}

TEST(RecentImageWritesTest, ProcessWideListFollowsTheStoreClock) {
    // The list belongs to the process, so it is emptied before and after the test to keep other
    // records out of the count and this one out of other tests.
    recentImageWrites().clear();
    setClockForTesting(fakeClock);
    fakeNowMs = 13'000'000'000'000ull;
    rememberImageWrite(77);
    ASSERT_EQ(recentImageWrites().size(), 1u);
    EXPECT_EQ(recentImageWrites().back().timeMs, 13'000'000'000'000ull);
    fakeNowMs += 5000;
    EXPECT_TRUE(imageRecentlyWritten(77));
    EXPECT_FALSE(imageRecentlyWritten(78));
    // The record is now 25 seconds old, past the limit.
    fakeNowMs += 20000;
    EXPECT_FALSE(imageRecentlyWritten(77));

    setClockForTesting(nullptr);
    FILETIME system{};
    GetSystemTimeAsFileTime(&system);
    const uint64_t systemMs = ticksOf(system) / ticksPerMillisecond;
    // The system time was read first, so the second reading cannot be smaller unless the clock is
    // set back in between. A different epoch or unit would break one of the two bounds.
    EXPECT_LE(systemMs, imageWriteNowMs());
    EXPECT_LT(imageWriteNowMs() - systemMs, 5000u) << "the system clock counts milliseconds since 1601";
    recentImageWrites().clear();
}

}  // namespace
