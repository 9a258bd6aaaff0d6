// What the fuzz driver knows of a target: a name, the tokens of its format,
// and the function that runs one input. A target reports a broken invariant
// by throwing InvariantBroken (fuzzCheck); any other exception that leaves it
// is a fault too, and so is every hardware fault and every input that takes
// longer than its time limit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct InvariantBroken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void fuzzCheck(bool holds, const char* what) {
    if (!holds) throw InvariantBroken(what);
}

struct FuzzTarget {
    std::string name;
    std::vector<std::string> dictionary;  // tokens the mutator inserts and overwrites with
    void (*run)(const uint8_t* data, size_t size) = nullptr;
    bool probe = false;  // a planted fault for the driver's own test; run only when named
};

// Where the driver puts inputs: flush against the end of the committed
// memory, or flush against the start of it, with a no-access page on the
// other side, so one element read past either end faults at once.
enum class Placement { AtEnd, AtStart };
Placement currentPlacement();

// A copy of the wide text placed like the current input (a second arena, so
// that the input bytes stay where they are). Valid until the next call.
std::wstring_view guardedWide(std::wstring_view text);
// The same for bytes.
const uint8_t* guardedBytes(const void* bytes, size_t size);
// Room for exactly `size` bytes, placed like the input, for writers that are
// told how much room they have. Valid until the next guarded call.
uint8_t* guardedRoom(size_t size);

// The tokens every format meets: byte order marks, surrogates in UTF-8, in
// CESU form and as UTF-16 units, and numbers at the edges of 32 and 64 bits.
std::vector<std::string> commonTokens();

// The input as UTF-16 code units, every unit possible (NULs and lone
// surrogates too); an odd last byte is dropped.
inline std::wstring unitsOf(const uint8_t* data, size_t size) {
    std::wstring text(size / 2, L'\0');
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(wchar_t));
    return text;
}

// The groups of targets, one registration function per file.
void addStoreTargets(std::vector<FuzzTarget>& targets);
void addTextTargets(std::vector<FuzzTarget>& targets);
void addImageTargets(std::vector<FuzzTarget>& targets);
void addShellTargets(std::vector<FuzzTarget>& targets);
void addRoundTripTargets(std::vector<FuzzTarget>& targets);
void addHostTargets(std::vector<FuzzTarget>& targets);
void addProbeTargets(std::vector<FuzzTarget>& targets);

// Reads entropy from an input front to back: the round-trip targets draw
// their random records from the input, so the mutator steers them too.
class InputEntropy {
public:
    InputEntropy(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return position_ >= size_; }
    uint32_t next(uint32_t bound) {
        if (bound <= 1) return 0;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | byte();
        return value % bound;
    }
    uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};
