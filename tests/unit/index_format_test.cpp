// The text of the index and categories files: exact bytes of every object
// kind, the scanner on hand-edited and damaged texts, and stored times.
#include "unit/index_samples.h"
#include "wfx/store/index_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ---- stored times -------------------------------------------------------------

TEST(IndexTime, WritesLocalWallClockWithoutFraction) {
    // The sample times are defined by their local wall clock, so the expected texts do not depend
    // on the time zone of the machine that runs the test.
    EXPECT_EQ(formatIndexTime(leapDay), L"2024-02-29T13:05:09");
    // A FILETIME tick is 100 ns, so the 9999999 ticks added to this time below are one tick short
    // of a full second. Rounding up there would change day, month and year at once.
    EXPECT_EQ(formatIndexTime(newYearsEve), L"2023-12-31T23:59:59");
    // The sub-second part is dropped, not rounded.
    EXPECT_EQ(formatIndexTime(fromTicks(ticks(newYearsEve) + 9999999)), L"2023-12-31T23:59:59");
}

// One index converts many times one after the other; each lands on its own
// day, whatever day the time before it fell on.
TEST(IndexTime, TimesOfOneIndexEachKeepTheirDay) {
    // The order matters. 29 February comes back at the first, second, fifth and last place with
    // other days between, and a time that cannot be converted stands right before the last one, so
    // a day kept from the previous call would show up in the text. 2 January 1601 stays behind the
    // start of FILETIME, 1 January 1601 UTC, even in zones ahead of UTC, and the year 30000 shows
    // that five digits are written in full.
    const struct {
        FILETIME time;
        const wchar_t* text;
    } times[] = {
        {localTime(2024, 2, 29, 13, 5, 9), L"2024-02-29T13:05:09"},
        {localTime(2024, 2, 29, 23, 59, 59), L"2024-02-29T23:59:59"},
        {localTime(2024, 3, 1, 0, 0, 0), L"2024-03-01T00:00:00"},
        {localTime(2023, 12, 31, 23, 59, 59), L"2023-12-31T23:59:59"},
        {localTime(2024, 2, 29, 0, 0, 0), L"2024-02-29T00:00:00"},
        {localTime(1601, 1, 2, 0, 0, 1), L"1601-01-02T00:00:01"},
        {localTime(30000, 6, 15, 12, 0, 0), L"30000-06-15T12:00:00"},
        {FILETIME{0xFFFFFFFF, 0xFFFFFFFF}, L"0000-00-00T00:00:00"},  // beyond what Windows converts
        {localTime(2024, 2, 29, 13, 5, 10), L"2024-02-29T13:05:10"},
    };
    std::vector<ScreenshotEntry> shots;
    std::wstring expected = L"{\n\"entries\": [\n";
    // Each time is checked twice: alone inside the loop, and after it as part of one index whose
    // expected text grows here object by object.
    for (const auto& t : times) {
        ScreenshotEntry shot;
        // The size is read before push_back, so the ids run from 1, and id 1 is the one object
        // without a separator in front of it.
        shot.id = static_cast<uint32_t>(shots.size() + 1);
        shot.time = t.time;
        shots.push_back(shot);
        if (shot.id > 1) expected += L",\n";
        // A record with nothing but id and time still writes its empty source and its zero size.
        // Only the category and the source path are left out when empty.
        expected += L"{\"id\":" + std::to_wstring(shot.id) + L",\"time\":\"" + t.text + L"\",\"source\":\"\",\"size\":0}";
        EXPECT_EQ(formatIndexTime(t.time), t.text);
    }
    EXPECT_EQ(screenshotIndexText(shots), expected + L"\n]\n}\n");
}

TEST(IndexTime, ReadsSixNumbersOfAPossibleDate) {
    struct Case {
        const wchar_t* text;
        std::optional<FILETIME> expected;
    };
    // The century cases cover the full leap year rule: 2000 is divisible by 400 and has a 29
    // February, 1900 is divisible only by 100 and has none. The year 1600 is a real date but lies
    // before the first year a FILETIME can hold.
    const Case cases[] = {
        {L"2024-02-29T13:05:09", leapDay},
        {L"2024-2-29T13:5:9", leapDay},          // the scan needs no leading zeros
        {L"2024-02-29T13:05:09.750Z", leapDay},  // what follows the seconds is ignored
        {L"2023-02-29T10:00:00", std::nullopt},  // no such day
        {L"2000-02-29T10:00:00", localTime(2000, 2, 29, 10, 0, 0)},
        {L"1900-02-29T10:00:00", std::nullopt},
        {L"2024-04-31T10:00:00", std::nullopt},
        {L"2024-01-01T10:60:00", std::nullopt},
        {L"1600-12-31T10:00:00", std::nullopt},
        {L"2024-13-01T00:00:00", std::nullopt},
        {L"2024-01-01T24:00:00", std::nullopt},
        {L"2024-01-01T10:00", std::nullopt},     // five numbers
        {L"2024-01-01 10:00:00", std::nullopt},  // no T
        {L"", std::nullopt},
        {L"yesterday", std::nullopt},
    };
    for (const Case& c : cases) {
        auto parsed = parseIndexTime(c.text);
        // This has to be an ASSERT, because the comparison below dereferences the expected value
        // and relies on both sides being present together.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << toUtf8(c.text);
        if (parsed) {
            // FILETIME has no comparison operator, so both sides are compared as 64-bit tick
            // counts.
            EXPECT_EQ(ticks(*parsed), ticks(*c.expected)) << toUtf8(c.text);
        }
    }
}

TEST(IndexTime, RoundTripLosesOnlyTheFraction) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    auto back = parseIndexTime(formatIndexTime(now));
    ASSERT_TRUE(back);
    // One second is 10000000 ticks. A time of 57500000 ticks has a remainder of 7500000 and must
    // come back as 50000000.
    EXPECT_EQ(ticks(*back), ticks(now) - ticks(now) % 10000000);
}

// ---- writer: exact objects -----------------------------------------------------

TEST(IndexWriter, HistoryObjectsWithEachOptionalPiece) {
    struct Case {
        const char* name;
        HistoryEntry entry;
        std::wstring expected;
    };
    // Builds a new base entry for every case and lets the case change it by reference, so nothing
    // set for one case reaches the next.
    auto with = [](auto change) {
        HistoryEntry e = historyEntry(7, L"notepad.exe", 5, 1);
        change(e);
        return e;
    };
    // Stops before the closing brace, so a case appends its optional keys in the order in which
    // the writer puts them: sourcePath, the edited group, then the pathResolved group.
    const std::wstring head = L"{\"id\":7,\"time\":\"2024-02-29T13:05:09\",\"source\":\"notepad.exe\",\"chars\":5,\"lines\":1";
    const Case cases[] = {
        {"plain", with([](HistoryEntry&) {}), head + L"}"},
        {"source path", with([](HistoryEntry& e) { e.sourcePath = L"C:\\Windows\\notepad.exe"; }),
         head + L",\"sourcePath\":\"C:\\Windows\\notepad.exe\"}"},
        {"edited", with([](HistoryEntry& e) {
             // The flag is written as the number 1 and brings the edit time and the distance with
             // it.
             e.edited = true;
             e.editedTime = newYearsEve;
             e.dist = 3;
         }),
         head + L",\"edited\":1,\"editedTime\":\"2023-12-31T23:59:59\",\"dist\":3}"},
        {"path resolved", with([](HistoryEntry& e) {
             e.pathResolved = true;
             e.resolvedFormat = 2;
         }),
         head + L",\"pathResolved\":1,\"resolvedFormat\":2}"},
        {"everything", with([](HistoryEntry& e) {
             e.sourcePath = L"C:\\n.exe";
             e.edited = true;
             e.editedTime = newYearsEve;
             // The zeros here and in resolvedFormat must still appear in the text: the flag
             // decides whether a value is written, not the value itself.
             e.dist = 0;
             e.pathResolved = true;
             e.resolvedFormat = 0;
         }),
         head + L",\"sourcePath\":\"C:\\n.exe\",\"edited\":1,\"editedTime\":\"2023-12-31T23:59:59\",\"dist\":0"
                L",\"pathResolved\":1,\"resolvedFormat\":0}"},
        {"values behind cleared flags are lost", with([](HistoryEntry& e) {
             e.editedTime = newYearsEve;
             e.dist = 9;
             e.resolvedFormat = 4;
         }),
         head + L"}"},
        {"sub-second time", with([](HistoryEntry& e) { e.time = fromTicks(ticks(leapDay) + 5000000); }), head + L"}"},
        {"CR, LF and quotes removed, backslash and non-ASCII kept",
         with([](HistoryEntry& e) { e.source = L"a\"b\r\nc\\d\x00e9"; }),
         L"{\"id\":7,\"time\":\"2024-02-29T13:05:09\",\"source\":\"abc\\d\x00e9\",\"chars\":5,\"lines\":1}"},
        {"empty source and large numbers",
         [] {
             // This is the largest uint32_t. A detour through a signed 32-bit type would print -1
             // instead.
             HistoryEntry e = historyEntry(4294967295u, L"", 4294967295u, 0);
             return e;
         }(),
         L"{\"id\":4294967295,\"time\":\"2024-02-29T13:05:09\",\"source\":\"\",\"chars\":4294967295,\"lines\":0}"},
    };
    for (const Case& c : cases) EXPECT_EQ(historyObjectText(c.entry), c.expected) << c.name;
}

TEST(IndexWriter, PinnedObjectsWithEachOptionalPiece) {
    // One entry is changed step by step through the whole test, so each expectation builds on all
    // assignments above it.
    StickyEntry e;
    e.id = 12;
    e.category = L"Work/\"Projects\"";
    e.time = leapDay;
    e.source = L"code.exe";
    // Text and comment are filled so that the exact comparisons below would fail if either got
    // into the object.
    e.text = L"not in the index";
    e.comment = L"not in the index either";
    const std::wstring head = L"{\"id\":12,\"category\":\"Work/Projects\",\"time\":\"2024-02-29T13:05:09\",\"source\":\"code.exe\"";
    EXPECT_EQ(stickyObjectText(e), head + L"}");
    e.editedTime = newYearsEve;  // lost while not edited
    e.dist = 5;
    EXPECT_EQ(stickyObjectText(e), head + L"}");
    e.sourcePath = L"D:\\bin\\code.exe";
    EXPECT_EQ(stickyObjectText(e), head + L",\"sourcePath\":\"D:\\bin\\code.exe\"}");
    // Only the flag changes here. The edit time and distance assigned earlier now appear, which
    // shows that they were left out of the text before, not wiped from the entry.
    e.edited = true;
    EXPECT_EQ(stickyObjectText(e),
              head + L",\"sourcePath\":\"D:\\bin\\code.exe\",\"edited\":1,\"editedTime\":\"2023-12-31T23:59:59\",\"dist\":5}");
}

TEST(IndexWriter, TextBlockObjectsWithAndWithoutDraftAndRange) {
    struct Case {
        bool entwurf;
        uint32_t start, end;
        std::wstring tail;
    };
    // The range is written as a pair as soon as one end is not zero, whatever the draft flag says:
    // 5 and 0 give both keys even with entwurf off, while 0 and 0 give neither. The entwurf key
    // itself is written as 0 or 1 in each case.
    const Case cases[] = {
        {true, 10, 25, L",\"fragments\":2,\"entwurf\":1,\"appendStart\":10,\"appendEnd\":25}"},
        {false, 0, 0, L",\"fragments\":2,\"entwurf\":0}"},
        {true, 0, 0, L",\"fragments\":2,\"entwurf\":1}"},
        {true, 0, 5, L",\"fragments\":2,\"entwurf\":1,\"appendStart\":0,\"appendEnd\":5}"},
        {false, 5, 0, L",\"fragments\":2,\"entwurf\":0,\"appendStart\":5,\"appendEnd\":0}"},
    };
    for (const Case& c : cases) {
        TextBlock b;
        b.id = 3;
        // The name loses its line break and both quotes, and the rest closes up to Greeting. A
        // quote left inside would end the string early for the scanner.
        b.name = L"Gr\r\n\"ee\"ting";
        b.text = L"not in the index";
        b.time = leapDay;
        b.fragments = 2;
        b.entwurf = c.entwurf;
        b.appendStart = c.start;
        b.appendEnd = c.end;
        EXPECT_EQ(textBlockObjectText(b), L"{\"id\":3,\"name\":\"Greeting\",\"time\":\"2024-02-29T13:05:09\"" + c.tail);
    }
}

TEST(IndexWriter, ScreenshotObjectsWithEachOptionalPiece) {
    ScreenshotEntry s;
    s.id = 9;
    s.time = leapDay;
    s.source = L"mspaint.exe";
    s.size = 1234;
    s.contentHash = 0xDEADBEEF;  // never stored
    const std::wstring head = L"{\"id\":9,\"time\":\"2024-02-29T13:05:09\",\"source\":\"mspaint.exe\",\"size\":1234";
    EXPECT_EQ(screenshotObjectText(s), head + L"}");
    // The category is set first but is written behind sourcePath once both exist, so the key order
    // does not follow the order of assignment.
    s.category = L"Shots";
    EXPECT_EQ(screenshotObjectText(s), head + L",\"category\":\"Shots\"}");
    s.sourcePath = L"C:\\mspaint.exe";
    EXPECT_EQ(screenshotObjectText(s), head + L",\"sourcePath\":\"C:\\mspaint.exe\",\"category\":\"Shots\"}");
    // An emptied category makes its key vanish again. The reader turns a missing category back
    // into an empty one, so nothing is lost.
    s.category.clear();
    EXPECT_EQ(screenshotObjectText(s), head + L",\"sourcePath\":\"C:\\mspaint.exe\"}");
}

TEST(IndexWriter, FramingAroundTheObjects) {
    // With no objects, the line break after the opening bracket and the one before the closing
    // bracket meet and leave a blank line. isEmptyIndexText must accept exactly this text.
    EXPECT_EQ(historyIndexText({}), L"{\n\"entries\": [\n\n]\n}\n");
    EXPECT_EQ(stickyIndexText({}), L"{\n\"entries\": [\n\n]\n}\n");
    EXPECT_EQ(textBlockIndexText({}), L"{\n\"entries\": [\n\n]\n}\n");
    EXPECT_EQ(screenshotIndexText({}), L"{\n\"entries\": [\n\n]\n}\n");
    // The ids run downwards on purpose: the writer keeps the order of the list and does not sort.
    std::vector<HistoryEntry> two = {historyEntry(2, L"b.exe", 1, 1), historyEntry(1, L"a.exe", 1, 1)};
    EXPECT_EQ(historyIndexText(two), L"{\n\"entries\": [\n" + historyObjectText(two[0]) + L",\n" +
                                         historyObjectText(two[1]) + L"\n]\n}\n");
}

TEST(IndexWriter, CategoriesAreWrittenAsHeldWithCrLf) {
    // No categories give an empty text without even a line end. Otherwise every name, the last one
    // too, ends with CR LF. Quotes stay, unlike in index strings, because a category is delimited
    // by its line and not by quotes.
    EXPECT_EQ(categoriesText({}), L"");
    EXPECT_EQ(categoriesText({L"A", L"Work/Projects", L"Say \"hi\"", L" x "}),
              L"A\r\nWork/Projects\r\nSay \"hi\"\r\n x \r\n");
}

// ---- scanner ----------------------------------------------------------------------

TEST(IndexScanner, NextObjectRunsToTheNextObjectStart) {
    // An object starts at a brace directly followed by the id key and its colon. The junk in front
    // is skipped, the first piece keeps its trailing comma and line break, the second is cut right
    // after its colon because another start follows, and the third takes everything up to the end
    // of the text.
    const std::wstring text = L"junk {\"id\":1,\"a\":2},\n{\"id\":{\"id\":3}\n]}";
    // The scanner keeps its place in this variable between calls. It has to start at 0 and ends at
    // the size of the text.
    size_t position = 0;
    std::vector<std::wstring> objects;
    while (auto o = nextObject(text, position)) objects.emplace_back(*o);
    EXPECT_EQ(objects, (std::vector<std::wstring>{L"{\"id\":1,\"a\":2},\n", L"{\"id\":", L"{\"id\":3}\n]}"}));
    EXPECT_EQ(position, text.size());
    size_t none = 0;
    EXPECT_FALSE(nextObject(L"{\"entries\": []}", none));
}

TEST(IndexScanner, FindNumberTakesTheDigitsRightAfterTheColon) {
    struct Case {
        const wchar_t* object;
        std::optional<uint32_t> expected;
    };
    // Values above 32 bits are capped, not wrapped: 4294967296 reads as 4294967295, where wrapping
    // would give 0. Leading zeros stay decimal, and a blank, a minus or a quote after the colon
    // means no number. The opening quote belongs to the key, so xid does not match id, and the
    // first of two equal keys wins.
    const Case cases[] = {
        {L"{\"id\":12}", 12u},
        {L"{\"id\":007,", 7u},
        {L"{\"id\":12abc", 12u},
        {L"{\"id\":4294967295}", 4294967295u},
        {L"{\"id\":4294967296}", 4294967295u},
        {L"{\"id\":99999999999999999999999999}", 4294967295u},
        {L"{\"id\": 12}", std::nullopt},
        {L"{\"id\":-1}", std::nullopt},
        {L"{\"id\":\"12\"}", std::nullopt},
        {L"{\"id\":", std::nullopt},
        {L"{\"ID\":5}", std::nullopt},
        {L"{\"xid\":5,\"id\":6}", 6u},
        {L"{\"id\":5,\"id\":6}", 5u},
    };
    for (const Case& c : cases) EXPECT_EQ(findNumber(c.object, L"id"), c.expected) << toUtf8(c.object);
}

TEST(IndexScanner, FindStringEndsAtTheNextQuote) {
    struct Case {
        const wchar_t* object;
        std::optional<std::wstring> expected;
    };
    // An empty string is a found value, but one without a closing quote is not found at all. The
    // last case shows that sourceName is not mistaken for name, since the key is matched with its
    // opening quote.
    const Case cases[] = {
        {L"\"name\":\"abc\"", L"abc"},
        {L"\"name\":\"\"", L""},
        {L"\"name\":\"C:\\x\\\"y\"", L"C:\\x\\"},  // a backslash escape is not decoded
        {L"\"name\":\"abc", std::nullopt},
        {L"\"name\": \"abc\"", std::nullopt},
        {L"\"name\":5", std::nullopt},
        {L"\"sourceName\":\"no\",\"name\":\"yes\"", L"yes"},
    };
    for (const Case& c : cases) {
        auto found = findString(c.object, L"name");
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << toUtf8(c.object);
        if (found) {
            EXPECT_EQ(std::wstring(*found), *c.expected) << toUtf8(c.object);
        }
    }
}

// ---- reader on hand-edited and damaged files ---------------------------------------

TEST(IndexReader, HistorySkipsUnreadableObjectsAndKeepsTheRest) {
    // The damage is mixed in between good objects, so the test also shows that the reader finds
    // its way again after each bad one.
    const std::wstring text =
        L"{\n\"entries\": [\n"
        L"{\"id\":1,\"time\":\"2024-02-29T13:05:09\",\"source\":\"a.exe\",\"chars\":3,\"lines\":1},\n"
        L"{\"id\":2,\"source\":\"no time\"},\n"
        L"{\"id\": 3,\"time\":\"2024-02-29T13:05:09\"},\n"
        L"{\"id\":-4,\"time\":\"2024-02-29T13:05:09\"},\n"
        L"{\"time\":\"2024-02-29T13:05:09\",\"id\":9},\n"  // no object start: part of the one before
        L"{\"id\":5,\"time\":\"2024-02-29T13:05:09\",\"lines\":99999999999},\n"
        L"{\"id\":4294967296,\"time\":\"x\",\"source\":\"b\\c.exe\"},\n"
        L"{\"id\":5,\"time\":\"\"},\n"
        L"{\"id\":6,\"time\":\"2024-02-";  // cut off inside the time
    auto objects = parseHistoryIndex(text);
    // Id 2 has no time, 3 and -4 are no readable numbers, and 6 has a time without a closing
    // quote. The 9 is not used either: the object before it runs on over it, and its first id key
    // is the unreadable -4. 4294967296 is capped, and the repeated 5 is kept, as duplicates are
    // not sorted out here.
    EXPECT_EQ(idsOf(objects), (std::vector<uint32_t>{1, 5, 4294967295u, 5}));
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0].time, L"2024-02-29T13:05:09");
    EXPECT_EQ(objects[0].source, L"a.exe");
    EXPECT_EQ(objects[0].chars, 3u);
    EXPECT_EQ(objects[1].source, L"");  // keys of other objects never leak in
    EXPECT_EQ(objects[1].lines, 4294967295u);
    EXPECT_EQ(objects[1].chars, 0u);
    EXPECT_EQ(objects[2].source, L"b\\c.exe");
    // The reader hands the time on as raw text. Even x or an empty string passes, as long as the
    // key and both quotes are there.
    EXPECT_EQ(objects[2].time, L"x");
    EXPECT_EQ(objects[3].time, L"");
}

TEST(IndexReader, HistoryFlagsGateTheirValues) {
    const std::wstring text =
        L"{\"id\":1,\"time\":\"t\",\"edited\":1,\"editedTime\":\"e\",\"dist\":4,\"pathResolved\":1,\"resolvedFormat\":3}"
        L"{\"id\":2,\"time\":\"t\",\"edited\":0,\"editedTime\":\"e\",\"dist\":4,\"pathResolved\":0,\"resolvedFormat\":3}"
        L"{\"id\":3,\"time\":\"t\",\"edited\":2}"
        L"{\"id\":4,\"time\":\"t\",\"edited\":\"1\",\"editedTime\":\"e\",\"pathResolved\":true}";
    auto o = parseHistoryIndex(text);
    ASSERT_EQ(o.size(), 4u);
    EXPECT_TRUE(o[0].edited);
    EXPECT_EQ(o[0].editedTime, L"e");
    EXPECT_EQ(o[0].dist, 4u);
    EXPECT_TRUE(o[0].pathResolved);
    EXPECT_EQ(o[0].resolvedFormat, 3u);
    // A zero flag hides the values that follow it in the object, just as the writer leaves out
    // values behind a cleared flag.
    EXPECT_FALSE(o[1].edited);
    EXPECT_EQ(o[1].editedTime, L"");
    EXPECT_EQ(o[1].dist, 0u);
    EXPECT_FALSE(o[1].pathResolved);
    EXPECT_EQ(o[1].resolvedFormat, 0u);
    EXPECT_TRUE(o[2].edited);  // any non-zero number; the missing time is the loader's business
    EXPECT_EQ(o[2].editedTime, L"");
    EXPECT_FALSE(o[3].edited);  // flags count only as numbers
    EXPECT_FALSE(o[3].pathResolved);
}

TEST(IndexReader, PinnedTextBlockAndScreenshotObjects) {
    auto sticky = parseStickyIndex(
        L"{\"id\":4,\"category\":\"Work\",\"time\":\"t\",\"source\":\"s\",\"sourcePath\":\"p\",\"edited\":1,"
        L"\"editedTime\":\"e\",\"dist\":2,\"comment\":\"old note\"}\n"
        L"{\"id\":4,\"time\":\"t2\"}\n"
        L"{\"id\":8,\"category\":\"Work\"}");
    // The third object has no time and is dropped, while the second id 4 stays. Checking the ids
    // with ASSERT also keeps the indexing below within the list.
    ASSERT_EQ(idsOf(sticky), (std::vector<uint32_t>{4, 4}));
    EXPECT_EQ(sticky[0].category, L"Work");
    EXPECT_EQ(sticky[0].source, L"s");
    EXPECT_EQ(sticky[0].sourcePath, L"p");
    EXPECT_TRUE(sticky[0].edited);
    EXPECT_EQ(sticky[0].editedTime, L"e");
    EXPECT_EQ(sticky[0].dist, 2u);
    // The reader accepts a comment in the object although the writer puts none there, so a note
    // found in an index is not lost.
    EXPECT_EQ(sticky[0].comment, L"old note");
    EXPECT_EQ(sticky[1].category, L"");
    EXPECT_EQ(sticky[1].time, L"t2");

    auto blocks = parseTextBlockIndex(
        L"{\"id\":1,\"name\":\"a\",\"time\":\"t\",\"fragments\":3,\"entwurf\":0,\"appendStart\":4,\"appendEnd\":9}"
        L"{\"id\":2,\"name\":\"b\",\"time\":\"t\"}"
        L"{\"id\":3,\"name\":\"c\",\"time\":\"t\",\"entwurf\":7,\"comment\":\"n\"}"
        L"{\"id\":4,\"name\":\"d\",\"time\":\"t\",\"entwurf\": 0}"
        L"{\"id\":5,\"time\":\"t\",\"entwurf\":0}");
    // A text block needs a name as well as id and time, which is why the fifth object is dropped.
    ASSERT_EQ(idsOf(blocks), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(blocks[0].name, L"a");
    EXPECT_EQ(blocks[0].fragments, 3u);
    EXPECT_FALSE(blocks[0].entwurf);
    // The range is read even though this block is no draft, matching the writer, which stores it
    // regardless of the flag.
    EXPECT_EQ(blocks[0].appendStart, 4u);
    EXPECT_EQ(blocks[0].appendEnd, 9u);
    EXPECT_TRUE(blocks[1].entwurf);  // absent: a draft
    EXPECT_EQ(blocks[1].fragments, 0u);
    EXPECT_TRUE(blocks[2].entwurf);
    EXPECT_EQ(blocks[2].comment, L"n");
    EXPECT_TRUE(blocks[3].entwurf);  // malformed: the default

    auto shots = parseScreenshotIndex(
        L"{\"id\":9,\"time\":\"t\",\"source\":\"s\",\"size\":1234,\"sourcePath\":\"p\",\"category\":\"Shots\"}"
        L"{\"id\":10,\"time\":\"t\"}");
    ASSERT_EQ(idsOf(shots), (std::vector<uint32_t>{9, 10}));
    EXPECT_EQ(shots[0].size, 1234u);
    EXPECT_EQ(shots[0].source, L"s");
    EXPECT_EQ(shots[0].sourcePath, L"p");
    EXPECT_EQ(shots[0].category, L"Shots");
    EXPECT_EQ(shots[1].category, L"");
    EXPECT_EQ(shots[1].size, 0u);
}

TEST(IndexReader, PrettyPrintedJsonIsNotUnderstood) {
    // A space after the colon makes the id unreadable, so nothing loads.
    EXPECT_TRUE(parseHistoryIndex(L"{ \"entries\": [ { \"id\": 1, \"time\": \"2024-01-01T00:00:00\" } ] }").empty());
    // An empty text gives the same empty list as a bare framing. isEmptyIndexText, tested below,
    // is what tells the two apart.
    EXPECT_TRUE(parseScreenshotIndex(L"").empty());
}

TEST(IndexReader, CategoriesSplitAtLineEnds) {
    // Blank lines vanish, a repeated name stays, and the last line counts without a line end. Only
    // one CR in front of the LF belongs to the line end, so the line with two keeps one of them,
    // and blanks around a name are kept.
    EXPECT_EQ(parseCategories(L"A\r\nB\n\r\n\nA\r\n C \r\r\nD"),
              (std::vector<std::wstring>{L"A", L"B", L"A", L" C \r", L"D"}));
    EXPECT_TRUE(parseCategories(L"").empty());
    // The lone CR at the end has no LF behind it and still counts as a blank line.
    EXPECT_TRUE(parseCategories(L"\r\n\n\r").empty());
}

// An index without readable objects is an empty collection only when it
// is the framing alone; anything else may hold entries the scanner missed.
TEST(IndexReader, OnlyTheBareFramingIsAnEmptyIndex) {
    // Blanks and line ends between the parts of the framing do not matter, but the entries key,
    // both brackets and the closing brace must be there with nothing behind them. The count
    // constructor keeps all 4096 zero characters, which a plain literal would not.
    const struct {
        const char* name;
        std::wstring text;
        bool empty;
    } cases[] = {
        {"the writer's framing", historyIndexText({}), true},
        {"with CR LF and blanks", L"{\r\n  \"entries\": [ ]\r\n}\r\n", true},
        {"on one line", L"{\"entries\":[]}", true},
        {"nothing", L"", false},
        {"zeros", std::wstring(4096, L'\0'), false},
        {"the framing in UTF-16 read as UTF-8", L"\xFFFD\xFFFD{\0\n\0\"\0e\0", false},
        {"cut off", L"{\n\"entries\": [\n", false},
        {"pretty-printed object", L"{\"entries\": [ { \"id\": 1 } ]}", false},
        {"text behind the framing", historyIndexText({}) + L"x", false},
        {"another key", L"{\"items\":[]}", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isEmptyIndexText(c.text), c.empty) << c.name;
}

}  // namespace
