#include "wfx/store/entry_store.h"

#include "shared/settings.h"
#include "shared/text_split.h"
#include "wfx/core/plugin_settings.h"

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
    return s.nextId++;
}

void noteLoadedId(EntryStore& s, uint32_t id) {
    if (id >= s.nextId) s.nextId = id + 1;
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
    return cleanValue(getString(L"sticky", L"default_category", L"Unsortiert").substr(0, 63));
}

bool persistHistory() {
    return getInt(L"history", L"persist_history", 1) != 0;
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
