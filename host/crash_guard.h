// Reports a crash inside the plug-in instead of letting the stand-in vanish:
// an unhandled exception prints "CRASH 0x<code> in <call>" and ends the
// process with kCrashExitCode.
#pragma once

constexpr unsigned kCrashExitCode = 101;

void installCrashGuard();

// Names the call in progress for the crash report while it lives.
class CallScope {
public:
    explicit CallScope(const char* name);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    const char* previous_;
};
