// The texts that present capture times: the age of a stored time and how
// long Lookout has been running, in the words of the language table.
#pragma once
#include <windows.h>
#include <string>

// The age of `time` at `now`: "just now", minutes, hours, days or weeks, from
// the language table. A time later than `now` is "just now".
std::wstring ageTextAt(FILETIME time, FILETIME now);
// The age at the store clock's now.
std::wstring ageText(FILETIME time);

// "{h} h {m} min" for the whole seconds from `start` to `now`; a start that
// is unset (0) or later than `now` counts as no time at all.
std::wstring durationTextAt(FILETIME start, FILETIME now);
// The time since Lookout started.
std::wstring lookoutDurationText();
