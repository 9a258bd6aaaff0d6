#include "wfx/frame/move_rename.h"

#include "shared/file_name_id.h"
#include "wfx/frame/put_file.h"
#include "wfx/frame/virtual_tree.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

namespace {

bool nameTakenByOtherBlock(const EntryStore& s, const TextBlock& self, const std::wstring& name, bool draft) {
    for (const TextBlock& other : s.textbaustein) {
        if (&other != &self && other.entwurf == draft && other.name == name) return true;
    }
    return false;
}

// `original` lies in the pinned collection: it is copied before the collection grows.
int copyPinnedEntry(EntryStore& s, const StickyEntry& original, const std::wstring& category, FILETIME now) {
    StickyEntry copy = original;
    const std::optional<uint32_t> id = allocateId(s);
    if (!id) return FS_FILE_WRITEERROR;
    copy.id = *id;
    copy.category = category;
    copy.time = now;
    writeTextFile(stickyTextPath(copy.id), copy.text);
    writeOrDeleteTextFile(stickyCommentPath(copy.id), copy.comment);
    s.sticky.push_back(std::move(copy));
    saveStickyIndex(s);
    ensureCategory(s, category);
    return FS_FILE_OK;
}

int pinHistoryEntry(EntryStore& s, const HistoryEntry& entry, const std::wstring& category, FILETIME now) {
    StickyEntry pinned;
    pinned.text = entry.text;
    pinned.source = entry.source;
    pinned.sourcePath = entry.sourcePath;
    pinned.category = category;
    const std::optional<uint32_t> id = allocateId(s);
    if (!id) return FS_FILE_WRITEERROR;
    pinned.id = *id;
    pinned.time = now;
    writeTextFile(stickyTextPath(pinned.id), pinned.text);
    s.sticky.push_back(std::move(pinned));
    ensureCategory(s, category);
    saveStickyIndex(s);
    return FS_FILE_OK;
}

ScreenshotEntry* findUnpinnedScreenshot(EntryStore& s, uint32_t id) {
    for (ScreenshotEntry& shot : s.screenshots) {
        if (shot.id == id && shot.category.empty()) return &shot;
    }
    return nullptr;
}

}  // namespace

int moveIntoTextBlocks(EntryStore& s, uint32_t sourceId, const std::wstring& blockName, bool draft) {
    if (TextBlock* block = findTextBlock(s, sourceId)) {
        if (nameTakenByOtherBlock(s, *block, blockName, draft)) return FS_FILE_NOTSUPPORTED;
        block->name = blockName;
        block->entwurf = draft;
        saveTextBlockIndex(s);
        return FS_FILE_OK;
    }
    // The entry that serves as the fragment stays where it is, whatever the
    // move flag says. Copy the text first: appending may move the records.
    std::wstring fragment;
    if (const HistoryEntry* entry = sourceId ? findHistory(s, sourceId) : nullptr) {
        fragment = entry->text;
    } else if (const StickyEntry* pinned = sourceId ? findSticky(s, sourceId) : nullptr) {
        fragment = pinned->text;
    } else {
        return FS_FILE_NOTSUPPORTED;
    }
    appendFragment(s, blockName, fragment);
    return FS_FILE_OK;
}

int moveIntoCategory(EntryStore& s, uint32_t sourceId, const std::wstring& category, bool move, FILETIME now) {
    if (ScreenshotEntry* shot = findUnpinnedScreenshot(s, sourceId)) {
        shot->category = category;
        saveScreenshotIndex(s);
        ensureCategory(s, category);
        return FS_FILE_OK;
    }
    if (StickyEntry* pinned = findSticky(s, sourceId)) {
        if (pinned->category == category) return FS_FILE_NOTSUPPORTED;
        if (!move) return copyPinnedEntry(s, *pinned, category, now);
        pinned->category = category;
        saveStickyIndex(s);
        ensureCategory(s, category);
        return FS_FILE_OK;
    }
    if (const HistoryEntry* entry = sourceId ? findHistory(s, sourceId) : nullptr) {
        return pinHistoryEntry(s, *entry, category, now);
    }
    return FS_FILE_NOTSUPPORTED;
}

int renameOrMove(EntryStore& s, const std::wstring& oldName, const std::wstring& newName, bool move,
                 FILETIME now) {
    VirtualPath target = resolveFolder(folderPartOfPath(newName));
    if (!target.valid) return FS_FILE_NOTSUPPORTED;
    uint32_t sourceId = idFromFileName(fileNameOf(oldName));
    switch (target.kind) {
    case FolderKind::TextBlocksFolder:
    case FolderKind::DraftsFolder:
        return moveIntoTextBlocks(s, sourceId, blockNameOf(newName),
                                  target.kind == FolderKind::DraftsFolder);
    case FolderKind::PinnedRoot: {
        std::wstring category = defaultCategory();
        ensureCategory(s, category);
        return moveIntoCategory(s, sourceId, category, move, now);
    }
    case FolderKind::PinnedCategory:
        return moveIntoCategory(s, sourceId, target.category, move, now);
    default:
        return FS_FILE_NOTSUPPORTED;
    }
}
