// The shape of the plug-in's test seams. The Win32 calls a piece of code
// depends on for its failures and waits (opening the clipboard, the
// clipboard owner, a network name) are gathered in a struct of function
// pointers held in a process-wide slot; the code calls through the slot, and
// a test replaces the struct for one scope with ScopedCalls, which puts the
// previous one back however the scope is left. Time comes from the store's
// clock (wfx/store/clock.h).
#pragma once

template <typename Calls>
class ScopedCalls {
public:
    ScopedCalls(Calls& slot, const Calls& replacement) : slot_(slot), saved_(slot) { slot_ = replacement; }
    ~ScopedCalls() { slot_ = saved_; }
    ScopedCalls(const ScopedCalls&) = delete;
    ScopedCalls& operator=(const ScopedCalls&) = delete;

private:
    Calls& slot_;
    Calls saved_;
};
