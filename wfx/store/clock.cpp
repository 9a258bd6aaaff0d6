/*
 * Gives the current time in UTC, taken from the installed clock function or, without one, from the
 * system.
 */
#include "wfx/store/clock.h"

namespace {
StoreClock& installedClock() {
    static StoreClock clock = nullptr;
    return clock;
}
}  // namespace

FILETIME currentTime() {
    if (StoreClock clock = installedClock()) return clock();
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return now;
}

void setClockForTesting(StoreClock clock) {
    installedClock() = clock;
}
