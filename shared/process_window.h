// Finding a message-only window of this process by its class. Every process
// with a plug-in loaded has such windows of the same class (several file
// manager instances run at once), and only this process's one is ours; one of
// another process tells that another instance runs.
#pragma once
#include <windows.h>

// The first message-only window of the class whose process passes `wanted`
// (called with the process id), or null.
template <typename Wanted>
HWND findMessageWindow(const wchar_t* className, Wanted wanted) {
    HWND candidate = nullptr;
    while ((candidate = FindWindowExW(HWND_MESSAGE, candidate, className, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(candidate, &owner);
        if (wanted(owner)) return candidate;
    }
    return nullptr;
}

// The first message-only window of the class that belongs to this process,
// or null.
inline HWND findOwnMessageWindow(const wchar_t* className) {
    const DWORD self = GetCurrentProcessId();
    return findMessageWindow(className, [self](DWORD owner) { return owner == self; });
}

// Whether a message-only window of the class belongs to another process.
inline bool otherProcessHasMessageWindow(const wchar_t* className) {
    const DWORD self = GetCurrentProcessId();
    return findMessageWindow(className, [self](DWORD owner) { return owner != 0 && owner != self; }) != nullptr;
}
