// The exports that change the drive: move, copy and rename, delete, the
// category folders, and opening objects. Each translates the host's call
// into a call of the plug-in's code and catches everything. Until the
// start-up has loaded the store (a host that called only FsInit) the store
// refuses every change, so nothing is written from an empty store.
#include "wfx/frame/actions.h"
#include "wfx/frame/delete_folders.h"
#include "wfx/frame/export_guard.h"
#include "wfx/frame/move_rename.h"
#include "wfx/store/store_refresh.h"
#include "wfx/store/clock.h"

#include <string>

TINDRAL_EXPORT int __stdcall FsRenMovFileW(WCHAR* oldName, WCHAR* newName, BOOL move, BOOL, void*) {
    const StoreChangeScope changing;
    // Whatever was thrown (out of memory with large texts) was rolled back
    // by the store operation: the copy or move did not happen.
    return guarded(FS_FILE_WRITEERROR, [&] {
        return renameOrMove(store(), frame(), hostText(oldName), hostText(newName), move != FALSE, currentTime());
    });
}

TINDRAL_EXPORT BOOL __stdcall FsDeleteFileW(WCHAR* remoteName) {
    const StoreChangeScope changing;
    return guarded(FALSE, [&]() -> BOOL { return deleteEntry(store(), frame(), hostText(remoteName)); });
}

TINDRAL_EXPORT BOOL __stdcall FsMkDirW(WCHAR* path) {
    const StoreChangeScope changing;
    return guarded(FALSE, [&]() -> BOOL { return makeCategoryFolder(store(), frame(), hostText(path)); });
}

TINDRAL_EXPORT BOOL __stdcall FsRemoveDirW(WCHAR* path) {
    const StoreChangeScope changing;
    return guarded(FALSE, [&]() -> BOOL { return removeCategoryFolder(store(), frame(), hostText(path)); });
}

TINDRAL_EXPORT int __stdcall FsExecuteFileW(HWND mainWindow, WCHAR* remoteName, WCHAR* verb) {
    const StoreChangeScope changing;
    return guarded(fsExecError,
                   [&] { return executeFile(store(), frame(), mainWindow, hostText(remoteName), hostText(verb)); });
}
