// The Lister plug-in's exports: each translates the file manager's call into
// the viewer code and never lets an exception out.
#include <windows.h>

#include "wlx/lister_state.h"

#define TINDRAL_LISTER_EXPORT extern "C" __declspec(dllexport)

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) setListerModule(instance);
    return TRUE;
}

TINDRAL_LISTER_EXPORT void __stdcall ListGetDetectString(char* detectString, int maxLength) {
    try {
        pinModule();
        if (detectString && maxLength > 0) lstrcpynA(detectString, "EXT=\"SCRAP\"", maxLength);
    } catch (...) {
    }
}
