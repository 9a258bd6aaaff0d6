/*
 * Keeps the module handle, the pin flag and the data folder in process-wide variables, each filled
 * on first need or by the entry point. The folder lookup asks Windows for a module's file name and
 * cuts it down to its folder.
 */
#include "wlx/lister_state.h"

#include "shared/plugin_paths.h"

namespace {
HMODULE module = nullptr;
bool modulePinned = false;

std::wstring moduleFileName(HMODULE handle) {
    wchar_t name[1024] = {};
    const DWORD n = GetModuleFileNameW(handle, name, 1024);
    // A return value equal to the buffer size means the name was cut, so it counts as not found.
    if (n == 0 || n >= 1024) return std::wstring();
    return std::wstring(name, n);
}
}  // namespace

void setListerModule(HMODULE handle) {
    module = handle;
}

HMODULE listerModule() {
    if (!module) {
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&listerModule), &module);
    }
    return module;
}

void pinModule() {
    if (modulePinned) return;
    HMODULE pinned = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(&pinModule), &pinned)) {
        modulePinned = true;
    }
}

std::wstring listerDataFolder() {
    static std::wstring pluginFolder;  // kept once the file-system plug-in was found
    static std::wstring ownFolder;
    // The two folders are kept apart: after falling back to its own folder, a later call still
    // switches to the plug-in's once that is loaded.
    if (!pluginFolder.empty()) return pluginFolder;
    if (HMODULE fileSystemPlugin = GetModuleHandleW(fileSystemPluginFileName)) {
        pluginFolder = folderOfModulePath(moduleFileName(fileSystemPlugin));
        if (!pluginFolder.empty()) return pluginFolder;
    }
    if (ownFolder.empty()) ownFolder = folderOfModulePath(moduleFileName(listerModule()));
    return ownFolder;
}

std::wstring listerSettingsPath() {
    return listerDataFolder() + L"Tindral.ini";
}
