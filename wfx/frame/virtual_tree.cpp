/*
 * Maps paths of the virtual drive to folders and stored entries, and builds the names entries are
 * shown under. A path is normalised, its first level is matched against the localized row names,
 * and the resulting folder kind decides which list of the store is searched. Entries are found by
 * the id their file name yields, not by comparing names. The results point into the store and own
 * nothing.
 */
#include "wfx/frame/virtual_tree.h"

#include "shared/file_name_id.h"
#include "shared/language.h"
#include "shared/settings.h"
#include "shared/text_split.h"
#include "wfx/capture/lookout_state.h"
#include "wfx/core/plugin_settings.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {

// The token identifies a row in code and in the RootButtons setting; path names are matched
// against the key's translations and the default text instead. The first row doubles as the
// fallback of row().
const RowInfo rows[rowCount] = {
    {L"Pause", L"RowPause", L"! Pause Lookout", RowKind::Action},
    {L"Clear", L"RowClearHistory", L"! Clear history", RowKind::Action},
    {L"Sticky", L"RowStickyFolder", L"! StickyScraps", RowKind::Folder},
    {L"Path", L"RowPathFolder", L"! Paths", RowKind::Folder},
    {L"Textbaustein", L"RowTextbausteinFolder", L"! Text blocks", RowKind::Folder},
    {L"Comments", L"RowCommentsOverview", L"! Comments", RowKind::Action},
    {L"Screenshots", L"RowScreenshots", L"! Screenshots", RowKind::Folder},
};

// Tokens are compared exactly, with case. An unknown token gives the first row, so the returned
// reference is always bound to a table element.
const RowInfo& row(const wchar_t* token) {
    for (const RowInfo& r : rows)
        if (std::wstring(r.token) == token) return r;
    return rows[0];
}

bool matchesRow(const std::wstring& name, const wchar_t* token) {
    const RowInfo& r = row(token);
    return matchesRowName(name, r.key, r.defaultText);
}

bool equalsIgnoringCase(const std::wstring& a, const std::wstring& b) {
    // The size check comes first because std::equal is given no end for b and would read past a
    // shorter one.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return towlower(x) == towlower(y); });
}

VirtualPath valid(FolderKind kind, std::wstring category = L"") {
    return VirtualPath{kind, std::move(category), true};
}

// Resolves a normalised path below the root or the menu folder.
VirtualPath resolveBelowMenu(const std::wstring& rest) {
    if (rest.empty()) return valid(FolderKind::Root);
    size_t sep = rest.find(L'\\');
    std::wstring first = rest.substr(0, sep);
    std::wstring remainder = sep == std::wstring::npos ? L"" : rest.substr(sep + 1);
    // Anything below the paths or screenshots folder is ignored, so "! Paths\x" is still the paths
    // folder.
    if (matchesRow(first, L"Path")) return valid(FolderKind::PathsFolder);
    if (matchesRow(first, L"Screenshots")) return valid(FolderKind::ScreenshotsFolder);
    if (matchesRow(first, L"Textbaustein")) {
        if (sep == std::wstring::npos) return valid(FolderKind::TextBlocksFolder);
        // The whole remainder is compared, so a name other than the drafts folder's makes the path
        // invalid.
        if (matchesRowName(remainder, draftFolderKey, draftFolderDefault)) return valid(FolderKind::DraftsFolder);
        return {};
    }
    if (matchesRow(first, L"Sticky")) {
        if (sep == std::wstring::npos) return valid(FolderKind::PinnedRoot);
        std::vector<std::wstring> levels = splitNonEmpty(remainder, L'\\');
        // Categories have at most two levels and deeper ones are dropped: "Work\Mail\Old" becomes
        // the category "Work/Mail".
        if (levels.size() > 2) levels.resize(2);
        std::wstring category;
        for (const auto& level : levels) category += (category.empty() ? L"" : L"/") + level;
        return valid(FolderKind::PinnedCategory, category);
    }
    // Action rows and unknown names end here. The invalid result still carries the default kind
    // Root, so callers must test valid before they use kind.
    return {};
}

bool isEntryNameBlank(wchar_t c) {
    return c == 9 || c == 10 || c == 13 || c == 32 || c == 160;
}

// The control characters left out here are blanks, which entryFileNameWithPreview has already
// turned into spaces before it asks.
bool isReplacedInEntryName(wchar_t c) {
    return (c < 32 && c != 9 && c != 10 && c != 13) || wcschr(L"\"*/:<>?\\|", c) != nullptr;
}

}  // namespace

const wchar_t* const menuFolderKey = L"RowMenuFolder";
const wchar_t* const menuFolderDefault = L"! menu";
const wchar_t* const draftFolderKey = L"FolderDraft";
const wchar_t* const draftFolderDefault = L"Draft";

const RowInfo* rowTable() {
    return rows;
}

bool matchesRowName(const std::wstring& name, const std::wstring& key, const std::wstring& defaultText) {
    return name == defaultText || isTextOfKeyInAnyLanguage(key, name);
}

std::wstring rowDisplayName(const std::wstring& token) {
    if (token == L"Pause" && lookout().paused) return translate(L"RowResume", L"! Resume Lookout");
    const RowInfo& r = row(token.c_str());
    return translate(r.key, r.defaultText);
}

bool rowShownAtRoot(const std::wstring& token) {
    for (const auto& item : splitNonEmpty(cleanValue(settings().rootButtons), L','))
        if (equalsIgnoringCase(item, token)) return true;
    return false;
}

// Runs of backslashes count as one and those at either end are dropped, so "\! menu\\! Paths\"
// becomes "! menu\! Paths". A path of nothing but backslashes, or an empty one, is the root.
VirtualPath resolveFolder(const std::wstring& path) {
    std::wstring normal;
    for (wchar_t c : path)
        if (!(c == L'\\' && !normal.empty() && normal.back() == L'\\')) normal += c;
    size_t begin = normal.find_first_not_of(L'\\');
    if (begin == std::wstring::npos) return valid(FolderKind::Root);
    normal = normal.substr(begin, normal.find_last_not_of(L'\\') - begin + 1);

    size_t sep = normal.find(L'\\');
    std::wstring first = normal.substr(0, sep);
    // The menu level is optional: the same rows resolve directly below the root too, whether or
    // not rowShownAtRoot lists them there.
    if (matchesRowName(first, menuFolderKey, menuFolderDefault)) {
        if (sep == std::wstring::npos) return valid(FolderKind::MenuFolder);
        return resolveBelowMenu(normal.substr(sep + 1));
    }
    return resolveBelowMenu(normal);
}

// Trailing separators of both kinds are cut first, so "a\b\" gives "b"; a path made only of
// separators gives an empty name.
std::wstring fileNameOf(const std::wstring& path) {
    size_t end = path.find_last_not_of(L"\\/");
    if (end == std::wstring::npos) return L"";
    std::wstring trimmed = path.substr(0, end + 1);
    size_t sep = trimmed.find_last_of(L"\\/");
    return sep == std::wstring::npos ? trimmed : trimmed.substr(sep + 1);
}

std::wstring folderPartOfPath(const std::wstring& path) {
    size_t sep = path.rfind(L'\\');
    return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep);
}

// The folder is resolved before the id is looked up, because the same id is searched in different
// lists depending on the folder kind.
EntryRef resolveEntry(EntryStore& s, const std::wstring& path) {
    EntryRef ref;
    std::wstring name = fileNameOf(path);
    if (name == L"..") return ref;
    VirtualPath folder = resolveFolder(folderPartOfPath(path));
    if (!folder.valid) return ref;
    uint32_t id = idFromFileName(name);
    auto sameId = [id](const auto& r) { return r.id == id; };
    switch (folder.kind) {
    case FolderKind::PinnedCategory: {
        // Pinned entries are tried before screenshots, so they win if both lists hold the id. The
        // category must match exactly, with case. The comma expression sets the pointer and then
        // returns ref.
        for (auto& e : s.sticky)
            if (e.id == id && e.category == folder.category) return ref.sticky = &e, ref;
        for (auto& e : s.screenshots)
            if (e.id == id && e.category == folder.category) return ref.screenshot = &e, ref;
        return ref;
    }
    case FolderKind::ScreenshotsFolder:
        ref.screenshot = findScreenshot(s, id);
        return ref;
    case FolderKind::TextBlocksFolder:
    case FolderKind::DraftsFolder:
        ref.textBlock = findTextBlock(s, id);
        return ref;
    case FolderKind::PinnedRoot: {
        // A pinned entry without a category is listed here; it must stay reachable.
        auto it = std::find_if(s.sticky.begin(), s.sticky.end(),
                               [id](const StickyEntry& e) { return e.id == id && e.category.empty(); });
        // On a miss the search goes on in the history, as for the root.
        if (id != 0 && it != s.sticky.end()) return ref.sticky = &*it, ref;
        [[fallthrough]];
    }
    case FolderKind::Root:
    case FolderKind::PathsFolder:
    case FolderKind::MenuFolder:
        // An id of 0 counts as no id and matches nothing in the history.
        if (id != 0) {
            auto it = std::find_if(s.history.begin(), s.history.end(), sameId);
            if (it != s.history.end()) ref.history = &*it;
        }
        return ref;
    }
    return ref;
}

// For example, the source "  Hello:", a line break and "world." with id 7 and a length of 20 gives
// "Hello- world_7.scrap". The length limits the preview alone, not the id and the extension.
std::wstring entryFileNameWithPreview(const std::wstring& source, uint32_t id, int maxPreview) {
    const size_t max = static_cast<size_t>(maxPreview);
    std::wstring result;
    bool pendingSpace = false;
    for (size_t i = 0; i < source.size() && result.size() < max; ++i) {
        wchar_t c = source[i];
        if (isEntryNameBlank(c)) {
            // Leading blanks are dropped, and a run of blanks is only remembered, so it costs one
            // character at most and none at the end of the text.
            if (!result.empty()) pendingSpace = true;
            continue;
        }
        if (pendingSpace) {
            result += L' ';
            pendingSpace = false;
            // The space may take the last free place: with a length of 5, "abcd efgh" stops at
            // "abcd " and the trimming below leaves "abcd".
            if (result.size() >= max) break;
        }
        result += isReplacedInEntryName(c) ? L'-' : c;
    }
    while (!result.empty() && (result.back() == L' ' || result.back() == L'.')) result.pop_back();
    if (result.empty()) result = L"scrap";
    return result + L"_" + std::to_wstring(id) + L".scrap";
}

std::wstring entryFileName(const std::wstring& source, uint32_t id) {
    int max = settings().namePreviewLength;
    // A setting outside 5 to 100 is pulled to the nearer limit, which also keeps a negative number
    // from becoming a huge size_t.
    max = std::max(5, std::min(100, max));
    return entryFileNameWithPreview(source, id, max);
}

std::wstring screenshotFileName(const std::wstring& source, uint32_t id) {
    std::wstring base = source;
    size_t dot = base.rfind(L'.');
    // Only the last extension is replaced: "shot.png" with id 12 gives "shot_12.bmp", while ".png"
    // leaves an empty base and gives "Screenshot_12.bmp".
    if (dot != std::wstring::npos) base.resize(dot);
    if (base.empty()) base = L"Screenshot";
    return base + L"_" + std::to_wstring(id) + L".bmp";
}
