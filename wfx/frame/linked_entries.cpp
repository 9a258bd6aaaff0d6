/*
 * Scans the pinned entries linearly for a category and returns a pointer into the store, not a
 * copy.
 */
#include "wfx/frame/linked_entries.h"

#include <algorithm>

const StickyEntry* linkedPinnedEntry(const EntryStore& s, const std::wstring& category) {
    if (category.empty()) return nullptr;
    auto it = std::find_if(s.sticky.begin(), s.sticky.end(),
                           [&](const StickyEntry& entry) { return entry.category == category; });
    return it == s.sticky.end() ? nullptr : &*it;
}
