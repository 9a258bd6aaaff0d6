/*
 * The old name supplies just an identifier and the new name a target folder. That folder picks one
 * of two routes, and each route tries the record kinds in a fixed order until one holds the
 * identifier. The resulting StoreChange goes through fileResultOf to become the code the host
 * gets.
 */
#include "wfx/frame/move_rename.h"

#include "shared/file_name_id.h"
#include "wfx/frame/change_results.h"
#include "wfx/frame/put_file.h"
#include "wfx/frame/virtual_tree.h"
#include "wfx/store/pinned_ops.h"
#include "wfx/store/screenshot_ops.h"
#include "wfx/store/text_block_ops.h"

StoreChange moveIntoTextBlocks(EntryStore& s, uint32_t sourceId, const std::wstring& blockName, bool draft) {
    // A text block is tried first, so a source that is already a block is renamed and never
    // appended to another.
    if (findTextBlock(s, sourceId)) return renameTextBlock(s, sourceId, blockName, draft);
    // The entry that serves as the fragment stays where it is, whatever the
    // move flag says. Copy the text first: appending may move the records.
    std::wstring fragment;
    // Identifier 0 skips the history and pinned searches and ends as NotFound.
    if (const HistoryEntry* entry = sourceId ? findHistory(s, sourceId) : nullptr) {
        fragment = entry->text;
    } else if (const StickyEntry* pinned = sourceId ? findSticky(s, sourceId) : nullptr) {
        fragment = pinned->text;
    } else {
        return changeFailed(ChangeStatus::NotFound);
    }
    return appendFragment(s, blockName, fragment);
}

StoreChange moveIntoCategory(EntryStore& s, uint32_t sourceId, const std::wstring& category, bool move,
                             FILETIME now) {
    if (findScreenshotIn(s, L"", sourceId)) return fileScreenshot(s, sourceId, category);
    if (findSticky(s, sourceId)) {
        return move ? refilePinnedEntry(s, sourceId, category) : copyPinnedEntry(s, sourceId, category, now);
    }
    // An identifier that matched neither kind above is passed on unchecked; the outcome is
    // whatever pinHistoryEntry reports.
    return pinHistoryEntry(s, sourceId, category, now);
}

int renameOrMove(EntryStore& s, const FrameState& f, const std::wstring& oldName, const std::wstring& newName,
                 bool move, FILETIME now) {
    const VirtualPath target = resolveFolder(folderPartOfPath(newName));
    if (!target.valid) return FS_FILE_NOTSUPPORTED;
    const uint32_t sourceId = idFromFileName(fileNameOf(oldName));
    switch (target.kind) {
    case FolderKind::TextBlocksFolder:
    case FolderKind::DraftsFolder:
        // The draft flag follows the target folder, so moving a block between the two folders is
        // what changes it.
        return fileResultOf(f, moveIntoTextBlocks(s, sourceId, blockNameOf(newName),
                                                  target.kind == FolderKind::DraftsFolder));
    case FolderKind::PinnedRoot:
        return fileResultOf(f, moveIntoCategory(s, sourceId, defaultCategory(), move, now));
    case FolderKind::PinnedCategory:
        return fileResultOf(f, moveIntoCategory(s, sourceId, target.category, move, now));
    default:
        return FS_FILE_NOTSUPPORTED;
    }
}
