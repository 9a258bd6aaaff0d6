// Pinned entries and screenshots filed in the same category belong
// together: the viewer shows the picture beside the text, the panel marks
// both with the "linked" icon, and a screenshot's column names its entry.
// The other direction, the screenshot of a category, is linkedScreenshot
// (wfx/frame/get_file.h).
#pragma once
#include "wfx/store/entry_store.h"

#include <string>

// The pinned entry a screenshot of the category is shown with: the first in
// the collection's order filed under exactly that category; null when there
// is none or the category is empty (an unpinned screenshot belongs to no
// entry).
const StickyEntry* linkedPinnedEntry(const EntryStore& s, const std::wstring& category);
