/*
 * Keeps a short list of image checksums with their write times. The functions ending in At work on
 * a list and a time passed in, while the two plain ones supply the process-wide list and the
 * clock. A lookup removes nothing: old records stay until newer ones push them out.
 */
#include "wfx/capture/recent_images.h"

#include "wfx/core/file_time.h"
#include "wfx/store/clock.h"

#include <algorithm>

std::deque<RecentImageWrite>& recentImageWrites() {
    static std::deque<RecentImageWrite> writes;
    return writes;
}

void rememberImageWriteAt(std::deque<RecentImageWrite>& writes, uint32_t checksum, uint64_t nowMs) {
    writes.push_back({checksum, nowMs});
    while (writes.size() > maxRecentImageWrites) writes.pop_front();
}

bool imageRecentlyWrittenAt(const std::deque<RecentImageWrite>& writes, uint32_t checksum, uint64_t nowMs) {
    return std::any_of(writes.begin(), writes.end(), [&](const RecentImageWrite& w) {
        // The order matters: if the clock was set back, the unsigned subtraction would wrap
        // around. An image written at 5000 still counts at 24999 but not at 25000.
        return w.checksum == checksum && w.timeMs <= nowMs && nowMs - w.timeMs < recentImageWindowMs;
    });
}

uint64_t imageWriteNowMs() {
    return ticksOf(currentTime()) / ticksPerMillisecond;
}

void rememberImageWrite(uint32_t checksum) {
    rememberImageWriteAt(recentImageWrites(), checksum, imageWriteNowMs());
}

bool imageRecentlyWritten(uint32_t checksum) {
    return imageRecentlyWrittenAt(recentImageWrites(), checksum, imageWriteNowMs());
}
