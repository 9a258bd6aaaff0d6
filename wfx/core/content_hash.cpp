/*
 * Folds bytes into a running 64-bit state, so pieces added in order hash the same as one block
 * holding them all.
 */
#include "wfx/core/content_hash.h"

namespace {
constexpr uint64_t fnvPrime = 0x100000001B3ull;
}

void ContentHash::add(const void* bytes, size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    uint64_t hash = state_;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * fnvPrime;
    state_ = hash;
}

uint64_t contentHashOf(const void* bytes, size_t size) {
    ContentHash hash;
    hash.add(bytes, size);
    return hash.value();
}
