// The images the plug-in itself put into circulation a moment ago (captured
// screenshots and screenshots copied out of the drive), remembered by their
// CRC-32 so that the same picture coming back through the clipboard within a
// few seconds is not captured again. Main thread only; kept in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

// The standard reflected CRC-32 (polynomial 0xEDB88320, initial value
// 0xFFFFFFFF, final complement), fed piece by piece.
class Crc32 {
public:
    void add(const void* bytes, size_t size);
    uint32_t value() const { return ~state_; }

private:
    uint32_t state_ = 0xFFFFFFFFu;
};

// The CRC-32 of one block of bytes.
uint32_t crc32Of(const void* bytes, size_t size);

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

// The clock of this list: the system time in milliseconds since 1601, unless
// a test installed another one (a null clock restores the system's).
using ImageWriteClock = uint64_t (*)();
uint64_t imageWriteNowMs();
void setImageWriteClockForTesting(ImageWriteClock clock);

// The same on the process-wide list at the clock's now. rememberImageWrite is
// called after every capture and after a screenshot was copied out;
// imageRecentlyWritten is the check the image capture makes before storing.
void rememberImageWrite(uint32_t checksum);
bool imageRecentlyWritten(uint32_t checksum);
