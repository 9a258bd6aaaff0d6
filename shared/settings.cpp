/*
 * Reads an INI-style settings file into a flat map and answers lookups from it. parseSettings
 * loads the bytes, decodeSettingsBytes makes them text and parseSettingsText fills the map; the
 * lookups build the same lower-case section and key pair that the parser stored. The two FromFile
 * functions parse the file anew on each call, while refreshSettingsCache keeps a parsed copy and
 * reloads it when the file's write time changes.
 */
#include "shared/settings.h"

#include "shared/utf8_text.h"
#include "shared/win_handles.h"

#include <cwchar>
#include <cwctype>

namespace {

constexpr DWORD maxSettingsBytes = 0xFFFFFF;
const wchar_t* const lineBlanks = L" \t\r\n";

// The separator keeps pairs apart that would otherwise join to the same text, such as "ab" with
// "c" and "a" with "bc". It must stay the same as the one parseSettingsText uses, or lookups find
// nothing.
std::wstring compositeKey(const std::wstring& section, const std::wstring& key) {
    return lowerCaseText(section) + L'\x1F' + lowerCaseText(key);
}

std::wstring unquoted(const std::wstring& value) {
    // At least two characters are required, so that a lone quote is not taken as both the opening
    // and the closing one.
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

std::wstring trimCharacters(const std::wstring& s, const wchar_t* blanks) {
    size_t begin = s.find_first_not_of(blanks);
    if (begin == std::wstring::npos) return L"";
    size_t end = s.find_last_not_of(blanks);
    return s.substr(begin, end - begin + 1);
}

std::wstring lowerCaseText(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(towlower(c));
    return s;
}

std::wstring decodeSettingsBytes(const std::string& bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // Whole two-byte units only: 7 bytes, less the 2 of the mark, give 2 units, and the odd
        // last byte is dropped.
        size_t units = (bytes.size() - 2) / 2;
        std::wstring out(units, L'\0');
        for (size_t i = 0; i < units; ++i)
            out[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                          (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
        return out;
    }
    size_t start = 0;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    const char* data = bytes.data() + start;
    const size_t size = bytes.size() - start;
    std::wstring text;
    // The strict flag makes invalid UTF-8 fail instead of being patched, and this failure is what
    // selects the system's ANSI code page below.
    if (wideFromCodePage(CP_UTF8, MB_ERR_INVALID_CHARS, data, size, text)) return text;
    wideFromCodePage(CP_ACP, 0, data, size, text);
    return text;
}

SettingsFile parseSettingsText(const std::wstring& text) {
    SettingsFile file;
    std::wstring section;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t lf = text.find(L'\n', pos);
        std::wstring line = text.substr(pos, lf == std::wstring::npos ? std::wstring::npos : lf - pos);
        pos = (lf == std::wstring::npos) ? text.size() + 1 : lf + 1;
        line = trimCharacters(line, lineBlanks);
        // A ';' opens a comment only at the start of a line. Later in a line it stays part of the
        // value until a caller uses cleanValue.
        if (line.empty() || line[0] == L';') continue;
        if (line[0] == L'[') {
            size_t close = line.find(L']');
            // Without a closing bracket the rest of the line is the name; text after the bracket
            // is ignored.
            std::wstring name = line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
            section = lowerCaseText(trimCharacters(name, lineBlanks));
            continue;
        }
        size_t eq = line.find(L'=');
        if (eq == std::wstring::npos || eq == 0) continue;
        std::wstring key = lowerCaseText(trimCharacters(line.substr(0, eq), lineBlanks));
        std::wstring value = unquoted(trimCharacters(line.substr(eq + 1), lineBlanks));
        file.values.emplace(section + L'\x1F' + key, value);  // first occurrence wins
    }
    return file;
}

SettingsFile parseSettings(const std::wstring& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    LARGE_INTEGER size{};
    // An empty or oversized file gives no settings, so lookups return their defaults. The limit
    // also keeps the size within the DWORD that ReadFile takes.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > maxSettingsBytes) return {};
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return {};
    // Fewer bytes may arrive than the size promised; the unread zero bytes must not reach the
    // decoder.
    bytes.resize(read);
    return parseSettingsText(decodeSettingsBytes(bytes));
}

std::wstring lookupString(const SettingsFile& file, const std::wstring& section, const std::wstring& key,
                          const std::wstring& defaultValue) {
    auto it = file.values.find(compositeKey(section, key));
    return it == file.values.end() ? defaultValue : it->second;
}

int lookupInt(const SettingsFile& file, const std::wstring& section, const std::wstring& key, int defaultValue) {
    auto it = file.values.find(compositeKey(section, key));
    if (it == file.values.end()) return defaultValue;
    const wchar_t* begin = it->second.c_str();
    wchar_t* end = nullptr;
    long value = wcstol(begin, &end, 10);
    // Digits at the start are enough: "12 ; note" gives 12, while "abc" consumes nothing and gives
    // the default.
    return end == begin ? defaultValue : static_cast<int>(value);
}

int getIntFromFile(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                   int defaultValue) {
    return lookupInt(parseSettings(path), section, key, defaultValue);
}

std::wstring getStringFromFile(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                               const std::wstring& defaultValue) {
    return lookupString(parseSettings(path), section, key, defaultValue);
}

std::wstring cleanValue(const std::wstring& value) {
    return trimCharacters(value.substr(0, value.find(L';')), L" \t");
}

const SettingsFile& refreshSettingsCache(SettingsCache& cache, const std::wstring& path, ULONGLONG nowTick) {
    // Within a second of the last check the file is not touched at all, so a change may show up to
    // that much later.
    if (cache.loaded && nowTick - cache.lastCheckTick < 1000) return cache.map;
    cache.lastCheckTick = nowTick;
    FILETIME writeTime{};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) writeTime = data.ftLastWriteTime;
    // A file that cannot be queried has time zero. If it existed before, the times differ and the
    // reload empties the map; while it stays missing, the times match and nothing is read.
    if (cache.loaded && CompareFileTime(&writeTime, &cache.lastWriteTime) == 0) return cache.map;
    cache.lastWriteTime = writeTime;
    cache.map = parseSettings(path);
    cache.loaded = true;
    return cache.map;
}
