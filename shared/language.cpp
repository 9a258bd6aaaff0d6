/*
 * Chooses a language, parses the language file into sections and serves texts from one
 * process-wide table. loadLanguage runs the chain once: chooseLanguageCode takes the code from the
 * settings or the file manager, parseLanguageText splits the file, and buildLanguageTable copies
 * out the chosen and the English section. The lookups then read that table; until it is filled,
 * translate gives the caller's default and the all-language lookups find nothing.
 */
#include "shared/language.h"

#include "shared/settings.h"
#include "shared/text_files.h"

#include <windows.h>

#include <optional>

namespace {

const wchar_t* const lineBlanks = L" \t\r\n";
constexpr size_t maxSettingChars = 31;
constexpr DWORD environmentBufferChars = 520;
constexpr DWORD languageIniBufferChars = 260;

// An environment variable counts only with 1 to 519 characters.
std::optional<std::wstring> environmentValue(const wchar_t* name) {
    wchar_t buffer[environmentBufferChars];
    DWORD n = GetEnvironmentVariableW(name, buffer, environmentBufferChars);
    // When the buffer is too small the call returns the size it needs, terminator included, so a
    // result of 520 or more means that no value was delivered.
    if (n == 0 || n >= environmentBufferChars) return std::nullopt;
    return std::wstring(buffer, n);
}

// The file manager's configuration file; empty when it cannot be found.
std::wstring hostConfigurationPath() {
    if (auto ini = environmentValue(L"COMMANDER_INI")) return *ini;
    if (auto folder = environmentValue(L"COMMANDER_PATH")) return *folder + L"\\wincmd.ini";
    return L"";
}

// A missing file or key leaves the buffer empty, which languageCodeFromLanguageIni turns into
// "eng".
std::wstring hostLanguageIni(const std::wstring& configurationPath) {
    wchar_t buffer[languageIniBufferChars] = {};
    GetPrivateProfileStringW(L"Configuration", L"LanguageIni", L"", buffer, languageIniBufferChars,
                             configurationPath.c_str());
    return buffer;
}

bool fileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

LanguageTable& languageTable() {
    static LanguageTable table;
    return table;
}

const std::wstring& translate(const std::wstring& key, const std::wstring& defaultText) {
    const LanguageTable& table = languageTable();
    auto primary = table.primary.find(key);
    // An empty text counts as missing, so a key left blank in the chosen language still falls
    // through to English.
    if (primary != table.primary.end() && !primary->second.empty()) return primary->second;
    auto fallback = table.fallback.find(key);
    if (fallback != table.fallback.end() && !fallback->second.empty()) return fallback->second;
    // Defaults are kept so that the returned reference outlives the call.
    static std::map<std::wstring, std::wstring> defaults;
    // The key includes the default text, so two callers with different defaults for one key get
    // separate entries and neither changes the text behind the other's reference. Map entries do
    // not move when others are added.
    return defaults.insert_or_assign(key + L'\x1F' + defaultText, defaultText).first->second;
}

// Reads the kept sections, which are there only when the table was built with KeptSections::All;
// with ChosenOnly the result is empty. Two languages with the same text give it twice.
std::vector<std::wstring> textsInAllLanguages(const std::wstring& key) {
    std::vector<std::wstring> texts;
    for (const auto& [name, section] : languageTable().sections) {
        auto it = section.find(key);
        if (it != section.end() && !it->second.empty()) texts.push_back(it->second);
    }
    return texts;
}

bool isTextOfKeyInAnyLanguage(const std::wstring& key, const std::wstring& text) {
    // Without this check an empty text would match a section that leaves the key blank.
    if (text.empty()) return false;
    for (const auto& [name, section] : languageTable().sections) {
        auto it = section.find(key);
        if (it != section.end() && it->second == text) return true;
    }
    return false;
}

// For " DEU ; German" the first trim gives "DEU ; German", the cut at ';' leaves "DEU " and the
// second trim and lower-casing give "deu". A value that starts with ';' ends up empty and so acts
// like "auto".
std::wstring languageCodeFromSetting(const std::wstring& value) {
    std::wstring code = trimCharacters(value.substr(0, maxSettingChars), lineBlanks);
    size_t comment = code.find(L';');
    if (comment != std::wstring::npos) code = trimCharacters(code.substr(0, comment), lineBlanks);
    code = lowerCaseText(code);
    return code == L"auto" ? L"" : code;
}

std::wstring languageCodeFromLanguageIni(const std::wstring& value) {
    std::wstring name = trimCharacters(value, lineBlanks);
    size_t separator = name.find_last_of(L"\\/");
    // The folder is removed before the searches for '.' and '_', so that neither is found in a
    // folder name.
    if (separator != std::wstring::npos) name.erase(0, separator + 1);
    size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.erase(dot);
    size_t underscore = name.rfind(L'_');
    if (underscore == std::wstring::npos || underscore + 1 == name.size()) return L"eng";
    return lowerCaseText(name.substr(underscore + 1));
}

std::wstring chooseLanguageCode(const std::wstring& settingsPath) {
    // A missing Language key reads as "auto", which becomes the empty code and leads on to the
    // file manager's configuration.
    std::wstring code = languageCodeFromSetting(getStringFromFile(settingsPath, L"Settings", L"Language", L"auto"));
    if (!code.empty()) return code;
    std::wstring configuration = hostConfigurationPath();
    if (configuration.empty()) return L"eng";
    return languageCodeFromLanguageIni(hostLanguageIni(configuration));
}

std::wstring unescapeLanguageText(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\\' && i + 1 < text.size()) {
            if (text[i + 1] == L'n') {
                out += L"\r\n";
                ++i;
                continue;
            }
            if (text[i + 1] == L'\\') {
                out += L'\\';
                // Stepping over the second backslash keeps it from starting another escape: two
                // backslashes followed by n give one backslash and n, not a line break. A single
                // backslash at the very end has no partner and is copied as it is.
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

LanguageSections parseLanguageText(const std::wstring& text) {
    LanguageSections sections;
    LanguageSection* current = nullptr;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t lf = text.find(L'\n', pos);
        std::wstring line = text.substr(pos, lf == std::wstring::npos ? std::wstring::npos : lf - pos);
        // One past the end stops the loop after the last line. A text that ends in a line feed
        // yields one more, empty line, which is skipped.
        pos = (lf == std::wstring::npos) ? text.size() + 1 : lf + 1;
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        std::wstring bare = trimCharacters(line, lineBlanks);
        if (bare.empty() || bare[0] == L';') continue;
        if (bare.size() >= 2 && bare.front() == L'[' && bare.back() == L']') {
            // A repeated header finds the section already there and adds to it. The pointer stays
            // good while further sections are added, because map entries keep their place.
            current = &sections[lowerCaseText(bare.substr(1, bare.size() - 2))];
            continue;
        }
        size_t eq = line.find(L'=');
        if (!current || eq == std::wstring::npos) continue;
        std::wstring key = trimCharacters(line.substr(0, eq), lineBlanks);
        if (key.empty()) continue;
        // Only blanks before the text are dropped; those at its end belong to the value. That is
        // why the carriage return had to be removed from the line beforehand.
        size_t textStart = line.find_first_not_of(L" \t", eq + 1);
        std::wstring value = textStart == std::wstring::npos ? L"" : line.substr(textStart);
        (*current)[key] = unescapeLanguageText(value);
    }
    return sections;
}

std::wstring languageFilePath(const std::wstring& pluginFolder, const std::wstring& baseName) {
    std::wstring folder = pluginFolder;
    // An empty folder gets no separator, so the result is then a bare file name and not a path
    // from the drive's root.
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    std::wstring primary = folder + baseName + L".lng";
    if (fileExists(primary)) return primary;
    return folder + baseName + L"_lang.ini";
}

LanguageTable buildLanguageTable(const std::wstring& code, LanguageSections sections, KeptSections kept) {
    LanguageTable table;
    table.code = code;
    auto chosen = sections.find(code);
    if (chosen != sections.end()) table.primary = chosen->second;
    auto english = sections.find(L"eng");
    if (english != sections.end()) table.fallback = english->second;
    // Moving comes last because the two iterators above point into these sections and their texts
    // are copied from there.
    if (kept == KeptSections::All) table.sections = std::move(sections);
    return table;
}

LanguageTable readLanguageTable(const std::wstring& pluginFolder, const std::wstring& baseName,
                                const std::wstring& settingsPath, KeptSections kept) {
    std::wstring code = chooseLanguageCode(settingsPath);
    std::wstring text = readUtf8File(languageFilePath(pluginFolder, baseName));
    return buildLanguageTable(code, parseLanguageText(text), kept);
}

const LanguageTable& loadLanguage(const std::wstring& pluginFolder, const std::wstring& baseName,
                                  const std::wstring& settingsPath, KeptSections kept) {
    static bool loaded = false;
    if (!loaded) {
        // Marked first: a load that fails part-way is not retried on every dialog.
        loaded = true;
        languageTable() = readLanguageTable(pluginFolder, baseName, settingsPath, kept);
    }
    return languageTable();
}

std::wstring fillPlaceholder(const std::wstring& text, const std::wstring& placeholder, const std::wstring& value) {
    // An empty placeholder would be found at the same position again and again, and the loop below
    // would not end.
    if (placeholder.empty()) return text;
    std::wstring out;
    size_t pos = 0;
    for (size_t found = text.find(placeholder); found != std::wstring::npos;
         found = text.find(placeholder, pos)) {
        out.append(text, pos, found - pos);
        out += value;
        // The search goes on in the source text behind the placeholder, so a value that itself
        // contains "{n}" cannot be replaced again.
        pos = found + placeholder.size();
    }
    out.append(text, pos, std::wstring::npos);
    return out;
}

std::wstring fillNumber(const std::wstring& text, const std::wstring& placeholder, unsigned long long number) {
    return fillPlaceholder(text, placeholder, std::to_wstring(number));
}
