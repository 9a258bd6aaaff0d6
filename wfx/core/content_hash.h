// The content hash of stored pictures: 64-bit FNV-1a over the bytes, where a
// result of 0 is returned as 1 (0 means "not known yet" in a record).
#pragma once
#include <cstddef>
#include <cstdint>

// FNV-1a fed piece by piece.
class ContentHash {
public:
    void add(const void* bytes, size_t size);
    uint64_t value() const { return state_ == 0 ? 1 : state_; }

private:
    uint64_t state_ = 14695981039346656037ull;  // the FNV-1a offset basis
};

// The content hash of one block of bytes.
uint64_t contentHashOf(const void* bytes, size_t size);
