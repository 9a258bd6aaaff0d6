// The process-wide store of the four collections, the categories list and the
// identifier counter. Used on the host's main thread only.
#pragma once
#include "wfx/store/records.h"
#include "wfx/store/store_access.h"

#include <optional>
#include <string>
#include <vector>

struct EntryStore {
    std::vector<HistoryEntry> history;        // newest first
    std::vector<StickyEntry> sticky;          // index-file order, new ones appended
    std::vector<TextBlock> textbaustein;      // index-file order, new ones appended
    std::vector<ScreenshotEntry> screenshots; // newest first
    std::vector<std::wstring> categories;     // categories-file order
    uint32_t nextId = 1;
    // Identifiers named by entry files (.scrap, .comment, .bmp) in the four
    // entry folders at load, sorted: allocateId passes over them, so a new
    // entry never overwrites a file the indexes lost track of.
    std::vector<uint32_t> idsOnDisk;
    StoreAccess access;
};

// The process-wide store. It refuses every change until the start-up load
// has run to its end (access.loaded).
EntryStore& store();

// A new identifier for a record of any kind: the lowest one at or above
// nextId that no record of any collection holds and idsOnDisk does not
// name; nextId then stands above it. Never 0. Nothing when no identifier up
// to 4294967295 is left; the caller then creates no record.
std::optional<uint32_t> allocateId(EntryStore& s);
// Raises nextId past a loaded identifier. The highest one, 4294967295,
// leaves nothing above it and does not move the counter (allocateId passes
// over it).
void noteLoadedId(EntryStore& s, uint32_t id);
// Appends the name to the categories list when no element equals it exactly.
// An empty name is no category and is never added. Memory only: the caller
// that changes the list saves the categories file. Returns whether it was added.
bool ensureCategory(EntryStore& s, const std::wstring& name);
// Whether ensureCategory would add the name.
bool categoryIsNew(const EntryStore& s, const std::wstring& name);
// [sticky] default_category, cut to 63 characters, cleaned, then made a
// name the host can address (normaliseCategoryName).
std::wstring defaultCategory();
// [history] persist_history is non-zero.
bool persistHistory();

// Category names split at '/', empty levels skipped.
std::vector<std::wstring> categoryLevels(const std::wstring& name);

// First record with the identifier, or null.
HistoryEntry* findHistory(EntryStore& s, uint32_t id);
StickyEntry* findSticky(EntryStore& s, uint32_t id);
TextBlock* findTextBlock(EntryStore& s, uint32_t id);
ScreenshotEntry* findScreenshot(EntryStore& s, uint32_t id);
// The first pinned entry with the identifier filed under exactly this
// category (empty: the pinned entries without one), or null.
StickyEntry* findPinnedIn(EntryStore& s, const std::wstring& category, uint32_t id);
// The first screenshot with the identifier pinned into exactly this
// category (empty: the unpinned ones), or null.
ScreenshotEntry* findScreenshotIn(EntryStore& s, const std::wstring& category, uint32_t id);
