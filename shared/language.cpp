#include "shared/language.h"


LanguageTable& languageTable() {
    static LanguageTable table;
    return table;
}

const std::wstring& translate(const std::wstring& key, const std::wstring& defaultText) {
    const LanguageTable& table = languageTable();
    auto primary = table.primary.find(key);
    if (primary != table.primary.end() && !primary->second.empty()) return primary->second;
    auto fallback = table.fallback.find(key);
    if (fallback != table.fallback.end() && !fallback->second.empty()) return fallback->second;
    // Defaults are kept so that the returned reference outlives the call.
    static std::map<std::wstring, std::wstring> defaults;
    return defaults.insert_or_assign(key + L'\x1F' + defaultText, defaultText).first->second;
}

std::vector<std::wstring> textsInAllLanguages(const std::wstring& key) {
    std::vector<std::wstring> texts;
    for (const auto& [name, section] : languageTable().sections) {
        auto it = section.find(key);
        if (it != section.end() && !it->second.empty()) texts.push_back(it->second);
    }
    return texts;
}
