/*
 * Reads the number at the end of a file name; folder and extension go first, so "a_7\note_12.txt"
 * gives 12.
 */
#include "shared/file_name_id.h"

uint32_t idFromFileName(const std::wstring& name) {
    size_t slash = name.find_last_of(L"\\/");
    std::wstring base = slash == std::wstring::npos ? name : name.substr(slash + 1);
    size_t dot = base.rfind(L'.');
    if (dot != std::wstring::npos) base.resize(dot);
    size_t underscore = base.rfind(L'_');
    if (underscore == std::wstring::npos || underscore + 1 == base.size()) return 0;
    uint64_t value = 0;
    for (size_t i = underscore + 1; i < base.size(); ++i) {
        wchar_t c = base[i];
        if (c < L'0' || c > L'9') return 0;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
        // Clamping inside the loop keeps the next multiplication within 64 bits, while later
        // characters are still checked for non-digits.
        if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;
    }
    return static_cast<uint32_t>(value);
}
