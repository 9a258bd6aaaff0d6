// The Lister plug-in's exports: each translates the file manager's call into
// the viewer code, under the guard that keeps every exception inside.
#include <windows.h>

#include <string>

#include "shared/ansi_text.h"
#include "shared/export_guard.h"
#include "wlx/lister_state.h"
#include "wlx/lister_window.h"
#include "wlx/search.h"

namespace {
constexpr int LISTPLUGIN_OK = 0;
constexpr int LISTPLUGIN_ERROR = 1;
}  // namespace

// Once pinModule has succeeded, the module stays loaded until the process ends, so the detach
// comes at process end.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) setListerModule(instance);
    if (reason == DLL_PROCESS_DETACH) unregisterListerClasses();
    return TRUE;
}

TINDRAL_EXPORT void __stdcall ListGetDetectString(char* detectString, int maxLength) {
    guardedVoid([&] {
        pinModule();
        // lstrcpynA counts the terminating NUL in maxLength, so a short buffer gets a cut but
        // terminated string.
        if (detectString && maxLength > 0) lstrcpynA(detectString, "EXT=\"SCRAP\"", maxLength);
    });
}

TINDRAL_EXPORT void __stdcall ListSetDefaultParams(void* /*defaultParams*/) {
    guardedVoid([] { pinModule(); });
}

TINDRAL_EXPORT HWND __stdcall ListLoadW(HWND parent, WCHAR* fileToLoad, int /*showFlags*/) {
    return guarded<HWND>(nullptr, [&] {
        // Pinned before createListerWindow registers window classes whose procedures lie in this
        // module.
        pinModule();
        return createListerWindow(parent, hostText(fileToLoad));
    });
}

TINDRAL_EXPORT HWND __stdcall ListLoad(HWND parent, char* fileToLoad, int showFlags) {
    return guarded<HWND>(nullptr, [&] {
        // The local string gives ListLoadW the writable pointer it takes and lives until that call
        // has returned.
        std::wstring path = wideFromAnsi(fileToLoad);
        return ListLoadW(parent, path.data(), showFlags);
    });
}

TINDRAL_EXPORT int __stdcall ListLoadNextW(HWND /*parent*/, HWND listWindow, WCHAR* fileToLoad, int /*showFlags*/) {
    return guarded(LISTPLUGIN_ERROR, [&] {
        // loadNextIntoWindow returns false for a window without a record, which the file manager
        // sees as LISTPLUGIN_ERROR.
        return loadNextIntoWindow(listWindow, hostText(fileToLoad)) ? LISTPLUGIN_OK : LISTPLUGIN_ERROR;
    });
}

TINDRAL_EXPORT int __stdcall ListLoadNext(HWND parent, HWND listWindow, char* fileToLoad, int showFlags) {
    return guarded(LISTPLUGIN_ERROR, [&] {
        std::wstring path = wideFromAnsi(fileToLoad);
        return ListLoadNextW(parent, listWindow, path.data(), showFlags);
    });
}

TINDRAL_EXPORT void __stdcall ListCloseWindow(HWND listWindow) {
    // Destroying the container also frees its record through WM_NCDESTROY, so the handle must not
    // be used afterwards.
    guardedVoid([&] { closeListerWindow(listWindow); });
}

TINDRAL_EXPORT int __stdcall ListSearchTextW(HWND listWindow, WCHAR* searchString, int flags) {
    return guarded(LISTPLUGIN_ERROR, [&] {
        // The bool of the search becomes the plug-in's code, where success is 0: true gives
        // LISTPLUGIN_OK, false LISTPLUGIN_ERROR.
        return searchListerWindow(listWindow, hostText(searchString), flags) ? LISTPLUGIN_OK : LISTPLUGIN_ERROR;
    });
}

TINDRAL_EXPORT int __stdcall ListSearchText(HWND listWindow, char* searchString, int flags) {
    return guarded(LISTPLUGIN_ERROR, [&] {
        // Converted first, so that both search exports run through the same wide path.
        std::wstring text = wideFromAnsi(searchString);
        return ListSearchTextW(listWindow, text.data(), flags);
    });
}
