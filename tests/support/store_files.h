// The bytes of the store's files as the plug-in writes them, for tests that
// lay out a store folder as an earlier session left it or compare what the
// plug-in wrote.
#pragma once
#include <string>
#include <vector>

// The UTF-16LE code units of the text, without a byte order mark.
std::string utf16le(const std::wstring& text);

// A text entry file (or comment file): FF FE, then the UTF-16LE code units.
std::string utf16EntryFile(const std::wstring& text);

// An index file holding these objects (each one line of JSON), one a line:
// "{", "\"entries\": [", the objects separated by ",\n", "]", "}".
std::string framedIndex(const std::vector<std::string>& objects);
