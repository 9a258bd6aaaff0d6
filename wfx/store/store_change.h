// What every change of the store reports, and the pieces the operations of
// wfx/store/*_ops.h are built from: the access check over the files a change
// would rewrite, the undo of a step when a later one fails, and the
// categories list that several changes extend.
//
// An operation changes memory, writes the entry files, then saves the index:
// a new record's file is on disk before an index lists it, and a removed
// record has left the index before its files are deleted. When a step fails
// (or throws), the steps before it are undone, so memory and disk agree.
#pragma once
#include "wfx/store/entry_store.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

enum class ChangeStatus {
    Done,         // memory and disk hold the change
    ReadOnly,     // a file the change would rewrite may not be changed
    NotFound,     // no record the change applies to
    Refused,      // the change has no meaning for the record (a name taken, its own category, an empty text)
    WriteFailed,  // a file could not be written, or no identifier was left
};

// Every status but Done leaves memory and disk as they were.
struct StoreChange {
    ChangeStatus status = ChangeStatus::Done;
    ReadOnlyReason readOnly = ReadOnlyReason::Allowed;  // why, for ReadOnly
    uint32_t id = 0;                                    // the record a Done change created, else 0

    bool done() const { return status == ChangeStatus::Done; }
};

inline StoreChange changeDone(uint32_t createdId = 0) { return {ChangeStatus::Done, ReadOnlyReason::Allowed, createdId}; }
inline StoreChange changeFailed(ChangeStatus status) { return {status, ReadOnlyReason::Allowed, 0}; }

// ReadOnly with the reason of the first collection that may not be changed,
// or status Done when every one may.
StoreChange checkAccess(const EntryStore& s, std::initializer_list<Collection> collections);

// The same for a change of one collection that files a record under a
// category: the categories file too when the category is new.
StoreChange checkFilingAccess(const EntryStore& s, Collection collection, bool addsCategory);

// Runs `undo` when it goes out of scope, unless keep() was called: the undo
// of one step, made right after the step succeeded. An undo that throws is
// given up quietly (it runs while a failure or an exception is under way).
template <typename Undo>
class UndoUnlessKept {
public:
    explicit UndoUnlessKept(Undo undo) : undo_(std::move(undo)) {}
    UndoUnlessKept(const UndoUnlessKept&) = delete;
    UndoUnlessKept& operator=(const UndoUnlessKept&) = delete;
    ~UndoUnlessKept() {
        if (kept_) return;
        try {
            undo_();
        } catch (...) {
        }
    }
    void keep() { kept_ = true; }

private:
    Undo undo_;
    bool kept_ = false;
};

// Keeps every step of a change that went through.
template <typename... Undos>
void keepAll(Undos&... undos) {
    (undos.keep(), ...);
}

// The three ways a change meets an index: the record appended, erased or one
// of its fields assigned, then the index saved with `saveIndex(s)`. When the
// save fails, memory is put back as it was and the result is false.
template <typename Record, typename SaveIndex>
bool appendSaved(EntryStore& s, std::vector<Record>& records, Record record, SaveIndex saveIndex) {
    records.push_back(std::move(record));
    UndoUnlessKept takeOut([&] { records.pop_back(); });
    if (!saveIndex(s)) return false;
    takeOut.keep();
    return true;
}

template <typename Record, typename SaveIndex>
bool eraseSaved(EntryStore& s, std::vector<Record>& records, size_t position, SaveIndex saveIndex) {
    const auto at = [&] { return records.begin() + static_cast<std::ptrdiff_t>(position); };
    Record removed = std::move(*at());
    records.erase(at());
    UndoUnlessKept putBack([&] { records.insert(at(), std::move(removed)); });
    if (!saveIndex(s)) return false;
    putBack.keep();
    return true;
}

template <typename Field, typename SaveIndex>
bool assignSaved(EntryStore& s, Field& field, Field value, SaveIndex saveIndex) {
    Field old = std::exchange(field, std::move(value));
    UndoUnlessKept restore([&] { field = std::move(old); });
    if (!saveIndex(s)) return false;
    restore.keep();
    return true;
}

// Appends the category when it is new (ensureCategory) and saves the
// categories file. Returns false when the file could not be written; the
// list is then as before. The caller checked Categories access.
bool addCategory(EntryStore& s, const std::wstring& name, bool isNew);
// Takes a category that addCategory added out again and rewrites the file;
// a failing rewrite leaves an empty category on disk.
void withdrawCategory(EntryStore& s, const std::wstring& name, bool wasAdded);

// Files a record of the collection under the category: adds the category
// when new (the categories file first), assigns `field` and saves the index
// with `saveIndex(s)`. The caller found the record.
template <typename SaveIndex>
StoreChange fileUnderCategory(EntryStore& s, Collection collection, std::wstring& field, const std::wstring& category,
                              SaveIndex saveIndex) {
    const bool newCategory = categoryIsNew(s, category);
    if (StoreChange refused = checkFilingAccess(s, collection, newCategory); !refused.done()) return refused;
    if (!addCategory(s, category, newCategory)) return changeFailed(ChangeStatus::WriteFailed);
    UndoUnlessKept removeCategoryName([&] { withdrawCategory(s, category, newCategory); });
    if (!assignSaved(s, field, category, saveIndex)) return changeFailed(ChangeStatus::WriteFailed);
    removeCategoryName.keep();
    return changeDone();
}

