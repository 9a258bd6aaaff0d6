// Guards for fakes a test puts in place of the real thing: the real one comes
// back when the guard goes out of scope, also when a failed ASSERT leaves the
// test early, so that no later test of the program runs with the fake.
#pragma once
#include <utility>

// Replaces a value (a table of calls, a state object) for the life of the
// guard and puts the old one back at its end.
template <typename T>
class ScopedReplacement {
public:
    ScopedReplacement(T& target, T replacement) : target_(target), saved_(std::move(target)) {
        target_ = std::move(replacement);
    }
    ~ScopedReplacement() { target_ = std::move(saved_); }
    ScopedReplacement(const ScopedReplacement&) = delete;
    ScopedReplacement& operator=(const ScopedReplacement&) = delete;

private:
    T& target_;
    T saved_;
};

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
