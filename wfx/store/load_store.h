// The start-up load: rebuilds the store from the index and entry files in one
// pass and writes the repairs back. Runs once, on the main thread; a store
// that another process writes is read the same way into a fresh EntryStore,
// without writing anything.
#pragma once
#include "wfx/store/entry_store.h"
#include "wfx/store/storage.h"

#include <string>

// The reader the load takes the text of every entry and comment file from;
// replaceable so that tests can make a step fail halfway.
struct LoadCalls {
    std::wstring (*readEntryText)(const std::wstring& path) = &readTextFile;
};

// Loads history (when persisted), categories, pinned entries, text blocks and
// screenshots from the plug-in folder into the store, which must be empty.
// Index objects whose content file is missing or empty are dropped, and so
// is every later object of an identifier an index already named. Category
// names are normalised (normaliseCategoryName). The identifiers of all entry
// files on disk go to s.idsOnDisk.
//
// Repairs written back, only while s.access.writer holds and the file was
// readable: the pinned index always, the text-block index when a comment
// moved into its comment file, the categories file when a pinned entry's
// category was missing from it or normalisation changed it. An index or
// categories file that exists but cannot be read (index_files.h) marks its
// collection unreadable and is never written.
//
// Never throws. s.access.loaded is true only when every step ran to its
// end; after a failure (out of memory with large texts) the store holds what
// was read so far and stays unloaded, so nothing is saved from it.
void loadStore(EntryStore& s, const LoadCalls& calls = LoadCalls{});
// The same on the process-wide store.
void loadStore();
