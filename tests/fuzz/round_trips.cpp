// Writer -> reader round trips, with records drawn from the input: what the
// index writer writes the index reader reads back equal (less the losses the
// format has), what a settings file says the settings reader reads back, and
// an index damaged the way a power cut or a stray program damages it yields
// no object the intact part does not account for and no identifier 0.
#include "fuzz_target.h"

#include "shared/settings.h"
#include "shared/text_files.h"
#include "shared/utf8_text.h"
#include "wfx/store/index_format.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <set>

namespace {

// One character of each class a stored string can hold.
wchar_t characterOf(InputEntropy& in) {
    static const wchar_t classes[] = {L'a', L'Z', L'7', L' ', L'\t', L'\x01', L'\x1F', L'\r', L'\n', L'"', L'\\',
                                      L'{', L'}', L':', L',', L'[', L']', L'=', L';', L'\'', L'\u00E4', L'\u20AC',
                                      L'\u4E2D', L'\xD800', L'\xDC00', L'\0', L'\uFFFD', L'\uFEFF', L'\uFFFF',
                                      L'\u0130', L'*'};
    const uint32_t pick = in.next(sizeof classes / sizeof classes[0] + 1);
    if (pick == sizeof classes / sizeof classes[0]) return static_cast<wchar_t>(0x20 + in.next(0x5F));
    return classes[pick];
}

// A string of the classes above; a surrogate pair now and then.
std::wstring stringOf(InputEntropy& in, size_t maxLength = 24) {
    std::wstring s;
    const size_t length = in.next(static_cast<uint32_t>(maxLength + 1));
    while (s.size() < length) {
        if (in.next(8) == 0) s += L"\xD83D\xDE00";
        else s += characterOf(in);
    }
    return s;
}

FILETIME timeOf(InputEntropy& in) {
    // Whole seconds from 1602 to 9998, and now and then one of the years
    // above 9999 that the writer gives five digits.
    constexpr uint64_t secondsPerYear = 31556952;
    const uint64_t span = (in.next(16) == 0 ? 29000 : 8396) * secondsPerYear;
    const uint64_t seconds = secondsPerYear + (uint64_t{in.next(UINT32_MAX)} * 65536 + in.next(65536)) % span;
    const uint64_t ticks = seconds * 10000000;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

uint32_t numberOf(InputEntropy& in) {
    switch (in.next(4)) {
    case 0: return 0;
    case 1: return UINT32_MAX;
    default: return in.next(UINT32_MAX);
    }
}

uint32_t idOf(InputEntropy& in) { return 1 + in.next(UINT32_MAX - 1); }

// The text after a trip through UTF-8: unpaired surrogates become U+FFFD.
std::wstring throughUtf8(const std::wstring& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size(); ++i) {
        const wchar_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            out += c;
            out += s[++i];
        } else {
            out += (c >= 0xD800 && c <= 0xDFFF) ? L'\uFFFD' : c;
        }
    }
    return out;
}

// The string as the index reader gives it back: without CR, LF and double
// quotes (the writer leaves them out), and after UTF-8 as throughUtf8 says.
// Pairs are judged on what the writer leaves, where a character left out
// may have brought two halves together.
std::wstring stored(const std::wstring& s, bool utf8) {
    std::wstring out;
    for (wchar_t c : s) {
        if (c != L'\r' && c != L'\n' && c != L'"') out += c;
    }
    return utf8 ? throughUtf8(out) : out;
}

bool sameTime(const std::wstring& text, const FILETIME& expected) {
    const auto t = parseIndexTime(text);
    return t && t->dwLowDateTime == expected.dwLowDateTime && t->dwHighDateTime == expected.dwHighDateTime;
}

// ---- the four kinds: a random record, and whether a parsed object is it ----

HistoryEntry historyOf(InputEntropy& in) {
    HistoryEntry e;
    e.id = idOf(in);
    e.time = timeOf(in);
    e.source = stringOf(in);
    e.sourcePath = stringOf(in, 40);
    e.chars = numberOf(in);
    e.lines = numberOf(in);
    e.edited = in.next(2) == 1;
    e.editedTime = timeOf(in);
    e.dist = numberOf(in);
    e.pathResolved = in.next(2) == 1;
    e.resolvedFormat = numberOf(in);
    return e;
}

bool same(const HistoryEntry& e, const HistoryObject& o, bool utf8) {
    return o.id == e.id && sameTime(o.time, e.time) && o.source == stored(e.source, utf8) &&
           o.sourcePath == stored(e.sourcePath, utf8) && o.chars == e.chars && o.lines == e.lines &&
           o.edited == e.edited && (!e.edited || (sameTime(o.editedTime, e.editedTime) && o.dist == e.dist)) &&
           o.pathResolved == e.pathResolved && (!e.pathResolved || o.resolvedFormat == e.resolvedFormat);
}

StickyEntry stickyOf(InputEntropy& in) {
    StickyEntry e;
    e.id = idOf(in);
    e.category = stringOf(in);
    e.time = timeOf(in);
    e.source = stringOf(in);
    e.sourcePath = stringOf(in, 40);
    e.edited = in.next(2) == 1;
    e.editedTime = timeOf(in);
    e.dist = numberOf(in);
    return e;
}

bool same(const StickyEntry& e, const StickyObject& o, bool utf8) {
    return o.id == e.id && sameTime(o.time, e.time) && o.category == stored(e.category, utf8) &&
           o.source == stored(e.source, utf8) && o.sourcePath == stored(e.sourcePath, utf8) && o.edited == e.edited &&
           (!e.edited || (sameTime(o.editedTime, e.editedTime) && o.dist == e.dist)) && o.comment.empty();
}

TextBlock textBlockOf(InputEntropy& in) {
    TextBlock b;
    b.id = idOf(in);
    b.name = stringOf(in);
    b.time = timeOf(in);
    b.fragments = numberOf(in);
    b.entwurf = in.next(2) == 1;
    if (in.next(2)) {
        b.appendStart = numberOf(in);
        b.appendEnd = numberOf(in);
    }
    return b;
}

bool same(const TextBlock& b, const TextBlockObject& o, bool utf8) {
    return o.id == b.id && sameTime(o.time, b.time) && o.name == stored(b.name, utf8) && o.fragments == b.fragments &&
           o.entwurf == b.entwurf && o.appendStart == b.appendStart && o.appendEnd == b.appendEnd && o.comment.empty();
}

ScreenshotEntry screenshotOf(InputEntropy& in) {
    ScreenshotEntry s;
    s.id = idOf(in);
    s.time = timeOf(in);
    s.source = stringOf(in);
    s.sourcePath = stringOf(in, 40);
    s.size = numberOf(in);
    s.category = stringOf(in);
    return s;
}

bool same(const ScreenshotEntry& s, const ScreenshotObject& o, bool utf8) {
    return o.id == s.id && sameTime(o.time, s.time) && o.source == stored(s.source, utf8) &&
           o.sourcePath == stored(s.sourcePath, utf8) && o.size == s.size && o.category == stored(s.category, utf8);
}

std::wstring indexText(const std::vector<HistoryEntry>& r) { return historyIndexText(r); }
std::wstring indexText(const std::vector<StickyEntry>& r) { return stickyIndexText(r); }
std::wstring indexText(const std::vector<TextBlock>& r) { return textBlockIndexText(r); }
std::wstring indexText(const std::vector<ScreenshotEntry>& r) { return screenshotIndexText(r); }

std::wstring decodedUtf8(const std::wstring& text) {
    const auto bytes = utf8Of(text);
    fuzzCheck(bytes.has_value(), "the index text has no UTF-8 form");
    return decodeUtf8File(*bytes);
}

template <typename Record, typename Make, typename Parse>
void indexRoundTrip(InputEntropy& in, Make make, Parse parse) {
    std::vector<Record> records(in.next(12));
    for (Record& r : records) r = make(in);
    const std::wstring text = indexText(records);
    for (bool utf8 : {false, true}) {
        const std::wstring read = utf8 ? decodedUtf8(text) : text;
        const auto objects = parse(guardedWide(read));
        fuzzCheck(objects.size() == records.size(), "the reader read back another number of objects");
        for (size_t i = 0; i < records.size(); ++i) fuzzCheck(same(records[i], objects[i], utf8), "an object read back differs");
        if (records.empty()) fuzzCheck(isEmptyIndexText(read), "an empty index not read as the empty framing");
    }
}

void runIndexRoundTrip(const uint8_t* data, size_t size) {
    InputEntropy in(data, size);
    switch (in.next(4)) {
    case 0: return indexRoundTrip<HistoryEntry>(in, historyOf, parseHistoryIndex);
    case 1: return indexRoundTrip<StickyEntry>(in, stickyOf, parseStickyIndex);
    case 2: return indexRoundTrip<TextBlock>(in, textBlockOf, parseTextBlockIndex);
    default: return indexRoundTrip<ScreenshotEntry>(in, screenshotOf, parseScreenshotIndex);
    }
}

void runCategoriesRoundTrip(const uint8_t* data, size_t size) {
    InputEntropy in(data, size);
    std::vector<std::wstring> names(in.next(10));
    for (std::wstring& n : names) {
        // A name the drive can hold: no line end, no NUL, not empty.
        do {
            n = stringOf(in);
            n.erase(std::remove_if(n.begin(), n.end(), [](wchar_t c) { return c == L'\r' || c == L'\n' || c == L'\0'; }),
                    n.end());
        } while (n.empty() && !in.empty());
        if (n.empty()) n = L"x";
    }
    // A U+FEFF that starts the file reads as its signature: a known loss.
    if (!names.empty() && names[0][0] == L'\uFEFF') names[0][0] = L'x';
    const std::wstring text = decodedUtf8(categoriesText(names));
    const std::vector<std::wstring> read = parseCategories(guardedWide(text));
    fuzzCheck(read.size() == names.size(), "another number of categories read back");
    for (size_t i = 0; i < names.size(); ++i) fuzzCheck(read[i] == throughUtf8(names[i]), "a category read back differs");
}

// ---- damaged indexes ----

size_t objectStarts(std::wstring_view text) {
    size_t count = 0;
    for (size_t at = text.find(L"{\"id\":"); at != std::wstring_view::npos; at = text.find(L"{\"id\":", at + 1)) ++count;
    return count;
}

// Damage that adds no '{' and no digit: a cut, a cut followed by zeros or by
// other bytes, or zeros over a piece in the middle.
std::string damaged(InputEntropy& in, std::string bytes, bool& cutOnly) {
    const size_t at = in.next(static_cast<uint32_t>(bytes.size() + 1));
    const uint32_t mode = in.next(4);
    cutOnly = mode != 3;
    if (mode == 3) {
        const size_t length = std::min<size_t>(bytes.size() - at, 1 + in.next(512));
        bytes.replace(at, length, length, '\0');
        return bytes;
    }
    bytes.resize(at);
    const size_t added = mode == 0 ? 0 : 1 + in.next(2048);
    for (size_t i = 0; i < added; ++i) {
        char c = '\0';
        if (mode == 2) {
            c = static_cast<char>(in.byte());
            if (c == '{' || (c >= '0' && c <= '9')) c = ' ';
        }
        bytes += c;
    }
    return bytes;
}

template <typename Record, typename Make, typename Parse>
void damagedIndex(InputEntropy& in, Make make, Parse parse) {
    std::vector<Record> records(1 + in.next(12));
    for (Record& r : records) r = make(in);
    const std::wstring text = indexText(records);
    const auto bytes = utf8Of(text);
    fuzzCheck(bytes.has_value(), "the index text has no UTF-8 form");
    bool cutOnly = false;
    const std::string broken = damaged(in, *bytes, cutOnly);
    const std::wstring read = decodeUtf8File(broken);
    const auto objects = parse(guardedWide(read));
    for (const auto& o : objects) fuzzCheck(o.id != 0, "an object with identifier 0");
    fuzzCheck(objects.size() <= records.size(), "more objects than the index held");
    if (!cutOnly) return;
    // Every object that lies whole before the cut reads back as written.
    const size_t intact = std::min(objectStarts(decodeUtf8File(broken.substr(0, std::min(broken.size(), bytes->size())))),
                                   records.size());
    const size_t whole = intact == 0 ? 0 : intact - 1;
    fuzzCheck(objects.size() <= intact, "more objects than object starts before the cut");
    fuzzCheck(objects.size() >= whole, "an intact object lost");
    for (size_t i = 0; i < whole; ++i) fuzzCheck(same(records[i], objects[i], true), "an intact object read back differs");
}

void runDamagedIndex(const uint8_t* data, size_t size) {
    InputEntropy in(data, size);
    switch (in.next(4)) {
    case 0: return damagedIndex<HistoryEntry>(in, historyOf, parseHistoryIndex);
    case 1: return damagedIndex<StickyEntry>(in, stickyOf, parseStickyIndex);
    case 2: return damagedIndex<TextBlock>(in, textBlockOf, parseTextBlockIndex);
    default: return damagedIndex<ScreenshotEntry>(in, screenshotOf, parseScreenshotIndex);
    }
}

// ---- the settings file ----

bool blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// A name for a section or a key: no line end and none of the characters that
// end or start the piece, no blank at its ends.
std::wstring nameOf(InputEntropy& in, const wchar_t* refused) {
    std::wstring s = stringOf(in, 12);
    s.erase(std::remove_if(s.begin(), s.end(), [&](wchar_t c) { return c == L'\n' || std::wcschr(refused, c); }),
            s.end());
    while (!s.empty() && blank(s.front())) s.erase(0, 1);
    while (!s.empty() && blank(s.back())) s.pop_back();
    return s;
}

void runSettingsRoundTrip(const uint8_t* data, size_t size) {
    InputEntropy in(data, size);
    const uint32_t encoding = in.next(3);  // UTF-8, UTF-8 with signature, UTF-16LE
    // What the encoding can hold: UTF-16 every unit, UTF-8 no unpaired surrogate.
    auto kept = [&](const std::wstring& s) { return encoding == 2 ? s : throughUtf8(s); };
    std::map<std::wstring, std::map<std::wstring, std::wstring>> written;  // section -> key -> value
    std::set<std::wstring> composites;
    std::wstring text;
    const uint32_t sections = in.next(5);
    for (uint32_t s = 0; s < sections; ++s) {
        const std::wstring section = kept(nameOf(in, L"]"));
        text += L"[" + section + L"]\r\n";
        const uint32_t keys = in.next(6);
        for (uint32_t k = 0; k < keys; ++k) {
            std::wstring key = kept(nameOf(in, L"="));
            if (key.empty() || key[0] == L';' || key[0] == L'[') continue;
            if (!composites.insert(lowerCaseText(section) + L'\x1F' + lowerCaseText(key)).second) continue;
            std::wstring value = stringOf(in);
            value.erase(std::remove(value.begin(), value.end(), L'\n'), value.end());
            value = kept(value);
            text += key + L"=\"" + value + L"\"\r\n";
            written[section][key] = value;
        }
    }
    std::string bytes;
    if (encoding == 2) {
        bytes = "\xFF\xFE";
        for (wchar_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
    } else {
        const auto utf8 = utf8Of(text);
        fuzzCheck(utf8.has_value(), "the settings text has no UTF-8 form");
        bytes = (encoding == 1 ? "\xEF\xBB\xBF" : "") + *utf8;
    }
    const SettingsFile file = parseSettingsText(decodeSettingsBytes(bytes));
    fuzzCheck(file.values.size() == composites.size(), "another number of settings read back");
    for (const auto& [section, keys] : written) {
        for (const auto& [key, value] : keys) {
            fuzzCheck(lookupString(file, section, key, L"\x1F-absent") == value, "a setting read back differs");
        }
    }
}

}  // namespace

void addRoundTripTargets(std::vector<FuzzTarget>& targets) {
    targets.push_back({"index-round-trip", {}, runIndexRoundTrip});
    targets.push_back({"categories-round-trip", {}, runCategoriesRoundTrip});
    targets.push_back({"index-damage", {}, runDamagedIndex});
    targets.push_back({"settings-round-trip", {}, runSettingsRoundTrip});
}
