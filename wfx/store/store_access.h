// Whether the store may be changed. The store is plain memory; what decides
// whether a change may reach the disk is kept beside it: a store whose load
// did not run to its end, one whose folder another process writes, or a
// collection whose index existed but could not be read is shown as it is
// and never written, so nothing on disk is overwritten from a partial view.
#pragma once
#include <array>
#include <cstddef>

// The five files a change can rewrite: four indexes and the categories file.
enum class Collection { History, Pinned, TextBlocks, Screenshots, Categories };
constexpr size_t collectionCount = 5;

// Why a change is refused; Allowed when it is not.
enum class ReadOnlyReason { Allowed, NotLoaded, OtherWriter, UnreadableIndex };

struct StoreAccess {
    // The load ran to its end. A store made in memory (tests, the fresh store
    // a reload builds) counts as loaded; the process-wide one starts unloaded.
    bool loaded = true;
    // This process holds the store folder's writer lock.
    bool writer = true;
    // The collection's index (or the categories file) existed at load but
    // could not be read: it stays untouched until a later load reads it.
    std::array<bool, collectionCount> unreadable{};

    ReadOnlyReason reason(Collection c) const {
        if (!loaded) return ReadOnlyReason::NotLoaded;
        if (!writer) return ReadOnlyReason::OtherWriter;
        if (unreadable[static_cast<size_t>(c)]) return ReadOnlyReason::UnreadableIndex;
        return ReadOnlyReason::Allowed;
    }
    bool mayChange(Collection c) const { return reason(c) == ReadOnlyReason::Allowed; }
    void markUnreadable(Collection c) { unreadable[static_cast<size_t>(c)] = true; }
};
