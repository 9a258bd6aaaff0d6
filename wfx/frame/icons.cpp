#include "wfx/frame/icons.h"

#include "shared/settings.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/frame/get_file.h"
#include "wfx/frame/linked_entries.h"
#include "wfx/frame/panel_entry.h"
#include "wfx/frame/program_path.h"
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

// For its life, file system errors on this thread fail quietly instead of
// showing the system's "no disk in the drive" box, which would stop the
// host's main thread until the user answers it.
class QuietFileErrors {
public:
    QuietFileErrors() { set_ = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_); }
    ~QuietFileErrors() {
        if (set_) SetThreadErrorMode(previous_, nullptr);
    }
    QuietFileErrors(const QuietFileErrors&) = delete;
    QuietFileErrors& operator=(const QuietFileErrors&) = delete;

private:
    DWORD previous_ = 0;
    bool set_ = false;
};

HICON shellSmallIcon(const wchar_t* path) {
    const QuietFileErrors quiet;
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON)) return nullptr;
    return info.hIcon;
}

UINT driveTypeOf(const wchar_t* root) {
    return GetDriveTypeW(root);
}

DWORD attributesOf(const wchar_t* path) {
    const QuietFileErrors quiet;
    return GetFileAttributesW(path);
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

// Whether the program at a path of the right shape may be shown to the
// shell: its drive is in the machine, and every folder on the way and the
// file itself are plain local ones.
bool isLocalProgram(const std::wstring& path) {
    const wchar_t root[] = {path[0], L':', L'\\', L'\0'};
    if (!isLocalDriveType(iconCalls().driveType(root))) return false;
    const std::vector<std::wstring> steps = pathSteps(path);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!isLocalStep(iconCalls().fileAttributes(steps[i].c_str()), i + 1 == steps.size())) return false;
    }
    return true;
}

}  // namespace

IconCalls& iconCalls() {
    static IconCalls calls{loadSmallIconFile, shellSmallIcon, driveTypeOf, attributesOf};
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
    // A path of another shape is refused before the cache: it costs nothing
    // to refuse again and takes no place in the cache.
    if (!hasLocalProgramShape(path)) return nullptr;
    std::map<std::wstring, HICON>& sources = caches().sources;
    if (sources.size() >= maxSourceIconPaths && sources.find(path) == sources.end()) return nullptr;
    return cached(sources, path,
                  [&] { return isLocalProgram(path) ? iconCalls().programIcon(path.c_str()) : nullptr; });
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
