/*
 * Checks how far an edited text is from its baseline, how that is worded in the status, and two
 * helpers for editor positions and stored ranges. The bounded routine drops common ends, then
 * computes the distance if the table fits a limit; fixed cases probe that limit, and random pairs
 * compare the result with a plain textbook table. The status text gives up at a small limit, while
 * saving uses a larger one and then falls back to the lengths. The tests share no state and can
 * run in any order.
 */
#include "wlx/edit_distance.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Two texts of `length` units with no common beginning or end: all of each
// enters the table.
std::wstring unrelated(wchar_t unit, size_t length) {
    // Two such texts of different units have nothing in common, so their distance is the longer
    // length and the expected values need no calculation.
    return std::wstring(length, unit);
}

struct DistanceCase {
    const char* name;
    std::wstring baseline;
    std::wstring current;
    uint32_t distance;
    std::wstring status;  // the edit-mode status text
};

}  // namespace

TEST(EditDistance, EdgeCasesOfTrimmingAndTheLiveLimit) {
    const std::wstring ten = L"0123456789";
    // The percentage is the distance over the length of the longer text, truncated: "abcXdef"
    // gives 1 / 7 = 14%, and "abc" against "axy" 2 / 3 = 66%. The table has one row and one column
    // more than the texts have units, so 1,999 units make 2,000 x 2,000 = 4,000,000 cells, still
    // within the live limit.
    const DistanceCase cases[] = {
        {"no common beginning or end", L"flaw", L"lawn", 2, L"lev(a,b): 2 (50%)"},
        {"one unit appended", L"abc", L"abcd", 1, L"lev(a,b): 1 (25%)"},
        {"one unit replaced in the middle", L"abcXdef", L"abcYdef", 1, L"lev(a,b): 1 (14%)"},
        {"prefix of the longer text", L"aa", L"aaa", 1, L"lev(a,b): 1 (33%)"},
        {"common end limited by the shorter text", L"ab", L"b", 1, L"lev(a,b): 1 (50%)"},
        {"percentage truncated, not rounded", L"abc", L"axy", 2, L"lev(a,b): 2 (66%)"},
        {"identical texts", L"same text", L"same text", 0, L"lev(a,b): 0 (0%)"},
        {"both empty", L"", L"", 0, L"lev(a,b): 0 (0%)"},
        {"empty baseline", L"", ten, 10, L"lev(a,b): 10 (100%)"},
        {"everything deleted", ten, L"", 10, L"lev(a,b): 10 (100%)"},
        {"case matters", L"Text", L"text", 1, L"lev(a,b): 1 (25%)"},
        {"surrogate pair counts two units", L"a", L"\U0001F600", 2, L"lev(a,b): 2 (100%)"},
        {"surrogate pairs sharing the high unit", L"\U0001F600", L"\U0001F601", 1, L"lev(a,b): 1 (50%)"},
        {"CR LF is two units", L"a\r\nb", L"ab", 2, L"lev(a,b): 2 (50%)"},
        {"live table exactly at the limit", unrelated(L'a', 1999), unrelated(L'b', 1999), 1999,
         L"lev(a,b): 1999 (100%)"},
        {"live table over the limit", unrelated(L'a', 2001), unrelated(L'b', 2001), 2001, L"lev(a,b): (large)"},
        {"limit counts the middle only", L"<" + unrelated(L'a', 3000) + L">", L"<" + unrelated(L'a', 3001) + L">",
         1, L"lev(a,b): 1 (0%)"},
    };
    for (const auto& c : cases) {
        const EditDistance save = boundedEditDistance(c.baseline, c.current, saveDistanceLimit);
        // Even the pair that is too large for the live status must be computed at the save limit,
        // so every case has an exact distance.
        EXPECT_TRUE(save.computed) << c.name;
        EXPECT_EQ(save.distance, c.distance) << c.name;
        EXPECT_EQ(saveDistance(c.baseline, c.current), c.distance) << c.name;
        EXPECT_EQ(distanceStatusText(true, c.baseline, c.current, L"(large)"), c.status) << c.name;
        // With false as its first argument the status shows zero whatever the two texts are.
        EXPECT_EQ(distanceStatusText(false, c.baseline, c.current, L"(large)"), L"lev(a,b): 0 (0%)") << c.name;
        // The plain table is kept to short pairs; the texts of 3,000 units would need about nine
        // million cells.
        if (c.baseline.size() + c.current.size() < 100) {
            EXPECT_EQ(textbookEditDistance(c.baseline, c.current), c.distance) << c.name;
        }
    }
}

TEST(EditDistance, ProductEqualToTheLimitIsComputedAndOneMoreIsNot) {
    // After trimming: "bc" x "xyz" = 3 x 4 = 12 cells.
    const std::wstring a = L"abcd", b = L"axyzd";
    // The limit is inclusive: exactly 12 cells are still computed. Turning "bc" into "xyz" takes
    // two replacements and one insertion, hence 3.
    const EditDistance atLimit = boundedEditDistance(a, b, 12);
    EXPECT_TRUE(atLimit.computed);
    EXPECT_EQ(atLimit.distance, 3u);
    EXPECT_FALSE(boundedEditDistance(a, b, 11).computed);
    EXPECT_FALSE(boundedEditDistance(L"", L"", 0).computed);  // even the 1-cell table exceeds 0
    EXPECT_TRUE(boundedEditDistance(L"", L"", 1).computed);
    // An empty middle still needs its table to fit: 1 x 11 cells.
    EXPECT_FALSE(boundedEditDistance(L"", L"0123456789", 10).computed);
    EXPECT_EQ(boundedEditDistance(L"", L"0123456789", 11).distance, 10u);
}

TEST(EditDistance, SaveComputesWhatTheLiveLimitGivesUpAndFallsBackToTheLengths) {
    const std::wstring a2001 = unrelated(L'a', 2001), b2001 = unrelated(L'b', 2001);
    // Two texts of 2,001 units need 2,002 x 2,002 = 4,008,004 cells, just over the live limit.
    EXPECT_FALSE(boundedEditDistance(a2001, b2001, liveDistanceLimit).computed);
    EXPECT_EQ(saveDistance(a2001, b2001), 2001u);

    // 7,999 x 7,999 is the largest square table the save computes: 8,000 x 8,000 cells.
    const std::wstring a7999 = unrelated(L'a', 7999), b7999 = unrelated(L'b', 7999);
    const EditDistance atSaveLimit = boundedEditDistance(a7999, b7999, saveDistanceLimit);
    EXPECT_TRUE(atSaveLimit.computed);
    EXPECT_EQ(atSaveLimit.distance, 7999u);

    struct {
        size_t baselineLength, textLength;
        // Over the save limit the distance becomes the difference of the lengths, but at least 1,
        // so that changed texts of equal length are not stored as unchanged: 8,000 and 8,003 give
        // 3, while 8,000 and 8,000 give 1 instead of 0.
        uint32_t distance;
    } const fallbacks[] = {{8000, 8000, 1}, {8000, 8003, 3}, {8010, 8000, 10}};
    for (const auto& f : fallbacks) {
        const std::wstring baseline = unrelated(L'a', f.baselineLength), text = unrelated(L'b', f.textLength);
        // The smallest pair here already needs 8,001 x 8,001 cells, one row and one column more
        // than the largest table above.
        EXPECT_FALSE(boundedEditDistance(baseline, text, saveDistanceLimit).computed) << f.baselineLength;
        EXPECT_EQ(saveDistance(baseline, text), f.distance) << f.baselineLength << " " << f.textLength;
    }
}

TEST(EditDistance, TooLargeTextIsTheCallersTranslation) {
    // The words in brackets are passed in and appear unchanged, while the "lev(a,b): " in front of
    // them is fixed.
    EXPECT_EQ(distanceStatusText(true, unrelated(L'a', 2001), unrelated(L'b', 2001), L"(zu gross)"),
              L"lev(a,b): (zu gross)");
}

// The bit-parallel routine against the plain table on many pairs: lengths
// across the 64-unit block edges, near-equal texts over small alphabets,
// surrogate pairs and CR LF, empty texts and long shared ends.
TEST(EditDistance, MatchesTheTextbookTableOnRandomPairs) {
    // The fixed seed makes a failing round come back on the next run with the same standard
    // library.
    std::mt19937 random(20240611);
    // Small alphabets make many equal units and so many equally short ways through the table.
    // Units are picked one by one, so the alphabet with surrogates also yields halves without a
    // partner, and the one with CR and LF yields them apart or reversed.
    const std::wstring alphabets[] = {L"ab", L"abc\r\n", L"\xD83D\xDE00\xDE01 x", L"abcdefghijklmnopqrstuvwxyz0123456789"};
    // The bound is included, which is why callers pass size() - 1 for an index; pick(14) reaches
    // all 15 edge lengths.
    auto pick = [&](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound)(random); };
    auto randomText = [&](const std::wstring& alphabet, size_t length) {
        std::wstring text;
        for (size_t i = 0; i < length; ++i) text += alphabet[pick(alphabet.size() - 1)];
        return text;
    };
    // A copy with a few insertions, deletions and replacements.
    auto edited = [&](std::wstring text, const std::wstring& alphabet) {
        for (size_t edits = pick(12); edits > 0; --edits) {
            // May be the position after the last unit. An insertion is valid there, but erasing or
            // replacing needs a unit, so those two check first and then do nothing.
            const size_t at = pick(text.size());
            const wchar_t unit = alphabet[pick(alphabet.size() - 1)];
            switch (pick(2)) {
                case 0: text.insert(at, 1, unit); break;
                case 1: if (at < text.size()) text.erase(at, 1); break;
                default: if (at < text.size()) text[at] = unit; break;
            }
        }
        return text;
    };
    // The multiples of 64 with a neighbour on each side, where the bit-parallel routine moves on
    // to another block.
    const size_t edgeLengths[] = {0, 1, 63, 64, 65, 127, 128, 129, 191, 192, 193, 255, 256, 257, 300};
    int compared = 0;
    for (int round = 0; round < 1500; ++round) {
        // The alphabet repeats every 4 rounds, the choice of length every 3 and the kind of pair
        // every 5. These have no common factor, so each combination comes up once in 60 rounds, 25
        // times in all.
        const std::wstring& alphabet = alphabets[round % 4];
        const size_t length = round % 3 == 0 ? edgeLengths[pick(14)] : pick(300);
        std::wstring a = randomText(alphabet, length), b;
        switch (round % 5) {
            case 0: b = randomText(alphabet, round % 2 ? length : pick(300)); break;
            case 1: b = edited(a, alphabet); break;
            case 2: {  // long common beginning and end around unrelated middles
                const std::wstring shared = randomText(alphabet, pick(150));
                b = shared + randomText(alphabet, pick(80)) + shared;
                // The new text is built from a part of the old one before it replaces it. The
                // shared piece of up to 150 units goes on both ends of both texts, so trimming has
                // much to remove.
                a = shared + a.substr(0, pick(a.size())) + shared;
                break;
            }
            // Odd rounds compare with an empty text, even rounds with an equal one, whose distance
            // must be 0.
            case 3: b = round % 2 ? std::wstring() : a; break;
            default:  // different first and last units: the whole texts enter the table
                a = L"<" + a + L"<";
                b = L">" + randomText(alphabet, edgeLengths[pick(14)]) + L">";
                break;
        }
        // The largest possible limit keeps the routine from giving up, so every pair is compared.
        const EditDistance fast = boundedEditDistance(a, b, UINT64_MAX);
        ASSERT_TRUE(fast.computed) << "round " << round;
        ASSERT_EQ(fast.distance, textbookEditDistance(a, b)) << "round " << round << ": " << a.size() << " x "
                                                             << b.size();
        // The distance does not depend on the order of the texts. Swapping them puts the shorter
        // one in the other role, which a fault in only one direction would not survive.
        ASSERT_EQ(boundedEditDistance(b, a, UINT64_MAX).distance, fast.distance) << "round " << round;
        ++compared;
    }
    EXPECT_EQ(compared, 1500);
}

TEST(ToEditorPosition, CountsEachLineBreakAsOneCharacter) {
    // Two CR LF pairs within the first 10 units, three within the first 25.
    const std::wstring text = L"ab\r\ncd\r\nef\r\nghijklmnopqrstuvwxyz";
    // Guards the numbers in the table: offset 10 is right behind "ef", with two pairs before it,
    // so its position is 10 - 2 = 8.
    ASSERT_EQ(text.substr(8, 2), L"ef");
    struct {
        const char* name;
        std::wstring text;
        // Counted in UTF-16 units, with CR and LF as two. A pair is counted as one only when both
        // halves lie before the offset, so offset 3, between them, and offset 4, behind them, both
        // give position 3. The text has 32 units and three pairs, so any offset beyond it gives
        // 29.
        uint64_t offset;
        long position;
    } const cases[] = {
        {"range start after two pairs", text, 10, 8},
        {"range end after three pairs", text, 25, 22},
        {"CR at n-1 with LF at n is not counted", text, 3, 3},
        {"offset right after the pair", text, 4, 3},
        {"offset beyond the text clamps", text, 1000, static_cast<long>(text.size()) - 3},
        {"huge offset clamps", text, UINT64_MAX, static_cast<long>(text.size()) - 3},
        {"lone CR and LF stay", L"a\rb\nc", 5, 5},
        {"LF CR is no pair", L"\n\r\n", 3, 2},
        {"empty text", L"", 5, 0},
        {"offset zero", text, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(toEditorPosition(c.text, c.offset), c.position) << c.name;
}

TEST(ParseRangeText, AcceptsWhatTheDriveWritesAndRefusesTheRest) {
    using Range = std::optional<std::pair<uint32_t, uint32_t>>;
    // With a further 9 appended the result must still be 1 to 2; a reader that went on to byte 64
    // would find an end of 29.
    const std::string sixtyThree = std::string(60, '0') + "1,2";  // the end's digit is byte 63
    struct {
        const char* name;
        // Cases with a NUL inside pass their length, since a string made from the literal alone
        // would end there. The literal is split behind \0 so that the digit 5 is not read as part
        // of the escape.
        std::string bytes;
        // No value means refused. The start must be below the end, so "10,10" is refused, and
        // numbers must not wrap: 18446744073709551617 is 2 to the power of 64 plus 1 and would
        // otherwise turn into 1.
        Range range;
    } const cases[] = {
        {"plain range", "10,25", Range({10, 25})},
        {"largest values", "0,4294967295", Range({0, 4294967295u})},
        {"trailing bytes ignored", "10,25\r\n", Range({10, 25})},
        {"leading zeros", "007,010", Range({7, 10})},
        {"only the first 63 bytes are read", sixtyThree + "9", Range({1, 2})},
        {"a NUL ends the content", std::string("1,2\0" "5", 5), Range({1, 2})},
        {"start after end", "25,10", std::nullopt},
        {"empty range", "10,10", std::nullopt},
        {"end overflowing 32 bits", "1,4294967296", std::nullopt},
        {"end far beyond 32 bits does not wrap", "1,18446744073709551617", std::nullopt},
        {"negative end does not wrap", "1,-1", std::nullopt},
        {"negative start", "-5,10", std::nullopt},
        {"plus sign", "+1,5", std::nullopt},
        {"leading blank", " 1,5", std::nullopt},
        {"blank before the end", "1, 5", std::nullopt},
        {"one number", "10", std::nullopt},
        {"missing end", "10,", std::nullopt},
        {"other separator", "10;25", std::nullopt},
        {"empty", "", std::nullopt},
        {"a NUL before the end", std::string("1,\0" "5", 4), std::nullopt},
        {"cut inside the end by the 63-byte read", std::string(62, '0') + ",5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseRangeText(c.bytes), c.range) << c.name;
}
