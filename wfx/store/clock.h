// The plug-in's clock for stored times: capture, pin, append and edit times,
// ages and the Lookout duration. The system time (UTC) unless a test
// installed another clock.
#pragma once
#include <windows.h>

using StoreClock = FILETIME (*)();
FILETIME currentTime();
// A null clock restores the system clock.
void setClockForTesting(StoreClock clock);
