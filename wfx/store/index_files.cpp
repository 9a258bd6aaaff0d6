#include "wfx/store/index_files.h"

#include "shared/text_files.h"
#include "wfx/store/storage.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <cwchar>

namespace {

constexpr std::wstring_view objectStart = L"{\"id\":";
constexpr std::wstring_view framingHead = L"{\n\"entries\": [\n";
constexpr std::wstring_view framingTail = L"\n]\n}\n";
constexpr std::wstring_view objectSeparator = L",\n";

// ---- writer pieces ----

// What FileTimeToLocalFileTime does to a time: subtract the zone offset in
// force now. Taken once per index text instead of once per stored time.
struct LocalShift {
    uint64_t bias = 0;
    bool valid = false;

    static LocalShift now() {
        const FILETIME reference{0, 0x01D00000};
        FILETIME local{};
        LocalShift shift;
        shift.valid = FileTimeToLocalFileTime(&reference, &local) != 0;
        shift.bias = ticksOf(reference) - ticksOf(local);
        return shift;
    }
    FILETIME toLocal(const FILETIME& utc) const {
        const uint64_t ticks = ticksOf(utc) - bias;
        return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    }
    static uint64_t ticksOf(const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    }
};

// The writer appends whole runs, never single characters: a full history
// index is rebuilt at every capture, and a call per character made that
// rebuild cost more than writing the file. Keys, numbers and times are put
// together in a Piece on the stack first.
struct Piece {
    wchar_t text[64];
    size_t length = 0;

    // For the writer's own key names and punctuation. The longest piece,
    // ,"editedTime":"<time with a five-digit year>", takes 36 characters.
    void add(const wchar_t* literal) {
        while (*literal) text[length++] = *literal++;
    }
    void add(wchar_t c) { text[length++] = c; }
    // The decimal digits of value, padded with leading zeros to `width`.
    void addNumber(uint32_t value, size_t width = 1) {
        wchar_t digits[10];
        size_t n = 0;
        do {
            digits[n++] = static_cast<wchar_t>(L'0' + value % 10);
            value /= 10;
        } while (value != 0);
        for (size_t i = n; i < width; ++i) text[length++] = L'0';
        while (n > 0) text[length++] = digits[--n];
    }
    // A UTC time as local "YYYY-MM-DDThh:mm:ss" (see formatIndexTime).
    void addIndexTime(const FILETIME& utc, const LocalShift& shift) {
        FILETIME local = shift.toLocal(utc);
        SYSTEMTIME t{};
        if (!shift.valid || !FileTimeToSystemTime(&local, &t)) t = SYSTEMTIME{};
        addNumber(t.wYear, 4);
        add(L'-');
        addNumber(t.wMonth, 2);
        add(L'-');
        addNumber(t.wDay, 2);
        add(L'T');
        addNumber(t.wHour, 2);
        add(L':');
        addNumber(t.wMinute, 2);
        add(L':');
        addNumber(t.wSecond, 2);
    }
    void appendTo(std::wstring& out) const { out.append(text, length); }
};

// A string value without CR, LF and double quotes; nothing else is changed.
void appendCleaned(std::wstring& out, const std::wstring& value) {
    const wchar_t* run = value.data();
    const wchar_t* end = run + value.size();
    for (const wchar_t* p = run; p != end; ++p) {
        if (*p == L'\r' || *p == L'\n' || *p == L'"') {
            out.append(run, static_cast<size_t>(p - run));
            run = p + 1;
        }
    }
    out.append(run, static_cast<size_t>(end - run));
}

// ,"key":<number>
void appendNumberKey(std::wstring& out, const wchar_t* key, uint32_t value) {
    Piece piece;
    piece.add(L",\"");
    piece.add(key);
    piece.add(L"\":");
    piece.addNumber(value);
    piece.appendTo(out);
}

// ,"key":"<cleaned value>"
void appendStringKey(std::wstring& out, const wchar_t* key, const std::wstring& value) {
    Piece piece;
    piece.add(L",\"");
    piece.add(key);
    piece.add(L"\":\"");
    piece.appendTo(out);
    appendCleaned(out, value);
    out += L'"';
}

// ,"key":"<local time>"
void appendTimeKey(std::wstring& out, const wchar_t* key, const FILETIME& time, const LocalShift& shift) {
    Piece piece;
    piece.add(L",\"");
    piece.add(key);
    piece.add(L"\":\"");
    piece.addIndexTime(time, shift);
    piece.add(L'"');
    piece.appendTo(out);
}

void appendObjectHead(std::wstring& out, uint32_t id) {
    Piece piece;
    piece.add(L"{\"id\":");
    piece.addNumber(id);
    piece.appendTo(out);
}

void appendEdited(std::wstring& out, bool edited, const FILETIME& editedTime, uint32_t dist,
                  const LocalShift& shift) {
    if (!edited) return;
    out += L",\"edited\":1";
    appendTimeKey(out, L"editedTime", editedTime, shift);
    appendNumberKey(out, L"dist", dist);
}

// The objects are appended to the one text in place, without a string of
// their own.
template <typename Record, typename AppendObject>
void buildIndexText(std::wstring& out, const std::vector<Record>& records, AppendObject appendObject) {
    out.clear();
    out.reserve(framingHead.size() + framingTail.size() + records.size() * 160);
    out += framingHead;
    const LocalShift shift = LocalShift::now();
    for (size_t i = 0; i < records.size(); ++i) {
        if (i > 0) out += objectSeparator;
        appendObject(out, records[i], shift);
    }
    out += framingTail;
}

template <typename Record, typename AppendObject>
std::wstring indexText(const std::vector<Record>& records, AppendObject appendObject) {
    std::wstring out;
    buildIndexText(out, records, appendObject);
    return out;
}

// The text and bytes of the index being saved. Kept for the life of the
// process: the history index is rebuilt at every capture, and fresh memory
// of its size costs more to touch than the file costs to write.
struct IndexBuffers {
    std::wstring text;
    std::string bytes;
};
IndexBuffers& indexBuffers() {
    static IndexBuffers buffers;
    return buffers;
}

// What writeUtf8File does, through the kept buffers: the index as UTF-8
// without signature, written atomically. False when it was not written.
template <typename Record, typename AppendObject>
bool saveIndex(const std::wstring& path, const std::vector<Record>& records, AppendObject appendObject) {
    IndexBuffers& buffers = indexBuffers();
    buildIndexText(buffers.text, records, appendObject);
    const std::wstring& text = buffers.text;
    if (text.size() > static_cast<size_t>(INT_MAX)) return false;
    const int length = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    buffers.bytes.resize(static_cast<size_t>(n));
    if (WideCharToMultiByte(CP_UTF8, 0, text.data(), length, buffers.bytes.data(), n, nullptr, nullptr) != n) {
        return false;
    }
    return writeFileAtomic(path, buffers.bytes.data(), buffers.bytes.size());
}

// ---- scanner pieces ----

// "key": or "key":" built in a small buffer, to find inside an object.
std::wstring keyNeedle(std::wstring_view key, bool stringValue) {
    std::wstring needle;
    needle.reserve(key.size() + 4);
    needle += L'"';
    needle += key;
    needle += L"\":";
    if (stringValue) needle += L'"';
    return needle;
}

std::wstring stringOr(std::wstring_view object, std::wstring_view key) {
    auto value = findString(object, key);
    return value ? std::wstring(*value) : std::wstring();
}

uint32_t numberOr(std::wstring_view object, std::wstring_view key, uint32_t fallback) {
    return findNumber(object, key).value_or(fallback);
}

// Each object with the two keys every kind requires, `id` (number) and
// `time` (string), handed to fill for the rest; fill returns false to skip
// the object.
template <typename Parsed, typename Fill>
std::vector<Parsed> parseObjects(std::wstring_view text, Fill fill) {
    std::vector<Parsed> parsed;
    size_t position = 0;
    while (auto object = nextObject(text, position)) {
        auto id = findNumber(*object, L"id");
        auto time = findString(*object, L"time");
        if (!id || !time) continue;
        Parsed one;
        one.id = *id;
        one.time = std::wstring(*time);
        if (fill(*object, one)) parsed.push_back(std::move(one));
    }
    return parsed;
}

template <typename Parsed>
void readSource(std::wstring_view object, Parsed& p) {
    p.source = stringOr(object, L"source");
    p.sourcePath = stringOr(object, L"sourcePath");
}

// `edited` counts only as a number; its time and distance are read only
// when it is non-zero.
template <typename Parsed>
void readEdit(std::wstring_view object, Parsed& p) {
    p.edited = numberOr(object, L"edited", 0) != 0;
    if (!p.edited) return;
    p.editedTime = stringOr(object, L"editedTime");
    p.dist = numberOr(object, L"dist", 0);
}

// The range SystemTimeToFileTime accepts on Windows. Checked here as well,
// because not every implementation of it rejects a 29 February outside
// leap years or a 31st in a short month.
bool isPossibleTime(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second) {
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1) return false;
    if (hour > 23 || minute > 59 || second > 59) return false;
    static const unsigned monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= monthDays[month - 1] + ((month == 2 && leap) ? 1 : 0);
}

}  // namespace

// ---- Stored times -----------------------------------------------------------

std::wstring formatIndexTime(const FILETIME& utc) {
    Piece piece;
    piece.addIndexTime(utc, LocalShift::now());
    return std::wstring(piece.text, piece.length);
}

std::optional<FILETIME> parseIndexTime(const std::wstring& text) {
    unsigned short year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (swscanf(text.c_str(), L"%hu-%hu-%huT%hu:%hu:%hu", &year, &month, &day, &hour, &minute, &second) != 6) {
        return std::nullopt;
    }
    if (!isPossibleTime(year, month, day, hour, minute, second)) return std::nullopt;
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    FILETIME local{};
    FILETIME utc{};
    if (!SystemTimeToFileTime(&t, &local) || !LocalFileTimeToFileTime(&local, &utc)) return std::nullopt;
    return utc;
}

// ---- Writer -----------------------------------------------------------------

namespace {

void appendHistoryObject(std::wstring& out, const HistoryEntry& e, const LocalShift& shift) {
    appendObjectHead(out, e.id);
    appendTimeKey(out, L"time", e.time, shift);
    appendStringKey(out, L"source", e.source);
    appendNumberKey(out, L"chars", e.chars);
    appendNumberKey(out, L"lines", e.lines);
    if (!e.sourcePath.empty()) appendStringKey(out, L"sourcePath", e.sourcePath);
    appendEdited(out, e.edited, e.editedTime, e.dist, shift);
    if (e.pathResolved) {
        out += L",\"pathResolved\":1";
        appendNumberKey(out, L"resolvedFormat", e.resolvedFormat);
    }
    out += L'}';
}

void appendStickyObject(std::wstring& out, const StickyEntry& e, const LocalShift& shift) {
    appendObjectHead(out, e.id);
    appendStringKey(out, L"category", e.category);
    appendTimeKey(out, L"time", e.time, shift);
    appendStringKey(out, L"source", e.source);
    if (!e.sourcePath.empty()) appendStringKey(out, L"sourcePath", e.sourcePath);
    appendEdited(out, e.edited, e.editedTime, e.dist, shift);
    out += L'}';
}

void appendTextBlockObject(std::wstring& out, const TextBlock& b, const LocalShift& shift) {
    appendObjectHead(out, b.id);
    appendStringKey(out, L"name", b.name);
    appendTimeKey(out, L"time", b.time, shift);
    appendNumberKey(out, L"fragments", b.fragments);
    appendNumberKey(out, L"entwurf", b.entwurf ? 1 : 0);
    if (b.appendStart != 0 || b.appendEnd != 0) {
        appendNumberKey(out, L"appendStart", b.appendStart);
        appendNumberKey(out, L"appendEnd", b.appendEnd);
    }
    out += L'}';
}

void appendScreenshotObject(std::wstring& out, const ScreenshotEntry& s, const LocalShift& shift) {
    appendObjectHead(out, s.id);
    appendTimeKey(out, L"time", s.time, shift);
    appendStringKey(out, L"source", s.source);
    appendNumberKey(out, L"size", s.size);
    if (!s.sourcePath.empty()) appendStringKey(out, L"sourcePath", s.sourcePath);
    if (!s.category.empty()) appendStringKey(out, L"category", s.category);
    out += L'}';
}

// ---- The kept lines of the history index ----
//
// The history index is saved at every capture, and all its objects but the
// new one are the same as at the save before. Each saved object keeps its
// UTF-8 line together with the fields it was made from; a record whose
// fields still match takes its line over instead of being written again.
// The match is checked field by field at every save, so a record changed in
// any way is written anew without the change having to be announced.

struct SavedHistoryLine {
    uint32_t id = 0;
    uint64_t time = 0;
    std::wstring source;
    std::wstring sourcePath;
    uint32_t chars = 0;
    uint32_t lines = 0;
    bool edited = false;
    uint64_t editedTime = 0;
    uint32_t dist = 0;
    bool pathResolved = false;
    uint32_t resolvedFormat = 0;
    std::string utf8;
    bool taken = false;

    bool madeFrom(const HistoryEntry& e) const {
        return id == e.id && time == LocalShift::ticksOf(e.time) && chars == e.chars && lines == e.lines &&
               edited == e.edited && editedTime == LocalShift::ticksOf(e.editedTime) && dist == e.dist &&
               pathResolved == e.pathResolved && resolvedFormat == e.resolvedFormat && source == e.source &&
               sourcePath == e.sourcePath;
    }
};

struct SavedHistoryLines {
    LocalShift shift;
    std::deque<SavedHistoryLine> lines;
    std::deque<SavedHistoryLine> next;
    std::wstring scratch;
};
SavedHistoryLines& savedHistoryLines() {
    static SavedHistoryLines saved;
    return saved;
}

// Lookups that found nothing before the rest of a save stops looking: a
// history that is mostly new is written anew at the old cost, not at a cost
// growing with the square of its length.
constexpr int historyLineMissLimit = 16;

// The kept line of the record, moved out of `lines`; null when none matches.
// Searches from `cursor` onwards first (the order is mostly the old one).
SavedHistoryLine* takeSavedLine(std::deque<SavedHistoryLine>& lines, size_t& cursor, int& misses,
                                const HistoryEntry& e) {
    const size_t n = lines.size();
    if (n == 0) return nullptr;
    if (cursor < n && !lines[cursor].taken && lines[cursor].id == e.id) {
        SavedHistoryLine* found = &lines[cursor++];
        return found->madeFrom(e) ? found : nullptr;
    }
    if (misses >= historyLineMissLimit) return nullptr;
    for (size_t step = 0; step < n; ++step) {
        const size_t i = (cursor + step) % n;
        if (lines[i].taken || lines[i].id != e.id) continue;
        cursor = i + 1;
        return lines[i].madeFrom(e) ? &lines[i] : nullptr;
    }
    ++misses;
    return nullptr;
}

// A new line for the record: false when it cannot be encoded.
bool makeSavedLine(SavedHistoryLine& line, const HistoryEntry& e, const LocalShift& shift, std::wstring& scratch) {
    scratch.clear();
    appendHistoryObject(scratch, e, shift);
    if (scratch.size() > static_cast<size_t>(INT_MAX)) return false;
    const int n = WideCharToMultiByte(CP_UTF8, 0, scratch.data(), static_cast<int>(scratch.size()), nullptr, 0,
                                      nullptr, nullptr);
    if (n <= 0) return false;
    line.utf8.resize(static_cast<size_t>(n));
    if (WideCharToMultiByte(CP_UTF8, 0, scratch.data(), static_cast<int>(scratch.size()), line.utf8.data(), n,
                            nullptr, nullptr) != n) {
        return false;
    }
    line.id = e.id;
    line.time = LocalShift::ticksOf(e.time);
    line.source = e.source;
    line.sourcePath = e.sourcePath;
    line.chars = e.chars;
    line.lines = e.lines;
    line.edited = e.edited;
    line.editedTime = LocalShift::ticksOf(e.editedTime);
    line.dist = e.dist;
    line.pathResolved = e.pathResolved;
    line.resolvedFormat = e.resolvedFormat;
    return true;
}

// How many records stand before the kept lines when the history is the
// kept one with at most a few new records at the front and its oldest ones
// cut off, every other record unchanged: what a capture does. Nothing in
// any other case.
constexpr size_t newFrontRecordsLimit = 8;

std::optional<size_t> newRecordsBeforeKeptLines(const std::vector<HistoryEntry>& history,
                                                const std::deque<SavedHistoryLine>& lines) {
    if (lines.empty()) return std::nullopt;
    const size_t searched = std::min(history.size(), newFrontRecordsLimit + 1);
    size_t added = 0;
    while (added < searched && history[added].id != lines.front().id) ++added;
    if (added == searched || history.size() - added > lines.size()) return std::nullopt;
    for (size_t i = added; i < history.size(); ++i) {
        if (!lines[i - added].madeFrom(history[i])) return std::nullopt;
    }
    return added;
}

// Brings the kept lines up to the history in place for what a capture does;
// false when the history changed otherwise or a new line cannot be encoded.
bool keepLinesOfCapture(const std::vector<HistoryEntry>& history, SavedHistoryLines& saved, bool& encoded) {
    const std::optional<size_t> added = newRecordsBeforeKeptLines(history, saved.lines);
    if (!added) return false;
    saved.lines.resize(history.size() - *added);
    for (size_t i = *added; i-- > 0;) {
        saved.lines.emplace_front();
        if (!makeSavedLine(saved.lines.front(), history[i], saved.shift, saved.scratch)) {
            encoded = false;
            break;
        }
    }
    return true;
}

// For any other change: each record takes over the kept line that still
// matches it, or gets a new one. False when a line cannot be encoded.
bool takeOverSavedLines(const std::vector<HistoryEntry>& history, SavedHistoryLines& saved) {
    std::deque<SavedHistoryLine>& next = saved.next;
    next.clear();
    next.resize(history.size());
    size_t cursor = 0;
    int misses = 0;
    bool encoded = true;
    for (size_t i = 0; i < history.size() && encoded; ++i) {
        if (SavedHistoryLine* kept = takeSavedLine(saved.lines, cursor, misses, history[i])) {
            kept->taken = true;
            next[i] = std::move(*kept);
            next[i].taken = false;
        } else {
            encoded = makeSavedLine(next[i], history[i], saved.shift, saved.scratch);
        }
    }
    saved.lines.swap(next);
    next.clear();
    return encoded;
}

// The history index bytes into `bytes`, the same as the UTF-8 of
// historyIndexText: no object holds half of a surrogate pair of another, so
// encoding object by object gives the same bytes. False when a line cannot
// be encoded; the kept lines are then dropped.
bool buildHistoryIndexBytes(const std::vector<HistoryEntry>& history, std::string& bytes) {
    SavedHistoryLines& saved = savedHistoryLines();
    const LocalShift shift = LocalShift::now();
    if (shift.valid != saved.shift.valid || shift.bias != saved.shift.bias) saved.lines.clear();
    saved.shift = shift;
    bool encoded = true;
    if (!keepLinesOfCapture(history, saved, encoded)) encoded = takeOverSavedLines(history, saved);
    if (!encoded) {
        saved.lines.clear();
        return false;
    }
    size_t total = framingHead.size() + framingTail.size() + saved.lines.size() * objectSeparator.size();
    for (const SavedHistoryLine& line : saved.lines) total += line.utf8.size();
    bytes.clear();
    bytes.reserve(total);
    bytes.append(framingHead.begin(), framingHead.end());
    for (size_t i = 0; i < saved.lines.size(); ++i) {
        if (i > 0) bytes.append(objectSeparator.begin(), objectSeparator.end());
        bytes += saved.lines[i].utf8;
    }
    bytes.append(framingTail.begin(), framingTail.end());
    return true;
}

template <typename Record>
std::wstring objectText(const Record& record,
                        void (*appendObject)(std::wstring&, const Record&, const LocalShift&)) {
    std::wstring out;
    appendObject(out, record, LocalShift::now());
    return out;
}

}  // namespace

std::wstring historyObjectText(const HistoryEntry& e) { return objectText(e, appendHistoryObject); }
std::wstring stickyObjectText(const StickyEntry& e) { return objectText(e, appendStickyObject); }
std::wstring textBlockObjectText(const TextBlock& b) { return objectText(b, appendTextBlockObject); }
std::wstring screenshotObjectText(const ScreenshotEntry& s) { return objectText(s, appendScreenshotObject); }

std::wstring historyIndexText(const std::vector<HistoryEntry>& history) {
    return indexText(history, appendHistoryObject);
}
std::wstring stickyIndexText(const std::vector<StickyEntry>& sticky) {
    return indexText(sticky, appendStickyObject);
}
std::wstring textBlockIndexText(const std::vector<TextBlock>& blocks) {
    return indexText(blocks, appendTextBlockObject);
}
std::wstring screenshotIndexText(const std::vector<ScreenshotEntry>& shots) {
    return indexText(shots, appendScreenshotObject);
}

std::wstring categoriesText(const std::vector<std::wstring>& categories) {
    std::wstring out;
    for (const auto& name : categories) {
        out += name;
        out += L"\r\n";
    }
    return out;
}

// ---- Scanner ----------------------------------------------------------------

std::optional<std::wstring_view> nextObject(std::wstring_view text, size_t& position) {
    if (position >= text.size()) return std::nullopt;
    size_t start = text.find(objectStart, position);
    if (start == std::wstring_view::npos) {
        position = text.size();
        return std::nullopt;
    }
    size_t end = text.find(objectStart, start + 1);
    if (end == std::wstring_view::npos) end = text.size();
    position = end;
    return text.substr(start, end - start);
}

std::optional<uint32_t> findNumber(std::wstring_view object, std::wstring_view key) {
    size_t at = object.find(keyNeedle(key, false));
    if (at == std::wstring_view::npos) return std::nullopt;
    size_t i = at + key.size() + 3;
    if (i >= object.size() || object[i] < L'0' || object[i] > L'9') return std::nullopt;
    uint64_t value = 0;
    for (; i < object.size() && object[i] >= L'0' && object[i] <= L'9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(object[i] - L'0');
        if (value > UINT32_MAX) value = UINT32_MAX + 1ull;  // saturate; keep consuming digits
    }
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

std::optional<std::wstring_view> findString(std::wstring_view object, std::wstring_view key) {
    size_t at = object.find(keyNeedle(key, true));
    if (at == std::wstring_view::npos) return std::nullopt;
    size_t begin = at + key.size() + 4;
    size_t close = object.find(L'"', begin);
    if (close == std::wstring_view::npos) return std::nullopt;
    return object.substr(begin, close - begin);
}

std::vector<HistoryObject> parseHistoryIndex(std::wstring_view text) {
    return parseObjects<HistoryObject>(text, [](std::wstring_view o, HistoryObject& h) {
        readSource(o, h);
        h.chars = numberOr(o, L"chars", 0);
        h.lines = numberOr(o, L"lines", 0);
        readEdit(o, h);
        h.pathResolved = numberOr(o, L"pathResolved", 0) != 0;
        if (h.pathResolved) h.resolvedFormat = numberOr(o, L"resolvedFormat", 0);
        return true;
    });
}

std::vector<StickyObject> parseStickyIndex(std::wstring_view text) {
    return parseObjects<StickyObject>(text, [](std::wstring_view o, StickyObject& s) {
        s.category = stringOr(o, L"category");
        readSource(o, s);
        readEdit(o, s);
        s.comment = stringOr(o, L"comment");
        return true;
    });
}

std::vector<TextBlockObject> parseTextBlockIndex(std::wstring_view text) {
    return parseObjects<TextBlockObject>(text, [](std::wstring_view o, TextBlockObject& b) {
        auto name = findString(o, L"name");
        if (!name) return false;
        b.name = std::wstring(*name);
        b.fragments = numberOr(o, L"fragments", 0);
        b.entwurf = numberOr(o, L"entwurf", 1) != 0;
        b.appendStart = numberOr(o, L"appendStart", 0);
        b.appendEnd = numberOr(o, L"appendEnd", 0);
        b.comment = stringOr(o, L"comment");
        return true;
    });
}

std::vector<ScreenshotObject> parseScreenshotIndex(std::wstring_view text) {
    return parseObjects<ScreenshotObject>(text, [](std::wstring_view o, ScreenshotObject& s) {
        readSource(o, s);
        s.size = numberOr(o, L"size", 0);
        s.category = stringOr(o, L"category");
        return true;
    });
}

std::vector<std::wstring> parseCategories(std::wstring_view text) {
    std::vector<std::wstring> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        if (!line.empty()) names.emplace_back(line);
        start = end + 1;
    }
    return names;
}

// ---- Files ------------------------------------------------------------------

bool saveHistoryIndex(const EntryStore& s) {
    if (!persistHistory()) return true;
    std::string& bytes = indexBuffers().bytes;
    if (!buildHistoryIndexBytes(s.history, bytes)) return false;
    return writeFileAtomic(historyIndexPath(), bytes.data(), bytes.size());
}
bool saveStickyIndex(const EntryStore& s) { return saveIndex(stickyIndexPath(), s.sticky, appendStickyObject); }
bool saveTextBlockIndex(const EntryStore& s) {
    return saveIndex(textBlockIndexPath(), s.textbaustein, appendTextBlockObject);
}
bool saveScreenshotIndex(const EntryStore& s) {
    return saveIndex(screenshotIndexPath(), s.screenshots, appendScreenshotObject);
}
bool saveCategories(const EntryStore& s) { return writeUtf8File(categoriesPath(), categoriesText(s.categories)); }

std::vector<HistoryObject> loadHistoryIndex() { return parseHistoryIndex(readUtf8File(historyIndexPath())); }
std::vector<StickyObject> loadStickyIndex() { return parseStickyIndex(readUtf8File(stickyIndexPath())); }
std::vector<TextBlockObject> loadTextBlockIndex() {
    return parseTextBlockIndex(readUtf8File(textBlockIndexPath()));
}
std::vector<ScreenshotObject> loadScreenshotIndex() {
    return parseScreenshotIndex(readUtf8File(screenshotIndexPath()));
}
std::vector<std::wstring> loadCategories() { return parseCategories(readUtf8File(categoriesPath())); }
