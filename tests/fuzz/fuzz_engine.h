// The pieces of the fuzz driver: guarded memory for inputs, the seeded
// mutator, and the record of the input in flight that the fault handler and
// the watchdog save when the process dies under it.
#pragma once
#include "fuzz_target.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Committed pages with a no-access page after them (for AtEnd) and one
// before them (for AtStart), made once; placing an input copies it next to
// the guard of the current placement.
class GuardedArena {
public:
    explicit GuardedArena(size_t capacity);
    ~GuardedArena();
    GuardedArena(const GuardedArena&) = delete;
    GuardedArena& operator=(const GuardedArena&) = delete;

    size_t capacity() const { return capacity_; }
    // Nothing placed beyond the capacity: the caller keeps inputs below it.
    const uint8_t* place(const void* bytes, size_t size, Placement placement);
    // Writable room of `size` bytes next to the guard; nothing beyond the capacity.
    uint8_t* room(size_t size, Placement placement);

private:
    size_t capacity_;
    uint8_t* tailRegion_ = nullptr;  // [capacity][guard]
    uint8_t* headRegion_ = nullptr;  // [guard][capacity]
};

// A small, fast generator with a fixed seed: the same seed gives the same
// inputs on every machine.
class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(next() % bound); }
    bool chance(unsigned oneIn) { return below(oneIn) == 0; }

private:
    uint64_t state_;
};

// Mutates corpus inputs: bit flips, byte changes, insertions and deletions,
// repeats of a piece, splices with another input, and the format's tokens.
class Mutator {
public:
    Mutator(uint64_t seed, const std::vector<std::string>& corpus, const std::vector<std::string>& dictionary,
            size_t maxSize)
        : random_(seed), corpus_(corpus), dictionary_(dictionary), maxSize_(maxSize) {}
    // The next input: a seed, or the previous input, changed a few times.
    const std::string& next();

private:
    void mutateOnce(std::string& s);
    std::string token();

    SeededRandom random_;
    const std::vector<std::string>& corpus_;
    const std::vector<std::string>& dictionary_;
    size_t maxSize_;
    std::string current_;
};

// The FNV-1a hash of the bytes: names saved inputs and seeds each target's mutator.
uint64_t fnv1a(const uint8_t* data, size_t size);

// The input in flight, for the process-wide fault handler and the watchdog.
struct InFlight {
    const FuzzTarget* target = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::wstring crashFolder;
};
InFlight& inFlight();

// Saves data as <folder>\<target>-<kind>-<hash>.bin; returns the path, or an
// empty string when it could not be written. Only kernel32 calls: it also
// runs inside the fault handler.
std::wstring saveFailingInput(const std::wstring& folder, const std::string& target, const char* kind,
                              const uint8_t* data, size_t size);

// Installs the handler that saves the input in flight on a hardware fault,
// an abort or a fail-fast, reports it and ends the process with exit code 3.
void installFaultHandlers();

// Starts the thread that ends the process (exit code 4) when one input runs
// longer than the hang limit, after saving it.
void startWatchdog(DWORD hangMilliseconds);
// Marks the start and the end of an input for the watchdog.
void watchdogEnter();
void watchdogLeave();

// The files of a corpus folder, in name order; an absent folder gives none.
std::vector<std::string> readCorpus(const std::wstring& folder);
