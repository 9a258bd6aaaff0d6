// Sample records for the tests of the index text and files.
#pragma once
#include "unit/store_folder_fixture.h"
#include "wfx/store/records.h"

inline const FILETIME leapDay = localTime(2024, 2, 29, 13, 5, 9);         // "2024-02-29T13:05:09"
inline const FILETIME newYearsEve = localTime(2023, 12, 31, 23, 59, 59);  // "2023-12-31T23:59:59"

// A history entry at leapDay whose text the index never holds.
inline HistoryEntry historyEntry(uint32_t id, const std::wstring& source, uint32_t chars, uint32_t lines) {
    HistoryEntry e;
    e.id = id;
    e.time = leapDay;
    e.source = source;
    e.chars = chars;
    e.lines = lines;
    e.text = L"never written to the index";
    return e;
}
