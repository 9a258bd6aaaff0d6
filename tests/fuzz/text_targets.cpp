// The readers of hand-edited and foreign text files: the settings file and
// its value clean-up, the language file and its placeholders, local text
// files of unknown encoding, and the range file the viewer finds in the
// temporary folder.
#include "fuzz_target.h"

#include "shared/language.h"
#include "shared/settings.h"
#include "shared/settings_table.h"
#include "shared/text_files.h"
#include "wlx/edit_distance.h"
#include "wlx/editor_text.h"

#include <algorithm>
#include <cstring>

namespace {

std::string bytesOf(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// The input cut into `count` wide pieces at the unit U+0001.
std::vector<std::wstring> piecesOf(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::wstring> pieces(count);
    size_t piece = 0;
    for (wchar_t c : unitsOf(data, size)) {
        if (c == L'\x0001' && piece + 1 < count) ++piece;
        else pieces[piece] += c;
    }
    return pieces;
}

void runSettingsFile(const uint8_t* data, size_t size) {
    const SettingsFile file = parseSettingsText(decodeSettingsBytes(bytesOf(data, size)));
    for (const auto& [key, value] : file.values) {
        fuzzCheck(key.find(L'\x1F') != std::wstring::npos, "a stored key without its section separator");
        fuzzCheck(value.find(L'\n') == std::wstring::npos, "a value runs over a line end");
    }
    // Every typed setting read from it: the getters' number and text rules.
    settingsFrom(file);
}

void runCleanValue(const uint8_t* data, size_t size) {
    const std::wstring value = unitsOf(data, size);
    const std::wstring clean = cleanValue(value);
    fuzzCheck(clean.find(L';') == std::wstring::npos, "a comment survives");
    fuzzCheck(clean.empty() || (clean.front() != L' ' && clean.front() != L'\t' && clean.back() != L' ' &&
                                clean.back() != L'\t'),
              "blanks left at an end");
    fuzzCheck(value.find(clean) != std::wstring::npos, "the clean value is not a piece of the value");
}

void runLanguageFile(const uint8_t* data, size_t size) {
    const std::wstring text = decodeUtf8File(bytesOf(data, size));
    LanguageSections sections = parseLanguageText(text);
    for (const auto& [code, section] : sections) {
        for (const auto& [key, value] : section) fuzzCheck(!key.empty(), "an empty key");
    }
    const std::wstring code = languageCodeFromSetting(text.substr(0, 64));
    buildLanguageTable(code.empty() ? L"eng" : code, std::move(sections), KeptSections::All);
    languageCodeFromLanguageIni(text.substr(0, 260));
}

void runFillPlaceholder(const uint8_t* data, size_t size) {
    std::vector<std::wstring> p = piecesOf(data, size, 3);
    const std::wstring& text = p[0];
    // The callers name short literal placeholders ("{n}", "{k}"); the text
    // comes from the language file.
    const std::wstring placeholder = p[1].substr(0, 8);
    // The filled text is text x value long by its contract; values are the
    // hotkey text and numbers, kept short here so the time limit measures
    // the search and not that product.
    const std::wstring value = p[2].substr(0, 64);
    const std::wstring filled = fillPlaceholder(text, placeholder, value);
    if (placeholder.empty()) {
        fuzzCheck(filled == text, "an empty placeholder changed the text");
        return;
    }
    size_t count = 0;
    for (size_t at = text.find(placeholder); at != std::wstring::npos; at = text.find(placeholder, at + placeholder.size()))
        ++count;
    fuzzCheck(filled.size() == text.size() - count * placeholder.size() + count * value.size(),
              "the filled text has the wrong length");
}

void runLocalText(const uint8_t* data, size_t size) {
    const LocalTextFile file = decodeLocalText(bytesOf(data, size));
    fuzzCheck(file.ok, "a decoded text not ok");
    const bool utf16 = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    const bool signature = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
    if (signature) fuzzCheck(file.encoding == TextEncoding::Utf8, "a UTF-8 signature not read as UTF-8");
    if (utf16 && !signature) {
        fuzzCheck(file.encoding == TextEncoding::Utf16Le, "FF FE not read as UTF-16LE");
        fuzzCheck(file.text.size() == (size - 2) / 2, "UTF-16LE text of the wrong length");
    }
    if (file.encoding == TextEncoding::Ansi) fuzzCheck(file.text.size() <= size, "more ANSI characters than bytes");
}

// The viewer's use of a range file: its first 63 bytes name a fragment of
// the entry's text (the rest of the input), which becomes a selection in
// the editor.
void runRangeFile(const uint8_t* data, size_t size) {
    const size_t rangeBytes = std::min<size_t>(size, 63);
    const auto range = parseRangeText(bytesOf(data, rangeBytes));
    const std::wstring text = decodeLocalText(bytesOf(data + rangeBytes, size - rangeBytes)).text;
    const std::wstring shown = textForEditor(text);
    fuzzCheck(shown.find(L'\0') == std::wstring::npos, "a NUL handed to the editor");
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == L'\r') fuzzCheck(i + 1 < shown.size() && shown[i + 1] == L'\n', "a lone CR handed to the editor");
        if (shown[i] == L'\n') fuzzCheck(i > 0 && shown[i - 1] == L'\r', "a lone LF handed to the editor");
    }
    if (!range) return;
    fuzzCheck(range->first < range->second, "a range that does not end after its start");
    const long start = toEditorPosition(text, range->first);
    const long end = toEditorPosition(text, range->second);
    fuzzCheck(0 <= start && start <= end && static_cast<size_t>(end) <= text.size(), "a selection outside the text");
}

}  // namespace

void addTextTargets(std::vector<FuzzTarget>& targets) {
    std::vector<std::string> ini = commonTokens();
    ini.insert(ini.end(), {"[", "]", "=", ";", "[Settings]", "[history]", "[hotkey]", "[Theme]", "[image_capture]",
                           "[path_resolve]", "[upload]", "max_entries=", "Language=", "Popup=", "\"", "'", " ; ",
                           "persist_history=", "FontSize="});
    targets.push_back({"settings-file", ini, runSettingsFile});
    targets.push_back({"clean-value", {std::string(";\0", 2), std::string(" \0", 2), std::string("\t\0", 2),
                                       std::string("\0\xD8", 2), std::string("\0\xDC", 2)},
                       runCleanValue});
    std::vector<std::string> lng = commonTokens();
    lng.insert(lng.end(), {"[eng]", "[deu]", "[", "]", "=", ";", "\\n", "\\\\", "\\", "RowPause=", "{n}", "Language=auto"});
    targets.push_back({"language-file", lng, runLanguageFile});
    targets.push_back({"fill-placeholder", {std::string("\x01\0", 2), std::string("{\0n\0}\0", 6),
                                            std::string("{\0", 2), std::string("}\0", 2), std::string("\0\xD8", 2)},
                       runFillPlaceholder});
    std::vector<std::string> local = commonTokens();
    local.insert(local.end(), {"\xEF\xBB", "\xC0\x80", "\xF4\x90\x80\x80", "\xE0\x80\x80", "\xF8\x88\x80\x80\x80"});
    targets.push_back({"local-text", local, runLocalText});
    targets.push_back({"range-file", {",", "0", "4294967295", "4294967296", "-", "+", " ", std::string("\0", 1), "00000000000"},
                       runRangeFile});
}
