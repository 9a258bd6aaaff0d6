// A column set of Double Commander made of the plug-in's content fields
// shows the plug-in's values of the entries; read back as text through the
// file manager's "copy all shown columns" command.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "realhost/double_commander.h"
#include "support/host_session.h"
#include "wfx/store/index_format.h"

namespace {

const char* const fieldNames[] = {"Edited", "Diff", "Source", "Age", "Verknuepft"};

// A column set with the name and the plug-in's fields: the only set, so
// every panel shows it.
std::string columnSet() {
    std::string columns = "      <Column>\n        <Title>Name</Title>\n"
                          "        <FuncString>[DC().GETFILENAME{}]</FuncString>\n"
                          "        <Width>250</Width>\n      </Column>\n";
    for (const char* field : fieldNames) {
        columns += std::string("      <Column>\n        <Title>") + field + "</Title>\n" +
                   "        <FuncString>[Plugin(Tindral)." + field + "{}]</FuncString>\n" +
                   "        <Width>120</Width>\n      </Column>\n";
    }
    return "  <ColumnsSets>\n    <ColumnsSet>\n      <Name>Tindral</Name>\n      <Columns>\n" + columns +
           "      </Columns>\n    </ColumnsSet>\n  </ColumnsSets>\n";
}

// Ctrl+Shift+F11 copies the shown columns of the marked rows. An older
// version number makes Double Commander add its default keys beside it.
const char detailsKeys[] = "ctrl+shift+F11";
const std::string shortcuts =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<doublecmd>\n  <Hotkeys Version=\"52\">\n"
    "    <Form Name=\"Main\">\n      <Hotkey>\n        <Shortcut>Ctrl+Shift+F11</Shortcut>\n"
    "        <Command>cm_CopyFileDetailsToClip</Command>\n      </Hotkey>\n    </Form>\n"
    "  </Hotkeys>\n</doublecmd>\n";

FILETIME utc(WORD day, WORD hour) {
    SYSTEMTIME t{2024, 5, 0, day, hour, 30, 15, 0};
    FILETIME time{};
    SystemTimeToFileTime(&t, &time);
    return time;
}

HistoryEntry entry(uint32_t id, const std::wstring& text, const std::wstring& source) {
    HistoryEntry e;
    e.id = id;
    e.text = text;
    e.time = utc(1, 8);
    e.source = source;
    e.chars = static_cast<uint32_t>(text.size());
    return e;
}

// A time as Double Commander shows a date-time field: local time, in the
// short date and long time form of the prefix's English locale.
std::wstring shownTime(const FILETIME& time) {
    FILETIME local{};
    SYSTEMTIME t{};
    FileTimeToLocalFileTime(&time, &local);
    FileTimeToSystemTime(&local, &t);
    wchar_t text[64];
    swprintf(text, 64, L"%u/%u/%u %u:%02u:%02u", t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute, t.wSecond);
    return text;
}

std::vector<std::wstring> split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) return parts;
        start = end + 1;
    }
}

// The row of `name` among the copied details, its cells without the name.
std::vector<std::wstring> rowOf(const std::wstring& details, const std::wstring& name) {
    for (std::wstring line : split(details, L'\n')) {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        std::vector<std::wstring> cells = split(line, L'\t');
        if (cells.front() == name) return std::vector<std::wstring>(cells.begin() + 1, cells.end());
    }
    return {};
}

TEST(ColumnsInDoubleCommander, TheFieldsOfTheColumnSetShowThePluginsValues) {
    PluginFolder plugins;
    HistoryEntry edited = entry(2, L"Edited by hand", L"a.exe");
    edited.edited = true;
    edited.editedTime = utc(2, 11);
    edited.dist = 7;
    plugins.writeBytes(L"history\\1.scrap", utf16EntryFile(L"Never edited"));
    plugins.writeBytes(L"history\\2.scrap", utf16EntryFile(edited.text));
    plugins.writeText(L"Tindral_history.json", historyIndexText({entry(1, L"Never edited", L"notepad.exe"), edited}));

    DoubleCommander commander(plugins, columnSet(), shortcuts);
    ASSERT_TRUE(commander.started());
    ASSERT_TRUE(commander.openDrive());
    ASSERT_TRUE(emptyClipboard());
    ASSERT_TRUE(commander.press(std::string("ctrl+a ") + detailsKeys));
    const std::wstring details = waitForClipboardText();
    commander.press("ctrl+KP_Subtract");

    const std::wstring age = shownTime(utc(1, 8));
    EXPECT_EQ(rowOf(details, L"Edited by hand_2.scrap"),
              (std::vector<std::wstring>{shownTime(utc(2, 11)), L"7", L"a", age, L""}))
        << toUtf8(details);
    EXPECT_EQ(rowOf(details, L"Never edited_1.scrap"), (std::vector<std::wstring>{L"", L"", L"notepad", age, L""}))
        << toUtf8(details);
    // The menu folder has no values: every field gives a file error there.
    EXPECT_EQ(rowOf(details, L"[! menu]"), std::vector<std::wstring>(5, L"")) << toUtf8(details);
    EXPECT_TRUE(commander.running());
}

}  // namespace
