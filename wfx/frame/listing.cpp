/*
 * Turns a virtual folder into the find-data records a host enumerates. listFirst resolves the
 * path, has buildListing fill a complete vector of records from the store, hands out the first and
 * keeps them all in a ListingHandle. listNext only walks that vector, so changes to the store
 * during an enumeration do not show in it. The caller owns the handle and must end with listClose.
 */
#include "wfx/frame/listing.h"

#include "shared/language.h"

#include <algorithm>
#include <memory>

namespace {

// The 64-bit size is split into two halves: 5368709120 (0x140000000) gives high 1 and low
// 0x40000000.
WIN32_FIND_DATAW record(const std::wstring& name, DWORD attributes, uint64_t size = 0, FILETIME time = {}) {
    WIN32_FIND_DATAW data;
    ZeroMemory(&data, sizeof data);
    data.dwFileAttributes = attributes;
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    data.ftLastWriteTime = time;
    // At most 259 characters are copied; the terminating zero comes from the ZeroMemory above,
    // since copy_n adds none.
    size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
    std::copy_n(name.begin(), n, data.cFileName);
    return data;
}

WIN32_FIND_DATAW folderRecord(const std::wstring& name) {
    return record(name, FILE_ATTRIBUTE_DIRECTORY);
}

WIN32_FIND_DATAW rowRecord(const RowInfo& row) {
    return record(rowDisplayName(row.token), row.kind == RowKind::Folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
}

// The size is the entry's stored chars value, whereas pinned entries and text blocks report their
// text length in UTF-16 units, not the size of the exported file.
WIN32_FIND_DATAW historyRecord(const HistoryEntry& e) {
    return record(entryFileName(e.text, e.id), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_NORMAL, e.chars, e.time);
}

WIN32_FIND_DATAW stickyRecord(const StickyEntry& e) {
    return record(entryFileName(e.text, e.id), FILE_ATTRIBUTE_NORMAL, e.text.size(), e.time);
}

WIN32_FIND_DATAW textBlockRecord(const TextBlock& b) {
    return record(entryFileName(b.name, b.id), FILE_ATTRIBUTE_NORMAL, b.text.size(), b.time);
}

WIN32_FIND_DATAW screenshotRecord(const ScreenshotEntry& e) {
    return record(screenshotFileName(e.source, e.id), FILE_ATTRIBUTE_NORMAL, e.size, e.time);
}

// The category's levels when its first prefix.size() levels equal the prefix.
bool matchesPrefix(const std::vector<std::wstring>& levels, const std::vector<std::wstring>& prefix) {
    // The size test must come first, because std::equal reads prefix.size() elements of levels. An
    // empty prefix matches every category.
    return levels.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), levels.begin());
}

void addFolderOnce(std::vector<WIN32_FIND_DATAW>& list, std::vector<std::wstring>& folders,
                   const std::wstring& name) {
    if (std::find(folders.begin(), folders.end(), name) != folders.end()) return;
    folders.push_back(name);
    list.push_back(folderRecord(name));
}

// Shows one level of the category tree. In a folder with the single level A, an entry filed under
// A is listed itself, while one under A, B, C contributes only the folder B. All three passes
// share the folders list, so a subfolder found by several of them appears once.
void listPinned(EntryStore& s, const std::wstring& category, std::vector<WIN32_FIND_DATAW>& list) {
    const std::vector<std::wstring> prefix = categoryLevels(category);
    const size_t n = prefix.size();
    std::vector<std::wstring> folders;
    for (const auto& e : s.sticky) {
        auto levels = categoryLevels(e.category);
        if (!matchesPrefix(levels, prefix)) continue;
        if (levels.size() == n)
            list.push_back(stickyRecord(e));
        else
            addFolderOnce(list, folders, levels[n]);
    }
    for (const auto& e : s.screenshots) {
        if (e.category.empty()) continue;
        auto levels = categoryLevels(e.category);
        if (!matchesPrefix(levels, prefix)) continue;
        if (levels.size() == n)
            list.push_back(screenshotRecord(e));
        else
            addFolderOnce(list, folders, levels[n]);
    }
    for (const auto& name : s.categories) {
        auto levels = categoryLevels(name);
        // Stored categories supply folders that no entry is filed under. Only names exactly one
        // level deeper count, so a stored A, B, C adds nothing when A is listed.
        if (levels.size() == n + 1 && matchesPrefix(levels, prefix)) addFolderOnce(list, folders, levels[n]);
    }
}

// The rows whose place (root or menu folder) is `atRoot`, in table order.
std::vector<const RowInfo*> rowsPlaced(bool atRoot) {
    std::vector<const RowInfo*> placed;
    for (int i = 0; i < rowCount; ++i)
        if (rowShownAtRoot(rowTable()[i].token) == atRoot) placed.push_back(&rowTable()[i]);
    return placed;
}

}  // namespace

std::vector<WIN32_FIND_DATAW> buildListing(EntryStore& s, const VirtualPath& folder) {
    std::vector<WIN32_FIND_DATAW> list;
    switch (folder.kind) {
    case FolderKind::Root: {
        const auto atRoot = rowsPlaced(true);
        // The menu folder appears only when at least one row is placed in it.
        if (atRoot.size() < size_t(rowCount)) list.push_back(folderRecord(translate(menuFolderKey, menuFolderDefault)));
        for (const RowInfo* row : atRoot) list.push_back(rowRecord(*row));
        // pathResolved splits the history between the root and the paths folder, so an entry is
        // listed in just one of them.
        for (const auto& e : s.history)
            if (!e.pathResolved) list.push_back(historyRecord(e));
        break;
    }
    case FolderKind::MenuFolder:
        for (const RowInfo* row : rowsPlaced(false)) list.push_back(rowRecord(*row));
        break;
    case FolderKind::PathsFolder:
        for (const auto& e : s.history)
            if (e.pathResolved) list.push_back(historyRecord(e));
        break;
    case FolderKind::TextBlocksFolder:
        list.push_back(folderRecord(translate(draftFolderKey, draftFolderDefault)));
        for (const auto& b : s.textbaustein)
            if (!b.entwurf) list.push_back(textBlockRecord(b));
        break;
    case FolderKind::DraftsFolder:
        for (const auto& b : s.textbaustein)
            if (b.entwurf) list.push_back(textBlockRecord(b));
        break;
    case FolderKind::ScreenshotsFolder:
        for (const auto& e : s.screenshots)
            if (e.category.empty()) list.push_back(screenshotRecord(e));
        break;
    case FolderKind::PinnedRoot:
    case FolderKind::PinnedCategory:
        listPinned(s, folder.category, list);
        break;
    }
    return list;
}

ListingHandle* listFirst(EntryStore& s, const std::wstring& path, WIN32_FIND_DATAW* out) {
    VirtualPath folder = resolveFolder(path);
    if (!folder.valid) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    auto handle = std::make_unique<ListingHandle>();
    handle->records = buildListing(s, folder);
    // An empty folder is told apart from an unknown one by the error code; both return null and
    // leave the out record untouched.
    if (handle->records.empty()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return nullptr;
    }
    *out = handle->records[0];
    handle->position = 1;
    return handle.release();
}

bool listNext(ListingHandle* handle, WIN32_FIND_DATAW* out) {
    if (!handle || handle->position >= handle->records.size()) return false;
    *out = handle->records[handle->position++];
    return true;
}

void listClose(ListingHandle* handle) {
    delete handle;
}

void toAnsiFindData(const WIN32_FIND_DATAW& wide, WIN32_FIND_DATAA* out) {
    ZeroMemory(out, sizeof *out);
    out->dwFileAttributes = wide.dwFileAttributes;
    out->ftCreationTime = wide.ftCreationTime;
    out->ftLastAccessTime = wide.ftLastAccessTime;
    out->ftLastWriteTime = wide.ftLastWriteTime;
    out->nFileSizeHigh = wide.nFileSizeHigh;
    out->nFileSizeLow = wide.nFileSizeLow;
    // A code page may need several bytes per character, and WideCharToMultiByte fails when the
    // target is too small. The name is therefore converted into 1040 bytes, the last kept zero,
    // and then cut to 259.
    char name[4 * MAX_PATH] = {};
    WideCharToMultiByte(CP_ACP, 0, wide.cFileName, -1, name, sizeof name - 1, nullptr, nullptr);
    lstrcpynA(out->cFileName, name, MAX_PATH);
}
