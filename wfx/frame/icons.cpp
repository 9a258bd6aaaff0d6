#include "wfx/frame/icons.h"

#include "shared/settings.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/frame/get_file.h"
#include "wfx/frame/linked_entries.h"
#include "wfx/frame/panel_entry.h"
#include "wfx/frame/virtual_tree.h"

#include <shellapi.h>

#include <map>
#include <vector>

namespace {

constexpr int iconSize = 16;
constexpr size_t maxFallbackPathChars = 259;

HICON loadSmallIconFile(const wchar_t* path) {
    return static_cast<HICON>(LoadImageW(nullptr, path, IMAGE_ICON, iconSize, iconSize, LR_LOADFROMFILE));
}

HICON shellSmallIcon(const wchar_t* path) {
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON)) return nullptr;
    return info.hIcon;
}

// The rows and fixed folders in the order their names are tested, with the
// icon file of each. Held as strings once: every icon the panel asks for
// tests its name against all of them.
struct RowIcon {
    std::wstring key;
    std::wstring defaultText;
    const wchar_t* iconFile;
};
const std::vector<RowIcon>& rowIcons() {
    static const std::vector<RowIcon> rows = {
        {L"RowMenuFolder", L"! menu", L"menu"},
        {L"RowStickyFolder", L"! StickyScraps", L"sticky"},
        {L"RowPathFolder", L"! Paths", L"path"},
        {L"RowTextbausteinFolder", L"! Text blocks", L"textbaustein"},
        {L"RowClearHistory", L"! Clear history", L"clear"},
        {L"RowPause", L"! Pause Lookout", L"pause"},
        {L"RowResume", L"! Resume Lookout", L"resume"},
        {L"RowCommentsOverview", L"! Comments", L"comments"},
        {L"RowScreenshots", L"! Screenshots", L"screenshots"},
    };
    return rows;
}

// Process-wide, kept until the module is unloaded. A null icon is a failure
// remembered.
struct IconCaches {
    std::map<std::wstring, HICON> files;    // by icon name
    std::map<std::wstring, HICON> sources;  // by program path
    bool fallbackChosen = false;
    HICON fallback = nullptr;
};

IconCaches& caches() {
    static IconCaches icons;
    return icons;
}

template <typename Make>
HICON cached(std::map<std::wstring, HICON>& cache, const std::wstring& key, Make make) {
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    HICON icon = make();
    cache.emplace(key, icon);
    return icon;
}

}  // namespace

IconCalls& iconCalls() {
    static IconCalls calls{loadSmallIconFile, shellSmallIcon};
    return calls;
}

IconPlan iconPlanFor(EntryStore& s, const std::wstring& remoteName) {
    IconPlan plan;
    const std::wstring name = fileNameOf(remoteName);
    for (const RowIcon& row : rowIcons()) {
        if (matchesRowName(name, row.key, row.defaultText)) {
            plan.iconFile = row.iconFile;
            return plan;
        }
    }
    const EntryRef ref = resolvePanelEntry(s, remoteName);
    if (ref.sticky) {
        plan.linked = linkedScreenshot(s, ref.sticky->category) != nullptr;
        plan.sourcePath = ref.sticky->sourcePath;
    } else if (ref.screenshot) {
        plan.linked = linkedPinnedEntry(s, ref.screenshot->category) != nullptr;
        plan.sourcePath = ref.screenshot->sourcePath;
    } else if (ref.history) {
        plan.sourcePath = ref.history->sourcePath;
    }
    return plan;
}

HICON iconFor(const IconPlan& plan) {
    if (plan.iconFile) return loadIconFile(plan.iconFile);
    if (plan.linked) {
        if (HICON linked = loadIconFile(L"linked")) return linked;
    }
    if (!plan.sourcePath.empty()) {
        if (HICON program = sourceIcon(plan.sourcePath)) return program;
    }
    return fallbackIcon();
}

HICON loadIconFile(const std::wstring& name) {
    return cached(caches().files, name, [&] {
        const std::wstring path = pluginFolder() + L"icons\\" + name + L".ico";
        return iconCalls().iconFromFile(path.c_str());
    });
}

HICON sourceIcon(const std::wstring& path) {
    return cached(caches().sources, path, [&] { return iconCalls().programIcon(path.c_str()); });
}

HICON fallbackIcon() {
    IconCaches& icons = caches();
    if (icons.fallbackChosen) return icons.fallback;
    const std::wstring configured = cleanValue(settings().fallbackSourceIcon.substr(0, maxFallbackPathChars));
    HICON icon = configured.empty() ? nullptr : iconCalls().iconFromFile(configured.c_str());
    if (!icon) icon = loadIconFile(L"alien_fallback");
    icons.fallback = icon;
    icons.fallbackChosen = true;
    return icon;
}

void forgetIconsForTesting() {
    caches() = IconCaches{};
}
