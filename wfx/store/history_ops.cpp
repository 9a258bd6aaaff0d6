/*
 * Changes the history in memory and on disk so that the two stay in step. A change first asks
 * checkAccess, then alters the store with an undo armed, saves or deletes the index, and disarms
 * the undo once that worked. Entry files are written before the index names them and deleted after
 * it stopped naming them, so a failure in between leaves a spare file rather than an index entry
 * without its text.
 */
#include "wfx/store/history_ops.h"

#include "shared/win_handles.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Deletes every "*.scrap" file of the history folder; the folder is listed
// first and emptied afterwards.
void deleteHistoryFolderFiles() {
    const std::wstring folder = storeFolderPath(StoreFolder::History);
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW((folder + L"*.scrap").c_str(), &data));
    if (find) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
        } while (FindNextFileW(find.get(), &data));
    }
    for (const std::wstring& name : names) DeleteFileW((folder + name).c_str());
}

// A file that was not there counts as gone, so clearing a history that was never saved succeeds.
bool fileIsGone(const std::wstring& path) {
    if (DeleteFileW(path.c_str())) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Sets the edit mark of a history or pinned record and saves its index;
// the old mark comes back when the save fails.
template <typename Record, typename SaveIndex>
StoreChange markEdited(EntryStore& s, Record& record, Collection collection, uint32_t distance, FILETIME now,
                       SaveIndex saveIndex) {
    if (StoreChange refused = checkAccess(s, {collection}); !refused.done()) return refused;
    // All three fields are copied before the first is changed: an entry edited earlier must get
    // back its old time and distance, not just a cleared mark.
    const bool edited = record.edited;
    const FILETIME editedTime = record.editedTime;
    const uint32_t dist = record.dist;
    record.edited = true;
    record.dist = distance;
    record.editedTime = now;
    UndoUnlessKept restore([&] {
        record.edited = edited;
        record.editedTime = editedTime;
        record.dist = dist;
    });
    if (!saveIndex(s)) return changeFailed(ChangeStatus::WriteFailed);
    restore.keep();
    return changeDone();
}

}  // namespace

std::vector<HistoryEntry> insertNewest(std::vector<HistoryEntry>& history, HistoryEntry entry, size_t cap) {
    cap = std::max<size_t>(cap, 1);
    std::vector<HistoryEntry> evicted;
    // Room for the evicted entries is made before the history is touched, so moving them out later
    // needs no memory. With 5 entries and a cap of 3, the new one makes 6 and 3 are evicted: 5 + 1
    // - 3.
    if (history.size() >= cap) evicted.reserve(history.size() + 1 - cap);
    history.insert(history.begin(), std::move(entry));
    if (history.size() <= cap) return evicted;
    const auto firstCut = history.begin() + static_cast<std::ptrdiff_t>(cap);
    std::move(firstCut, history.end(), std::back_inserter(evicted));
    history.erase(firstCut, history.end());
    return evicted;
}

StoreChange storeHistoryEntry(EntryStore& s, HistoryEntry entry, size_t cap) {
    if (StoreChange refused = checkAccess(s, {Collection::History}); !refused.done()) return refused;
    const std::optional<uint32_t> id = allocateId(s);
    if (!id) return changeFailed(ChangeStatus::WriteFailed);
    // The identifier stays used up when a later step fails, as nextId is not set back; the numbers
    // may therefore have gaps.
    entry.id = *id;
    if (!persistHistory()) {
        insertNewest(s.history, std::move(entry), cap);
        return changeDone(*id);
    }
    // The folder is made sure of once for the new file and the evicted ones.
    const std::wstring folder = storeFolderPath(StoreFolder::History);
    const std::wstring path = entryFilePath(folder, *id, L".scrap");
    if (!writeTextFile(path, entry.text, Durability::Durable)) return changeFailed(ChangeStatus::WriteFailed);
    // Armed before the history changes. On a failed index save the undo steps run in reverse order
    // of their declaration: the history is restored first, then the new file is deleted.
    UndoUnlessKept removeFile([&] { DeleteFileW(path.c_str()); });
    std::vector<HistoryEntry> evicted = insertNewest(s.history, std::move(entry), cap);
    UndoUnlessKept restoreHistory([&] {
        // The new entry is at the front and the evicted ones are still in their old order, so
        // removing the first and appending the rest gives back the history as it was. With a cap
        // of 2, {B, A} became {C, B} with A evicted, and ends as {B, A} again.
        s.history.erase(s.history.begin());
        std::move(evicted.begin(), evicted.end(), std::back_inserter(s.history));
    });
    if (!saveHistoryIndex(s)) return changeFailed(ChangeStatus::WriteFailed);
    // From here on the change stands. The evicted files go last, since until the index was saved
    // the old one on disk still named them.
    keepAll(restoreHistory, removeFile);
    for (const HistoryEntry& gone : evicted) DeleteFileW(entryFilePath(folder, gone.id, L".scrap").c_str());
    return changeDone(*id);
}

StoreChange markEntryEdited(EntryStore& s, uint32_t id, uint32_t distance, FILETIME now) {
    // allocateId never hands out 0, so it stands for no entry.
    if (id == 0) return changeFailed(ChangeStatus::NotFound);
    if (HistoryEntry* entry = findHistory(s, id)) {
        return markEdited(s, *entry, Collection::History, distance, now, saveHistoryIndex);
    }
    if (StickyEntry* entry = findSticky(s, id)) {
        return markEdited(s, *entry, Collection::Pinned, distance, now, saveStickyIndex);
    }
    return changeFailed(ChangeStatus::NotFound);
}

StoreChange deleteHistoryEntry(EntryStore& s, uint32_t id) {
    auto entry = std::find_if(s.history.begin(), s.history.end(), [id](const HistoryEntry& e) { return e.id == id; });
    if (id == 0 || entry == s.history.end()) return changeFailed(ChangeStatus::NotFound);
    if (StoreChange refused = checkAccess(s, {Collection::History}); !refused.done()) return refused;
    // A history that is not persisted owns no files: a file of that number
    // on disk belongs to an entry of an earlier, persisted session.
    // saveHistoryIndex writes nothing then.
    if (!eraseSaved(s, s.history, static_cast<size_t>(entry - s.history.begin()), saveHistoryIndex))
        return changeFailed(ChangeStatus::WriteFailed);
    if (persistHistory()) deleteHistoryFile(id);
    return changeDone();
}

StoreChange clearHistory(EntryStore& s) {
    if (StoreChange refused = checkAccess(s, {Collection::History}); !refused.done()) return refused;
    std::vector<HistoryEntry> cleared;
    cleared.swap(s.history);
    // The swap moves no entries one by one, and swapping again restores them all when the index
    // cannot be deleted.
    UndoUnlessKept restore([&] { s.history.swap(cleared); });
    const bool persisted = persistHistory();
    if (persisted && !fileIsGone(historyIndexPath())) return changeFailed(ChangeStatus::WriteFailed);
    restore.keep();
    // Runs after the index is gone; a file that resists deletion is then no longer named by any
    // index and does not turn the result into a failure.
    if (persisted) deleteHistoryFolderFiles();
    return changeDone();
}
