// Category names the host can address: the rule itself, the categories list
// it is applied to at load, and the default category from the settings.
#include "unit/plugin_folder_fixture.h"
#include "wfx/store/category_name.h"
#include "wfx/store/entry_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CategoryName, LevelsTheHostCanAddress) {
    // The strings are std::wstring so that the row with an embedded NUL keeps its full length of
    // six. A tab inside a level becomes an underscore while one at its edge disappears, so
    // trimming has to come before replacing.
    const struct {
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L"Work", L"Work"},
        {L"Work/Projects", L"Work/Projects"},
        {L"Caf\u00E9 & Bar (alt) 2024.v1", L"Caf\u00E9 & Bar (alt) 2024.v1"},
        {L"Inbox/", L"Inbox"},
        {L"/Inbox", L"Inbox"},
        {L"Work//Projects", L"Work/Projects"},
        {L"//a///b//", L"a/b"},
        {L"Work\\Old", L"Work_Old"},
        {L"a:b*c?d\"e<f>g|h", L"a_b_c_d_e_f_g_h"},
        {L"Line\rBreak\nHere", L"Line_Break_Here"},
        {L"Tab\there\x01\x1F\x7F", L"Tab_here___"},
        {std::wstring(L"Nul\0In", 6), L"Nul_In"},
        {L"\uFEFFWork", L"Work"},
        {L"Work/\uFEFFSub", L"Work/\uFEFFSub"},  // only at the start of the name
        {L"  Work  /\tSub\r\n", L"Work/Sub"},
        {L"Work/ /Sub", L"Work/Sub"},
        {L"Two  words/in  it", L"Two  words/in  it"},
        {L"", L""},
        {L"/", L""},
        {L" / \t/\r\n", L""},
        {L"\uFEFF", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normaliseCategoryName(c.in), c.out) << "input: [" << toUtf8(c.in) << "]";
        // A cleaned name must come through unchanged. Otherwise a name cleaned at one load could
        // become another category at the next.
        EXPECT_EQ(normaliseCategoryName(c.out), c.out) << "normalised twice: [" << toUtf8(c.out) << "]";
    }
}

TEST(CategoryName, ListCollapsesOnlyTheDuplicatesNormalisationMakes) {
    using Names = std::vector<std::wstring>;
    // A duplicate goes only when at least one of the equal names was repaired. {Work, Work} stays
    // as it is, but after the repaired /Work both clean copies are dropped. The first occurrence
    // fixes the position, and `changed` reports repairs and removals.
    const struct {
        const char* name;
        Names in;
        Names out;
        bool changed;
    } cases[] = {
        {"clean list", {L"Work", L"Home/Sub"}, {L"Work", L"Home/Sub"}, false},
        {"duplicates of a clean name stay", {L"Work", L"Work"}, {L"Work", L"Work"}, false},
        {"a repaired name after its clean twin", {L"Work", L"Work/", L"Home"}, {L"Work", L"Home"}, true},
        {"a clean name after its repaired twin", {L"/Work", L"Work", L"Work"}, {L"Work"}, true},
        {"two repaired twins", {L"a\\b", L"a|b"}, {L"a_b"}, true},
        {"an emptied name", {L"Work", L"//", L"Home"}, {L"Work", L"Home"}, true},
        {"a repaired name keeps its place", {L"Inbox/", L"Work"}, {L"Inbox", L"Work"}, true},
        {"nothing", {}, {}, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so the function has to write the flag in
        // both directions to pass.
        bool changed = !c.changed;
        EXPECT_EQ(normaliseCategoryList(c.in, changed), c.out) << c.name;
        EXPECT_EQ(changed, c.changed) << c.name;
    }
}

using DefaultCategoryTest = PluginFolderFixture;

TEST_F(DefaultCategoryTest, SettingIsCleanedThenMadeAddressable) {
    // A missing key gives the built-in name, while a key whose value is blank or only a slash
    // gives an empty name. The remark after the semicolon is cut off first. In C:\Temp the colon
    // and the backslash each become an underscore, hence C__Temp.
    const struct {
        const char* setting;
        std::wstring expected;
    } cases[] = {
        {"", L"Unsortiert"},
        {"[sticky]\ndefault_category=  Inbox  ; where new ones go\n", L"Inbox"},
        {"[sticky]\ndefault_category=Inbox/\n", L"Inbox"},
        {"[sticky]\ndefault_category=Work/ New //\n", L"Work/New"},
        {"[sticky]\ndefault_category=C:\\Temp\n", L"C__Temp"},
        {"[sticky]\ndefault_category=/\n", L""},
        {"[sticky]\ndefault_category=   \n", L""},
    };
    for (const auto& c : cases) {
        // defaultCategory() takes no argument, so the settings must be written before each call.
        writeSettings(std::string(c.setting));
        EXPECT_EQ(defaultCategory(), c.expected) << c.setting;
    }
}

}  // namespace
