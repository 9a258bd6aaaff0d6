/*
 * Creates, copies, refiles and deletes pinned entries and edits the categories list, reporting
 * each change as a StoreChange. The three ways to make an entry (new text, history entry, copy)
 * only fill a StickyEntry and end in storeNewPinned, which takes the identifier, writes the files
 * and saves the index. Lookups and refusals come first, then the disk: an entry's files are
 * written before the index lists them and deleted only after it no longer does. categoryWithin
 * supplies the level comparison that decides whether a category is still in use.
 */
#include "wfx/store/pinned_ops.h"

#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

#include <algorithm>

namespace {

// Gives the entry a new identifier, writes its text (and comment) file,
// adds its category when new, appends it and saves the pinned index.
StoreChange storeNewPinned(EntryStore& s, StickyEntry entry) {
    const bool newCategory = categoryIsNew(s, entry.category);
    // Access is checked before an identifier is taken or a file is written, so a refusal leaves
    // nothing to undo.
    if (StoreChange refused = checkFilingAccess(s, Collection::Pinned, newCategory); !refused.done()) return refused;
    const std::optional<uint32_t> id = allocateId(s);
    if (!id) return changeFailed(ChangeStatus::WriteFailed);
    entry.id = *id;
    if (!writeTextFile(stickyTextPath(*id), entry.text)) return changeFailed(ChangeStatus::WriteFailed);
    // Set up once the text file exists, so that a failure from here on, one of the comment file
    // included, deletes the entry's files again.
    UndoUnlessKept removeFiles([&] { deleteStickyFiles(*id); });
    if (!entry.comment.empty() && !writeTextFile(stickyCommentPath(*id), entry.comment))
        return changeFailed(ChangeStatus::WriteFailed);
    // A copy, because entry is moved away below while the withdrawal still needs the name. It is
    // declared before the guard that refers to it, so it also outlives that guard.
    const std::wstring category = entry.category;
    if (!addCategory(s, category, newCategory)) return changeFailed(ChangeStatus::WriteFailed);
    UndoUnlessKept removeCategoryName([&] { withdrawCategory(s, category, newCategory); });
    if (!appendSaved(s, s.sticky, std::move(entry), saveStickyIndex)) return changeFailed(ChangeStatus::WriteFailed);
    // Must stay behind the index save. On an earlier return the guards end in reverse order of
    // declaration, so the category name is withdrawn before the files are deleted.
    keepAll(removeCategoryName, removeFiles);
    return changeDone(*id);
}

// Whether at least one of the names lies in or below the category. The caller splits that category
// into levels once; categoryWithin splits each name it tests.
bool lies(const std::vector<std::wstring>& names, const std::vector<std::wstring>& levels) {
    return std::any_of(names.begin(), names.end(), [&](const std::wstring& n) { return categoryWithin(n, levels); });
}

// Something lies in the category or below it: a pinned entry, a pinned
// screenshot, or another category of the list.
bool categoryInUse(const EntryStore& s, const std::wstring& name) {
    const std::vector<std::wstring> levels = categoryLevels(name);
    std::vector<std::wstring> used;
    for (const StickyEntry& e : s.sticky) used.push_back(e.category);
    for (const ScreenshotEntry& shot : s.screenshots) {
        if (!shot.category.empty()) used.push_back(shot.category);
    }
    if (lies(used, levels)) return true;
    // Another list entry counts only when it is strictly deeper: with levels {Work}, a category
    // {Work, Mail} blocks the removal, while {Home, Mail} does not.
    return std::any_of(s.categories.begin(), s.categories.end(), [&](const std::wstring& other) {
        return other != name && categoryLevels(other).size() > levels.size() && categoryWithin(other, levels);
    });
}

}  // namespace

StoreChange addPinnedText(EntryStore& s, const std::wstring& category, std::wstring text, FILETIME now) {
    if (text.empty()) return changeFailed(ChangeStatus::Refused);
    StickyEntry entry;
    entry.text = std::move(text);
    entry.category = category;
    entry.time = now;
    return storeNewPinned(s, std::move(entry));
}

StoreChange pinHistoryEntry(EntryStore& s, uint32_t historyId, const std::wstring& category, FILETIME now) {
    // Identifier 0 is the default of a record that was never given one, so it is treated as not
    // found without a search.
    const HistoryEntry* source = historyId ? findHistory(s, historyId) : nullptr;
    if (!source) return changeFailed(ChangeStatus::NotFound);
    StickyEntry pinned;
    pinned.text = source->text;
    pinned.source = source->source;
    pinned.sourcePath = source->sourcePath;
    pinned.category = category;
    pinned.time = now;
    return storeNewPinned(s, std::move(pinned));
}

StoreChange copyPinnedEntry(EntryStore& s, uint32_t id, const std::wstring& category, FILETIME now) {
    const StickyEntry* original = findSticky(s, id);
    if (!original) return changeFailed(ChangeStatus::NotFound);
    if (original->category == category) return changeFailed(ChangeStatus::Refused);
    // Carries the original's identifier until storeNewPinned replaces it; source, edit state and
    // comment are kept.
    StickyEntry copy = *original;  // before the collection grows
    copy.category = category;
    copy.time = now;
    return storeNewPinned(s, std::move(copy));
}

StoreChange refilePinnedEntry(EntryStore& s, uint32_t id, const std::wstring& category) {
    StickyEntry* entry = findSticky(s, id);
    if (!entry) return changeFailed(ChangeStatus::NotFound);
    if (entry->category == category) return changeFailed(ChangeStatus::Refused);
    // The entry's file paths are built from the identifier alone, so the text and comment files
    // stay valid under the new category.
    return fileUnderCategory(s, Collection::Pinned, entry->category, category, saveStickyIndex);
}

StoreChange deletePinnedEntry(EntryStore& s, const std::wstring& category, uint32_t id) {
    const StickyEntry* entry = findPinnedIn(s, category, id);
    if (!entry) return changeFailed(ChangeStatus::NotFound);
    // An empty category holds no screenshot: those are the unpinned ones.
    auto shot = std::find_if(s.screenshots.begin(), s.screenshots.end(),
                             [&](const ScreenshotEntry& e) { return !category.empty() && e.category == category; });
    const bool returnsShot = shot != s.screenshots.end();
    // Both collections are checked before either is changed, so the entry is not deleted when the
    // screenshot's side is refused. Without a screenshot to return, only the pinned entries need
    // access.
    StoreChange refused = returnsShot ? checkAccess(s, {Collection::Pinned, Collection::Screenshots})
                                      : checkAccess(s, {Collection::Pinned});
    if (!refused.done()) return refused;
    // The pointer becomes an index for the erase and must not be used afterwards, because erasing
    // shifts the vector; shot points into the other collection and stays valid. A failed save
    // returns here, before the files are deleted.
    if (!eraseSaved(s, s.sticky, static_cast<size_t>(entry - s.sticky.data()), saveStickyIndex))
        return changeFailed(ChangeStatus::WriteFailed);
    deleteStickyFiles(id);
    // The entry is already gone by now, so a failed save of the screenshot index does not turn the
    // result into a failure.
    if (returnsShot) assignSaved(s, shot->category, std::wstring(), saveScreenshotIndex);
    return changeDone();
}

StoreChange createCategory(EntryStore& s, const std::wstring& name) {
    if (name.empty()) return changeFailed(ChangeStatus::Refused);
    // An existing name succeeds before the access check, so it does not depend on access to the
    // categories.
    if (!categoryIsNew(s, name)) return changeDone();
    if (StoreChange refused = checkAccess(s, {Collection::Categories}); !refused.done()) return refused;
    if (!addCategory(s, name, true)) return changeFailed(ChangeStatus::WriteFailed);
    return changeDone();
}

StoreChange removeCategory(EntryStore& s, const std::wstring& name) {
    if (categoryInUse(s, name)) return changeFailed(ChangeStatus::Refused);
    // Every copy goes: a duplicate left in the list would keep the folder on show.
    std::vector<std::wstring> kept;
    std::copy_if(s.categories.begin(), s.categories.end(), std::back_inserter(kept),
                 [&](const std::wstring& other) { return other != name; });
    // Tested before the access check, so an unknown name gives NotFound even when the categories
    // are not accessible.
    if (kept.size() == s.categories.size()) return changeFailed(ChangeStatus::NotFound);
    if (StoreChange refused = checkAccess(s, {Collection::Categories}); !refused.done()) return refused;
    if (!assignSaved(s, s.categories, std::move(kept), saveCategories)) return changeFailed(ChangeStatus::WriteFailed);
    return changeDone();
}

bool categoryWithin(const std::wstring& name, const std::vector<std::wstring>& levels) {
    std::vector<std::wstring> own = categoryLevels(name);
    // Whole levels are compared, not characters: {Work, Mail} lies within {Work}, {Workshop} does
    // not. The size test must come first, since std::equal reads as many elements of own as levels
    // has. Empty levels match every name.
    return own.size() >= levels.size() && std::equal(levels.begin(), levels.end(), own.begin());
}
