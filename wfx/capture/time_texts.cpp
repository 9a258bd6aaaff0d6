/*
 * Words the age of a moment and the length of a running period, by subtracting FILETIME tick
 * counts and dividing down to whole units. The functions ending in At take the current time as an
 * argument; the others read the store clock.
 */
#include "wfx/capture/time_texts.h"

#include "shared/language.h"
#include "wfx/capture/lookout_state.h"
#include "wfx/core/file_time.h"
#include "wfx/store/clock.h"

namespace {
constexpr uint64_t ticksPerMinute = 60 * ticksPerSecond;
constexpr uint64_t ticksPerHour = 60 * ticksPerMinute;
constexpr uint64_t ticksPerDay = 24 * ticksPerHour;
constexpr uint64_t ticksPerWeek = 7 * ticksPerDay;
}  // namespace

std::wstring ageTextAt(FILETIME time, FILETIME now) {
    const uint64_t then = ticksOf(time);
    const uint64_t current = ticksOf(now);
    // Handles times in the future first, so the unsigned subtraction below cannot wrap around.
    if (then > current || current - then < ticksPerMinute) return translate(L"AgeJustNow", L"just now");
    const uint64_t d = current - then;
    // Each limit is the next unit's size and division rounds down: 59 minutes 59 seconds gives 59
    // min, one second more gives 1 h.
    if (d < ticksPerHour) return fillNumber(translate(L"AgeMinutes", L"{n} min ago"), L"{n}", d / ticksPerMinute);
    if (d < ticksPerDay) return fillNumber(translate(L"AgeHours", L"{n} h ago"), L"{n}", d / ticksPerHour);
    if (d < ticksPerWeek) return fillNumber(translate(L"AgeDays", L"{n} days ago"), L"{n}", d / ticksPerDay);
    return fillNumber(translate(L"AgeWeeks", L"{n} weeks ago"), L"{n}", d / ticksPerWeek);
}

std::wstring ageText(FILETIME time) {
    return ageTextAt(time, currentTime());
}

std::wstring durationTextAt(FILETIME start, FILETIME now) {
    const uint64_t from = ticksOf(start);
    const uint64_t to = ticksOf(now);
    // A start of zero or one later than now counts as no time passed.
    const uint64_t seconds = (from == 0 || from > to) ? 0 : (to - from) / ticksPerSecond;
    std::wstring text = translate(L"DurationHoursMinutes", L"{h} h {m} min");
    // Hours are not split into days: 90,000 seconds read as 25 h 0 min.
    text = fillNumber(text, L"{h}", seconds / 3600);
    return fillNumber(text, L"{m}", (seconds % 3600) / 60);
}

std::wstring lookoutDurationText() {
    return durationTextAt(lookout().lookoutStart, currentTime());
}
