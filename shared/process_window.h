// Finding a message-only window of this process by its class. Every process
// with a plug-in loaded has such windows of the same class (several file
// manager instances run at once), and only this process's one is ours; one of
// another process tells that another instance runs.
#pragma once
#include <windows.h>

#include <vector>

// Calls `visit` (window, process id) for the message-only windows of the
// class, in the system's order, until it returns true; returns that window,
// or null when it never did.
template <typename Visit>
HWND visitMessageWindows(const wchar_t* className, Visit visit) {
    HWND candidate = nullptr;
    while ((candidate = FindWindowExW(HWND_MESSAGE, candidate, className, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(candidate, &owner);
        if (visit(candidate, owner)) return candidate;
    }
    return nullptr;
}

// The first message-only window of the class whose process passes `wanted`
// (called with the process id), or null.
template <typename Wanted>
HWND findMessageWindow(const wchar_t* className, Wanted wanted) {
    return visitMessageWindows(className, [&wanted](HWND, DWORD owner) { return wanted(owner); });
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

// Every message-only window of the class that belongs to another process.
inline std::vector<HWND> otherProcessMessageWindows(const wchar_t* className) {
    const DWORD self = GetCurrentProcessId();
    std::vector<HWND> windows;
    visitMessageWindows(className, [self, &windows](HWND window, DWORD owner) {
        if (owner != 0 && owner != self) windows.push_back(window);
        return false;
    });
    return windows;
}
