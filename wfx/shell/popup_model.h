// The popup menu as plain values: what it shows (the title, the newest
// history entries, the pinned entries grouped by the first level of their
// category) and which entry each command stands for. Built from the store at
// each hotkey; the window code turns it into a real menu.
#pragma once
#include "wfx/store/entry_store.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class PopupItemKind { Command, Separator, Submenu };

struct PopupItem {
    PopupItemKind kind = PopupItemKind::Command;
    std::wstring label;
    UINT id = 0;  // commands; 0 for the title and the placeholder
    bool grayed = false;
    std::vector<PopupItem> children;  // a submenu's items
};

constexpr UINT firstPinnedCommand = 1000;
constexpr int mostPopupEntries = 40;

// [hotkey] PopupEntries and PopupSticky as one hotkey sees them.
struct PopupOptions {
    int entries = 15;     // clamped to 1...40 by the builder
    bool pinned = true;   // add the submenu of pinned entries
};

struct PopupMenuModel {
    std::vector<PopupItem> items;
    std::vector<uint32_t> historyIds;  // command i stands for historyIds[i - 1]
    std::vector<uint32_t> pinnedIds;   // command 1000 + j stands for pinnedIds[j]
};

// The menu for the store: the grayed title and a separator; the first
// `entries` history entries, newest first, as commands 1, 2, ... (or the
// grayed placeholder when there are none); then, when asked for and there are
// pinned entries, a separator and a submenu with one submenu per group,
// ordered by group name in code units, holding the group's entries in
// collection order as commands 1000 + their position.
PopupMenuModel buildPopupMenu(const EntryStore& s, const PopupOptions& options);

// The entry a command stands for.
struct PopupChoice {
    bool pinned = false;
    uint32_t id = 0;
};
// Nothing for 0 (the menu was dismissed) or a command the menu does not hold.
std::optional<PopupChoice> popupChoiceOf(const PopupMenuModel& menu, UINT command);

// The text of the chosen entry as the store holds it now, or null when the
// entry has gone meanwhile.
const std::wstring* chosenText(EntryStore& s, const PopupChoice& choice);
