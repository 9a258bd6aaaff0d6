// Texts the file manager hands to the ANSI exports.
#pragma once
#include <string>

// The text converted from the ANSI code page (CP_ACP); a null or
// unconvertible text gives the empty string.
std::wstring wideFromAnsi(const char* text);
