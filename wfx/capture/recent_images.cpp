#include "wfx/capture/recent_images.h"

#include <windows.h>

#include <algorithm>
#include <array>

namespace {

const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint64_t systemNowMs() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return ((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) / 10000;
}

ImageWriteClock& installedClock() {
    static ImageWriteClock clock = nullptr;
    return clock;
}

}  // namespace

void Crc32::add(const void* bytes, size_t size) {
    const auto& table = crcTable();
    const auto* p = static_cast<const unsigned char*>(bytes);
    uint32_t c = state_;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    state_ = c;
}

uint32_t crc32Of(const void* bytes, size_t size) {
    Crc32 crc;
    crc.add(bytes, size);
    return crc.value();
}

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
        return w.checksum == checksum && w.timeMs <= nowMs && nowMs - w.timeMs < recentImageWindowMs;
    });
}

uint64_t imageWriteNowMs() {
    ImageWriteClock clock = installedClock();
    return clock ? clock() : systemNowMs();
}

void setImageWriteClockForTesting(ImageWriteClock clock) {
    installedClock() = clock;
}

void rememberImageWrite(uint32_t checksum) {
    rememberImageWriteAt(recentImageWrites(), checksum, imageWriteNowMs());
}

bool imageRecentlyWritten(uint32_t checksum) {
    return imageRecentlyWrittenAt(recentImageWrites(), checksum, imageWriteNowMs());
}
