#include "wfx/frame/delete_folders.h"

#include "shared/file_name_id.h"
#include "shared/language.h"
#include "wfx/frame/host_requests.h"
#include "wfx/frame/plugin_settings.h"
#include "wfx/frame/virtual_tree.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

#include <algorithm>

const wchar_t* const confirmDeleteEntryKey = L"ConfirmDeleteEntry";
const wchar_t* const confirmDeleteEntryDefault =
    L"Delete from the otherwise immutable history? Deleted entries cannot be restored.";

namespace {

template <typename Record, typename Match>
typename std::vector<Record>::iterator findIn(std::vector<Record>& records, Match match) {
    return std::find_if(records.begin(), records.end(), match);
}

bool anyScreenshotIn(const EntryStore& s, const std::wstring& category) {
    return std::any_of(s.screenshots.begin(), s.screenshots.end(),
                       [&](const ScreenshotEntry& shot) { return shot.category == category; });
}

bool anyPinnedIn(const EntryStore& s, const std::wstring& category) {
    return std::any_of(s.sticky.begin(), s.sticky.end(),
                       [&](const StickyEntry& entry) { return entry.category == category; });
}

bool deleteFromCategory(EntryStore& s, const std::wstring& category, uint32_t id) {
    auto pinned = findIn(s.sticky, [&](const StickyEntry& e) { return e.category == category && e.id == id; });
    if (pinned != s.sticky.end()) {
        bool screenshotShared = anyScreenshotIn(s, category);
        deleteStickyFiles(id);
        s.sticky.erase(pinned);
        saveStickyIndex(s);
        if (screenshotShared) {
            // The screenshot filed beside the entry goes back to the screenshots folder.
            findIn(s.screenshots, [&](const ScreenshotEntry& e) { return e.category == category; })->category.clear();
            saveScreenshotIndex(s);
        }
        return true;
    }
    auto shot = findIn(s.screenshots, [&](const ScreenshotEntry& e) { return e.category == category && e.id == id; });
    if (shot == s.screenshots.end()) return false;
    if (anyPinnedIn(s, category)) {
        shot->category.clear();
    } else {
        deleteScreenshotFile(id);
        s.screenshots.erase(shot);
    }
    saveScreenshotIndex(s);
    return true;
}

bool deleteUnpinnedScreenshot(EntryStore& s, uint32_t id) {
    auto shot = findIn(s.screenshots, [&](const ScreenshotEntry& e) { return e.category.empty() && e.id == id; });
    if (shot == s.screenshots.end()) return false;
    deleteScreenshotFile(id);
    s.screenshots.erase(shot);
    saveScreenshotIndex(s);
    return true;
}

bool deleteTextBlock(EntryStore& s, uint32_t id) {
    auto block = findIn(s.textbaustein, [&](const TextBlock& b) { return b.id == id; });
    if (block == s.textbaustein.end()) return false;
    deleteTextBlockFiles(id);
    s.textbaustein.erase(block);
    saveTextBlockIndex(s);
    return true;
}

// Asks before a history deletion; within a batch the first answer holds for
// the rest of it. Returns whether the deletion may go ahead.
bool historyDeletionConfirmed(FrameState& f) {
    if (f.requestProc && f.deleteBatchDecision == 0) {
        bool yes = askHost(f, requestYesNo, translate(confirmDeleteEntryKey, confirmDeleteEntryDefault));
        if (f.deleteBatchActive) f.deleteBatchDecision = yes ? 1 : -1;
        if (!yes) return false;
    }
    return f.deleteBatchDecision != -1;
}

bool deleteHistoryEntry(EntryStore& s, FrameState& f, uint32_t id) {
    if (getInt(L"history", L"AllowSingleDelete", 1) == 0) return false;
    if (id == 0 || !findHistory(s, id)) return false;
    if (!historyDeletionConfirmed(f)) return false;
    // Look the entry up again: the question ran a message loop.
    auto entry = findIn(s.history, [&](const HistoryEntry& e) { return e.id == id; });
    if (entry == s.history.end()) return false;
    s.history.erase(entry);
    // A history that is not persisted owns no files: a file of that number
    // on disk belongs to an entry of an earlier, persisted session.
    if (persistHistory()) {
        deleteHistoryFile(id);
        saveHistoryIndex(s);
    }
    return true;
}

}  // namespace

bool categoryWithin(const std::wstring& name, const std::vector<std::wstring>& levels) {
    std::vector<std::wstring> own = categoryLevels(name);
    return own.size() >= levels.size() && std::equal(levels.begin(), levels.end(), own.begin());
}

bool deleteEntry(EntryStore& s, FrameState& f, const std::wstring& remoteName) {
    VirtualPath folder = resolveFolder(folderPartOfPath(remoteName));
    if (!folder.valid) return false;
    uint32_t id = idFromFileName(fileNameOf(remoteName));
    switch (folder.kind) {
    case FolderKind::PinnedCategory:
        return deleteFromCategory(s, folder.category, id);
    case FolderKind::ScreenshotsFolder:
        return deleteUnpinnedScreenshot(s, id);
    case FolderKind::TextBlocksFolder:
    case FolderKind::DraftsFolder:
        return deleteTextBlock(s, id);
    default:  // root, pinned root, paths folder, menu folder: the history
        return deleteHistoryEntry(s, f, id);
    }
}

bool makeCategoryFolder(EntryStore& s, const std::wstring& path) {
    VirtualPath folder = resolveFolder(path);
    if (!folder.valid || folder.kind != FolderKind::PinnedCategory) return false;
    ensureCategory(s, folder.category);
    return true;
}

bool removeCategoryFolder(EntryStore& s, const std::wstring& path) {
    VirtualPath folder = resolveFolder(path);
    if (!folder.valid || folder.kind != FolderKind::PinnedCategory) return false;
    const std::wstring& category = folder.category;
    std::vector<std::wstring> levels = categoryLevels(category);
    if (std::any_of(s.sticky.begin(), s.sticky.end(),
                    [&](const StickyEntry& e) { return categoryWithin(e.category, levels); }))
        return false;
    if (std::any_of(s.screenshots.begin(), s.screenshots.end(), [&](const ScreenshotEntry& e) {
            return !e.category.empty() && categoryWithin(e.category, levels);
        }))
        return false;
    if (std::any_of(s.categories.begin(), s.categories.end(), [&](const std::wstring& name) {
            return name != category && categoryLevels(name).size() > levels.size() && categoryWithin(name, levels);
        }))
        return false;
    // Every copy goes: a duplicate left in the list would keep the folder on show.
    auto kept = std::remove(s.categories.begin(), s.categories.end(), category);
    if (kept == s.categories.end()) return false;
    s.categories.erase(kept, s.categories.end());
    saveCategories(s);
    return true;
}
