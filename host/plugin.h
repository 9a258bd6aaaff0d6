// The loaded file-system plug-in and the signatures of its exports, as the
// file manager calls them (undecorated names, stdcall).
#pragma once
#include <windows.h>

#include <string>

struct RemoteInfo {
    DWORD sizeLow;
    DWORD sizeHigh;
    FILETIME lastWriteTime;
    int attributes;
};

using ProgressProcW = int(WINAPI*)(int, WCHAR*, WCHAR*, int);
using LogProcW = void(WINAPI*)(int, int, WCHAR*);
using RequestProcW = BOOL(WINAPI*)(int, int, WCHAR*, WCHAR*, WCHAR*, int);
using ProgressProcA = int(WINAPI*)(int, char*, char*, int);
using LogProcA = void(WINAPI*)(int, int, char*);
using RequestProcA = BOOL(WINAPI*)(int, int, char*, char*, char*, int);

using FsInitFunction = int(WINAPI*)(int, ProgressProcA, LogProcA, RequestProcA);
using FsInitWFunction = int(WINAPI*)(int, ProgressProcW, LogProcW, RequestProcW);
using FsGetDefRootNameFunction = void(WINAPI*)(char*, int);
using FsFindFirstWFunction = HANDLE(WINAPI*)(WCHAR*, WIN32_FIND_DATAW*);
using FsFindNextWFunction = BOOL(WINAPI*)(HANDLE, WIN32_FIND_DATAW*);
using FsFindFirstFunction = HANDLE(WINAPI*)(char*, WIN32_FIND_DATAA*);
using FsFindNextFunction = BOOL(WINAPI*)(HANDLE, WIN32_FIND_DATAA*);
using FsFindCloseFunction = int(WINAPI*)(HANDLE);
using FsGetFileWFunction = int(WINAPI*)(WCHAR*, WCHAR*, int, RemoteInfo*);
using FsPutFileWFunction = int(WINAPI*)(WCHAR*, WCHAR*, int);
using FsRenMovFileWFunction = int(WINAPI*)(WCHAR*, WCHAR*, BOOL, BOOL, RemoteInfo*);
using FsPathFunction = BOOL(WINAPI*)(WCHAR*);  // FsDeleteFileW, FsMkDirW, FsRemoveDirW
using FsExecuteFileWFunction = int(WINAPI*)(HWND, WCHAR*, WCHAR*);
using FsStatusInfoWFunction = void(WINAPI*)(WCHAR*, int, int);
using FsContentGetSupportedFieldFunction = int(WINAPI*)(int, char*, char*, int);
using FsContentGetValueWFunction = int(WINAPI*)(WCHAR*, int, int, void*, int, int);
using FsExtractCustomIconWFunction = int(WINAPI*)(WCHAR*, int, HICON*);
using FsGetPreviewBitmapWFunction = int(WINAPI*)(WCHAR*, int, int, HBITMAP*);
using TindralAutostartFunction = void(WINAPI*)();

// The plug-in module; loaded once and never freed, as the file manager does.
struct Plugin {
    HMODULE module = nullptr;

    // Loads "<folder>\Tindral.wfx64" (or the file itself when `path` names a
    // file). Returns the Windows error code, 0 on success.
    DWORD load(const std::wstring& path);

    // The export, or null when the plug-in lacks it.
    template <typename Function>
    Function find(const char* name) const {
        return module ? reinterpret_cast<Function>(GetProcAddress(module, name)) : nullptr;
    }
};

// A writable copy of a text for an export that takes a non-const buffer:
// at least `capacity` characters, always terminated.
struct WideBuffer {
    explicit WideBuffer(const std::wstring& text, size_t capacity = 1024);
    WCHAR* data() { return buffer.data(); }
    std::wstring text() const { return buffer.data(); }
    std::wstring buffer;
};
