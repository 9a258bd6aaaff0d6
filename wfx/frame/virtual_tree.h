// The shape of the virtual drive: rows, folder and entry resolution, and the
// file names entries are shown under.
#pragma once
#include "wfx/store/entry_store.h"

#include <string>

enum class FolderKind { Root, PinnedRoot, PinnedCategory, PathsFolder, TextBlocksFolder, DraftsFolder, MenuFolder, ScreenshotsFolder };

struct VirtualPath {
    FolderKind kind = FolderKind::Root;
    std::wstring category;  // PinnedCategory only: levels joined by '/'
    bool valid = false;
};

// At most one of the four is set; all null means no such entry. Valid until
// the store changes.
struct EntryRef {
    HistoryEntry* history = nullptr;
    StickyEntry* sticky = nullptr;
    TextBlock* textBlock = nullptr;
    ScreenshotEntry* screenshot = nullptr;
    bool empty() const { return !history && !sticky && !textBlock && !screenshot; }
};

enum class RowKind { Action, Folder };

struct RowInfo {
    const wchar_t* token;
    const wchar_t* key;
    const wchar_t* defaultText;
    RowKind kind;
};

// The seven rows in their fixed order.
const RowInfo* rowTable();
constexpr int rowCount = 7;

// The menu folder and the drafts folder.
extern const wchar_t* const menuFolderKey;
extern const wchar_t* const menuFolderDefault;
extern const wchar_t* const draftFolderKey;
extern const wchar_t* const draftFolderDefault;

// True when the name is the default text or the text of the key in any
// language of the loaded language file (exact comparison).
bool matchesRowName(const std::wstring& name, const std::wstring& key, const std::wstring& defaultText);
// The row's localized name; the pause row follows the pause state.
std::wstring rowDisplayName(const std::wstring& token);
// [menu] RootButtons names the row's token (case-insensitive).
bool rowShownAtRoot(const std::wstring& token);

VirtualPath resolveFolder(const std::wstring& path);
EntryRef resolveEntry(EntryStore& s, const std::wstring& path);
std::wstring fileNameOf(const std::wstring& path);
// The folder part of a file path: everything before its last '\' (empty,
// which is the root, when there is none).
std::wstring folderPartOfPath(const std::wstring& path);

std::wstring entryFileName(const std::wstring& source, uint32_t id);
// The preview walk of entryFileName with an explicit length (already clamped).
std::wstring entryFileNameWithPreview(const std::wstring& source, uint32_t id, int maxPreview);
std::wstring screenshotFileName(const std::wstring& source, uint32_t id);
