// Targets with a fault of each kind the driver must catch, run only when
// named: the test of the driver itself runs them and expects each fault to
// be reported and its input saved. A driver whose guard pages or time limit
// stopped working would otherwise pass every real target in silence.
#include "fuzz_target.h"

#include <windows.h>

namespace {

// One element read past the end of the input (faults when it lies at the end).
void readPastEnd(const uint8_t* data, size_t size) {
    volatile uint8_t sink = data[size];
    (void)sink;
}

// One element read before the start (faults when it lies at the start).
void readBeforeStart(const uint8_t* data, size_t size) {
    volatile uint8_t sink = *(data - 1);
    (void)sink;
    (void)size;
}

// The same for a wide copy of the input, as the text targets make it.
void readPastWideEnd(const uint8_t* data, size_t size) {
    const std::wstring_view text = guardedWide(unitsOf(data, size));
    volatile wchar_t sink = text.data()[text.size()];
    (void)sink;
}

// Busy for 80 ms of this thread's time (so also 80 ms by the clock).
void tooSlow(const uint8_t*, size_t) {
    auto ran = [] {
        FILETIME created{}, exited{}, kernel{}, user{};
        GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
        return ((uint64_t{kernel.dwHighDateTime} << 32 | kernel.dwLowDateTime) +
                (uint64_t{user.dwHighDateTime} << 32 | user.dwLowDateTime)) / 10000;
    };
    const uint64_t start = ran();
    volatile uint64_t spins = 0;
    while (ran() - start < 80) spins = spins + 1;
}

void throwsOut(const uint8_t* data, size_t size) { (void)std::string(reinterpret_cast<const char*>(data), size).at(size); }

void breaksInvariant(const uint8_t*, size_t size) { fuzzCheck(size > 100000, "probe invariant"); }

}  // namespace

void addProbeTargets(std::vector<FuzzTarget>& targets) {
    targets.push_back({"probe-read-past-end", {}, readPastEnd, true});
    targets.push_back({"probe-read-before-start", {}, readBeforeStart, true});
    targets.push_back({"probe-read-past-wide-end", {}, readPastWideEnd, true});
    targets.push_back({"probe-slow", {}, tooSlow, true});
    targets.push_back({"probe-exception", {}, throwsOut, true});
    targets.push_back({"probe-invariant", {}, breaksInvariant, true});
}
