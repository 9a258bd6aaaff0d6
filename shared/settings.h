// The INI reader of "Tindral.ini": parsing, the fresh-parse getters, the
// cache that follows changes of the file, and the value clean-up helper.
#pragma once
#include <windows.h>
#include <map>
#include <string>

// Parsed INI content: composite key (lower-case section, U+001F, lower-case
// key) -> trimmed, unquoted value. The first occurrence of a key wins.
struct SettingsFile {
    std::map<std::wstring, std::wstring> values;
};

// Decodes raw file bytes: UTF-16LE with FF FE, else UTF-8 (signature skipped),
// else the ANSI code page when the bytes are not valid UTF-8.
std::wstring decodeSettingsBytes(const std::string& bytes);

// Parses decoded INI text. Never fails.
SettingsFile parseSettingsText(const std::wstring& text);

// Reads and parses one file; a missing, unreadable, empty or oversized file
// (above 0xFFFFFF bytes) gives an empty map.
SettingsFile parseSettings(const std::wstring& path);

// Lookups with the shared rules: a string value as stored; an int value read
// with wcstol in base 10 when at least one character converts.
std::wstring lookupString(const SettingsFile& file, const std::wstring& section, const std::wstring& key,
                          const std::wstring& defaultValue);
int lookupInt(const SettingsFile& file, const std::wstring& section, const std::wstring& key, int defaultValue);

// Fresh parse on every call; all state on the caller's stack (safe on any thread).
int getIntFromFile(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                   int defaultValue);
std::wstring getStringFromFile(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                               const std::wstring& defaultValue);

// The text without the given characters at both ends.
std::wstring trimCharacters(const std::wstring& s, const wchar_t* blanks);
// Lower case, character by character with the C library's towlower (the names
// of sections, keys and languages are compared this way).
std::wstring lowerCaseText(std::wstring s);

// Cuts at the first ';' and trims spaces and tabs at both ends.
std::wstring cleanValue(const std::wstring& value);

// The cache state behind the cached getters of the file-system plug-in.
struct SettingsCache {
    bool loaded = false;
    ULONGLONG lastCheckTick = 0;
    FILETIME lastWriteTime{};
    SettingsFile map;
};

// Brings the cache up to date for the file at `path` as of `nowTick`
// (milliseconds): the file's time is examined at most once a second and the
// file is parsed again only when that time changed.
const SettingsFile& refreshSettingsCache(SettingsCache& cache, const std::wstring& path, ULONGLONG nowTick);
