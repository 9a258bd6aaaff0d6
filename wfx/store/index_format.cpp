/*
 * Converts the four collections and the categories list to the text of their files and back.
 * Writing goes through appendIndexObject, which fills an ObjectLine per record; the index builders
 * add framing and separators and share one LocalShift for all times of an index. Reading is a
 * tolerant scan, not a full JSON parse: nextObject cuts the text at each object start, and
 * findNumber and findString search a piece for its keys. The two sides depend on each other: the
 * writer puts id first and strips double quotes from values, which is what lets the scanner work
 * without escapes.
 */
#include "wfx/store/index_format.h"

#include "wfx/core/file_time.h"

#include <cstring>
#include <cwchar>

namespace {

// Must match what ObjectLine::head writes. No written value can contain it, because
// ObjectLine::string removes double quotes, so each occurrence in a written index is the start of
// an object.
constexpr std::wstring_view objectStart = L"{\"id\":";

// ---- writer pieces ----

// One object line, put together in a buffer on the stack and handed to the
// output text in whole runs. The history index is written whole at every
// save; a string append per key and per value, or a character at a time,
// made that cost more than the rest of the save.
class ObjectLine {
public:
    // Keeps references: the output string and the shift must outlive the line. Nothing is handed
    // over on destruction, so a line must end with finish or flush or its buffered rest is lost.
    ObjectLine(std::wstring& out, const LocalShift& shift) : out_(out), shift_(shift) {}

    // {"id":<id>
    void head(uint32_t id) {
        add(L"{\"id\":");
        addNumber(id);
    }
    // ,"key":<number>
    template <size_t N>
    void number(const wchar_t (&key)[N], uint32_t value) {
        addKey(key);
        addNumber(value);
    }
    // ,"key":"<value>", the value without CR, LF and double quotes; nothing
    // else is changed.
    template <size_t N>
    void string(const wchar_t (&key)[N], const std::wstring& value) {
        addKey(key);
        put(L'"');
        const wchar_t* run = value.data();
        const wchar_t* end = run + value.size();
        // Copies the stretches between removed characters in one go. For a"b the quote ends the
        // run "a", the next run starts behind it, and the call after the loop adds "b", giving ab.
        for (const wchar_t* p = run; p != end; ++p) {
            if (*p == L'\r' || *p == L'\n' || *p == L'"') {
                addRun(run, static_cast<size_t>(p - run));
                run = p + 1;
            }
        }
        addRun(run, static_cast<size_t>(end - run));
        put(L'"');
    }
    // ,"key":"<local time>"
    template <size_t N>
    void time(const wchar_t (&key)[N], const FILETIME& utc) {
        addKey(key);
        put(L'"');
        timeText(utc);
        put(L'"');
    }
    // ,"edited":1,"editedTime":"<local time>","dist":<dist>, only when edited.
    void edit(bool edited, const FILETIME& editedTime, uint32_t dist) {
        if (!edited) return;
        number(L"edited", 1);
        time(L"editedTime", editedTime);
        number(L"dist", dist);
    }
    // The closing brace, and the line handed to the output.
    void finish() {
        put(L'}');
        flush();
    }

    // A UTC time as local "YYYY-MM-DDThh:mm:ss" (see formatIndexTime).
    void timeText(const FILETIME& utc) {
        SYSTEMTIME t{};
        // A time that cannot be converted is written as 0000-00-00T00:00:00; parseIndexTime
        // refuses that, as its year is below 1601.
        if (!shift_.toLocal(utc, t)) t = SYSTEMTIME{};
        // The longest text has 20 characters: a year of five digits and 15 more.
        wchar_t text[24];
        size_t n = 0;
        auto two = [&](unsigned value) {
            text[n++] = static_cast<wchar_t>(L'0' + value / 10 % 10);
            text[n++] = static_cast<wchar_t>(L'0' + value % 10);
        };
        // The year is written in pairs of digits, with a fifth digit in front if needed. 2024
        // gives 20 and 24; 12345 gives 1, then 23 from 123, then 45, as two keeps just the last
        // two digits of its value.
        if (t.wYear > 9999) text[n++] = static_cast<wchar_t>(L'0' + t.wYear / 10000);
        two(t.wYear / 100);
        two(t.wYear);
        text[n++] = L'-';
        two(t.wMonth);
        text[n++] = L'-';
        two(t.wDay);
        text[n++] = L'T';
        two(t.wHour);
        text[n++] = L':';
        two(t.wMinute);
        text[n++] = L':';
        two(t.wSecond);
        addRun(text, n);
    }
    void flush() {
        out_.append(text_, length_);
        length_ = 0;
    }

private:
    void put(wchar_t c) {
        if (length_ == capacity) flush();
        text_[length_++] = c;
    }
    void addRun(const wchar_t* run, size_t n) {
        // length_ never exceeds capacity, so the subtraction cannot wrap. Flushing before a long
        // run goes straight to the output keeps the text in order.
        if (n > capacity - length_) {
            flush();
            if (n > capacity) {
                out_.append(run, n);
                return;
            }
        }
        std::memcpy(text_ + length_, run, n * sizeof(wchar_t));
        length_ += n;
    }
    template <size_t N>
    void add(const wchar_t (&literal)[N]) {
        // N counts the terminating null, which must not reach the file.
        addRun(literal, N - 1);
    }
    template <size_t N>
    void addKey(const wchar_t (&key)[N]) {
        add(L",\"");
        add(key);
        add(L"\":");
    }
    void addNumber(uint32_t value) {
        // Ten digits hold the largest value, 4294967295. They are filled from the back, and the do
        // loop makes 0 come out as one digit.
        wchar_t digits[10];
        size_t n = sizeof digits / sizeof digits[0];
        do {
            digits[--n] = static_cast<wchar_t>(L'0' + value % 10);
            value /= 10;
        } while (value != 0);
        addRun(digits + n, sizeof digits / sizeof digits[0] - n);
    }

    static constexpr size_t capacity = 512;
    std::wstring& out_;
    const LocalShift& shift_;
    // Only the first length_ characters are meaningful; the array is not initialised.
    wchar_t text_[capacity];
    size_t length_ = 0;
};

template <typename Record>
void buildText(std::wstring& out, const std::vector<Record>& records) {
    out.clear();
    // 160 characters per record is a reserve, not a limit: the string grows when the records need
    // more.
    out.reserve(indexFramingHead.size() + indexFramingTail.size() + records.size() * 160);
    out += indexFramingHead;
    // Taken once, so that a change of the zone offset during the build cannot mix two offsets in
    // one index.
    const LocalShift shift = LocalShift::now();
    for (size_t i = 0; i < records.size(); ++i) {
        if (i > 0) out += indexObjectSeparator;
        appendIndexObject(out, records[i], shift);
    }
    out += indexFramingTail;
}

template <typename Record>
std::wstring indexText(const std::vector<Record>& records) {
    std::wstring out;
    buildText(out, records);
    return out;
}

template <typename Record>
std::wstring objectText(const Record& record) {
    std::wstring out;
    const LocalShift shift = LocalShift::now();
    appendIndexObject(out, record, shift);
    return out;
}

// ---- scanner pieces ----

// "key": or "key":" built in a small buffer, to find inside an object.
std::wstring keyNeedle(std::wstring_view key, bool stringValue) {
    // The quotes on both sides make the key match as a whole: "source": is not found in
    // "sourcePath":. With stringValue the opening quote of the value belongs to the needle, so a
    // number under that key does not pass for a string.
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
    // nextObject has already moved position on, so skipping an incomplete object cannot stall the
    // loop. The strings are copied out of the views, and the results do not depend on the text
    // afterwards.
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
    // The month must be checked before it serves as an index into monthDays.
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1) return false;
    if (hour > 23 || minute > 59 || second > 59) return false;
    static const unsigned monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year, being divisible by 400; 1900 is divisible by 100 but not by 400, so
    // 1900 has no 29 February.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= monthDays[month - 1] + ((month == 2 && leap) ? 1 : 0);
}

}  // namespace

// ---- Stored times -----------------------------------------------------------

LocalShift LocalShift::now() {
    // Any fixed time will do here: FileTimeToLocalFileTime applies the zone's current offset
    // whatever the date, so the difference found for one time holds for all.
    const FILETIME reference{0, 0x01D00000};
    FILETIME local{};
    LocalShift shift;
    shift.valid_ = FileTimeToLocalFileTime(&reference, &local) != 0;
    // UTC minus local. One hour ahead of UTC, local is larger by 36000000000 ticks of 100 ns, so
    // the bias stands for minus that amount and subtracting it in toLocal adds the hour.
    shift.bias_ = ticksOf(reference) - ticksOf(local);
    return shift;
}

bool LocalShift::toLocal(const FILETIME& utc, SYSTEMTIME& local) const {
    constexpr uint64_t ticksPerSecond = 10000000;
    constexpr uint64_t ticksPerDay = 86400 * ticksPerSecond;
    const uint64_t ticks = ticksOf(utc) - bias_;
    // Also catches a time so small that subtracting the bias went below zero: the unsigned result
    // is then huge.
    if (!valid_ || ticks > static_cast<uint64_t>(INT64_MAX)) return false;  // what FileTimeToSystemTime refuses
    const uint64_t day = ticks / ticksPerDay;
    // The calendar conversion is done again only when the day differs from the last one, which
    // saves a system call for neighbouring entries of the same day. This changes members although
    // the method is const, so one LocalShift must not be used by two threads at once.
    if (day != convertedDay_) {
        const uint64_t start = day * ticksPerDay;
        const FILETIME dayStart{static_cast<DWORD>(start), static_cast<DWORD>(start >> 32)};
        if (!FileTimeToSystemTime(&dayStart, &convertedDate_)) return false;
        convertedDay_ = day;
    }
    local = convertedDate_;
    // The time of day comes from plain division: second 45296 is 12:34:56, from 45296 / 3600 = 12,
    // 754 % 60 = 34 and 45296 % 60 = 56.
    const uint64_t second = ticks % ticksPerDay / ticksPerSecond;
    local.wHour = static_cast<WORD>(second / 3600);
    local.wMinute = static_cast<WORD>(second / 60 % 60);
    local.wSecond = static_cast<WORD>(second % 60);
    local.wMilliseconds = static_cast<WORD>(ticks % ticksPerSecond / 10000);
    return true;
}

std::wstring formatIndexTime(const FILETIME& utc) {
    std::wstring out;
    const LocalShift shift = LocalShift::now();
    ObjectLine line(out, shift);
    line.timeText(utc);
    // There is no closing brace to write here, so finish does not fit; without the flush the
    // result would be empty.
    line.flush();
    return out;
}

std::optional<FILETIME> parseIndexTime(const std::wstring& text) {
    unsigned short year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // All six numbers must be there; text after the seconds is ignored. The stored form has no
    // fractions, so a time read back is exact to the second at best.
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
    // LocalFileTimeToFileTime uses the zone's current offset, as LocalShift does when writing, so
    // the two directions cancel out while the offset stays the same.
    if (!SystemTimeToFileTime(&t, &local) || !LocalFileTimeToFileTime(&local, &utc)) return std::nullopt;
    return utc;
}

// ---- Writer -----------------------------------------------------------------

void appendIndexObject(std::wstring& out, const HistoryEntry& e, const LocalShift& shift) {
    ObjectLine line(out, shift);
    line.head(e.id);
    line.time(L"time", e.time);
    line.string(L"source", e.source);
    line.number(L"chars", e.chars);
    line.number(L"lines", e.lines);
    // Left out when empty; the scanner gives an empty string for a missing key, so nothing is
    // lost.
    if (!e.sourcePath.empty()) line.string(L"sourcePath", e.sourcePath);
    line.edit(e.edited, e.editedTime, e.dist);
    if (e.pathResolved) {
        line.number(L"pathResolved", 1);
        line.number(L"resolvedFormat", e.resolvedFormat);
    }
    line.finish();
}

void appendIndexObject(std::wstring& out, const StickyEntry& e, const LocalShift& shift) {
    ObjectLine line(out, shift);
    line.head(e.id);
    line.string(L"category", e.category);
    line.time(L"time", e.time);
    line.string(L"source", e.source);
    if (!e.sourcePath.empty()) line.string(L"sourcePath", e.sourcePath);
    line.edit(e.edited, e.editedTime, e.dist);
    line.finish();
}

void appendIndexObject(std::wstring& out, const TextBlock& b, const LocalShift& shift) {
    ObjectLine line(out, shift);
    line.head(b.id);
    line.string(L"name", b.name);
    line.time(L"time", b.time);
    line.number(L"fragments", b.fragments);
    // Written for both states, because the scanner takes a missing key as 1.
    line.number(L"entwurf", b.entwurf ? 1 : 0);
    // One non-zero value is enough to write both; when neither is written, both read back as 0.
    if (b.appendStart != 0 || b.appendEnd != 0) {
        line.number(L"appendStart", b.appendStart);
        line.number(L"appendEnd", b.appendEnd);
    }
    line.finish();
}

void appendIndexObject(std::wstring& out, const ScreenshotEntry& s, const LocalShift& shift) {
    ObjectLine line(out, shift);
    line.head(s.id);
    line.time(L"time", s.time);
    line.string(L"source", s.source);
    line.number(L"size", s.size);
    if (!s.sourcePath.empty()) line.string(L"sourcePath", s.sourcePath);
    // No category key means an unpinned screenshot.
    if (!s.category.empty()) line.string(L"category", s.category);
    line.finish();
}

std::wstring historyObjectText(const HistoryEntry& e) { return objectText(e); }
std::wstring stickyObjectText(const StickyEntry& e) { return objectText(e); }
std::wstring textBlockObjectText(const TextBlock& b) { return objectText(b); }
std::wstring screenshotObjectText(const ScreenshotEntry& s) { return objectText(s); }

std::wstring historyIndexText(const std::vector<HistoryEntry>& history) { return indexText(history); }
std::wstring stickyIndexText(const std::vector<StickyEntry>& sticky) { return indexText(sticky); }
std::wstring textBlockIndexText(const std::vector<TextBlock>& blocks) { return indexText(blocks); }
std::wstring screenshotIndexText(const std::vector<ScreenshotEntry>& shots) { return indexText(shots); }

void buildIndexText(std::wstring& out, const std::vector<StickyEntry>& sticky) { buildText(out, sticky); }
void buildIndexText(std::wstring& out, const std::vector<TextBlock>& blocks) { buildText(out, blocks); }
void buildIndexText(std::wstring& out, const std::vector<ScreenshotEntry>& shots) { buildText(out, shots); }

// One name per line. The names must hold no CR or LF, or parseCategories would read one name as
// several; normaliseCategoryName makes sure of that for names that went through it.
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
    // Searching from start + 1 keeps the object from finding its own start. The piece runs up to
    // the next start or the end of the text, so it includes the separator or the closing framing,
    // which does no harm as fields are found by key. An object cut short costs just itself: the
    // next start is still found.
    size_t end = text.find(objectStart, start + 1);
    if (end == std::wstring_view::npos) end = text.size();
    position = end;
    return text.substr(start, end - start);
}

std::optional<uint32_t> findNumber(std::wstring_view object, std::wstring_view key) {
    size_t at = object.find(keyNeedle(key, false));
    if (at == std::wstring_view::npos) return std::nullopt;
    // Steps over the key, its two quotes and the colon: "id": is 2 + 3 characters long.
    size_t i = at + key.size() + 3;
    // A value that does not begin with a digit, such as a quoted or negative one, counts as
    // missing, and the caller's fallback applies.
    if (i >= object.size() || object[i] < L'0' || object[i] > L'9') return std::nullopt;
    uint64_t value = 0;
    for (; i < object.size() && object[i] >= L'0' && object[i] <= L'9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(object[i] - L'0');
        // For 99999999999 the tenth digit passes the limit and sets value to 4294967296; the
        // eleventh makes it 42949672969, which is set back again. So the 64-bit value cannot
        // overflow however many digits follow, and the result is 4294967295.
        if (value > UINT32_MAX) value = UINT32_MAX + 1ull;  // saturate; keep consuming digits
    }
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

std::optional<std::wstring_view> findString(std::wstring_view object, std::wstring_view key) {
    size_t at = object.find(keyNeedle(key, true));
    if (at == std::wstring_view::npos) return std::nullopt;
    // One more than in findNumber, for the opening quote of the value.
    size_t begin = at + key.size() + 4;
    // The next double quote ends the value; a backslash has no special meaning. This fits the
    // writer, which leaves backslashes alone, so a path comes back as it was stored. The result is
    // a view into the object and is valid no longer than its text.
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
        // Read only beside a non-zero pathResolved, just as the writer puts out the two together.
        if (h.pathResolved) h.resolvedFormat = numberOr(o, L"resolvedFormat", 0);
        return true;
    });
}

std::vector<StickyObject> parseStickyIndex(std::wstring_view text) {
    return parseObjects<StickyObject>(text, [](std::wstring_view o, StickyObject& s) {
        s.category = stringOr(o, L"category");
        readSource(o, s);
        readEdit(o, s);
        // appendIndexObject writes no comment key for pinned entries; this picks one up where the
        // text has it.
        s.comment = stringOr(o, L"comment");
        return true;
    });
}

std::vector<TextBlockObject> parseTextBlockIndex(std::wstring_view text) {
    return parseObjects<TextBlockObject>(text, [](std::wstring_view o, TextBlockObject& b) {
        auto name = findString(o, L"name");
        // A block without a name key is skipped, while an empty name is accepted.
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
    // A final line break adds no name, and the last line may lack one. "a\r\n\r\nb" gives "a" and
    // "b".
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

bool isEmptyIndexText(std::wstring_view text) {
    constexpr std::wstring_view empty = L"{\"entries\":[]}";
    size_t matched = 0;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') continue;
        // The length is compared first, which keeps the index within range and refuses further
        // text after a complete match.
        if (matched == empty.size() || c != empty[matched]) return false;
        ++matched;
    }
    // A text that is blank or breaks off early does not match, so readIndexFile reports a file of
    // zero length as unreadable rather than as an empty collection.
    return matched == empty.size();
}
