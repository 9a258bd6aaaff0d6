// Records of the store as tests lay them out in memory.
#pragma once
#include <cstdint>
#include <string>

#include "wfx/store/records.h"

// A text block with the fields a listing needs; the rest as a fresh draft has them.
inline TextBlock textBlock(const std::wstring& name, const std::wstring& text, uint32_t id) {
    TextBlock block;
    block.name = name;
    block.text = text;
    block.id = id;
    return block;
}
