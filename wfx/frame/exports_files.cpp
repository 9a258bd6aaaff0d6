// The exports that copy entries out of the drive and files into it.
#include "wfx/frame/export_guard.h"
#include "wfx/frame/file_results.h"
#include "wfx/frame/get_file.h"
#include "wfx/frame/put_file.h"
#include "wfx/frame/frame_state.h"
#include "wfx/store/store_refresh.h"

#include <string>

TINDRAL_EXPORT int __stdcall FsGetFileW(WCHAR* remoteName, WCHAR* localName, int copyFlags, void* /*remoteInfo*/) {
    refreshReadOnlyView();
    return guarded(FS_FILE_READERROR, [&] {
        return getFile(store(), hostText(remoteName), hostText(localName), copyFlags);
    });
}

// Until the start-up has loaded the store (a host that called only FsInit)
// the store refuses every change: nothing is written from an empty store.
TINDRAL_EXPORT int __stdcall FsPutFileW(WCHAR* localName, WCHAR* remoteName, int /*copyFlags*/) {
    const StoreChangeScope changing;
    return guarded(FS_FILE_WRITEERROR,
                   [&] { return putFile(store(), frame(), hostText(localName), hostText(remoteName)); });
}
