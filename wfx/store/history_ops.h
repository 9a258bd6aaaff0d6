// The changes of the history: a new entry at the front with the cap and the
// eviction of the oldest, the edit mark of the own-write marker (also for
// pinned entries), deleting one entry and clearing them all. While the
// history is not persisted these change memory only: no history file is
// written or deleted.
#pragma once
#include "wfx/store/store_change.h"

#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <vector>

// Puts the entry at the front and cuts the history to `cap` entries (at
// least one). Returns the entries cut off, the oldest last.
std::vector<HistoryEntry> insertNewest(std::vector<HistoryEntry>& history, HistoryEntry entry, size_t cap);

// Gives the entry a new identifier, puts it at the front and evicts beyond
// `cap`; when persisted writes its file, saves the index and then deletes
// the files of the evicted ones. The Done result carries the identifier.
StoreChange storeHistoryEntry(EntryStore& s, HistoryEntry entry, size_t cap);

// Marks the history entry (searched first) or pinned entry with the
// identifier as edited with the distance at `now`, and saves its index (the
// history's only while persisted). NotFound for 0 or an unknown identifier.
StoreChange markEntryEdited(EntryStore& s, uint32_t id, uint32_t distance, FILETIME now);

// Removes the history entry with the identifier: out of the index first,
// then its file.
StoreChange deleteHistoryEntry(EntryStore& s, uint32_t id);

// Empties the history; when persisted deletes the history index (it is not
// rewritten empty), then every "*.scrap" file of the history folder. An
// index that exists but cannot be deleted keeps the history (WriteFailed);
// entry files that cannot be deleted are left behind.
StoreChange clearHistory(EntryStore& s);
