// Tindral.ini.sample, the settings file users copy to Tindral.ini, read with
// the plug-in's own reader: it must name every setting with its default and
// nothing the plug-in does not read.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "shared/settings.h"
#include "shared/settings_table.h"
#include "support/temp_folder.h"

namespace {

const wchar_t keySeparator = L'\x1F';

std::wstring compositeKey(const SettingRow& row) {
    return lowerCaseText(row.section) + keySeparator + lowerCaseText(row.key);
}

std::wstring samplePath() { return repositoryRoot() + L"\\Tindral.ini.sample"; }

std::string readable(const std::wstring& compositeKey) {
    std::wstring shown = compositeKey;
    const size_t separator = shown.find(keySeparator);
    if (separator != std::wstring::npos) shown.replace(separator, 1, L"] ");
    return "[" + toUtf8(shown);
}

TEST(SettingsSample, NamesEverySettingWithItsDefaultValue) {
    const SettingsFile sample = parseSettings(samplePath());
    ASSERT_FALSE(sample.values.empty()) << "cannot read " << toUtf8(samplePath());
    const TindralSettings defaults;
    size_t count = 0;
    const SettingRow* rows = settingRows(count);
    for (size_t i = 0; i < count; ++i) {
        const auto found = sample.values.find(compositeKey(rows[i]));
        ASSERT_NE(found, sample.values.end()) << readable(compositeKey(rows[i])) << " is missing";
        // The value exactly as the default reads: no comment after it, no other
        // spelling of the number.
        const std::wstring expected =
            rows[i].intMember ? std::to_wstring(defaults.*rows[i].intMember) : defaults.*rows[i].textMember;
        EXPECT_EQ(toUtf8(found->second), toUtf8(expected)) << readable(found->first);
    }
}

TEST(SettingsSample, HoldsNoKeyThePluginDoesNotRead) {
    const SettingsFile sample = parseSettings(samplePath());
    size_t count = 0;
    const SettingRow* rows = settingRows(count);
    std::vector<std::wstring> known;
    for (size_t i = 0; i < count; ++i) known.push_back(compositeKey(rows[i]));
    for (const auto& [key, value] : sample.values) {
        EXPECT_NE(std::find(known.begin(), known.end(), key), known.end()) << readable(key) << " is unknown";
    }
}

// The reader keeps the first of two equal keys and passes over lines it
// cannot read: a key written twice, or a line of prose without its ';', would
// mislead whoever edits the copy.
TEST(SettingsSample, EveryLineIsACommentASectionOrOneOfTheKeys) {
    const std::optional<std::string> bytes = readFileBytes(samplePath());
    ASSERT_TRUE(bytes.has_value());
    const std::wstring text = decodeSettingsBytes(*bytes);
    size_t keyLines = 0, start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = trimCharacters(text.substr(start, end - start), L" \t\r\n");
        start = end + 1;
        if (line.empty() || line[0] == L';' || line[0] == L'[') continue;
        EXPECT_NE(line.find(L'=', 1), std::wstring::npos) << "a line the reader passes over: " << toUtf8(line);
        ++keyLines;
    }
    EXPECT_EQ(keyLines, parseSettings(samplePath()).values.size()) << "a key is written more than once";
}

}  // namespace
