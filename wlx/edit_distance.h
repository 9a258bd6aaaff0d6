// How far the viewer's edited text has moved from the text it loaded, and
// where the last appended fragment of a text block lies in the editor: pure
// functions over wide strings, no windows.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

struct EditDistance {
    bool computed;      // false when the table would have exceeded the limit
    uint32_t distance;  // 0 when not computed
};

// Table sizes (cells) beyond which the distance is given up: while editing,
// and when a save reports the distance.
constexpr uint64_t liveDistanceLimit = 4000000;
constexpr uint64_t saveDistanceLimit = 64000000;

// The Levenshtein distance of a and b by UTF-16 code unit, computed on the
// part between their common beginning and common end (the common end never
// overlaps the common beginning within the shorter text). Not computed when
// (|a'| + 1) x (|b'| + 1) of those middles exceeds `limit` (a product equal to
// the limit is computed), nor when the working memory cannot be had.
EditDistance boundedEditDistance(const std::wstring& a, const std::wstring& b, uint64_t limit);

// The plain two-row dynamic programme over the whole texts, without trimming
// or limit: the reference the fast routine is checked and measured against.
uint32_t textbookEditDistance(const std::wstring& a, const std::wstring& b);

// The distance a save reports: the exact distance under saveDistanceLimit,
// else the difference of the lengths, or 1 when the lengths are equal.
uint32_t saveDistance(const std::wstring& baseline, const std::wstring& text);

// The status bar's distance text: "lev(a,b): 0 (0%)" in read mode; in edit
// mode "lev(a,b): <d> (<pct>%)" under liveDistanceLimit, pct truncated from
// d x 100 / the longer length (0 when both are empty); otherwise
// "lev(a,b): " followed by `tooLargeText`.
std::wstring distanceStatusText(bool editMode, const std::wstring& baseline, const std::wstring& current,
                                const std::wstring& tooLargeText);

// The rich-edit position of a UTF-16 offset into `text`: the offset clamped to
// the text's length, less the CR LF pairs wholly before it. The control keeps
// each line break as one character: a CR LF pair, a lone CR and a lone LF
// alike, once the text went in as textForEditor (editor_text.h) writes it.
long toEditorPosition(const std::wstring& text, uint64_t offset);

// The fragment named by a range file's content "<start>,<end>" (decimal, only
// the first 63 bytes and nothing after a NUL are looked at; bytes after the
// second number are ignored). Empty unless both numbers are plain digits that
// fit 32 bits and start < end: blanks, signs and overflowing values are refused.
std::optional<std::pair<uint32_t, uint32_t>> parseRangeText(const std::string& bytes);
