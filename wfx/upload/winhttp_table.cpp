/*
 * Resolves the WinHTTP entry points by name into one function-local table. winHttp() lets loadOnce
 * fill it under the table's INIT_ONCE, going through the replaceable load calls, and
 * httpAvailable() takes the same path, so asking can itself trigger the load. A failed load leaves
 * null pointers, so available must be checked before calling through the table.
 */
#include "wfx/upload/winhttp_table.h"

namespace {

struct LoadedTable {
    INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    WinHttpFunctions functions;
};

LoadedTable& loadedTable() {
    static LoadedTable table;
    return table;
}

BOOL CALLBACK loadOnce(PINIT_ONCE, PVOID, PVOID*) {
    loadedTable().functions = loadWinHttpFunctions(winHttpLoadCalls());
    // TRUE even after a failed load: it marks the initialisation complete, while FALSE would let
    // the next call run it again.
    return TRUE;
}

template <typename Function>
bool lookUp(const WinHttpLoadCalls& calls, HMODULE library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(calls.getProcAddress(library, name));
    return function != nullptr;
}

}  // namespace

WinHttpLoadCalls& winHttpLoadCalls() {
    static WinHttpLoadCalls calls;
    return calls;
}

WinHttpFunctions loadWinHttpFunctions(const WinHttpLoadCalls& calls) {
    WinHttpFunctions f;
    const HMODULE library = calls.loadLibrary(L"winhttp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) return f;
    const bool found = lookUp(calls, library, "WinHttpOpen", f.open) &&
                       lookUp(calls, library, "WinHttpConnect", f.connect) &&
                       lookUp(calls, library, "WinHttpOpenRequest", f.openRequest) &&
                       lookUp(calls, library, "WinHttpSendRequest", f.sendRequest) &&
                       lookUp(calls, library, "WinHttpReceiveResponse", f.receiveResponse) &&
                       lookUp(calls, library, "WinHttpQueryHeaders", f.queryHeaders) &&
                       lookUp(calls, library, "WinHttpQueryDataAvailable", f.queryDataAvailable) &&
                       lookUp(calls, library, "WinHttpReadData", f.readData) &&
                       lookUp(calls, library, "WinHttpSetTimeouts", f.setTimeouts) &&
                       lookUp(calls, library, "WinHttpCloseHandle", f.closeHandle);
    // Drops a partly filled table: if WinHttpReadData were missing, seven pointers would already
    // be set.
    if (!found) return WinHttpFunctions{};
    // The result is ignored, so setOption can be null while available is true; test it before use.
    lookUp(calls, library, "WinHttpSetOption", f.setOption);
    f.available = true;
    return f;
}

const WinHttpFunctions& winHttp() {
    LoadedTable& table = loadedTable();
    InitOnceExecuteOnce(&table.once, loadOnce, nullptr, nullptr);
    return table.functions;
}

bool httpAvailable() {
    return winHttp().available;
}

void forgetWinHttpForTesting() {
    LoadedTable& table = loadedTable();
    InitOnceInitialize(&table.once);
    table.functions = WinHttpFunctions{};
}
