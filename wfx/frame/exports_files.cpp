// The exports that copy entries out of the drive and files into it.
#include "wfx/frame/export_guard.h"
#include "wfx/frame/file_results.h"
#include "wfx/frame/get_file.h"
#include "wfx/frame/put_file.h"

#include <string>

namespace {
std::wstring textOrEmpty(const WCHAR* text) {
    return text ? std::wstring(text) : std::wstring();
}
}  // namespace

TINDRAL_EXPORT int __stdcall FsGetFileW(WCHAR* remoteName, WCHAR* localName, int copyFlags, void* /*remoteInfo*/) {
    return guarded(FS_FILE_READERROR, [&] {
        return getFile(store(), textOrEmpty(remoteName), textOrEmpty(localName), copyFlags);
    });
}

TINDRAL_EXPORT int __stdcall FsPutFileW(WCHAR* localName, WCHAR* remoteName, int /*copyFlags*/) {
    return guarded(FS_FILE_READERROR, [&] {
        return putFile(store(), textOrEmpty(localName), textOrEmpty(remoteName));
    });
}
