// Translated texts: one table per plug-in, built once from the language file.
#pragma once
#include <map>
#include <string>
#include <vector>

using LanguageSection = std::map<std::wstring, std::wstring>;

struct LanguageTable {
    std::wstring code;                                // chosen language, lower case
    LanguageSection primary;                          // section named `code`
    LanguageSection fallback;                         // section "eng"
    std::map<std::wstring, LanguageSection> sections; // every section (file-system plug-in only)
};

// The process-wide table; empty until loaded.
LanguageTable& languageTable();

// The text of the key in the chosen language, else in English, else the
// caller's default. The reference stays valid for the life of the process.
const std::wstring& translate(const std::wstring& key, const std::wstring& defaultText);

// The non-empty text of the key in every section of the language file.
std::vector<std::wstring> textsInAllLanguages(const std::wstring& key);
