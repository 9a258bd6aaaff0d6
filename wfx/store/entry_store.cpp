/*
 * Holds the one store of the process, hands out identifiers and looks up records and categories.
 * noteLoadedId and allocateId share nextId: the first raises it past an identifier in use, the
 * second takes from it, and 0 means that none is left. The finders return pointers into the
 * store's vectors, so a pointer must not be used after its vector was changed in size or order.
 */
#include "wfx/store/entry_store.h"

#include "shared/settings.h"
#include "shared/text_split.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/store/category_name.h"

#include <algorithm>

namespace {
EntryStore unloadedStore() {
    EntryStore s;
    s.access.loaded = false;
    return s;
}
}  // namespace

EntryStore& store() {
    static EntryStore instance = unloadedStore();
    return instance;
}

std::optional<uint32_t> allocateId(EntryStore& s) {
    if (s.nextId == 0) return std::nullopt;  // the counter ran past the largest identifier
    // The identifiers at or above the counter that are taken: usually none.
    std::vector<uint32_t> taken;
    auto noteTaken = [&](const auto& records) {
        for (const auto& r : records) {
            if (r.id >= s.nextId) taken.push_back(r.id);
        }
    };
    noteTaken(s.history);
    noteTaken(s.sticky);
    noteTaken(s.textbaustein);
    noteTaken(s.screenshots);
    // The binary search relies on idsOnDisk being sorted; out of order, a taken identifier could
    // be missed and its file overwritten.
    taken.insert(taken.end(), std::lower_bound(s.idsOnDisk.begin(), s.idsOnDisk.end(), s.nextId),
                 s.idsOnDisk.end());
    std::sort(taken.begin(), taken.end());
    uint32_t candidate = s.nextId;
    // With nextId 5 and taken {5, 5, 6, 9}, the first 5 moves the candidate to 6, the second is
    // skipped, 6 moves it to 7, and 9 ends the search: 7 is returned and nextId becomes 8.
    for (uint32_t id : taken) {
        if (id < candidate) continue;
        if (id > candidate) break;
        if (candidate == UINT32_MAX) {
            s.nextId = 0;
            return std::nullopt;
        }
        ++candidate;
    }
    s.nextId = candidate == UINT32_MAX ? 0 : candidate + 1;
    return candidate;
}

void noteLoadedId(EntryStore& s, uint32_t id) {
    // Adding 1 here would wrap to 0 and mark the counter as used up while lower identifiers are
    // still free.
    if (id == UINT32_MAX) return;
    if (s.nextId != 0 && id >= s.nextId) s.nextId = id + 1;
}

bool categoryIsNew(const EntryStore& s, const std::wstring& name) {
    return !name.empty() && std::find(s.categories.begin(), s.categories.end(), name) == s.categories.end();
}

bool ensureCategory(EntryStore& s, const std::wstring& name) {
    if (!categoryIsNew(s, name)) return false;
    s.categories.push_back(name);
    return true;
}

std::wstring defaultCategory() {
    // Normalising comes last because the cut can leave a blank or a '/' at the end, which it
    // removes.
    return normaliseCategoryName(cleanValue(settings().defaultCategory.substr(0, 63)));
}

bool persistHistory() {
    return settings().persistHistory != 0;
}

std::vector<std::wstring> categoryLevels(const std::wstring& name) {
    return splitNonEmpty(name, L'/');
}

namespace {
template <typename Records>
auto* findById(Records& records, uint32_t id) {
    auto it = std::find_if(records.begin(), records.end(), [id](const auto& r) { return r.id == id; });
    return it == records.end() ? nullptr : &*it;
}
}  // namespace

HistoryEntry* findHistory(EntryStore& s, uint32_t id) { return findById(s.history, id); }
StickyEntry* findSticky(EntryStore& s, uint32_t id) { return findById(s.sticky, id); }
TextBlock* findTextBlock(EntryStore& s, uint32_t id) { return findById(s.textbaustein, id); }
ScreenshotEntry* findScreenshot(EntryStore& s, uint32_t id) { return findById(s.screenshots, id); }

namespace {
template <typename Records>
auto* findInCategory(Records& records, const std::wstring& category, uint32_t id) {
    auto it = std::find_if(records.begin(), records.end(),
                           [&](const auto& r) { return r.id == id && r.category == category; });
    return it == records.end() ? nullptr : &*it;
}
}  // namespace

StickyEntry* findPinnedIn(EntryStore& s, const std::wstring& category, uint32_t id) {
    return findInCategory(s.sticky, category, id);
}
ScreenshotEntry* findScreenshotIn(EntryStore& s, const std::wstring& category, uint32_t id) {
    return findInCategory(s.screenshots, category, id);
}
