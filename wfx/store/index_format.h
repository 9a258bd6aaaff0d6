// The text of the index files of the four collections and of the categories
// file: the writer that builds their exact text, the substring scanner that
// reads them back, and the conversion of stored times. Plain values in and
// out; the files themselves are index_files.h.
//
// The index files look like JSON but are one object per line, written and
// scanned by these functions only; other versions and hand edits rely on the
// exact shape, so the writer must not change a byte.
#pragma once
#include "wfx/store/records.h"

#include <windows.h>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- Stored times ---------------------------------------------------------

// A UTC time as local time "YYYY-MM-DDThh:mm:ss" (no fraction, no zone), with
// the zone offset in force now. A time Windows cannot convert is written as
// "0000-00-00T00:00:00", which reads back as unreadable.
std::wstring formatIndexTime(const FILETIME& utc);
// The reverse: six numbers "%hu-%hu-%huT%hu:%hu:%hu" taken as local time.
// Returns nothing when fewer than six convert or the date is impossible.
std::optional<FILETIME> parseIndexTime(const std::wstring& text);

// ---- Writer ---------------------------------------------------------------

// The framing of every index file: the head, the objects separated by the
// separator, the tail. An empty collection is the head and the tail alone.
constexpr std::wstring_view indexFramingHead = L"{\n\"entries\": [\n";
constexpr std::wstring_view indexFramingTail = L"\n]\n}\n";
constexpr std::wstring_view indexObjectSeparator = L",\n";

// What FileTimeToLocalFileTime and FileTimeToSystemTime do to a time, with
// the zone offset in force when it was taken: one offset for every time of
// an index text. The date of the last day converted is kept, since most
// times of one index fall on a few days.
class LocalShift {
public:
    static LocalShift now();
    // The UTC time as local calendar time; false when Windows cannot convert it.
    bool toLocal(const FILETIME& utc, SYSTEMTIME& local) const;

private:
    uint64_t bias_ = 0;
    bool valid_ = false;
    mutable uint64_t convertedDay_ = UINT64_MAX;
    mutable SYSTEMTIME convertedDate_{};
};

// One object line of each kind appended to `out`, without separator, its
// times converted with `shift`.
void appendIndexObject(std::wstring& out, const HistoryEntry& entry, const LocalShift& shift);
void appendIndexObject(std::wstring& out, const StickyEntry& entry, const LocalShift& shift);
void appendIndexObject(std::wstring& out, const TextBlock& block, const LocalShift& shift);
void appendIndexObject(std::wstring& out, const ScreenshotEntry& shot, const LocalShift& shift);

// One object line of each kind, without separator.
std::wstring historyObjectText(const HistoryEntry& entry);
std::wstring stickyObjectText(const StickyEntry& entry);
std::wstring textBlockObjectText(const TextBlock& block);
std::wstring screenshotObjectText(const ScreenshotEntry& shot);

// A whole index file: the framing around the objects in collection order.
std::wstring historyIndexText(const std::vector<HistoryEntry>& history);
std::wstring stickyIndexText(const std::vector<StickyEntry>& sticky);
std::wstring textBlockIndexText(const std::vector<TextBlock>& blocks);
std::wstring screenshotIndexText(const std::vector<ScreenshotEntry>& shots);
// The same into a buffer the caller keeps (its memory is reused).
void buildIndexText(std::wstring& out, const std::vector<StickyEntry>& sticky);
void buildIndexText(std::wstring& out, const std::vector<TextBlock>& blocks);
void buildIndexText(std::wstring& out, const std::vector<ScreenshotEntry>& shots);
// Every name followed by CR LF, exactly as held.
std::wstring categoriesText(const std::vector<std::wstring>& categories);

// ---- Scanner --------------------------------------------------------------

// The next object at or after `position`: from an occurrence of {"id": up to
// the next one (or the end of the text). Moves `position` to the object's
// end. Returns nothing when no object follows.
std::optional<std::wstring_view> nextObject(std::wstring_view text, size_t& position);
// The digits right after the first "key": in the object, saturating at
// 4294967295. Nothing when the key is absent or no digit follows the colon.
std::optional<uint32_t> findNumber(std::wstring_view object, std::wstring_view key);
// The text between the first "key":" and the next double quote. Nothing when
// the key is absent or the value has no closing quote.
std::optional<std::wstring_view> findString(std::wstring_view object, std::wstring_view key);

// ---- Parsed objects (times still as text; empty = key absent) -------------

struct HistoryObject {
    uint32_t id = 0;
    std::wstring time;
    std::wstring source;
    std::wstring sourcePath;
    uint32_t chars = 0;
    uint32_t lines = 0;
    bool edited = false;
    std::wstring editedTime;  // read only when edited
    uint32_t dist = 0;        // read only when edited
    bool pathResolved = false;
    uint32_t resolvedFormat = 0;  // read only when pathResolved
};

struct StickyObject {
    uint32_t id = 0;
    std::wstring time;
    std::wstring category;
    std::wstring source;
    std::wstring sourcePath;
    bool edited = false;
    std::wstring editedTime;
    uint32_t dist = 0;
    std::wstring comment;  // only in files of older versions
};

struct TextBlockObject {
    uint32_t id = 0;
    std::wstring name;
    std::wstring time;
    uint32_t fragments = 0;
    bool entwurf = true;
    uint32_t appendStart = 0;
    uint32_t appendEnd = 0;
    std::wstring comment;  // only in files of older versions
};

struct ScreenshotObject {
    uint32_t id = 0;
    std::wstring time;
    std::wstring source;
    std::wstring sourcePath;
    uint32_t size = 0;
    std::wstring category;
};

// The readable objects of an index text, in file order. Objects lacking a
// required key (or with one that does not parse) are skipped; never fails.
std::vector<HistoryObject> parseHistoryIndex(std::wstring_view text);
std::vector<StickyObject> parseStickyIndex(std::wstring_view text);
std::vector<TextBlockObject> parseTextBlockIndex(std::wstring_view text);
std::vector<ScreenshotObject> parseScreenshotIndex(std::wstring_view text);
// Lines split at LF, one trailing CR removed, empty lines skipped.
std::vector<std::wstring> parseCategories(std::wstring_view text);
// Whether the text is the framing of an empty collection, as the writer
// writes it; blanks and line ends (CR, LF, tab, space) do not count. An
// index without any readable object is a deliberate empty one only then.
bool isEmptyIndexText(std::wstring_view text);
