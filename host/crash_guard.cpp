#include "host/crash_guard.h"

#include <windows.h>

#include <cstdio>

#include "host/output.h"

namespace {

const char* currentCall = "message loop";

LONG WINAPI reportCrash(EXCEPTION_POINTERS* pointers) {
    char line[160];
    const DWORD code = pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionCode : 0;
    const void* address = pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionAddress : nullptr;
    snprintf(line, sizeof line, "CRASH 0x%08lX in %s at %p", static_cast<unsigned long>(code), currentCall, address);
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

CallScope::CallScope(const char* name) : previous_(currentCall) { currentCall = name; }

CallScope::~CallScope() { currentCall = previous_; }
