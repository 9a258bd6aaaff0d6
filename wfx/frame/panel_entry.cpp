/*
 * Keeps the last lookup as an index plus identifying fields rather than as a pointer, so a vector
 * that was reallocated between calls cannot leave it dangling. A call compares store and name,
 * rechecks the record at that index, and otherwise falls back to resolveEntry, whose answer
 * replaces the memory. The memory is one static shared by all callers without a lock, so calls
 * must not overlap on different threads.
 */
#include "wfx/frame/panel_entry.h"

namespace {

enum class Kind { None, History, Sticky, TextBlock, Screenshot };

// What the last call found. A name resolves by the identifier it ends in
// (and, in a pinned category, the category); identifiers are unique across
// the store, so a record at the same place with the same identifier and
// category is the one resolveEntry would find.
struct RememberedEntry {
    // Compared as an address, never dereferenced.
    const EntryStore* store = nullptr;
    std::wstring name;
    Kind collection = Kind::None;
    size_t index = 0;
    uint32_t id = 0;
    std::wstring category;
};

RememberedEntry& remembered() {
    static RememberedEntry last;
    return last;
}

template <typename Record>
Record* recordAt(std::vector<Record>& records, const RememberedEntry& last) {
    // The bound is tested first because the vector may have shrunk. If the record at index 4 has
    // slid to 3 after a removal, index 4 holds another identifier or lies past the end, and both
    // give null.
    return last.index < records.size() && records[last.index].id == last.id ? &records[last.index] : nullptr;
}

EntryRef stillThere(EntryStore& s, const RememberedEntry& last) {
    EntryRef ref;
    switch (last.collection) {
    case Kind::History:
        ref.history = recordAt(s.history, last);
        break;
    case Kind::Sticky:
        ref.sticky = recordAt(s.sticky, last);
        // A record refiled in place still matches by index and identifier, but the old name no
        // longer leads to it.
        if (ref.sticky && ref.sticky->category != last.category) ref.sticky = nullptr;
        break;
    case Kind::TextBlock:
        ref.textBlock = recordAt(s.textbaustein, last);
        break;
    case Kind::Screenshot:
        ref.screenshot = recordAt(s.screenshots, last);
        if (ref.screenshot && ref.screenshot->category != last.category) ref.screenshot = nullptr;
        break;
    case Kind::None:
        break;
    }
    return ref;
}

template <typename Record>
void place(RememberedEntry& last, Kind collection, const std::vector<Record>& records, const Record* record) {
    last.collection = collection;
    // The subtraction is defined only while the record lies inside this very vector, so remember
    // must run before the store changes again.
    last.index = static_cast<size_t>(record - records.data());
    last.id = record->id;
}

void remember(RememberedEntry& last, const EntryStore& s, const std::wstring& name, const EntryRef& ref) {
    last.store = &s;
    last.name = name;
    last.category.clear();
    if (ref.history) {
        place(last, Kind::History, s.history, ref.history);
    } else if (ref.sticky) {
        place(last, Kind::Sticky, s.sticky, ref.sticky);
        last.category = ref.sticky->category;
    } else if (ref.textBlock) {
        place(last, Kind::TextBlock, s.textbaustein, ref.textBlock);
    } else if (ref.screenshot) {
        place(last, Kind::Screenshot, s.screenshots, ref.screenshot);
        last.category = ref.screenshot->category;
    } else {
        // A miss is kept as None, which forces a new search next time, so an entry added meanwhile
        // is found.
        last.collection = Kind::None;
    }
}

}  // namespace

EntryRef resolvePanelEntry(EntryStore& s, const std::wstring& remoteName) {
    RememberedEntry& last = remembered();
    if (last.store == &s && last.collection != Kind::None && last.name == remoteName) {
        const EntryRef ref = stillThere(s, last);
        if (!ref.empty()) return ref;
    }
    const EntryRef ref = resolveEntry(s, remoteName);
    remember(last, s, remoteName, ref);
    return ref;
}
