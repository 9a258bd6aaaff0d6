// Translated texts: one table per plug-in, built once from the language file.
//
// The language file ("Tindral.lng", else "Tindral_lang.ini", in the plug-in
// folder) is UTF-8 and holds any number of languages side by side:
//   [eng]
//   RowPause=! Pause Lookout
// The language is [Settings] Language of "Tindral.ini", or, when that is
// "auto", the language the file manager is set to.
#pragma once
#include <map>
#include <string>
#include <vector>

using LanguageSection = std::map<std::wstring, std::wstring>;
using LanguageSections = std::map<std::wstring, LanguageSection>;  // by lower-case code

struct LanguageTable {
    std::wstring code;                                // chosen language, lower case
    LanguageSection primary;                          // section named `code`
    LanguageSection fallback;                         // section "eng"
    std::map<std::wstring, LanguageSection> sections; // every section (file-system plug-in only)
};

// Which sections a built table keeps: the file-system plug-in keeps all of
// them (row folder names are accepted in every language); the Lister keeps
// only the chosen one and English.
enum class KeptSections { All, ChosenOnly };

// The process-wide table; empty until loaded.
LanguageTable& languageTable();

// The text of the key in the chosen language, else in English, else the
// caller's default. The reference stays valid for the life of the process.
const std::wstring& translate(const std::wstring& key, const std::wstring& defaultText);

// The non-empty text of the key in every section of the language file.
std::vector<std::wstring> textsInAllLanguages(const std::wstring& key);
// Whether some section of the language file gives the key exactly this
// (non-empty) text; textsInAllLanguages without copying the texts.
bool isTextOfKeyInAnyLanguage(const std::wstring& key, const std::wstring& text);

// The code named by a [Settings] Language value: its first 31 characters,
// trimmed, cut at ';', trimmed again, lower case. Returns the empty string for
// "auto" or an empty value, which mean: follow the file manager.
std::wstring languageCodeFromSetting(const std::wstring& value);

// The code named by the file manager's [Configuration] LanguageIni value:
// the file name without folder and extension, its part after the last '_',
// lower case ("WCMD_DEU.LNG" -> "deu"). Returns "eng" when there is no '_' or
// nothing follows it (an empty value is the file manager's built-in English).
std::wstring languageCodeFromLanguageIni(const std::wstring& value);

// The language to use: the setting in the settings file, else the file
// manager's language from %COMMANDER_INI% or %COMMANDER_PATH%\wincmd.ini.
// Returns "eng" when neither names one or the files cannot be read.
std::wstring chooseLanguageCode(const std::wstring& settingsPath);

// Resolves the escapes of a language text: "\n" -> CR LF, "\\" -> "\".
// Any other backslash stays as it is.
std::wstring unescapeLanguageText(const std::wstring& text);

// Parses the text of a language file into its sections. Never fails; lines
// before the first section header and lines without a key are ignored, and a
// later line with the same key in the same section replaces the earlier one.
LanguageSections parseLanguageText(const std::wstring& text);

// The language file of the plug-in folder: baseName + ".lng" if that file
// exists, else baseName + "_lang.ini" (which need not exist).
std::wstring languageFilePath(const std::wstring& pluginFolder, const std::wstring& baseName);

// A table for `code` over parsed sections; a missing section gives an empty
// primary or fallback map.
LanguageTable buildLanguageTable(const std::wstring& code, LanguageSections sections, KeptSections kept);

// Chooses the code, reads the language file and builds the table, without
// touching the process-wide table. A missing or unreadable file gives a
// table with the code and no texts.
LanguageTable readLanguageTable(const std::wstring& pluginFolder, const std::wstring& baseName,
                                const std::wstring& settingsPath, KeptSections kept);

// Fills the process-wide table on the first call; later calls return it at
// once, whatever their arguments. Main thread only.
const LanguageTable& loadLanguage(const std::wstring& pluginFolder, const std::wstring& baseName,
                                  const std::wstring& settingsPath, KeptSections kept = KeptSections::All);

// Replaces every occurrence of the placeholder (such as "{n}"), left to
// right; an inserted value is not searched again. An empty placeholder
// leaves the text unchanged.
std::wstring fillPlaceholder(const std::wstring& text, const std::wstring& placeholder, const std::wstring& value);

// fillPlaceholder with the number in unsigned decimal.
std::wstring fillNumber(const std::wstring& text, const std::wstring& placeholder, unsigned long long number);
