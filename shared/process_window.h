// Finding a message-only window of this process by its class. Every process
// with a plug-in loaded has such windows of the same class (several file
// manager instances run at once), and only this process's one is ours.
#pragma once
#include <windows.h>

// The first message-only window of the class that belongs to this process,
// or null.
inline HWND findOwnMessageWindow(const wchar_t* className) {
    const DWORD self = GetCurrentProcessId();
    HWND candidate = nullptr;
    while ((candidate = FindWindowExW(HWND_MESSAGE, candidate, className, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(candidate, &owner);
        if (owner == self) return candidate;
    }
    return nullptr;
}
