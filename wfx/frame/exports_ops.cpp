// The exports that change the drive: move, copy and rename, delete, the
// category folders, and opening objects. Each translates the host's call
// into a call of the plug-in's code and catches everything.
#include "wfx/frame/actions.h"
#include "wfx/frame/delete_folders.h"
#include "wfx/frame/export_guard.h"
#include "wfx/frame/move_rename.h"
#include "wfx/frame/store_refresh.h"
#include "wfx/store/clock.h"

#include <string>

TINDRAL_EXPORT int __stdcall FsRenMovFileW(WCHAR* oldName, WCHAR* newName, BOOL move, BOOL, void*) {
    const StoreChangeScope changing;
    return guarded(FS_FILE_NOTSUPPORTED,
                   [&] { return renameOrMove(store(), hostText(oldName), hostText(newName), move != FALSE, currentTime()); });
}

TINDRAL_EXPORT BOOL __stdcall FsDeleteFileW(WCHAR* remoteName) {
    const StoreChangeScope changing;
    return guarded(FALSE, [&]() -> BOOL { return deleteEntry(store(), frame(), hostText(remoteName)); });
}

// Before the start-up has loaded the store (a host that called only FsInit),
// a change would rewrite the categories file from an empty list: refused.
TINDRAL_EXPORT BOOL __stdcall FsMkDirW(WCHAR* path) {
    const StoreChangeScope changing;
    return guarded(FALSE, [&]() -> BOOL { return frame().started && makeCategoryFolder(store(), hostText(path)); });
}

TINDRAL_EXPORT BOOL __stdcall FsRemoveDirW(WCHAR* path) {
    const StoreChangeScope changing;
    return guarded(FALSE, [&]() -> BOOL { return frame().started && removeCategoryFolder(store(), hostText(path)); });
}

TINDRAL_EXPORT int __stdcall FsExecuteFileW(HWND mainWindow, WCHAR* remoteName, WCHAR* verb) {
    const StoreChangeScope changing;
    return guarded(fsExecError,
                   [&] { return executeFile(store(), frame(), mainWindow, hostText(remoteName), hostText(verb)); });
}
