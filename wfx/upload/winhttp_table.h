// WinHTTP, loaded at run time from the system folder the first time a
// request needs it, so that the plug-in loads and runs where the library is
// missing and only the uploads fail. Loaded once per process (also when
// several workers ask at the same time), never freed, never retried.
#pragma once
#include <windows.h>
#include <winhttp.h>

// The library's functions as the client calls them.
struct WinHttpFunctions {
    decltype(&::WinHttpOpen) open = nullptr;
    decltype(&::WinHttpConnect) connect = nullptr;
    decltype(&::WinHttpOpenRequest) openRequest = nullptr;
    decltype(&::WinHttpSendRequest) sendRequest = nullptr;
    decltype(&::WinHttpReceiveResponse) receiveResponse = nullptr;
    decltype(&::WinHttpQueryHeaders) queryHeaders = nullptr;
    decltype(&::WinHttpQueryDataAvailable) queryDataAvailable = nullptr;
    decltype(&::WinHttpReadData) readData = nullptr;
    decltype(&::WinHttpSetTimeouts) setTimeouts = nullptr;
    decltype(&::WinHttpCloseHandle) closeHandle = nullptr;
    // Not required: where it exists, the reachability check also bounds the
    // wait for the server's first answer with it (Wine's WinHTTP applies
    // none of WinHttpSetTimeouts' values to the TLS handshake).
    decltype(&::WinHttpSetOption) setOption = nullptr;
    // True when the library was loaded and the ten required functions found.
    bool available = false;
};

// How the library and its functions are found; tests replace them for a
// scope (ScopedCalls) together with forgetWinHttpForTesting.
struct WinHttpLoadCalls {
    decltype(&::LoadLibraryExW) loadLibrary = &::LoadLibraryExW;
    decltype(&::GetProcAddress) getProcAddress = &::GetProcAddress;
};
WinHttpLoadCalls& winHttpLoadCalls();

// Loads "winhttp.dll" from the system folder only (LOAD_LIBRARY_SEARCH_SYSTEM32)
// and looks the ten required functions up in the order of the structure,
// stopping at the first that is missing; then the optional one.
WinHttpFunctions loadWinHttpFunctions(const WinHttpLoadCalls& calls);

// The process's table: loaded through winHttpLoadCalls() by the first call,
// under a one-time initialisation; afterwards only read.
const WinHttpFunctions& winHttp();
// True when the process's table is available (loading it on first use).
bool httpAvailable();

// Makes the next winHttp() load the table again. Tests only, and only while
// no request is under way.
void forgetWinHttpForTesting();
