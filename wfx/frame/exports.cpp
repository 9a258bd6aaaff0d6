// The exports of the file-system plug-in. Each one translates the host's call
// into a call of the plug-in's code, catches everything, and returns the
// interface's failure result if anything escapes.
#include "shared/ansi_text.h"
#include "wfx/frame/export_guard.h"
#include "wfx/frame/listing.h"
#include "wfx/frame/startup.h"
#include "wfx/shell/autostart.h"
#include "wfx/store/store_refresh.h"

#include <string>

namespace {
using ProgressProc = int(__stdcall*)(int, char*, char*, int);
using LogProc = void(__stdcall*)(int, int, char*);
using RequestProc = BOOL(__stdcall*)(int, int, char*, char*, char*, int);
using ProgressProcW = int(__stdcall*)(int, WCHAR*, WCHAR*, int);
using LogProcW = void(__stdcall*)(int, int, WCHAR*);
}  // namespace

// Nothing is set up here, because this runs under the loader lock, where waiting for threads or
// loading libraries can deadlock. Initialisation happens in FsInitW.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

// The narrow callbacks are dropped and only the plug-in number is kept; the request callback is
// taken over by the wide variant alone.
TINDRAL_EXPORT int __stdcall FsInit(int pluginNr, ProgressProc, LogProc, RequestProc) {
    frame().pluginNumber = pluginNr;
    return 0;
}

TINDRAL_EXPORT int __stdcall FsInitW(int pluginNr, ProgressProcW, LogProcW, RequestProcW request) {
    guardedVoid([&] {
        // The order matters: the autostart waiting ends only after initialisation has returned. If
        // initialisation throws, that step is skipped and the host still receives 0.
        initialiseFromHost(pluginNr, request);
        endAutostartWaiting();
    });
    return 0;
}

TINDRAL_EXPORT void __stdcall TindralAutostart() {
    guardedVoid([] { requestAutostart(); });
}

TINDRAL_EXPORT void __stdcall FsGetDefRootName(char* defRootName, int maxlen) {
    // lstrcpynA counts the terminator in maxlen and cuts the name to fit: a maxlen of 5 gives
    // "Tind".
    if (defRootName && maxlen > 0) lstrcpynA(defRootName, "Tindral", maxlen);
}

TINDRAL_EXPORT void __stdcall FsStatusInfoW(WCHAR*, int infoStartEnd, int infoOperation) {
    // The start and end of an operation noted here are what let a batch of deletions ask its
    // question just once.
    noteStatusInfo(infoStartEnd, infoOperation);
}

TINDRAL_EXPORT HANDLE __stdcall FsFindFirstW(WCHAR* path, WIN32_FIND_DATAW* findData) {
    return guardedWithError(INVALID_HANDLE_VALUE, ERROR_NOT_ENOUGH_MEMORY, [&]() -> HANDLE {
        refreshReadOnlyView();  // another instance writes the folder: show what it wrote
        ListingHandle* handle = listFirst(store(), hostText(path), findData);
        // A null pointer has to be translated, because the host recognises a failed search by
        // INVALID_HANDLE_VALUE and would take a null handle for an open listing.
        return handle ? static_cast<HANDLE>(handle) : INVALID_HANDLE_VALUE;
    });
}

TINDRAL_EXPORT BOOL __stdcall FsFindNextW(HANDLE hdl, WIN32_FIND_DATAW* findData) {
    return guarded(FALSE, [&]() -> BOOL {
        // INVALID_HANDLE_VALUE is -1, not null, so it must be caught before the cast makes a
        // listing pointer of it.
        if (hdl == INVALID_HANDLE_VALUE) return FALSE;
        return listNext(static_cast<ListingHandle*>(hdl), findData);
    });
}

TINDRAL_EXPORT int __stdcall FsFindClose(HANDLE hdl) {
    // Serves listings begun by either the wide or the narrow export, since both give out the same
    // kind of handle.
    if (hdl != INVALID_HANDLE_VALUE) listClose(static_cast<ListingHandle*>(hdl));
    return 0;
}

TINDRAL_EXPORT HANDLE __stdcall FsFindFirst(char* path, WIN32_FIND_DATAA* findData) {
    return guardedWithError(INVALID_HANDLE_VALUE, ERROR_NOT_ENOUGH_MEMORY, [&]() -> HANDLE {
        WIN32_FIND_DATAW wide;
        std::wstring widePath = wideFromAnsi(path);
        // Going through the wide export gives narrow callers the same refresh and the same handle.
        // data() is used because the parameter is a pointer to writable characters.
        HANDLE handle = FsFindFirstW(widePath.data(), &wide);
        // Converted only after success: wide starts out uninitialised, and a failed search may
        // leave it unfilled.
        if (handle != INVALID_HANDLE_VALUE) toAnsiFindData(wide, findData);
        return handle;
    });
}

TINDRAL_EXPORT BOOL __stdcall FsFindNext(HANDLE hdl, WIN32_FIND_DATAA* findData) {
    return guarded(FALSE, [&]() -> BOOL {
        WIN32_FIND_DATAW wide;
        // At the end of the listing this returns before the conversion, so the host's findData
        // keeps its previous content.
        if (!FsFindNextW(hdl, &wide)) return FALSE;
        toAnsiFindData(wide, findData);
        return TRUE;
    });
}
