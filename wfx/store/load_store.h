// The start-up load: rebuilds the store from the index and entry files in one
// pass and writes the repairs back. Runs once, on the main thread.
#pragma once
#include "wfx/store/entry_store.h"

// Loads history (when persisted), categories, pinned entries, text blocks and
// screenshots from the plug-in folder into the store, which must be empty.
// Index objects whose content file is missing or empty are dropped. Rewrites
// the pinned index always, the text-block index when a comment moved into
// its comment file, and the categories file when a category was added.
// Nothing is reported; whatever could be read ends up in the store.
void loadStore(EntryStore& s);
// The same on the process-wide store.
void loadStore();
