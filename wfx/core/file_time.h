// FILETIME as one number: 100-nanosecond ticks since 1601-01-01.
#pragma once
#include <windows.h>
#include <cstdint>

// Converts between FILETIME and a plain 64-bit number, so that times can be compared and
// subtracted as integers; both directions keep all 64 bits.
constexpr uint64_t ticksPerMillisecond = 10000;
constexpr uint64_t ticksPerSecond = 1000 * ticksPerMillisecond;

inline uint64_t ticksOf(FILETIME time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

inline FILETIME fileTimeOfTicks(uint64_t ticks) {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}
