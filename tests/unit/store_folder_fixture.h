// A fixture for tests of the store's files: a fresh temporary folder stands
// in for the plug-in folder, so every path of the store points into it.
#pragma once
#include "wfx/core/file_time.h"
#include "unit/plugin_folder_fixture.h"

#include <windows.h>
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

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

// The identifiers of records or parsed objects, in order.
template <typename Records>
std::vector<uint32_t> idsOf(const Records& records) {
    std::vector<uint32_t> ids;
    for (const auto& r : records) ids.push_back(r.id);
    return ids;
}

// An ASCII text as a UTF-16LE file with its signature, as an editor saves it.
inline std::string utf16Bytes(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

inline FILETIME fromTicks(uint64_t v) {
    return fileTimeOfTicks(v);
}

class StoreFolderTest : public PluginFolderFixture {
protected:
    // The file's bytes, or "<missing>".
    std::string bytesOf(const std::wstring& relative) const { return dir.readBytes(relative).value_or("<missing>"); }
};
