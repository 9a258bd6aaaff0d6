// The stand-in's script language: splitting a line into arguments, the
// brace escapes for characters a script line cannot hold, and the escaping
// of texts on output. Pure functions, no Windows calls.
#pragma once
#include <string>
#include <vector>

// Splits a script line at blanks and tabs. A double quote starts or ends a
// quoted stretch in which blanks belong to the argument; inside it \" stands
// for a quote. Backslashes are otherwise literal. `""` is an empty argument.
// Brace escapes are not expanded here. `unterminated` is set when a quote is
// left open (the rest of the line then belongs to the last argument).
std::vector<std::wstring> splitArguments(const std::wstring& line, bool* unterminated = nullptr);

// Replaces {CR}, {LF}, {CRLF}, {TAB} and {U+hex} (1 to 6 hex digits, up to
// 10FFFF; above FFFF as a surrogate pair) by the characters they stand for.
// Anything else in braces stays as written.
std::wstring expandEscapes(const std::wstring& text);

// The text as one line of UTF-8: CR, LF and TAB become {CR}, {LF}, {TAB};
// other characters below 32, DEL and unpaired surrogates become {U+XXXX}.
std::string escapeForOutput(const std::wstring& text);

std::string utf8FromWide(const std::wstring& text);
// Invalid UTF-8 bytes become U+FFFD.
std::wstring wideFromUtf8(const std::string& text);

// Parses a decimal number (with optional sign) or 0x-prefixed hex number
// into `value`; false when the whole text is not such a number.
bool parseInteger(const std::wstring& text, long long& value);
