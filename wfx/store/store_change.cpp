/*
 * Checks access to the files a change would rewrite, and keeps the categories list in step with
 * its file: a name is appended and saved before the record that uses it, and taken out again when
 * that record cannot be saved.
 */
#include "wfx/store/store_change.h"

#include "wfx/store/index_files.h"

#include <algorithm>

StoreChange checkAccess(const EntryStore& s, std::initializer_list<Collection> collections) {
    for (Collection c : collections) {
        const ReadOnlyReason reason = s.access.reason(c);
        if (reason != ReadOnlyReason::Allowed) return {ChangeStatus::ReadOnly, reason, 0};
    }
    return changeDone();
}

StoreChange checkFilingAccess(const EntryStore& s, Collection collection, bool addsCategory) {
    if (!addsCategory) return checkAccess(s, {collection});
    return checkAccess(s, {collection, Collection::Categories});
}

bool addCategory(EntryStore& s, const std::wstring& name, bool isNew) {
    if (!isNew || !ensureCategory(s, name)) return true;
    UndoUnlessKept removeName([&] { s.categories.pop_back(); });
    if (!saveCategories(s)) return false;
    removeName.keep();
    return true;
}

void withdrawCategory(EntryStore& s, const std::wstring& name, bool wasAdded) {
    if (!wasAdded) return;
    // The name was appended last; later changes of the list are not undone here.
    auto last = std::find(s.categories.rbegin(), s.categories.rend(), name);
    if (last == s.categories.rend()) return;
    // The base() of the next reverse position points at the match itself: with B found in {A, B,
    // C}, B is erased, not C.
    s.categories.erase(std::next(last).base());
    saveCategories(s);
}
