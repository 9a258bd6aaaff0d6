// The exports that change the drive: move, copy and rename, delete, the
// category folders, and opening objects. Each translates the host's call
// into a call of the plug-in's code and catches everything.
#include "wfx/frame/actions.h"
#include "wfx/frame/delete_folders.h"
#include "wfx/frame/export_guard.h"
#include "wfx/frame/move_rename.h"

#include <string>

namespace {
std::wstring textOf(const WCHAR* text) {
    return text ? std::wstring(text) : std::wstring();
}

FILETIME now() {
    FILETIME time;
    GetSystemTimeAsFileTime(&time);
    return time;
}
}  // namespace

TINDRAL_EXPORT int __stdcall FsRenMovFileW(WCHAR* oldName, WCHAR* newName, BOOL move, BOOL, void*) {
    return guarded(FS_FILE_NOTSUPPORTED,
                   [&] { return renameOrMove(store(), textOf(oldName), textOf(newName), move != FALSE, now()); });
}

TINDRAL_EXPORT BOOL __stdcall FsDeleteFileW(WCHAR* remoteName) {
    return guarded(FALSE, [&]() -> BOOL { return deleteEntry(store(), frame(), textOf(remoteName)); });
}

TINDRAL_EXPORT BOOL __stdcall FsMkDirW(WCHAR* path) {
    return guarded(FALSE, [&]() -> BOOL { return makeCategoryFolder(store(), textOf(path)); });
}

TINDRAL_EXPORT BOOL __stdcall FsRemoveDirW(WCHAR* path) {
    return guarded(FALSE, [&]() -> BOOL { return removeCategoryFolder(store(), textOf(path)); });
}

TINDRAL_EXPORT int __stdcall FsExecuteFileW(HWND mainWindow, WCHAR* remoteName, WCHAR* verb) {
    return guarded(fsExecError,
                   [&] { return executeFile(store(), frame(), mainWindow, textOf(remoteName), textOf(verb)); });
}
