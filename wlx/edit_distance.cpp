#include "wlx/edit_distance.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <vector>

namespace {

constexpr unsigned blockRows = 64;
constexpr size_t maxRangeBytes = 63;

uint32_t saturated(uint64_t n) {
    return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
}

// Whether a table of (x + 1) x (y + 1) cells exceeds `limit`; never overflows.
bool tableExceeds(size_t x, size_t y, uint64_t limit) {
    const uint64_t rows = uint64_t{x} + 1, columns = uint64_t{y} + 1;
    return rows > limit / columns;
}

// For each distinct code unit of the pattern, one 64-bit word per block of 64
// pattern rows with a bit set at every row holding that unit. Units the
// pattern lacks map to a row of zero words. Throws std::bad_alloc.
class MatchMasks {
public:
    MatchMasks(const wchar_t* pattern, size_t length, size_t blocks) : blocks_(blocks) {
        const size_t distinctAtMost = std::min<size_t>(length, 0x10000);
        while ((size_t{1} << slotBits_) < 2 * distinctAtMost) ++slotBits_;
        keys_.assign(size_t{1} << slotBits_, emptyKey);
        rows_.assign(keys_.size(), 0);
        uint32_t rowCount = 1;  // row 0: units the pattern lacks
        for (size_t i = 0; i < length; ++i) {
            const size_t slot = slotOf(pattern[i]);
            if (keys_[slot] == emptyKey) {
                keys_[slot] = static_cast<uint16_t>(pattern[i]);
                rows_[slot] = rowCount++;
            }
        }
        words_.assign(size_t{rowCount} * blocks, 0);
        for (size_t i = 0; i < length; ++i) {
            words_[rows_[slotOf(pattern[i])] * blocks_ + i / blockRows] |= uint64_t{1} << (i % blockRows);
        }
    }

    // The unit's words, one per block.
    const uint64_t* of(wchar_t unit) const {
        const size_t slot = slotOf(unit);
        return words_.data() + (keys_[slot] == emptyKey ? 0 : rows_[slot] * blocks_);
    }

private:
    static constexpr uint32_t emptyKey = 0x10000;  // no UTF-16 unit has this value

    // The slot that holds `unit`, or the empty slot where it would go.
    size_t slotOf(wchar_t unit) const {
        const uint32_t key = static_cast<uint16_t>(unit);
        const size_t mask = keys_.size() - 1;
        size_t slot = (key * 2654435761u) >> (32 - slotBits_) & mask;
        while (keys_[slot] != emptyKey && keys_[slot] != key) slot = (slot + 1) & mask;
        return slot;
    }

    size_t blocks_;
    unsigned slotBits_ = 3;
    std::vector<uint32_t> keys_;
    std::vector<size_t> rows_;
    std::vector<uint64_t> words_;
};

// The horizontal difference at one row of a table column: +1 (plus = 1),
// -1 (minus = 1) or 0 (both 0).
struct Carry {
    uint64_t plus;
    uint64_t minus;
};

// One column step of one block (Myers 1999, blocked as Hyyro describes it).
// `plus`/`minus` mark the rows whose vertical difference to the row above is
// +1/-1; `matches` the rows whose pattern unit equals the text unit of this
// column; `carry` comes in as the horizontal difference of the row just above
// the block and goes out as that of the block's row `outRow`.
inline void advanceBlock(uint64_t& plus, uint64_t& minus, uint64_t matches, Carry& carry, unsigned outRow) {
    const uint64_t verticalX = matches | minus;
    matches |= carry.minus;
    const uint64_t horizontalX = (((matches & plus) + plus) ^ plus) | matches;
    uint64_t horizontalPlus = minus | ~(horizontalX | plus);
    uint64_t horizontalMinus = plus & horizontalX;
    const Carry out{(horizontalPlus >> outRow) & 1, (horizontalMinus >> outRow) & 1};
    horizontalPlus = (horizontalPlus << 1) | carry.plus;
    horizontalMinus = (horizontalMinus << 1) | carry.minus;
    plus = horizontalMinus | ~(verticalX | horizontalPlus);
    minus = horizontalPlus & verticalX;
    carry = out;
}

// The Levenshtein distance of a non-empty pattern and a text, the pattern's
// rows in blocks of 64 bits: each text unit advances every block in turn,
// each block handing the difference at its last row to the next; the score
// follows the pattern's last row. Rows past the pattern's end in the last
// block match nothing and never reach the rows above them. Throws std::bad_alloc.
uint64_t bitParallelDistance(const wchar_t* pattern, size_t patternLength, const wchar_t* text, size_t textLength) {
    const size_t blocks = (patternLength + blockRows - 1) / blockRows;
    const size_t lastBlock = blocks - 1;
    const unsigned lastRow = static_cast<unsigned>((patternLength - 1) % blockRows);
    const MatchMasks masks(pattern, patternLength, blocks);
    std::vector<uint64_t> plus(blocks, ~uint64_t{0}), minus(blocks, 0);
    uint64_t score = patternLength;
    for (size_t j = 0; j < textLength; ++j) {
        const uint64_t* matches = masks.of(text[j]);
        Carry carry{1, 0};  // the top row grows by one per column
        for (size_t b = 0; b < lastBlock; ++b) advanceBlock(plus[b], minus[b], matches[b], carry, blockRows - 1);
        advanceBlock(plus[lastBlock], minus[lastBlock], matches[lastBlock], carry, lastRow);
        score = score + carry.plus - carry.minus;
    }
    return score;
}

// Reads the decimal digits at `at` into `value` and moves `at` past them.
// False when there are none or the number does not fit 32 bits.
bool readDigits(const std::string& text, size_t& at, uint32_t& value) {
    const size_t start = at;
    uint64_t number = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        number = number * 10 + static_cast<unsigned>(text[at] - '0');
        if (number > UINT32_MAX) return false;
    }
    value = static_cast<uint32_t>(number);
    return at > start;
}

}  // namespace

EditDistance boundedEditDistance(const std::wstring& a, const std::wstring& b, uint64_t limit) {
    const size_t shorter = std::min(a.size(), b.size());
    size_t begin = 0, end = 0;
    while (begin < shorter && a[begin] == b[begin]) ++begin;
    if (begin < shorter) {
        while (end < shorter - begin && a[a.size() - 1 - end] == b[b.size() - 1 - end]) ++end;
    }
    const size_t aLength = a.size() - begin - end, bLength = b.size() - begin - end;
    if (tableExceeds(aLength, bLength, limit)) return {false, 0};
    if (aLength == 0) return {true, saturated(bLength)};
    if (bLength == 0) return {true, saturated(aLength)};
    const wchar_t* aMiddle = a.data() + begin;
    const wchar_t* bMiddle = b.data() + begin;
    try {
        const uint64_t d = aLength <= bLength ? bitParallelDistance(aMiddle, aLength, bMiddle, bLength)
                                              : bitParallelDistance(bMiddle, bLength, aMiddle, aLength);
        return {true, saturated(d)};
    } catch (const std::exception&) {
        return {false, 0};
    }
}

uint32_t textbookEditDistance(const std::wstring& a, const std::wstring& b) {
    if (a.empty()) return saturated(b.size());
    if (b.empty()) return saturated(a.size());
    std::vector<uint32_t> previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<uint32_t>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<uint32_t>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            const uint32_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({replace, previous[j] + 1, current[j - 1] + 1});
        }
        previous.swap(current);
    }
    return previous[b.size()];
}

uint32_t saveDistance(const std::wstring& baseline, const std::wstring& text) {
    const EditDistance d = boundedEditDistance(baseline, text, saveDistanceLimit);
    if (d.computed) return d.distance;
    const size_t difference = std::max(baseline.size(), text.size()) - std::min(baseline.size(), text.size());
    return difference == 0 ? 1 : saturated(difference);
}

std::wstring distanceStatusText(bool editMode, const std::wstring& baseline, const std::wstring& current,
                                const std::wstring& tooLargeText) {
    const std::wstring prefix = L"lev(a,b): ";
    if (!editMode) return prefix + L"0 (0%)";
    const EditDistance d = boundedEditDistance(baseline, current, liveDistanceLimit);
    if (!d.computed) return prefix + tooLargeText;
    const size_t longer = std::max(baseline.size(), current.size());
    const int percent = longer == 0 ? 0 : static_cast<int>(d.distance * 100.0 / static_cast<double>(longer));
    return prefix + std::to_wstring(d.distance) + L" (" + std::to_wstring(percent) + L"%)";
}

long toEditorPosition(const std::wstring& text, uint64_t offset) {
    const size_t n = offset < text.size() ? static_cast<size_t>(offset) : text.size();
    size_t pairs = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (text[i] == L'\r' && text[i + 1] == L'\n') ++pairs;
    }
    const size_t position = n - pairs;
    return position > static_cast<size_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(position);
}

std::optional<std::pair<uint32_t, uint32_t>> parseRangeText(const std::string& bytes) {
    const size_t read = std::min(bytes.size(), maxRangeBytes);
    const std::string text(bytes.data(), std::min(read, bytes.find('\0')));
    size_t at = 0;
    uint32_t start = 0, end = 0;
    if (!readDigits(text, at, start) || at >= text.size() || text[at] != ',') return std::nullopt;
    ++at;
    if (!readDigits(text, at, end) || start >= end) return std::nullopt;
    return std::make_pair(start, end);
}
