// Splitting setting values, category names and paths at one separator.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Every piece between separators, empty ones included ("a,,b" gives a, "", b;
// "" gives one empty piece).
std::vector<std::wstring> splitText(std::wstring_view text, wchar_t separator);
// The same without the empty pieces.
std::vector<std::wstring> splitNonEmpty(std::wstring_view text, wchar_t separator);
