// Guards for fakes a test puts in place of the real thing: the real one comes
// back when the guard goes out of scope, also when a failed ASSERT leaves the
// test early, so that no later test of the program runs with the fake.
#pragma once
#include "wfx/core/seam.h"

#include <utility>

// A value replaced for a scope: ScopedCalls (wfx/core/seam.h).

// Runs `undo` at the end of the scope, e.g. for a hook set through a
// function:  setClockForTesting(fake);
//            const ScopeExit restoreClock([] { setClockForTesting(nullptr); });
template <typename Undo>
class ScopeExit {
public:
    explicit ScopeExit(Undo undo) : undo_(std::move(undo)) {}
    ~ScopeExit() { undo_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Undo undo_;
};
