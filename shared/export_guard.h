// What every export of both plug-ins is built from: the export declaration
// and a guard that turns any escaping exception (including an allocation
// failure) into the interface's failure result. The file manager calls the
// exports in its own process and would end with an exception that got out.
#pragma once
#include <windows.h>
#include <string>

#define TINDRAL_EXPORT extern "C" __declspec(dllexport)

// Runs body() and returns its result; returns `failure` if anything is thrown.
template <typename Result, typename Body>
Result guarded(Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// The same for exports that report failure through the thread's last-error
// value as well: `error` is set when anything is thrown.
template <typename Result, typename Body>
Result guardedWithError(Result failure, DWORD error, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        SetLastError(error);
        return failure;
    }
}

// The same for exports without a result.
template <typename Body>
void guardedVoid(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

// A string argument of the host; a null pointer reads as the empty string.
inline std::wstring hostText(const WCHAR* text) {
    return text ? std::wstring(text) : std::wstring();
}
