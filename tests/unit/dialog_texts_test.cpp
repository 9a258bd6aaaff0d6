// The texts of the entry dialogs as data: the runs of the properties view,
// the overview and the comments overview, with their styles.
#include "unit/store_folder_fixture.h"
#include "wfx/dialogs/overview_text.h"
#include "wfx/dialogs/properties_text.h"
#include "wfx/store/clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Runs = std::vector<TextRun>;

// The moment the fake clock reports. It is global because testClock is a plain function with no
// test object to read from; a test that wants another age sets it before it builds the text.
FILETIME testNow;
FILETIME testClock() { return testNow; }

// A FILETIME is two 32-bit halves, so the sum is made on the 64-bit tick count and then turned
// back.
FILETIME secondsAfter(FILETIME t, uint64_t seconds) { return fromTicks(ticks(t) + seconds * ticksPerSecond); }

// Writes one "[style]text" line per run for failure messages. A run that holds line breaks spreads
// over several lines of the output, with the style number on the first of them.
std::string describe(const Runs& runs) {
    std::string text;
    for (const TextRun& run : runs) text += "[" + std::to_string(run.style) + "]" + toUtf8(run.text) + "\n";
    return text;
}

// All the runs' text together.
std::wstring plain(const Runs& runs) {
    // Joining the runs lets a test search for a line that is built from several of them, such as a
    // label and its value. The styles are lost, so colours need styleOf or a comparison of the
    // runs themselves.
    std::wstring text;
    for (const TextRun& run : runs) text += run.text;
    return text;
}

// The style of the first run whose text is exactly `text`, or -1.
int styleOf(const Runs& runs, const std::wstring& text) {
    // The whole run has to match: "2.0 KB" is found as a run of its own, not as a part of a longer
    // one. Tests that use this therefore also fix where a line is split into runs.
    for (const TextRun& run : runs) {
        if (run.text == text) return run.style;
    }
    return -1;
}

const FILETIME captured = localTime(2024, 5, 1, 10, 0, 0);
const FILETIME editedAt = localTime(2024, 5, 2, 11, 30, 5);

// Puts the fake clock in place around each test and sets it back to the same start, so a test that
// moves testNow does not change the ages seen by the next one.
class DialogTexts : public StoreFolderTest {
protected:
    void SetUp() override {
        StoreFolderTest::SetUp();
        // Five seconds is an age the texts show as "(just now)".
        testNow = secondsAfter(captured, 5);
        setClockForTesting(testClock);
    }
    void TearDown() override {
        // The clock is released before the base fixture is torn down; testClock must not stay
        // installed for tests of other fixtures in the same program.
        setClockForTesting(nullptr);
        StoreFolderTest::TearDown();
    }
};

HistoryEntry fromNotepad() {
    HistoryEntry e;
    e.text = L"Hello world";
    e.source = L"notepad.exe";
    e.time = captured;
    // The counts are written by hand and have to agree with the text: "Hello world" is 11 units on
    // one line, shown as "11 characters, 1 lines". A test that replaces the text with a longer one
    // sets chars as well.
    e.chars = 11;
    e.lines = 1;
    e.id = 3;
    return e;
}

// Goes through viewOf, which turns the stored record into the entry the dialog shows. No counts
// are set here, yet the properties show them: 3 units for "Two", 2 for CR LF and 5 for "lines"
// make 10 characters on 2 lines.
HistoryEntry pinnedWithoutComment() {
    StickyEntry pinned;
    pinned.text = L"Two\r\nlines";
    pinned.category = L"Work";
    pinned.id = 7;
    pinned.time = captured;
    pinned.source = L"winword.exe";
    return viewOf(pinned);
}

// Has neither source nor category, so the view is expected to say "unknown" and to leave the
// category line out. The 2,048 bytes divided by 1,024 give "2.0 KB".
HistoryEntry screenshotOf2048Bytes() {
    ScreenshotEntry shot;
    shot.id = 9;
    shot.time = captured;
    shot.size = 2048;
    return viewOf(shot);
}

HistoryEntry editedWithDistance42() {
    HistoryEntry e = fromNotepad();
    // Without a source the dialog writes "unknown" in its place.
    e.source.clear();
    e.edited = true;
    e.editedTime = editedAt;
    // The distance is taken from the entry as stored, not worked out from a text: 42 has to appear
    // although "Hello world" has only 11 characters.
    e.dist = 42;
    return e;
}

// The block's name is expected on the category line, and the CR LF inside its comment must stay
// within one run.
HistoryEntry blockWithComment() {
    TextBlock block;
    block.name = L"Notes";
    block.text = L"x";
    block.id = 5;
    block.time = captured;
    block.comment = L"keep\r\nthis";
    return viewOf(block);
}

struct PropertiesCase {
    const char* name;
    // A function instead of a finished entry, so each entry is made in the loop, just before its
    // text is built.
    std::function<HistoryEntry()> entry;
    Runs expected;
};

}  // namespace

// Day and month come first and are padded to two digits, with the hour on the 24-hour clock.
TEST_F(DialogTexts, FormatLocalTimeWritesTheLocalWallClock) {
    EXPECT_EQ(formatLocalTime(localTime(2024, 5, 1, 10, 0, 0)), L"01.05.2024 10:00:00");
    EXPECT_EQ(formatLocalTime(localTime(1999, 12, 31, 23, 59, 58)), L"31.12.1999 23:59:58");
}

TEST_F(DialogTexts, PropertiesOfEachKindOfEntry) {
    const std::wstring at = L"01.05.2024 10:00:00";
    // The run lists are compared as a whole, so the order of the lines, the split into runs and
    // the styles are all fixed. Each line ends with a plain run of its own for the line break, and
    // the age after a time is a separate label run that starts with two blanks.
    const PropertiesCase cases[] = {
        {"a fresh history entry from notepad.exe: no category, no comment line",
         fromNotepad,
         {{L"Source: ", RunLabel}, {L"notepad.exe", RunPlain}, {L"\r\n", RunPlain},
          {L"Captured: ", RunLabel}, {at, RunTime}, {L"  (just now)", RunLabel}, {L"\r\n", RunPlain},
          {L"Size: ", RunLabel}, {L"11 characters, 1 lines", RunValue}, {L"\r\n", RunPlain},
          {L"Edited: ", RunLabel}, {L"not yet", RunPlain}, {L"\r\n", RunPlain},
          {L"Content:", RunHeading}, {L"\r\n", RunPlain}, {L"Hello world", RunPlain}}},
        {"a pinned entry without comment: category, the no-comment note in the label colour, pinned",
         pinnedWithoutComment,
         {{L"Source: ", RunLabel}, {L"winword.exe", RunPlain}, {L"\r\n", RunPlain},
          {L"Category: ", RunLabel}, {L"Work", RunPlain}, {L"\r\n", RunPlain},
          {L"Comment: ", RunLabel}, {L"(no comment)", RunLabel}, {L"\r\n", RunPlain},
          {L"Pinned: ", RunLabel}, {at, RunTime}, {L"  (just now)", RunLabel}, {L"\r\n", RunPlain},
          {L"Size: ", RunLabel}, {L"10 characters, 2 lines", RunValue}, {L"\r\n", RunPlain},
          {L"Edited: ", RunLabel}, {L"not yet", RunPlain}, {L"\r\n", RunPlain},
          {L"Content:", RunHeading}, {L"\r\n", RunPlain}, {L"Two\r\nlines", RunPlain}}},
        {"a screenshot of 2,048 bytes: its file size, no content",
         screenshotOf2048Bytes,
         {{L"Source: ", RunLabel}, {L"unknown", RunPlain}, {L"\r\n", RunPlain},
          {L"Captured: ", RunLabel}, {at, RunTime}, {L"  (just now)", RunLabel}, {L"\r\n", RunPlain},
          {L"File size: ", RunLabel}, {L"2.0 KB", RunValue}, {L"\r\n", RunPlain},
          {L"Edited: ", RunLabel}, {L"not yet", RunPlain}, {L"\r\n", RunPlain}}},
        {"an edited entry, seconds after its edit: time, age and distance 42 in one value run",
         editedWithDistance42,
         {{L"Source: ", RunLabel}, {L"unknown", RunPlain}, {L"\r\n", RunPlain},
          {L"Captured: ", RunLabel}, {at, RunTime}, {L"  (1 days ago)", RunLabel}, {L"\r\n", RunPlain},
          {L"Size: ", RunLabel}, {L"11 characters, 1 lines", RunValue}, {L"\r\n", RunPlain},
          {L"Edited: ", RunLabel}, {L"02.05.2024 11:30:05 (just now), lev(a,b): 42", RunValue}, {L"\r\n", RunPlain},
          {L"Content:", RunHeading}, {L"\r\n", RunPlain}, {L"Hello world", RunPlain}}},
        {"a text block: its name as category, its comment as it is, pinned",
         blockWithComment,
         {{L"Source: ", RunLabel}, {L"unknown", RunPlain}, {L"\r\n", RunPlain},
          {L"Category: ", RunLabel}, {L"Notes", RunPlain}, {L"\r\n", RunPlain},
          {L"Comment: ", RunLabel}, {L"keep\r\nthis", RunPlain}, {L"\r\n", RunPlain},
          {L"Pinned: ", RunLabel}, {at, RunTime}, {L"  (just now)", RunLabel}, {L"\r\n", RunPlain},
          {L"Size: ", RunLabel}, {L"1 characters, 1 lines", RunValue}, {L"\r\n", RunPlain},
          {L"Edited: ", RunLabel}, {L"not yet", RunPlain}, {L"\r\n", RunPlain},
          {L"Content:", RunHeading}, {L"\r\n", RunPlain}, {L"x", RunPlain}}},
    };
    for (const PropertiesCase& c : cases) {
        const HistoryEntry entry = c.entry();
        // The clock follows the entry. Five seconds after the edit, the edit reads "just now"
        // while the capture is already a day back, so one case shows that the two ages are worked
        // out separately.
        if (entry.edited) testNow = secondsAfter(editedAt, 5);
        else testNow = secondsAfter(captured, 5);
        const Runs runs = buildPropertiesText(&entry);
        EXPECT_EQ(runs, c.expected) << c.name << "\n" << describe(runs);
    }
}

TEST_F(DialogTexts, AgesFollowTheClock) {
    // This is 10,810 seconds after the capture. The 10 seconds over the full three hours are
    // dropped, not rounded, in "3 h ago".
    testNow = secondsAfter(captured, 3 * 3600 + 10);
    const HistoryEntry entry = fromNotepad();
    EXPECT_EQ(styleOf(buildPropertiesText(&entry), L"  (3 h ago)"), RunLabel) << describe(buildPropertiesText(&entry));
}

TEST_F(DialogTexts, WithoutAnEntryOneLineSaysSo) {
    // A null entry is valid input and gives a single plain run, without labels or a content
    // heading.
    EXPECT_EQ(buildPropertiesText(nullptr), (Runs{{L"No entry selected.\r\n", RunPlain}}));
}

TEST_F(DialogTexts, AContentBeyondTheControlsRoomEndsInANoteThatItContinues) {
    HistoryEntry entry = fromNotepad();
    // More units than dialogTextLimit leaves room for, so the content has to be cut.
    entry.text.assign(70000, L'a');
    entry.chars = 70000;
    const Runs runs = buildPropertiesText(&entry);
    // The next lines read the last two runs. The check has to stop the test here, since size() - 2
    // would wrap round to a huge index on a shorter list.
    ASSERT_GE(runs.size(), 2u);
    EXPECT_LE(plain(runs).size(), dialogTextLimit) << "the whole text fits the control";
    // When the content is cut, the last run is the note and the one before it is the part shown.
    const std::wstring& shown = runs[runs.size() - 2].text;
    EXPECT_EQ(entry.text.compare(0, shown.size(), shown), 0) << "the start of the content is shown";
    EXPECT_GT(shown.size(), 60000u);
    const TextRun& note = runs.back();
    EXPECT_EQ(note.style, RunLabel);
    // The note must give exactly what was left out. If 65,000 of the 70,000 units were shown, it
    // would have to say "5000 more characters".
    EXPECT_NE(note.text.find(std::to_wstring(70000 - shown.size()) + L" more characters"), std::wstring::npos)
        << toUtf8(note.text);

    // Room taken by what comes before the content (the contrast warning) is
    // not available to it.
    EXPECT_LE(plain(buildPropertiesText(&entry, dialogTextLimit - 500)).size(), dialogTextLimit - 500);

    // A content that fits is not touched.
    entry.text.assign(60000, L'b');
    // The content itself being the last run proves both that it is complete and that no note
    // follows it.
    EXPECT_EQ(buildPropertiesText(&entry).back(), (TextRun{entry.text, RunPlain}));
}

TEST_F(DialogTexts, TheCutNeverSplitsALineBreakOrASurrogatePair) {
    HistoryEntry entry = fromNotepad();
    // The length of everything in front of the content, found by building the full text once and
    // taking the content away. Adding 500 to it below gives the content and its note a room of
    // known size.
    const size_t before = plain(buildPropertiesText(&entry)).size() - entry.text.size();
    // Both strings are two UTF-16 units long, so the same arithmetic serves for the line break and
    // for the emoji.
    for (const std::wstring& pair : {std::wstring(L"\r\n"), std::wstring(L"\U0001F600")}) {
        // Find where the content is cut for this room, then put the pair across that place.
        entry.text.assign(1000, L'a');
        // A content of 1,000 units cannot fit a room of 500, so this run always has a note at its
        // end and the shown part just before it.
        const Runs probe = buildPropertiesText(&entry, before + 500);
        const size_t cut = probe[probe.size() - 2].text.size();
        // Places the first half of the pair on the last unit that was shown. With a cut at 460,
        // units 459 and 460 become the pair, and the next build may show only units 0 to 458,
        // which is 459 units. The content keeps its length of 1,000.
        entry.text.replace(cut - 1, 2, pair);
        const Runs runs = buildPropertiesText(&entry, before + 500);
        const std::wstring& shown = runs[runs.size() - 2].text;
        // Reading back() of an empty string is undefined, so the test has to stop here if nothing
        // is shown.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.size(), cut - 1) << "the pair goes as a whole to the part left out";
        EXPECT_EQ(shown.back(), L'a');
    }
}

// ---- overview --------------------------------------------------------------------

namespace {

// The figures the overview cannot take from the store. The hotkey status and persistHistory keep
// their defaults, which the texts show as "off" and as a size on disk; 1,536 bytes divided by
// 1,024 give "1.5 KB".
OverviewFacts someFacts() {
    OverviewFacts f;
    f.bits = 32;
    f.pluginFolder = L"C:\\TC\\Plugins\\Tindral\\";
    f.lookoutDuration = L"2 h 5 min";
    f.capturesThisSession = 4;
    f.historyBytes = 2048;
    f.pinnedBytes = 1536;
    f.screenshotBytes = 0;
    return f;
}

HistoryEntry fromSource(const std::wstring& source) {
    HistoryEntry e;
    e.text = L"t";
    e.source = source;
    e.time = captured;
    return e;
}

// Makes the entries in the order of the list, newest first. A source may be listed twice to spread
// its entries: a.exe 1, b.exe 3, a.exe 5 gives one a, three b and five more a.
std::vector<HistoryEntry> historyOf(const std::vector<std::pair<std::wstring, int>>& counts) {
    std::vector<HistoryEntry> history;
    for (const auto& [source, count] : counts) {
        for (int i = 0; i < count; ++i) history.push_back(fromSource(source));
    }
    return history;
}

// The lines of the ranking section: from its heading to the blank line.
std::vector<std::wstring> rankingLines(const Runs& runs) {
    const std::wstring text = plain(runs);
    const size_t heading = text.find(L"Source ranking\r\n");
    // A missing section gives an empty list, which the test of a store without history relies on.
    if (heading == std::wstring::npos) return {};
    std::vector<std::wstring> lines;
    // "Source ranking" has 14 units and its line break 2, so the first ranked line starts 16 units
    // after the heading.
    size_t start = heading + 16;
    for (;;) {
        const size_t end = text.find(L"\r\n", start);
        // A line break right at the start of a line is the blank line that closes the section. The
        // second condition ends the loop if the text stops without one.
        if (end == start || end == std::wstring::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace

TEST_F(DialogTexts, OverviewOfAnEmptyStore) {
    // The store is empty but the facts are not, so "Clips copied: 4" stands beside "Clips in
    // history: 0". The last scrap, the source ranking and the average distance have nothing to
    // report and their lines are missing altogether.
    EntryStore s;
    const Runs runs = buildOverviewText(s, someFacts());
    EXPECT_EQ(plain(runs),
              L"Tindral 1.9\r\n"
              L"32-Bit \u00B7 public build\r\n"
              L"Folder: C:\\TC\\Plugins\\Tindral\\\r\n\r\n"
              L"Runtime\r\n"
              L"Since Lookout start: 2 h 5 min\r\n\r\n"
              L"This session\r\n"
              L"Clips copied: 4\r\n"
              L"Clips in history: 0\r\n"
              L"Popup hotkey: off\r\n\r\n"
              L"Disk usage\r\n"
              L"History on disk: 2.0 KB\r\n"
              L"StickyScraps + text blocks: 1.5 KB\r\n"
              L"Screenshots: 0.0 KB\r\n"
              L"Location: plugin folder\r\n\r\n"
              L"StickyScraps\r\n"
              L"Pinned scraps: 0\r\n"
              L"Categories: 0\r\n\r\n"
              L"Edits\r\n"
              L"Edited entries: 0\r\n\r\n"
              L"Path resolution: no entries under \"! Paths\" yet.\r\n")
        << describe(runs);
    EXPECT_EQ(runs.front(), (TextRun{L"Tindral 1.9", RunHeading}));
    EXPECT_EQ(styleOf(runs, L"32-Bit \u00B7 public build"), RunLabel);
    EXPECT_EQ(styleOf(runs, L"2 h 5 min"), RunTime);
    EXPECT_EQ(styleOf(runs, L"Disk usage"), RunHeading);
    EXPECT_EQ(styleOf(runs, L"2.0 KB"), RunValue);
    EXPECT_EQ(styleOf(runs, L"Path resolution: no entries under \"! Paths\" yet."), RunLabel);
}

TEST_F(DialogTexts, OverviewFiguresOfAFilledStore) {
    EntryStore s;
    s.history = historyOf({{L"notepad.exe", 2}});
    s.history[0].time = localTime(2024, 6, 2, 8, 15, 0);  // the newest
    s.history[0].edited = true;
    s.history[0].dist = 3;
    s.history[0].pathResolved = true;
    // Formats 4 and 0 are the two that give "wsl: 1" and "local: 1" below. The entry with format 4
    // comes first in the history, yet the local line is expected first, so the lines do not follow
    // the order of the entries.
    s.history[0].resolvedFormat = 4;
    s.history[1].pathResolved = true;
    s.history[1].resolvedFormat = 0;
    StickyEntry pinned;
    pinned.edited = true;
    // The average runs over edited entries of both lists: 3 from the history and 4 from the pinned
    // one give 7 / 2 = 3.5.
    pinned.dist = 4;
    // The second pinned entry is unedited. It raises the pinned scraps to 2 but leaves the edited
    // entries at 2, one from each list.
    s.sticky = {pinned, StickyEntry{}};
    // A nested category counts as one of its own, so the figure is 3.
    s.categories = {L"Work", L"Work/Old", L"Home"};
    OverviewFacts facts = someFacts();
    facts.hotkeyStatus = L"Ctrl+Shift+V - active";
    // The words "disabled (memory only)" replace the size, although historyBytes still holds
    // 2,048.
    facts.persistHistory = false;
    const Runs runs = buildOverviewText(s, facts);
    const std::wstring text = plain(runs);
    // Lines that end a section are searched with the blank line after them, so an extra line
    // slipped in at that place fails the test too.
    for (const wchar_t* line : {L"Last scrap: 02.06.2024 08:15:00\r\n", L"Clips in history: 2\r\n",
                                    L"Popup hotkey: Ctrl+Shift+V - active\r\n\r\n",
                                    L"History on disk: disabled (memory only)\r\n", L"Pinned scraps: 2\r\n",
                                    L"Categories: 3\r\n\r\n", L"Edited entries: 2\r\nAvg. lev(a,b): 3.5\r\n\r\n",
                                    L"Path resolution\r\n  local: 1\r\n  wsl: 1\r\n\r\n"}) {
        EXPECT_NE(text.find(line), std::wstring::npos) << toUtf8(line) << "\n" << toUtf8(text);
    }
    EXPECT_TRUE(text.size() >= 2 && text.compare(text.size() - 4, 4, L"\r\n\r\n") == 0);
    EXPECT_EQ(styleOf(runs, L"disabled (memory only)"), RunValue);
    EXPECT_EQ(styleOf(runs, L"02.06.2024 08:15:00"), RunTime);
    EXPECT_EQ(styleOf(runs, L"  wsl: "), RunLabel);
    EXPECT_EQ(styleOf(runs, L"3.5"), RunValue);
}

TEST_F(DialogTexts, FormatsBeyondTheFiveWordsCountOnlyInTheTotal) {
    EntryStore s;
    s.history = historyOf({{L"a", 1}});
    s.history[0].pathResolved = true;
    // This format gets no line with a word, but the entry still counts as resolved: the heading
    // appears, with the closing blank line directly below it, instead of the "no entries"
    // sentence.
    s.history[0].resolvedFormat = 9;
    const std::wstring text = plain(buildOverviewText(s, someFacts()));
    EXPECT_NE(text.find(L"Path resolution\r\n\r\n"), std::wstring::npos) << toUtf8(text);
}

TEST_F(DialogTexts, SourceRanking) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::wstring, int>> history;  // newest first
        std::vector<std::wstring> lines;
    };
    // The percentage is the share of the whole history, not of the lines shown, and is truncated.
    // The eight sources make 36 clips, so s6 has 6 / 36 = 16.6, shown as 16%, and the five lines
    // do not add up to 100. An empty source is ranked as "unknown" like a program.
    const Case cases[] = {
        {"6, 3 and 1 without source",
         {{L"a.exe", 1}, {L"", 1}, {L"b.exe", 3}, {L"a.exe", 5}},
         {L"a.exe: 6 (60%)", L"b.exe: 3 (30%)", L"unknown: 1 (10%)"}},
        {"three programs: a third each, truncated, in order of first occurrence",
         {{L"c.exe", 1}, {L"a.exe", 1}, {L"b.exe", 1}},
         {L"c.exe: 1 (33%)", L"a.exe: 1 (33%)", L"b.exe: 1 (33%)"}},
        {"eight sources: the five highest",
         {{L"s1", 1}, {L"s2", 2}, {L"s3", 3}, {L"s4", 4}, {L"s5", 5}, {L"s6", 6}, {L"s7", 7}, {L"s8", 8}},
         {L"s8: 8 (22%)", L"s7: 7 (19%)", L"s6: 6 (16%)", L"s5: 5 (13%)", L"s4: 4 (11%)"}},
        {"names compare exactly",
         {{L"Notepad.exe", 1}, {L"notepad.exe", 2}},
         {L"notepad.exe: 2 (66%)", L"Notepad.exe: 1 (33%)"}},
    };
    for (const Case& c : cases) {
        EntryStore s;
        s.history = historyOf(c.history);
        EXPECT_EQ(rankingLines(buildOverviewText(s, someFacts())), c.lines) << c.name;
    }
    EXPECT_TRUE(rankingLines(buildOverviewText(EntryStore{}, someFacts())).empty()) << "no section without history";
}

// The number of sources matters. Common library sorts handle short ranges by insertion, which
// happens to keep equal items in order, so a sort that is not stable could pass with a handful of
// sources; 40 are enough to show it.
TEST_F(DialogTexts, EqualCountsKeepTheirOrderOfFirstOccurrenceAtAnyNumberOfSources) {
    // 40 sources: each of the first 20 twice, the others once, all mixed.
    std::vector<std::pair<std::wstring, int>> counts;
    for (int i = 0; i < 40; ++i) counts.push_back({L"p" + std::to_wstring(i), 1});
    // The second round lifts p0 to p19 to a count of 2 without changing where each name first
    // occurs.
    for (int i = 0; i < 20; ++i) counts.push_back({L"p" + std::to_wstring(i), 1});
    const std::vector<SourceCount> ranking = rankSources(historyOf(counts));
    ASSERT_EQ(ranking.size(), 40u);
    for (size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(ranking[i].name, L"p" + std::to_wstring(i)) << "place " << i;
        // With the counts in two groups that follow the first occurrences, the expected name at
        // place i is simply "p" and i.
        EXPECT_EQ(ranking[i].count, i < 20 ? 2u : 1u);
    }
}

// ---- comments overview -------------------------------------------------------------

TEST_F(DialogTexts, CommentsOverviewWithoutComments) {
    EntryStore s;
    // The store is not empty: a pinned entry without a comment must not keep the "no comment yet"
    // line away.
    s.sticky.push_back(StickyEntry{});
    EXPECT_EQ(buildCommentsText(s),
              (Runs{{L"Tindral - Comments", RunHeading},
                    {L"\r\n", RunPlain},
                    {L"Add/change a comment: Alt+Enter on a pinned scrap or text block, then \"edit\".", RunLabel},
                    {L"\r\n\r\n", RunPlain},
                    {L"No text block or StickyScrap has a comment yet.", RunLabel}}));
}

TEST_F(DialogTexts, CommentsOfTextBlocksComeBeforeThoseOfPinnedEntries) {
    EntryStore s;
    StickyEntry pinned;
    pinned.text = L"Hello world";
    pinned.category = L"Work";
    pinned.id = 7;
    pinned.comment = L"older note";
    // Differs from the first pinned entry in its id and the missing comment. It must leave no
    // trace in the list, not even a label.
    StickyEntry silent = pinned;
    silent.id = 8;
    silent.comment.clear();
    s.sticky = {pinned, silent};
    TextBlock block;
    block.name = L"Notes";
    block.id = 30;
    block.comment = L"first line\r\nsecond line";
    s.textbaustein = {block};
    const Runs runs = buildCommentsText(s);
    // Skips the four runs that open the view: heading, line break, hint and blank line. After them
    // each comment takes four runs, and the blank line follows the last one as well.
    const Runs entries(runs.begin() + 4, runs.end());
    EXPECT_EQ(entries, (Runs{{L"Notes:", RunValue},
                             {L"\r\n", RunPlain},
                             {L"first line\r\nsecond line", RunPlain},
                             {L"\r\n\r\n", RunPlain},
                             {L"Work / Hello world_7.scrap:", RunValue},
                             {L"\r\n", RunPlain},
                             {L"older note", RunPlain},
                             {L"\r\n\r\n", RunPlain}}))
        << describe(runs);
}

// The warning is followed by a blank line because it stands above the dialog's text, and its
// length has to come out of the room given to that text.
TEST_F(DialogTexts, TheContrastWarningRuns) {
    EXPECT_EQ(contrastWarningRuns(),
              (Runs{{L"WARNING: FontBrightness/BackgroundBrightness combination has too little contrast - safe fallback "
                     L"in use.",
                     RunWarning},
                    {L"\r\n\r\n", RunPlain}}));
}

TEST(RunStyles, ColoursAndBoldness) {
    // Every colour gets a number of its own, so a style mapped to the wrong one cannot pass by
    // chance. The unknown styles 17 and -1 must fall back to the foreground colour without bold.
    ThemeColors c;
    c.Foreground = 1;
    c.Heading = 2;
    c.Muted = 3;
    c.Yellow = 4;
    c.Green = 5;
    c.Accent4 = 6;
    c.Accent2 = 7;
    const struct {
        int style;
        COLORREF colour;
        bool bold;
    } cases[] = {{RunPlain, 1, false}, {RunHeading, 2, true}, {RunLabel, 3, false}, {RunTime, 4, false},
                 {RunValue, 5, false}, {RunWarning, 6, false}, {17, 1, false},     {-1, 1, false}};
    for (const auto& c2 : cases) {
        EXPECT_EQ(runColour(c2.style, c), c2.colour) << c2.style;
        EXPECT_EQ(runIsBold(c2.style), c2.bold) << c2.style;
    }
}
