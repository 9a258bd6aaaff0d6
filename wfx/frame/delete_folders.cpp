/*
 * Carries out the host's requests to delete an entry and to make or remove a folder. For a
 * deletion the folder part of the path picks the collection and the file name supplies the id;
 * folders without a collection of their own lead to the history. Only history deletions depend on
 * a setting and a question, and the answer is kept in FrameState for the rest of a batch. Store
 * changes report through succeeded, which turns them into the returned bool.
 */
#include "wfx/frame/delete_folders.h"

#include "shared/file_name_id.h"
#include "shared/language.h"
#include "wfx/frame/change_results.h"
#include "wfx/frame/host_requests.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/frame/virtual_tree.h"
#include "wfx/store/history_ops.h"
#include "wfx/store/pinned_ops.h"
#include "wfx/store/screenshot_ops.h"
#include "wfx/store/text_block_ops.h"

const wchar_t* const confirmDeleteEntryKey = L"ConfirmDeleteEntry";
const wchar_t* const confirmDeleteEntryDefault =
    L"Delete from the otherwise immutable history? Deleted entries cannot be restored.";

namespace {

// Asks before a history deletion; within a batch the first answer holds for
// the rest of it. Returns whether the deletion may go ahead.
bool historyDeletionConfirmed(FrameState& f) {
    // The decision is 0 while open, 1 after a yes and -1 after a no. In a batch of three entries a
    // yes to the first is found as 1 by the other two, which go ahead unasked; a no is found as -1
    // and stops them. Without a callback nothing is asked, and an open decision lets the deletion
    // proceed.
    if (f.requestProc && f.deleteBatchDecision == 0) {
        bool yes = askHost(f, requestYesNo, translate(confirmDeleteEntryKey, confirmDeleteEntryDefault));
        // Outside a batch the answer is not kept, so the next single deletion asks again.
        if (f.deleteBatchActive) f.deleteBatchDecision = yes ? 1 : -1;
        if (!yes) return false;
    }
    return f.deleteBatchDecision != -1;
}

bool deleteFromHistory(EntryStore& s, FrameState& f, uint32_t id) {
    if (settings().allowSingleDelete == 0) return false;
    // Looked up before the question, so the user is not asked about an entry that does not exist.
    if (id == 0 || !findHistory(s, id)) return false;
    // No question whose answer could not be carried out.
    const ReadOnlyReason readOnly = s.access.reason(Collection::History);
    if (readOnly != ReadOnlyReason::Allowed) {
        tellReadOnly(f, readOnly);
        return false;
    }
    if (!historyDeletionConfirmed(f)) return false;
    // The question ran a message loop: the entry is looked up again.
    return succeeded(f, deleteHistoryEntry(s, id));
}

}  // namespace

bool deleteEntry(EntryStore& s, FrameState& f, const std::wstring& remoteName) {
    const VirtualPath folder = resolveFolder(folderPartOfPath(remoteName));
    if (!folder.valid) return false;
    const uint32_t id = idFromFileName(fileNameOf(remoteName));
    switch (folder.kind) {
    case FolderKind::PinnedCategory: {
        StoreChange change = deletePinnedEntry(s, folder.category, id);
        // A category can hold pinned entries and screenshots, so the id is tried as a screenshot
        // when no pinned entry has it. Other outcomes, such as a read-only store or a failed
        // write, are kept and reported without a second attempt.
        if (change.status == ChangeStatus::NotFound) change = deleteScreenshot(s, folder.category, id);
        return succeeded(f, change);
    }
    case FolderKind::ScreenshotsFolder:
        return succeeded(f, deleteScreenshot(s, L"", id));
    case FolderKind::TextBlocksFolder:
    case FolderKind::DraftsFolder:
        return succeeded(f, deleteTextBlock(s, id));
    case FolderKind::PinnedRoot:
        // A pinned entry without a category is listed here.
        if (id != 0 && findPinnedIn(s, L"", id)) return succeeded(f, deletePinnedEntry(s, L"", id));
        // No pinned entry without a category has this id, so it is taken as the id of a history
        // entry.
        return deleteFromHistory(s, f, id);
    case FolderKind::Root:
    case FolderKind::PathsFolder:
    case FolderKind::MenuFolder:
        break;
    }
    // Reached by the root, the paths folder and the menu folder, whose files are treated as
    // history entries.
    return deleteFromHistory(s, f, id);
}

bool makeCategoryFolder(EntryStore& s, const FrameState& f, const std::wstring& path) {
    const VirtualPath folder = resolveFolder(path);
    // A valid path is not enough: the pinned root and the other fixed folders resolve too, and
    // must not be handed to the store as categories.
    if (!folder.valid || folder.kind != FolderKind::PinnedCategory) return false;
    return succeeded(f, createCategory(s, folder.category));
}

bool removeCategoryFolder(EntryStore& s, const FrameState& f, const std::wstring& path) {
    const VirtualPath folder = resolveFolder(path);
    if (!folder.valid || folder.kind != FolderKind::PinnedCategory) return false;
    // Only a read-only store is explained to the user from here; a category that cannot be removed
    // for another reason just gives false.
    return succeeded(f, removeCategory(s, folder.category));
}
