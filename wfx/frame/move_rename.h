// Moving, copying and renaming inside the drive: pinning history entries,
// filing screenshots, refiling and duplicating pinned entries, feeding text
// entries into draft text blocks, and naming or finishing text blocks.
#pragma once
#include "wfx/frame/file_results.h"
#include "wfx/frame/frame_state.h"
#include "wfx/store/store_change.h"

#include <windows.h>
#include <string>

// FsRenMovFileW. The source is found by the identifier of the old name
// alone; the new name's folder decides what happens. `move` matters only
// for a pinned source. Returns FS_FILE_OK; FS_FILE_NOTSUPPORTED for every
// refusal (unknown or meaningless destination, source not found where the
// destination accepts it, block name taken, pinned entry into its own
// category); FS_FILE_WRITEERROR when a file could not be written or the
// store may not be changed (the user is told why). Unless the result is
// FS_FILE_OK nothing has changed. `now` stamps new pinned entries.
int renameOrMove(EntryStore& s, const FrameState& f, const std::wstring& oldName, const std::wstring& newName,
                 bool move, FILETIME now);

// Into the text-block folder or its drafts folder: renames the block with
// the identifier (and sets its draft flag), or appends the text of the
// history or pinned entry with the identifier to the draft `blockName`.
StoreChange moveIntoTextBlocks(EntryStore& s, uint32_t sourceId, const std::wstring& blockName, bool draft);

// Into a pinned category: files an unpinned screenshot, refiles (move) or
// duplicates (copy) a pinned entry, or pins a history entry. Refused when a
// pinned entry already lies in the category.
StoreChange moveIntoCategory(EntryStore& s, uint32_t sourceId, const std::wstring& category, bool move,
                             FILETIME now);
