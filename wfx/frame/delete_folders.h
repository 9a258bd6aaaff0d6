// Deleting entries, and the pinned categories as folders: creating and
// removing them.
#pragma once
#include "wfx/frame/frame_state.h"
#include "wfx/store/entry_store.h"

#include <string>

// The question asked before a history entry is deleted.
extern const wchar_t* const confirmDeleteEntryKey;
extern const wchar_t* const confirmDeleteEntryDefault;

// FsDeleteFileW. A pinned entry or text block is removed with its files; a
// screenshot is removed, or only taken out of its category while a pinned
// entry shares it; a history entry is removed when [history]
// AllowSingleDelete permits it and the user agrees (asked once per delete
// batch announced through FsStatusInfoW). Returns false when nothing was
// removed or changed: unknown folder or entry, refusal, deletion not allowed,
// a failed index write, or a store that may not be changed (the user is told
// why, before any question). A pinned entry without a category is deleted
// from the pinned root, where it is listed.
bool deleteEntry(EntryStore& s, FrameState& f, const std::wstring& remoteName);

// FsMkDirW: a folder below the pinned root is a category. Returns true when
// the category exists afterwards (also when it existed before); false for
// any other folder, or when the categories file cannot be written or may not
// be changed (the user is told why).
bool makeCategoryFolder(EntryStore& s, const FrameState& f, const std::wstring& path);

// FsRemoveDirW: removes an empty category from the categories list. Returns
// false when the path is no category, the category (or one below it) still
// holds pinned entries or screenshots, a subcategory exists, the name is not
// in the list, or the categories file cannot be written or may not be
// changed (the user is told why).
bool removeCategoryFolder(EntryStore& s, const FrameState& f, const std::wstring& path);
