/*
 * Finds the file manager's main window, works out under which names this plug-in is listed, and
 * posts a reread command when the active panel shows one of them. A refresh goes from the setting
 * to the cached window, then to the panel's path text, which is compared with the names. The
 * window is looked up again once it is gone, while the names are read once and kept for the life
 * of the process.
 */
#include "wfx/shell/host_panel.h"

#include "shared/settings.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"

#include <atomic>
#include <cwchar>
#include <optional>

namespace {

constexpr DWORD pathCapacity = 520;
constexpr DWORD sectionCapacity = 32768;
constexpr int panelTextCapacity = 1024;
const wchar_t* const pluginSections[] = {L"FileSystemPlugins", L"FileSystemPlugins64"};

std::atomic<HWND> hostMainWindowCache{nullptr};

BOOL CALLBACK takeMainWindow(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // Another running instance has a window of the same class, so the process is checked as well.
    // Returning TRUE continues the enumeration.
    if (process != GetCurrentProcessId()) return TRUE;
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (lstrcmpW(className, L"TTOTAL_CMD") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

std::wstring afterLastSeparator(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring ownFileName() {
    wchar_t name[pathCapacity] = {};
    const DWORD length = GetModuleFileNameW(moduleHandle(), name, pathCapacity);
    // A length that reaches the capacity means the path was cut off, so it is treated like a
    // failure.
    return length == 0 || length >= pathCapacity ? std::wstring() : afterLastSeparator(name);
}

std::optional<std::wstring> commanderIni() {
    wchar_t path[pathCapacity] = {};
    const DWORD length = GetEnvironmentVariableW(L"COMMANDER_INI", path, pathCapacity);
    // An unset variable gives 0, and one that does not fit gives the size it would need; both
    // count as no file.
    if (length == 0 || length >= pathCapacity) return std::nullopt;
    return std::wstring(path, length);
}

// The lines of one section of a profile file.
std::vector<std::wstring> sectionLines(const std::wstring& file, const wchar_t* section) {
    std::vector<wchar_t> buffer(sectionCapacity);
    const DWORD length = GetPrivateProfileSectionW(section, buffer.data(), sectionCapacity, file.c_str());
    std::vector<std::wstring> lines;
    // The buffer holds lines that each end in a null character. With "a=1" and "bc=2" the position
    // goes from 0 to 4 to 9, where the returned length ends the loop.
    for (DWORD at = 0; at < length && buffer[at] != L'\0';) {
        std::wstring line(buffer.data() + at);
        at += static_cast<DWORD>(line.size()) + 1;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::wstring> readPluginRootNames() {
    std::vector<std::wstring> names;
    const std::wstring own = ownFileName();
    if (const std::optional<std::wstring> ini = commanderIni(); ini && !own.empty()) {
        for (const wchar_t* section : pluginSections) {
            const std::vector<std::wstring> found = rootNamesInSection(sectionLines(*ini, section), own);
            names.insert(names.end(), found.begin(), found.end());
        }
    }
    // The list is never empty after this, even without a settings file.
    if (names.empty()) names.push_back(L"Tindral");
    return names;
}

}  // namespace

HWND findHostMainWindow() {
    // A null in the cache is not remembered as an answer: the next call searches again, so a
    // window created later is still found.
    const HWND cached = hostMainWindowCache.load();
    if (cached && IsWindow(cached)) return cached;
    HWND found = nullptr;
    EnumWindows(takeMainWindow, reinterpret_cast<LPARAM>(&found));
    hostMainWindowCache.store(found);
    return found;
}

std::vector<std::wstring> rootNamesInSection(const std::vector<std::wstring>& lines, const std::wstring& ownFileName) {
    std::vector<std::wstring> names;
    for (const std::wstring& line : lines) {
        // The first equals sign separates name and path, so a path may contain more of them. Lines
        // without one, or with an empty name, are skipped.
        const size_t equals = line.find(L'=');
        if (equals == std::wstring::npos || equals == 0) continue;
        if (_wcsicmp(afterLastSeparator(line.substr(equals + 1)).c_str(), ownFileName.c_str()) == 0)
            names.push_back(line.substr(0, equals));
    }
    return names;
}

const std::vector<std::wstring>& pluginRootNames() {
    static const std::vector<std::wstring> names = readPluginRootNames();
    return names;
}

bool pathShowsPluginRoot(const std::wstring& panelPath, const std::vector<std::wstring>& names) {
    const std::wstring text = lowerCaseText(panelPath);
    for (const std::wstring& name : names) {
        // The pattern is three backslashes and the name. For "Tindral" the path "\\\Tindral\!
        // Paths" matches, but "\\\Tindral2" does not, because the name must end there.
        const std::wstring pattern = L"\\\\\\" + lowerCaseText(name);
        const size_t at = text.find(pattern);
        if (at == std::wstring::npos) continue;
        const size_t after = at + pattern.size();
        if (after == text.size() || text[after] == L'\\') return true;
    }
    return false;
}

bool panelShowsPlugin(HWND mainWindow) {
    // SendMessageW waits for the window's thread to answer; the answer is used as a window handle.
    const HWND pathWindow = reinterpret_cast<HWND>(SendMessageW(mainWindow, hostQueryMessage, hostPathWindowQuery, 0));
    if (!pathWindow) return false;
    wchar_t text[panelTextCapacity] = {};
    GetWindowTextW(pathWindow, text, panelTextCapacity);
    return pathShowsPluginRoot(text, pluginRootNames());
}

void refreshHostPanel() {
    // The setting is tested first, so a switched-off refresh sends no messages at all. The command
    // itself is posted, so the caller does not wait for the reread.
    if (settings().liveRefreshAfterCapture == 0) return;
    const HWND mainWindow = findHostMainWindow();
    if (mainWindow && panelShowsPlugin(mainWindow))
        PostMessageA(mainWindow, hostCommandMessage, hostRereadPanelCommand, 0);
}
