// The changes of the pinned entries and of the categories list: a text put
// into a category, a history entry pinned, a pinned entry copied into or
// refiled to another category, a pinned entry deleted (its category's first
// screenshot then returns to the screenshots folder), and categories created
// and removed. A change that files a record under a category the list does
// not hold yet adds the category and saves the categories file before the
// record's index lists it.
#pragma once
#include "wfx/store/store_change.h"

#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

// A new pinned entry with the text in the category, stamped `now`, every
// other field at its default. Refused for an empty text: the start-up load
// would drop it.
StoreChange addPinnedText(EntryStore& s, const std::wstring& category, std::wstring text, FILETIME now);

// A new pinned entry in the category from the history entry's text, source
// and source path, stamped `now`; the history entry stays.
StoreChange pinHistoryEntry(EntryStore& s, uint32_t historyId, const std::wstring& category, FILETIME now);

// A copy of the pinned entry (comment included) under a new identifier in
// the category, stamped `now`. Refused when the entry already lies there.
StoreChange copyPinnedEntry(EntryStore& s, uint32_t id, const std::wstring& category, FILETIME now);

// Files the pinned entry under the category, keeping its identifier and
// time. Refused when it already lies there.
StoreChange refilePinnedEntry(EntryStore& s, uint32_t id, const std::wstring& category);

// Removes the pinned entry with the identifier filed under exactly this
// category (empty: one without a category) with its text and comment files.
// When a screenshot is pinned into that category, the first one returns to
// the screenshots folder; if its index cannot be saved it stays filed.
StoreChange deletePinnedEntry(EntryStore& s, const std::wstring& category, uint32_t id);

// Adds the category to the list and saves it; Done without a change when
// the list holds it already. Refused for an empty name.
StoreChange createCategory(EntryStore& s, const std::wstring& name);

// Removes every copy of the category from the list and saves it. Refused
// while a pinned entry or pinned screenshot lies in it or below it, or a
// subcategory exists; NotFound when the list does not hold it.
StoreChange removeCategory(EntryStore& s, const std::wstring& name);

// Whether `name` lies in the category with the given levels or below it:
// its first levels equal them.
bool categoryWithin(const std::wstring& name, const std::vector<std::wstring>& levels);
