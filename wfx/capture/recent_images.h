// The images the plug-in itself put into circulation a moment ago (captured
// screenshots and screenshots copied out of the drive), remembered by their
// CRC-32 (wfx/core/crc32.h) so that the same picture coming back through the
// clipboard within a few seconds is not captured again. Main thread only;
// kept in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

struct RecentImageWrite {
    uint32_t checksum = 0;
    uint64_t timeMs = 0;  // milliseconds since 1601-01-01 UTC
};

constexpr size_t maxRecentImageWrites = 8;
// A remembered image counts while it is less than this old.
constexpr uint64_t recentImageWindowMs = 20000;

// The process-wide list, oldest first, never longer than maxRecentImageWrites.
std::deque<RecentImageWrite>& recentImageWrites();

// Appends (checksum, nowMs) and drops the oldest records beyond the limit.
void rememberImageWriteAt(std::deque<RecentImageWrite>& writes, uint32_t checksum, uint64_t nowMs);
// True when a record has the checksum and a time not later than nowMs and
// less than recentImageWindowMs before it.
bool imageRecentlyWrittenAt(const std::deque<RecentImageWrite>& writes, uint32_t checksum, uint64_t nowMs);

// The store clock's now in milliseconds since 1601.
uint64_t imageWriteNowMs();

// The same on the process-wide list at the store clock's now.
// rememberImageWrite is called after every capture and after a screenshot
// was copied out; imageRecentlyWritten is the check the image capture makes
// before storing.
void rememberImageWrite(uint32_t checksum);
bool imageRecentlyWritten(uint32_t checksum);
