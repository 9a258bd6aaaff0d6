// The popup menu's pure parts: item labels, group names, which entry a
// command stands for, and the keys of the paste.
#include "wfx/shell/paste_keys.h"
#include "wfx/shell/popup_labels.h"
#include "wfx/shell/popup_model.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Checks the popup menu's logic on plain values, without opening a menu or sending a key. The menu
// tests build an EntryStore with storeWith, turn it into a model with buildPopupMenu, and then
// either flatten that model to text lines or send command numbers through popupChoiceOf and
// chosenText. Store ids start at 100 and 500 while commands start at 1 and 1000, so confusing the
// two shows up as a failure. The label and key tests compare results with tables of expected
// values.
const std::wstring ellipsis = L"\u2026";
const std::wstring grin = L"\U0001F600";  // a surrogate pair

TEST(PopupItemText, LabelsOfTheTextAndTheNumber) {
    const std::wstring seventy(70, L'x');
    struct Case {
        std::wstring text;
        int number;
        std::wstring label;
    };
    // Leading and trailing white space goes, inner runs become one space, and & is doubled so that
    // the menu shows it. Numbers 1 to 9 become the access key, 10 becomes 0, others get four
    // spaces. The ellipsis appears once the label text reaches 70 code units, even if nothing was
    // cut: 70 x's get one, 69 do not. A doubled & counts as two, so 68 x's and one & also reach
    // 70. The control character literal is split because "\x01c" would read as one escape.
    const Case cases[] = {
        {L"   \r\na&b", 1, L"&1  a&&b"},
        {L"     ", 1, L"&1  " + ellipsis},
        {L"", 2, L"&2  " + ellipsis},
        {L"a \t\r\n b\n", 3, L"&3  a b"},
        {L"Tenth", 10, L"&0  Tenth"},
        {L"Eleventh", 11, L"    Eleventh"},
        {L"Pinned", 0, L"    Pinned"},
        {L"ctrl\x01" L"char", 4, L"&4  ctrl\x01" L"char"},
        {seventy, 1, L"&1  " + seventy + ellipsis},
        {std::wstring(69, L'x'), 1, L"&1  " + std::wstring(69, L'x')},
        {std::wstring(69, L'x') + L" ", 1, L"&1  " + std::wstring(69, L'x')},
        {std::wstring(69, L'x') + L" y", 1, L"&1  " + std::wstring(69, L'x') + L" y" + ellipsis},
        {std::wstring(500, L'x'), 5, L"&5  " + seventy + ellipsis},
        {std::wstring(68, L'x') + L"&", 1, L"&1  " + std::wstring(68, L'x') + L"&&" + ellipsis},
        // an emoji across the limit stays whole
        {std::wstring(69, L'x') + grin + L"tail", 1, L"&1  " + std::wstring(69, L'x') + grin + ellipsis},
        {std::wstring(68, L'x') + grin + L"tail", 1, L"&1  " + std::wstring(68, L'x') + grin + ellipsis},
    };
    for (const Case& c : cases)
        EXPECT_EQ(popupItemText(c.text, c.number), c.label) << toUtf8(c.text) << " #" << c.number;
}

TEST(PopupItemText, NeverEndsWithHalfASurrogatePair) {
    // The range moves the limit of 70 across the three pairs: with 69 x's it falls inside the
    // first, with 67 inside the second, with 65 inside the third. Up to 63 the text stays short
    // enough to have no ellipsis.
    for (size_t before = 60; before < 75; ++before) {
        const std::wstring label = popupItemText(std::wstring(before, L'x') + grin + grin + grin, 1);
        // The ellipsis is removed only where there is one. What remains must end in an x or in the
        // second half of a pair.
        const std::wstring body = label.substr(0, label.size() - (label.back() == L'\u2026' ? 1 : 0));
        ASSERT_FALSE(body.empty());
        EXPECT_FALSE(isHighSurrogate(body.back())) << before;
    }
}

TEST(PinnedGroupName, FirstLevelOfTheCategory) {
    // The part before the first slash names the group. An empty first level, from no category or
    // from a leading slash, is shown as "-".
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"Work/Projects", L"Work"}, {L"Work", L"Work"}, {L"", L"-"}, {L"/Loose", L"-"}, {L"a/b/c", L"a"},
    };
    for (const auto& [category, group] : cases) EXPECT_EQ(pinnedGroupName(category), group) << toUtf8(category);
    EXPECT_EQ(menuLabelOfName(L"R&D && more"), L"R&&D &&&& more");
}

EntryStore storeWith(size_t historyCount, const std::vector<std::pair<std::wstring, std::wstring>>& pinned) {
    EntryStore s;
    for (size_t i = 0; i < historyCount; ++i) {
        HistoryEntry entry;
        // History ids count from 100 and pinned ids from 500, in the order of the vectors, so
        // position and id of an entry can be told from its text.
        entry.id = static_cast<uint32_t>(100 + i);
        entry.text = L"History " + std::to_wstring(i);
        s.history.push_back(entry);
    }
    for (size_t j = 0; j < pinned.size(); ++j) {
        StickyEntry entry;
        entry.id = static_cast<uint32_t>(500 + j);
        entry.text = pinned[j].first;
        entry.category = pinned[j].second;
        s.sticky.push_back(entry);
    }
    return s;
}

// The menu's pinned part as lines: "group: label (command)".
std::vector<std::string> pinnedLines(const PopupMenuModel& menu) {
    std::vector<std::string> lines;
    for (const PopupItem& item : menu.items) {
        // History items and anything else at the top level are skipped, so a menu without pinned
        // entries gives an empty list. Below the submenu there are two levels, groups and then
        // entries; the number printed is the item's command, not the store's id.
        if (item.kind != PopupItemKind::Submenu) continue;
        lines.push_back("submenu " + toUtf8(item.label));
        for (const PopupItem& group : item.children)
            for (const PopupItem& entry : group.children)
                lines.push_back(toUtf8(group.label) + ": " + toUtf8(entry.label) + " (" + std::to_string(entry.id) + ")");
    }
    return lines;
}

TEST(BuildPopupMenu, PinnedGroupsInCodeUnitOrderWithTheEntriesInCollectionOrder) {
    // A command is 1000 plus the position in the store, whatever the place in the menu: "Loose" is
    // second in the store, hence 1001, yet comes first. Groups sort by code unit, so "-" precedes
    // the capitals and "apples" follows "Work". "Work/Projects" and "Work" share one group.
    const EntryStore s = storeWith(1, {{L"Plan", L"Work/Projects"}, {L"Loose", L""}, {L"Note", L"Work"},
                                       {L"R&D", L"R&D/x"}, {L"small", L"apples"}, {L"Big", L"Apples"}});
    EXPECT_EQ(pinnedLines(buildPopupMenu(s, PopupOptions{15, true})),
              (std::vector<std::string>{"submenu StickyScraps", "-:     Loose (1001)", "Apples:     Big (1005)",
                                        "R&&D:     R&&D (1003)", "Work:     Plan (1000)", "Work:     Note (1002)",
                                        "apples:     small (1004)"}));
    EXPECT_TRUE(pinnedLines(buildPopupMenu(s, PopupOptions{15, false})).empty());
    EXPECT_TRUE(pinnedLines(buildPopupMenu(storeWith(1, {}), PopupOptions{15, true})).empty());
}

TEST(PopupChoice, CommandsStandForTheEntriesTheMenuShowedEvenAfterTheStoreMoved) {
    EntryStore s = storeWith(3, {{L"Note", L"Work"}, {L"Loose", L""}});
    // Two of the three history entries are shown. Command 3 must therefore stand for nothing,
    // although the store has a third entry.
    const PopupMenuModel menu = buildPopupMenu(s, PopupOptions{2, true});
    struct Case {
        UINT command;
        const wchar_t* text;  // null: no entry
    };
    const Case before[] = {{0, nullptr},         {1, L"History 0"}, {2, L"History 1"}, {3, nullptr},
                           {999, nullptr},       {1000, L"Note"},   {1001, L"Loose"},  {1002, nullptr},
                           {0xFFFFFFFFu, nullptr}};
    for (const Case& c : before) {
        // The lookup takes two steps: the menu model says which entry a command meant, then the
        // store is asked whether that entry still exists. Either step may come back empty.
        const std::optional<PopupChoice> choice = popupChoiceOf(menu, c.command);
        const std::wstring* text = choice ? chosenText(s, *choice) : nullptr;
        if (!c.text) {
            EXPECT_EQ(text, nullptr) << c.command;
        } else {
            ASSERT_NE(text, nullptr) << c.command;
            EXPECT_EQ(*text, c.text) << c.command;
        }
    }
    // A capture while the menu was open puts a new entry in front, and the
    // oldest shown entry is deleted: command 1 still means "History 0".
    HistoryEntry newer;
    newer.id = 300;
    newer.text = L"Newer";
    s.history.insert(s.history.begin(), newer);
    // After the insertion the order is Newer, History 0, History 1, History 2, so index 2 is
    // History 1. A lookup by position would now give Newer for command 1.
    s.history.erase(s.history.begin() + 2);  // History 1
    EXPECT_EQ(*chosenText(s, *popupChoiceOf(menu, 1)), L"History 0");
    // The unchanged menu still yields a choice for command 2, so dereferencing it is valid; it is
    // the search in the store that finds nothing.
    EXPECT_EQ(chosenText(s, *popupChoiceOf(menu, 2)), nullptr) << "a vanished entry is no choice";
}

TEST(PasteKeySequence, ReleasesTheHeldModifiersInOrderThenCtrlV) {
    struct Event {
        WORD key;
        bool up;
    };
    const std::vector<Event> ctrlV = {{VK_CONTROL, false}, {'V', false}, {'V', true}, {VK_CONTROL, true}};
    // Takes its argument by value and appends the four Ctrl+V events to that copy, so the shared
    // list stays unchanged for the next case.
    const auto with = [&](std::vector<Event> first) {
        first.insert(first.end(), ctrlV.begin(), ctrlV.end());
        return first;
    };
    struct Case {
        std::set<int> held;
        std::vector<Event> events;
    };
    // Modifiers still down would combine with the paste, Shift for instance making it
    // Ctrl+Shift+V. The release order is fixed as left Win, right Win, Alt, Shift; it follows
    // neither the order of the braces nor the sorted order of the set.
    const Case cases[] = {
        {{}, ctrlV},
        {{VK_SHIFT}, with({{VK_SHIFT, true}})},
        {{VK_SHIFT, VK_MENU, VK_RWIN, VK_LWIN}, with({{VK_LWIN, true}, {VK_RWIN, true}, {VK_MENU, true}, {VK_SHIFT, true}})},
        {{VK_CONTROL, 'V'}, ctrlV},  // Ctrl itself is pressed again, not released first
    };
    for (const Case& c : cases) {
        // The key state comes from the case's set instead of the real keyboard, so a key pressed
        // during the run changes nothing.
        const std::vector<INPUT> inputs = pasteKeySequence([&](int key) { return c.held.count(key) > 0; });
        // Stops on a different length, because the loop below indexes both lists with the same i.
        ASSERT_EQ(inputs.size(), c.events.size());
        for (size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_EQ(inputs[i].type, static_cast<DWORD>(INPUT_KEYBOARD)) << i;
            EXPECT_EQ(inputs[i].ki.wVk, c.events[i].key) << i;
            EXPECT_EQ(inputs[i].ki.dwFlags, c.events[i].up ? static_cast<DWORD>(KEYEVENTF_KEYUP) : 0u) << i;
            EXPECT_EQ(inputs[i].ki.wScan, 0);
            EXPECT_EQ(inputs[i].ki.time, 0u);
            EXPECT_EQ(inputs[i].ki.dwExtraInfo, 0u);
        }
    }
}

}  // namespace
