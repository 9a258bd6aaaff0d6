// The texts of the viewer's status bar, apart from the edit distance.
#pragma once
#include <string>

#include "shared/text_files.h"

// "UTF-8", "UTF-16LE", or "ANSI" for any other value.
std::wstring encodingName(TextEncoding encoding);

// Replaces every occurrence of the placeholder, left to right, by the number
// in decimal (signed); the inserted digits are not searched again.
std::wstring fillSignedNumber(const std::wstring& text, const std::wstring& placeholder, long long number);

// The caret part: the template with "{l}" = line + 1, then "{c}" = column + 1
// (line and column counted from 0).
std::wstring positionText(const std::wstring& format, long long line, long long column);

// The counts part: the template with "{c}" = characters, then "{l}" = lines.
std::wstring countsText(const std::wstring& format, long long characters, long long lines);
