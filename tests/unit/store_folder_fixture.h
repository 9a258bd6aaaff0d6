// A fixture for tests of the store's files: a fresh temporary folder stands
// in for the plug-in folder, so every path of the store points into it.
#pragma once
#include "wfx/core/file_time.h"
#include "unit/plugin_folder_fixture.h"

#include <windows.h>
#include <gtest/gtest.h>
#include <cstdint>
#include <string>

// A UTC time that is the given local wall-clock time now, whatever the
// machine's zone: the writer must print exactly these numbers.
inline FILETIME localTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    FILETIME local{}, utc{};
    EXPECT_TRUE(SystemTimeToFileTime(&t, &local));
    EXPECT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    return utc;
}

inline uint64_t ticks(const FILETIME& t) {
    return ticksOf(t);
}

inline FILETIME fromTicks(uint64_t v) {
    return fileTimeOfTicks(v);
}

class StoreFolderTest : public PluginFolderFixture {
protected:
    // The file's bytes, or "<missing>".
    std::string bytesOf(const std::wstring& relative) const { return dir.readBytes(relative).value_or("<missing>"); }
};
