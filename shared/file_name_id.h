// Maps an entry's file name back to its identifier.
#pragma once
#include <cstdint>
#include <string>

// The decimal number after the last '_' of the name (without folder and last
// extension), saturating at 4294967295; 0 when there is none or it holds a
// non-digit.
uint32_t idFromFileName(const std::wstring& name);
