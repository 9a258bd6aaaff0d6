/*
 * Finds the module from the address of a function inside it and the folder from the module's path.
 * Both are kept after the first lookup, and a folder set beforehand takes the place of the derived
 * one.
 */
#include "wfx/core/module.h"

HMODULE moduleHandle() {
    static HMODULE cached = nullptr;
    if (!cached) {
        // The reference count stays unchanged, so the cached handle alone does not keep the module
        // loaded.
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&moduleHandle), &cached);
    }
    return cached;
}

void pinModuleForProcessLife() {
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&pinModuleForProcessLife), &pinned);
}

namespace {
std::wstring& cachedFolder() {
    static std::wstring cached;
    return cached;
}
}  // namespace

void setPluginFolderForTesting(const std::wstring& folder) {
    cachedFolder() = folder;
}

std::wstring pluginFolder() {
    std::wstring& cached = cachedFolder();
    if (cached.empty()) {
        wchar_t name[520] = {};
        DWORD n = GetModuleFileNameW(moduleHandle(), name, 520);
        cached = folderOfModulePath(std::wstring(name, n < 520 ? n : 519));
    }
    return cached;
}
