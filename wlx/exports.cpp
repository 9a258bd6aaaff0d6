// The Lister plug-in's exports: each translates the file manager's call into
// the viewer code and never lets an exception out.
#include <windows.h>

#include <string>

#include "shared/ansi_text.h"
#include "wlx/lister_state.h"
#include "wlx/lister_window.h"
#include "wlx/editor.h"
#include "wlx/search.h"

#define TINDRAL_LISTER_EXPORT extern "C" __declspec(dllexport)

namespace {
constexpr int LISTPLUGIN_OK = 0;
constexpr int LISTPLUGIN_ERROR = 1;


std::wstring wideOrEmpty(const WCHAR* text) {
    return text ? std::wstring(text) : std::wstring();
}
}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) setListerModule(instance);
    if (reason == DLL_PROCESS_DETACH) unregisterListerClasses();
    return TRUE;
}

TINDRAL_LISTER_EXPORT void __stdcall ListGetDetectString(char* detectString, int maxLength) {
    try {
        pinModule();
        if (detectString && maxLength > 0) lstrcpynA(detectString, "EXT=\"SCRAP\"", maxLength);
    } catch (...) {
    }
}

TINDRAL_LISTER_EXPORT void __stdcall ListSetDefaultParams(void* /*defaultParams*/) {
    try {
        pinModule();
    } catch (...) {
    }
}

TINDRAL_LISTER_EXPORT HWND __stdcall ListLoadW(HWND parent, WCHAR* fileToLoad, int /*showFlags*/) {
    try {
        pinModule();
        return createListerWindow(parent, wideOrEmpty(fileToLoad));
    } catch (...) {
        return nullptr;
    }
}

TINDRAL_LISTER_EXPORT HWND __stdcall ListLoad(HWND parent, char* fileToLoad, int showFlags) {
    try {
        std::wstring path = wideFromAnsi(fileToLoad);
        return ListLoadW(parent, path.data(), showFlags);
    } catch (...) {
        return nullptr;
    }
}

TINDRAL_LISTER_EXPORT int __stdcall ListLoadNextW(HWND /*parent*/, HWND listWindow, WCHAR* fileToLoad, int) {
    try {
        return loadNextIntoWindow(listWindow, wideOrEmpty(fileToLoad)) ? LISTPLUGIN_OK : LISTPLUGIN_ERROR;
    } catch (...) {
        return LISTPLUGIN_ERROR;
    }
}

TINDRAL_LISTER_EXPORT int __stdcall ListLoadNext(HWND parent, HWND listWindow, char* fileToLoad, int showFlags) {
    try {
        std::wstring path = wideFromAnsi(fileToLoad);
        return ListLoadNextW(parent, listWindow, path.data(), showFlags);
    } catch (...) {
        return LISTPLUGIN_ERROR;
    }
}

TINDRAL_LISTER_EXPORT void __stdcall ListCloseWindow(HWND listWindow) {
    try {
        closeListerWindow(listWindow);
    } catch (...) {
    }
}

TINDRAL_LISTER_EXPORT int __stdcall ListSearchTextW(HWND listWindow, WCHAR* searchString, int flags) {
    try {
        ListerWindow* record = listerWindowOf(listWindow);
        if (!record || !record->editor) return LISTPLUGIN_ERROR;
        if (!findInEditor(record->editor, wideOrEmpty(searchString), flags)) return LISTPLUGIN_ERROR;
        updateStatusBar(*record);
        return LISTPLUGIN_OK;
    } catch (...) {
        return LISTPLUGIN_ERROR;
    }
}

TINDRAL_LISTER_EXPORT int __stdcall ListSearchText(HWND listWindow, char* searchString, int flags) {
    try {
        std::wstring text = wideFromAnsi(searchString);
        return ListSearchTextW(listWindow, text.data(), flags);
    } catch (...) {
        return LISTPLUGIN_ERROR;
    }
}
