#include "shared/settings_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

std::wstring lower(std::wstring s) { return lowerCaseText(std::move(s)); }

// No two rows may read the same key or fill the same member: a row copied and
// half edited would silently shadow another setting.
TEST(SettingsTable, EveryKeyAndEveryMemberHasOneRow) {
    size_t count = 0;
    const SettingRow* rows = settingRows(count);
    std::set<std::wstring> keys;
    // Member pointers have no order: the lists are searched.
    std::vector<int TindralSettings::*> ints;
    std::vector<std::wstring TindralSettings::*> texts;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_TRUE(keys.insert(lower(rows[i].section) + L"/" + lower(rows[i].key)).second) << i;
        EXPECT_NE(rows[i].intMember == nullptr, rows[i].textMember == nullptr) << i;
        if (rows[i].intMember) {
            EXPECT_EQ(std::find(ints.begin(), ints.end(), rows[i].intMember), ints.end()) << i;
            ints.push_back(rows[i].intMember);
        } else {
            EXPECT_EQ(std::find(texts.begin(), texts.end(), rows[i].textMember), texts.end()) << i;
            texts.push_back(rows[i].textMember);
        }
    }
}

// A file that sets keys in other spellings reaches the members named for
// them; keys it leaves out keep their defaults.
TEST(SettingsTable, ValuesReachTheirMembersAndAbsentKeysKeepDefaults) {
    const SettingsFile file = parseSettingsText(
        L"[HISTORY]\nMAX_CHARS=25 ; short\nmax_entries=abc\n"
        L"[image_capture]\ndedup_consecutive=0\nExclude=mspaint.exe\n"
        L"[history]\ndedup_consecutive=7\n"
        L"[sticky]\ndefault_category=  Inbox ; c\n"
        L"[theme]\nname=custom\nMuted=#112233\n"
        L"[lister]\nTheme=solarized\n"
        L"[cloud_upload_imgbb]\nApiKey=k2\n[cloud_upload_pastebin]\nApiKey=k1\n");
    const TindralSettings s = settingsFrom(file);
    EXPECT_EQ(s.maxChars, 25);
    EXPECT_EQ(s.maxEntries, 100);  // not a number: the default
    EXPECT_EQ(s.imageDedupConsecutive, 0);
    EXPECT_EQ(s.historyDedupConsecutive, 7);
    EXPECT_EQ(s.imageExclude, L"mspaint.exe");
    EXPECT_EQ(s.defaultCategory, L"Inbox ; c");  // as stored: the reader cleans it
    EXPECT_EQ(s.themeName, L"custom");
    EXPECT_EQ(s.customMuted, L"#112233");
    EXPECT_EQ(s.listerTheme, L"solarized");
    EXPECT_EQ(s.pastebinApiKey, L"k1");
    EXPECT_EQ(s.imgbbApiKey, L"k2");
    EXPECT_EQ(s.themeMode, L"dark");
    EXPECT_EQ(s.pastebinExpireDate, L"N");
    EXPECT_EQ(s.notificationCorner, L"BottomRight");
    EXPECT_EQ(s.persistHistory, 1);
}

}  // namespace
