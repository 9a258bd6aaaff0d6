/*
 * Turns an unhandled exception into one output line and a fixed exit code. installCrashGuard
 * registers reportCrash, which names the call from currentCall, the variable that the innermost
 * living CallScope has set. Outside every scope it reads "message loop".
 */
#include "host/crash_guard.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/output.h"

namespace {

const char* currentCall = "message loop";

LONG WINAPI reportCrash(EXCEPTION_POINTERS* pointers) {
    char line[512];
    const DWORD code = pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionCode : 0;
    const void* address = pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionAddress : nullptr;
    // The module that holds the faulting address, as "name+offset".
    char where[MAX_PATH + 32] = " (outside the Windows modules)";
    HMODULE module = nullptr;
    // The flags find the module by an address inside it and leave its reference count alone, so no
    // FreeLibrary is due.
    if (address && GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                      static_cast<LPCSTR>(address), &module)) {
        char path[MAX_PATH] = "";
        GetModuleFileNameA(module, path, MAX_PATH);
        const char* name = strrchr(path, '\\') ? strrchr(path, '\\') + 1 : path;
        // The offset stays the same wherever the module is loaded: address 0x10001234 in a module
        // at 0x10000000 gives +0x1234.
        snprintf(where, sizeof where, " (%s+0x%llx)", name,
                 static_cast<unsigned long long>(static_cast<const char*>(address) - reinterpret_cast<const char*>(module)));
    }
    snprintf(line, sizeof line, "CRASH 0x%08lX in %s at %p%s", static_cast<unsigned long>(code), currentCall, address,
             where);
    writeLine(line);
    TerminateProcess(GetCurrentProcess(), kCrashExitCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void installCrashGuard() {
    // No error boxes from Windows itself; the report above is the only one.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(reportCrash);
}

// Keeping the outer name lets scopes nest, as when dialog-press opens "the dialog's button" inside
// its own.
CallScope::CallScope(const char* name) : previous_(currentCall) { currentCall = name; }

CallScope::~CallScope() { currentCall = previous_; }
