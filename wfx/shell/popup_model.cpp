/*
 * Translates the store into a menu description and a returned command back into an entry.
 * buildPopupMenu gives each entry a command number and records the entry's id at the matching
 * index; popupChoiceOf reverses that from the model alone, and chosenText then asks the store for
 * the id. Going through ids keeps a choice right even if entries changed places after the menu was
 * built.
 */
#include "wfx/shell/popup_model.h"

#include "shared/language.h"
#include "wfx/shell/popup_labels.h"

#include <algorithm>
#include <map>

namespace {

PopupItem command(std::wstring label, UINT id, bool grayed = false) {
    PopupItem item;
    item.label = std::move(label);
    item.id = id;
    item.grayed = grayed;
    return item;
}

PopupItem separator() {
    PopupItem item;
    item.kind = PopupItemKind::Separator;
    return item;
}

PopupItem submenu(std::wstring label) {
    PopupItem item;
    item.kind = PopupItemKind::Submenu;
    item.label = std::move(label);
    return item;
}

void addHistory(PopupMenuModel& menu, const EntryStore& s, int entries) {
    // Clamped before the cast, because a negative number would become a huge size_t. With 25
    // entries in the history, a setting of 100 becomes 40 and then 25, and -5 becomes 1.
    const size_t count = std::min(s.history.size(), static_cast<size_t>(std::clamp(entries, 1, mostPopupEntries)));
    for (size_t i = 0; i < count; ++i) {
        // Counting starts at 1 because 0 means that nothing was chosen. The cap of 40 keeps these
        // numbers below firstPinnedCommand.
        const UINT id = static_cast<UINT>(i + 1);
        menu.items.push_back(command(popupItemText(s.history[i].text, static_cast<int>(id)), id));
        menu.historyIds.push_back(s.history[i].id);
    }
    if (count == 0) menu.items.push_back(command(translate(L"PopupEmpty", L"(history is empty)"), 0, true));
}

void addPinned(PopupMenuModel& menu, const EntryStore& s) {
    std::map<std::wstring, PopupItem> groups;  // ordered by name in code units
    for (size_t j = 0; j < s.sticky.size(); ++j) {
        const StickyEntry& entry = s.sticky[j];
        const std::wstring name = pinnedGroupName(entry.category);
        auto group = groups.find(name);
        if (group == groups.end()) group = groups.emplace(name, submenu(menuLabelOfName(name))).first;
        // The number follows the position in the collection, not the place in the menu. Categories
        // "b/x", "a", "b/y" get 1000, 1001, 1002, while the menu lists group "a" with 1001 before
        // group "b" with 1000 and 1002.
        group->second.children.push_back(command(popupItemText(entry.text, 0), firstPinnedCommand + static_cast<UINT>(j)));
        menu.pinnedIds.push_back(entry.id);
    }
    PopupItem pinned = submenu(translate(L"PopupSticky", L"StickyScraps"));
    for (auto& group : groups) pinned.children.push_back(std::move(group.second));
    menu.items.push_back(separator());
    menu.items.push_back(std::move(pinned));
}

}  // namespace

PopupMenuModel buildPopupMenu(const EntryStore& s, const PopupOptions& options) {
    PopupMenuModel menu;
    menu.items.push_back(command(translate(L"PopupTitle", L"Tindral - pick a clip"), 0, true));
    menu.items.push_back(separator());
    addHistory(menu, s, options.entries);
    if (options.pinned && !s.sticky.empty()) addPinned(menu, s);
    return menu;
}

std::optional<PopupChoice> popupChoiceOf(const PopupMenuModel& menu, UINT command) {
    if (command >= 1 && command <= menu.historyIds.size()) return PopupChoice{false, menu.historyIds[command - 1]};
    // The first test keeps the unsigned subtraction from wrapping round for smaller commands.
    if (command >= firstPinnedCommand && command - firstPinnedCommand < menu.pinnedIds.size())
        return PopupChoice{true, menu.pinnedIds[command - firstPinnedCommand]};
    return std::nullopt;
}

// The pointer leads to the found entry's own text, so use or copy it before the store changes.
const std::wstring* chosenText(EntryStore& s, const PopupChoice& choice) {
    if (choice.pinned) {
        const StickyEntry* entry = findSticky(s, choice.id);
        return entry ? &entry->text : nullptr;
    }
    const HistoryEntry* entry = findHistory(s, choice.id);
    return entry ? &entry->text : nullptr;
}
