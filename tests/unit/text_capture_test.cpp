// The text capture and the history's decision chain: limits, eviction, files
// written and deleted, reading hostile clipboard blocks, privacy marks, and
// the age and duration texts.
#include "wfx/capture/text_capture.h"

#include "clipboard_blocks.h"
#include "plugin_folder_fixture.h"
#include "wfx/capture/background_window.h"
#include "wfx/capture/capture_rules.h"
#include "wfx/capture/time_texts.h"
#include "wfx/core/file_time.h"
#include "wfx/store/history_ops.h"
#include "support/scoped_fake.h"
#include "support/store_files.h"
#include "support/temp_folder.h"
#include "shared/language.h"
#include "shared/text_files.h"
#include "shared/win_handles.h"
#include "wfx/store/clock.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

// Follows a captured text from the rules that judge it to the files it leaves behind. The first
// tests call the pure functions with plain values and need no folder. The next group sends texts
// through addHistoryEntry in a temporary folder under a fixed clock, and compares the list in
// memory, the index on disk and the text files. The last group puts raw blocks on the real
// clipboard and lets captureTextOrFiles read them. Store, clock and language table are shared by
// the whole process, so the tests that change them put them back.
constexpr unsigned long long second = 10000000ULL;
constexpr unsigned long long minute = 60 * second;
// FILETIME counts in steps of 100 nanoseconds, so an hour is 36,000,000,000 ticks, more than 32
// bits can hold; hence the wide type.
constexpr unsigned long long hour = 60 * minute;
constexpr unsigned long long day = 24 * hour;

// An arbitrary fixed "now": 2024-03-01 and a bit, in FILETIME ticks.
constexpr unsigned long long fixedNow = 133537248000000000ULL;
// A plain function, as the clock is replaced through a function pointer and nullptr brings the
// system clock back.
FILETIME fixedClock() {
    return fileTimeOfTicks(fixedNow);
}

// Sets only what the rules under test look at, the id and the text; the character count and the
// other fields keep their defaults.
HistoryEntry entryWith(uint32_t id, const std::wstring& text) {
    HistoryEntry e;
    e.id = id;
    e.text = text;
    return e;
}

std::vector<uint32_t> idsOf(const std::vector<HistoryEntry>& history) {
    std::vector<uint32_t> ids;
    for (const auto& e : history) ids.push_back(e.id);
    return ids;
}

// ---------------------------------------------------------------- pure rules

TEST(JudgeCapture, LimitsAndDuplicateRule) {
    // The history is kept newest first, so the entry with id 2 is the one a new text is compared
    // with.
    const std::vector<HistoryEntry> history = {entryWith(2, L"newest"), entryWith(1, L"older")};
    struct Case {
        const wchar_t* text;
        int maxChars;
        bool dedup;
        CaptureVerdict expected;
    };
    // A limit of 5 lets exactly five characters through and stops six, while 0 and -1 both mean no
    // limit.
    const Case cases[] = {
        {L"", 0, true, CaptureVerdict::Empty},
        {L"12345", 5, true, CaptureVerdict::Capture},
        {L"123456", 5, true, CaptureVerdict::TooLong},
        {L"123456", 0, true, CaptureVerdict::Capture},
        {L"123456", -1, true, CaptureVerdict::Capture},
        {L"newest", 0, true, CaptureVerdict::RepeatsNewest},
        {L"newest", 0, false, CaptureVerdict::Capture},
        {L"older", 0, true, CaptureVerdict::Capture},      // only the newest is compared
        {L"newest ", 0, true, CaptureVerdict::Capture},    // same start, other length
        {L"Newest", 0, true, CaptureVerdict::Capture},     // case matters
        {L"newest", 3, true, CaptureVerdict::TooLong},     // the limit comes first
    };
    for (const Case& c : cases) {
        HistoryLimits limits;
        limits.maxChars = c.maxChars;
        limits.dedupConsecutive = c.dedup;
        EXPECT_EQ(judgeCapture(history, c.text, limits), c.expected) << "text '" << toUtf8(c.text) << "'";
    }
    // With an empty history there is nothing to repeat, so the duplicate rule must not look for a
    // front entry.
    HistoryLimits limits;
    EXPECT_EQ(judgeCapture({}, L"newest", limits), CaptureVerdict::Capture);
}

TEST(JudgeCapture, EmbeddedZeroMakesTextsDifferent) {
    // The length has to be given, because a string built from the bare literal would end at the
    // zero and hold only "a". A comparison that stops at zeros would take the two texts for the
    // same.
    const std::vector<HistoryEntry> history = {entryWith(1, std::wstring(L"a\0b", 3))};
    EXPECT_EQ(judgeCapture(history, L"a", HistoryLimits{}), CaptureVerdict::Capture);
    EXPECT_EQ(judgeCapture(history, std::wstring(L"a\0b", 3), HistoryLimits{}), CaptureVerdict::RepeatsNewest);
}

TEST(ClampMaxEntries, KeepsOneToThousand) {
    // Values below 1 are raised to 1 and values above 1000 cut to 1000, with both edges and their
    // neighbours tried.
    const std::pair<int, size_t> cases[] = {{-5, 1}, {0, 1}, {1, 1}, {3, 3}, {1000, 1000}, {1001, 1000}, {5000, 1000}};
    for (auto [value, expected] : cases) EXPECT_EQ(clampMaxEntries(value), expected) << value;
}

TEST(InsertNewest, PutsFrontAndEvictsOldestInOrder) {
    std::vector<HistoryEntry> history = {entryWith(3, L"c"), entryWith(2, L"b"), entryWith(1, L"a")};
    // Three entries and the new one just fill the cap of 4, so nothing is evicted.
    EXPECT_TRUE(insertNewest(history, entryWith(4, L"d"), 4).empty());
    EXPECT_EQ(idsOf(history), (std::vector<uint32_t>{4, 3, 2, 1}));

    // Five entries against a cap of 3: the last two are cut off and returned in list order, 2
    // before 1, so that the caller can deal with their files.
    EXPECT_EQ(idsOf(insertNewest(history, entryWith(5, L"e"), 3)), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(idsOf(history), (std::vector<uint32_t>{5, 4, 3}));

    // A cap below one still keeps the new entry.
    EXPECT_EQ(idsOf(insertNewest(history, entryWith(6, L"f"), 0)), (std::vector<uint32_t>{5, 4, 3}));
    EXPECT_EQ(idsOf(history), (std::vector<uint32_t>{6}));
    EXPECT_EQ(history.front().text, L"f");
}

TEST(MakeHistoryEntry, CountsAndFields) {
    HistoryEntry e = makeHistoryEntry(L"a\r\nb", L"app.exe", L"C:\\x\\app.exe", true, 3, 42, fileTimeOfTicks(77));
    EXPECT_EQ(e.text, L"a\r\nb");
    // Carriage return and line feed count as two characters but as one line break, which gives 4
    // characters and 2 lines.
    EXPECT_EQ(e.chars, 4u);
    EXPECT_EQ(e.lines, 2u);
    EXPECT_EQ(e.source, L"app.exe");
    EXPECT_EQ(e.sourcePath, L"C:\\x\\app.exe");
    EXPECT_TRUE(e.pathResolved);
    EXPECT_EQ(e.resolvedFormat, 3u);
    EXPECT_EQ(e.id, 42u);
    EXPECT_EQ(ticksOf(e.time), 77u);
    EXPECT_FALSE(e.edited);
    // An entry that was not edited has an edit time of zero.
    EXPECT_EQ(ticksOf(e.editedTime), 0u);
    EXPECT_EQ(e.viewKind, 0u);
}

TEST(ClipboardBlock, NeverReadsPastTheBlock) {
    // The buffer goes on with non-zero code units after the block's end: a
    // reader that ignores the size would take them.
    const wchar_t buffer[] = {L'a', L'b', L'c', L'X', L'Y', L'Z', L'\0'};
    struct Case {
        const void* data;
        size_t bytes;
        const wchar_t* expected;
    };
    // Sizes are in bytes, two to a code unit: 6 and 7 both give three whole units, 1 gives none. A
    // null pointer yields an empty text even with a size of 100.
    const Case cases[] = {
        {buffer, sizeof(buffer), L"abcXYZ"},  // terminated
        {buffer, 6, L"abc"},                  // no terminator inside the block
        {buffer, 7, L"abc"},                  // odd size: the stray byte is ignored
        {buffer, 1, L""},                     // less than one code unit
        {buffer, 0, L""},
        {nullptr, 100, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textOfClipboardBlock(c.data, c.bytes), c.expected) << c.bytes;
        // The length function has to agree with the text function on each block, including the
        // cut-off ones.
        EXPECT_EQ(textLengthOfClipboardBlock(c.data, c.bytes), wcslen(c.expected)) << c.bytes;
    }
    // A zero inside the block ends the text, so what follows it is dropped although the size
    // covers it.
    const wchar_t early[] = {L'a', L'\0', L'b', L'c'};
    EXPECT_EQ(textOfClipboardBlock(early, sizeof(early)), L"a");
}

TEST(AgeText, Boundaries) {
    struct Case {
        unsigned long long ago;
        const wchar_t* expected;
    };
    // Each unit is rounded down: 61 seconds are 1 minute, 6 days and 23 hours are still 6 days,
    // and 100 days are 14 weeks with 2 days left over.
    const Case cases[] = {
        {0, L"just now"},
        {59 * second, L"just now"},
        {60 * second, L"1 min ago"},
        {61 * second, L"1 min ago"},
        {59 * minute + 59 * second, L"59 min ago"},
        {hour, L"1 h ago"},
        {23 * hour + 59 * minute, L"23 h ago"},
        {25 * hour, L"1 days ago"},
        {6 * day + 23 * hour, L"6 days ago"},
        {8 * day, L"1 weeks ago"},
        {100 * day, L"14 weeks ago"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ageTextAt(fileTimeOfTicks(fixedNow - c.ago), fileTimeOfTicks(fixedNow)), c.expected) << c.ago;
    // A time in the future would turn into a huge number in an unsigned subtraction; it has to
    // read as "just now" instead.
    EXPECT_EQ(ageTextAt(fileTimeOfTicks(fixedNow + 5 * day), fileTimeOfTicks(fixedNow)), L"just now");
}

TEST(AgeText, UsesTranslationAndEveryPlaceholder) {
    // Start from an empty table, so that the translation set below is the only one.
    languageTable() = LanguageTable{};
    // The placeholder is there twice, as replacing just the first would leave "{n}" in the text.
    languageTable().primary[L"AgeMinutes"] = L"vor {n} Min. ({n})";
    EXPECT_EQ(ageTextAt(fileTimeOfTicks(fixedNow - 3 * minute), fileTimeOfTicks(fixedNow)), L"vor 3 Min. (3)");
    languageTable() = LanguageTable{};
}

TEST(AgeText, UsesTheStoreClock) {
    setClockForTesting(fixedClock);
    EXPECT_EQ(ageText(fileTimeOfTicks(fixedNow - 2 * hour)), L"2 h ago");
    // Restored before the next check, which needs the real clock, and before other tests run.
    setClockForTesting(nullptr);
    // The system clock again: a time of 2 hours before the fixed date is weeks ago now.
    EXPECT_NE(ageText(fileTimeOfTicks(fixedNow - 2 * hour)), L"2 h ago");
}

TEST(DurationText, HoursAndMinutes) {
    const unsigned long long start = fixedNow;
    // 125 seconds are 2 minutes and 5 seconds, and the rest below a minute is dropped.
    EXPECT_EQ(durationTextAt(fileTimeOfTicks(start), fileTimeOfTicks(start + 3 * hour + 125 * second)), L"3 h 2 min");
    EXPECT_EQ(durationTextAt(fileTimeOfTicks(start), fileTimeOfTicks(start + 59 * second)), L"0 h 0 min");
    // Hours are not turned into days, so 30 stays 30.
    EXPECT_EQ(durationTextAt(fileTimeOfTicks(start), fileTimeOfTicks(start + 30 * hour + 59 * minute)), L"30 h 59 min");
    // A clock that went back, or Lookout that never started, shows no time at all.
    EXPECT_EQ(durationTextAt(fileTimeOfTicks(start), fileTimeOfTicks(start - hour)), L"0 h 0 min");
    EXPECT_EQ(durationTextAt(fileTimeOfTicks(0), fileTimeOfTicks(start)), L"0 h 0 min");
}

// ------------------------------------------------ the chain over the store

class AddHistoryEntryTest : public PluginFolderFixture {
protected:
    void SetUp() override {
        PluginFolderFixture::SetUp();
        // A new store hands out identifiers from 1, which is why the tests can name files such as
        // history\1.scrap.
        store() = EntryStore{};
        // Entries made under the fixed clock carry exactly this time, so it can be compared for
        // equality.
        setClockForTesting(fixedClock);
    }
    void TearDown() override {
        setClockForTesting(nullptr);
        store() = EntryStore{};
        PluginFolderFixture::TearDown();
    }
    std::vector<uint32_t> historyIds() const { return idsOf(store().history); }
    // Reads the index file afresh at each call, which lets a test compare the disk with the ids in
    // memory.
    std::vector<uint32_t> indexIds() const {
        std::vector<uint32_t> ids;
        for (const auto& o : loadHistoryIndex()) ids.push_back(o.id);
        return ids;
    }
    // The attributes are found for folders as well as for files.
    bool exists(const std::wstring& relative) const {
        return GetFileAttributesW((folder() + relative).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // Source, path and format are always the same here, so the tests that use it differ only in
    // text, settings and store state.
    void add(const std::wstring& text) { addHistoryEntry(text, L"src.exe", L"C:\\p\\src.exe", false, 0); }
};

TEST_F(AddHistoryEntryTest, PersistedCaptureWritesEntryFileAndIndex) {
    // The counter belongs to the process and may already be above zero, so only its increase is
    // checked.
    const uint32_t countBefore = lookoutCaptureCount();
    addHistoryEntry(L"h\u00e9llo\nw", L"src.exe", L"C:\\p\\src.exe", false, 0);

    ASSERT_EQ(store().history.size(), 1u);
    const HistoryEntry& e = store().history.front();
    EXPECT_EQ(e.id, 1u);
    // Seven UTF-16 code units, with the accented letter and the line feed counting as one each.
    EXPECT_EQ(e.chars, 7u);
    EXPECT_EQ(e.lines, 2u);
    EXPECT_EQ(ticksOf(e.time), fixedNow);
    EXPECT_EQ(lookoutCaptureCount(), countBefore + 1);

    // Read as raw bytes and not through the text reader, so the signature and the byte order are
    // checked as well.
    HANDLE h = CreateFileW((folder() + L"history\\1.scrap").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char bytes[64] = {};
    DWORD read = 0;
    ReadFile(h, bytes, sizeof(bytes), &read, nullptr);
    CloseHandle(h);
    const char expected[] = "\xFF\xFEh\0\xE9\0l\0l\0o\0\n\0w\0";
    // 2 bytes of signature and 7 code units make 16. The literal's own closing zero is taken off,
    // so a terminator written to the file would fail here.
    ASSERT_EQ(read, sizeof(expected) - 1);
    EXPECT_EQ(std::memcmp(bytes, expected, read), 0);

    const auto objects = loadHistoryIndex();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].id, 1u);
    EXPECT_EQ(objects[0].source, L"src.exe");
    EXPECT_EQ(objects[0].sourcePath, L"C:\\p\\src.exe");
    EXPECT_EQ(objects[0].chars, 7u);
    // Files are written under a temporary name first; after a successful write none may be left.
    EXPECT_FALSE(exists(L"history\\1.scrap.tmp"));
}

TEST_F(AddHistoryEntryTest, DuplicatesOfTheNewestOnly) {
    add(L"A");
    // Repeats the newest entry, so it is dropped and takes no identifier; the next texts become 2
    // and 3.
    add(L"A");
    EXPECT_EQ(historyIds(), (std::vector<uint32_t>{1}));
    add(L"B");
    // "A" is in the history but no longer the newest, so it is taken again.
    add(L"A");
    EXPECT_EQ(historyIds(), (std::vector<uint32_t>{3, 2, 1}));
    EXPECT_EQ(indexIds(), (std::vector<uint32_t>{3, 2, 1}));
}

TEST_F(AddHistoryEntryTest, DuplicatesKeptWhenRuleIsOff) {
    writeSettings(L"[history]\ndedup_consecutive=0\n");
    add(L"same");
    add(L"same");
    EXPECT_EQ(historyIds(), (std::vector<uint32_t>{2, 1}));
    EXPECT_TRUE(exists(L"history\\1.scrap"));
    EXPECT_TRUE(exists(L"history\\2.scrap"));
}

TEST_F(AddHistoryEntryTest, SizeLimit) {
    writeSettings(L"[history]\nmax_chars=5\n");
    const uint32_t countBefore = lookoutCaptureCount();
    add(L"123456");
    EXPECT_TRUE(store().history.empty());
    EXPECT_EQ(lookoutCaptureCount(), countBefore);
    // A rejected text does not even create the index file.
    EXPECT_FALSE(exists(L"Tindral_history.json"));
    add(L"12345");
    EXPECT_EQ(historyIds(), (std::vector<uint32_t>{1}));  // the rejected text took no identifier

    for (const wchar_t* unlimited : {L"0", L"-1"}) {
        writeSettings(std::wstring(L"[history]\nmax_chars=") + unlimited + L"\n");
        const size_t before = store().history.size();
        // The suffix makes the two long texts differ; otherwise the second would be dropped as a
        // repeat of the first.
        add(std::wstring(2000000, L'x') + unlimited);
        EXPECT_EQ(store().history.size(), before + 1) << toUtf8(unlimited);
    }
}

TEST_F(AddHistoryEntryTest, EmptyTextIsNotCaptured) {
    add(L"");
    EXPECT_TRUE(store().history.empty());
    // The next identifier is still 1, so the empty text used none up.
    EXPECT_EQ(store().nextId, 1u);
}

TEST_F(AddHistoryEntryTest, EvictionDeletesFilesOfTheOldest) {
    writeSettings(L"[history]\nmax_entries=3\n");
    for (const wchar_t* t : {L"one", L"two", L"three"}) add(t);
    EXPECT_TRUE(exists(L"history\\1.scrap"));
    // The cap of 3 is full, so the fourth text pushes out entry 1 from memory, index and folder
    // alike.
    add(L"four");
    EXPECT_EQ(historyIds(), (std::vector<uint32_t>{4, 3, 2}));
    EXPECT_EQ(indexIds(), (std::vector<uint32_t>{4, 3, 2}));
    EXPECT_FALSE(exists(L"history\\1.scrap"));
    EXPECT_TRUE(exists(L"history\\2.scrap"));
    EXPECT_TRUE(exists(L"history\\4.scrap"));
}

TEST_F(AddHistoryEntryTest, EvictionCutsAnOverlongLoadedHistory) {
    // A history loaded longer than the cap (the cap was lowered since) is cut
    // by the next capture, and every cut entry's file goes.
    for (uint32_t id = 1; id <= 5; ++id) {
        writeTextFile(historyTextPath(id), L"old" + std::to_wstring(id));
        // Inserted at the front, so the highest id ends up as the newest, as in a real history.
        store().history.insert(store().history.begin(), entryWith(id, L"old" + std::to_wstring(id)));
        // Moves the next identifier past the loaded ones. Without it the new text could get an id
        // from 1 to 5 and share a file with an old entry; with it the text gets 6.
        noteLoadedId(store(), id);
    }
    writeSettings(L"[history]\nmax_entries=0\n");  // behaves as 1
    add(L"new");
    EXPECT_EQ(historyIds(), (std::vector<uint32_t>{6}));
    for (uint32_t id = 1; id <= 5; ++id)
        EXPECT_FALSE(exists(L"history\\" + std::to_wstring(id) + L".scrap")) << id;
    EXPECT_TRUE(exists(L"history\\6.scrap"));
}

TEST_F(AddHistoryEntryTest, NotPersistedWritesAndDeletesNothing) {
    writeSettings(L"[history]\npersist_history=0\nmax_entries=1\n");
    writeTextFile(historyTextPath(9), L"stale file of an entry no longer loaded");
    // With a cap of 1 this entry is evicted by the next capture, which tests that its file is
    // spared.
    store().history.push_back(entryWith(9, L"in memory"));
    store().nextId = 10;
    const uint32_t countBefore = lookoutCaptureCount();
    add(L"kept in memory");
    EXPECT_EQ(historyIds(), (std::vector<uint32_t>{10}));
    // Counted as a capture even though nothing goes to disk.
    EXPECT_EQ(lookoutCaptureCount(), countBefore + 1);
    EXPECT_FALSE(exists(L"history\\10.scrap"));
    EXPECT_TRUE(exists(L"history\\9.scrap"));  // eviction deletes nothing either
    EXPECT_FALSE(exists(L"Tindral_history.json"));
}

TEST_F(AddHistoryEntryTest, AStoreThatMayNotChangeTakesNothingAndCountsNothing) {
    // As if another instance held the folder; the store starts out as its own writer.
    store().access.writer = false;
    const uint32_t countBefore = lookoutCaptureCount();
    add(L"not taken");
    EXPECT_TRUE(store().history.empty());
    EXPECT_EQ(lookoutCaptureCount(), countBefore);
    EXPECT_FALSE(exists(L"history\\1.scrap"));
    EXPECT_FALSE(exists(L"Tindral_history.json"));
}

TEST_F(AddHistoryEntryTest, AnEntryWhoseIndexCannotBeSavedIsNotKeptAndEvictsNothing) {
    writeSettings(L"[history]\nmax_entries=1\n");
    // Fills the cap of 1 while writing still works, so that the next text would have to evict this
    // entry.
    add(L"one");
    // A folder where the index's replacement is made: the index cannot be written.
    ASSERT_TRUE(CreateDirectoryW((historyIndexPath() + L".tmp").c_str(), nullptr));
    const uint32_t countBefore = lookoutCaptureCount();
    // The new entry's text file may be written before the index fails. It has to be gone
    // afterwards, and entry 1 has to be back in memory.
    add(L"two");
    EXPECT_EQ(historyIds(), std::vector<uint32_t>{1});
    EXPECT_EQ(indexIds(), std::vector<uint32_t>{1});
    EXPECT_TRUE(exists(L"history\\1.scrap")) << "the entry the index still lists keeps its file";
    EXPECT_FALSE(exists(L"history\\2.scrap"));
    EXPECT_EQ(lookoutCaptureCount(), countBefore);
}

// -------------------------------------------- reading the real clipboard

// Puts raw blocks on the clipboard (format, bytes), owned by a window of
// this process.
class ClipboardWriter {
public:
    ClipboardWriter() {
        // A message-only window of a system class: it needs no registration and is not shown, but
        // it can own the clipboard.
        window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~ClipboardWriter() { DestroyWindow(window_); }
    bool put(const std::vector<std::pair<UINT, std::string>>& blocks) { return putClipboardBlocks(window_, blocks); }
    bool putText(const std::wstring& text) { return put({{CF_UNICODETEXT, utf16Bytes(text, true)}}); }
    // Takes the size from the string, so zeros inside the text are kept. Leaving the terminator
    // out gives a block that ends without one.
    static std::string utf16Bytes(const std::wstring& text, bool terminated) {
        std::string bytes(reinterpret_cast<const char*>(text.c_str()), text.size() * sizeof(wchar_t));
        if (terminated) bytes.append(2, '\0');
        return bytes;
    }

private:
    HWND window_ = nullptr;
};

class CaptureClipboardTextTest : public AddHistoryEntryTest {
protected:
    ClipboardWriter clipboard;
};

TEST_F(CaptureClipboardTextTest, TakesTextWithThisProgramAsSource) {
    ASSERT_TRUE(clipboard.putText(L"from the clipboard \u20ac"));
    captureTextOrFiles(settings());
    ASSERT_EQ(store().history.size(), 1u);
    const HistoryEntry& e = store().history.front();
    EXPECT_EQ(e.text, L"from the clipboard \u20ac");
    EXPECT_FALSE(e.pathResolved);

    // The clipboard's owner is a window of this process, so the recorded source has to be the test
    // program itself.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Windows paths do not depend on case, so the comparison ignores it.
    EXPECT_EQ(_wcsicmp(e.sourcePath.c_str(), self), 0) << toUtf8(e.sourcePath);
    // Ties the test to the name of its program; renaming the executable means changing this line.
    EXPECT_EQ(_wcsicmp(e.source.c_str(), L"unit_text_capture_test.exe"), 0) << toUtf8(e.source);
}

// Wine's clipboard terminates a CF_UNICODETEXT block itself by overwriting
// its last code unit; Windows hands the block over as it was written.
bool runsOnWine() {
    // Only Wine's ntdll exports this function, so finding it tells the two apart.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST_F(CaptureClipboardTextTest, HostileBlocks) {
    // On Wine a block of "abc" without a terminator arrives as "ab", so the expected text is one
    // unit shorter there.
    const size_t lostToTerminator = runsOnWine() ? 1 : 0;
    struct Case {
        const char* what;
        std::string bytes;
        int maxChars;
        std::wstring expected;  // empty: nothing captured
    };
    // 1,500,000 code units, or 3,000,000 bytes, with no zero at the end: above the limit of one
    // case and without a limit in the other.
    const std::string bigUnterminated = utf16le(std::wstring(1500000, L'q'));
    // Byte strings with zeros inside are given their length, since they would otherwise end at the
    // first zero.
    const Case cases[] = {
        {"no terminator", utf16le(L"abc"), 0, std::wstring(L"abc").substr(0, 3 - lostToTerminator)},
        {"odd size", utf16le(L"abcd") + "Z", 0, L"abcd"},
        {"one byte", std::string("Z"), 0, L""},
        {"zero first", std::string("\0\0x\0", 4), 0, L""},
        {"text then zero then garbage", std::string("k\0\0\0g\0a\0", 8), 0, L"k"},
        {"huge over the limit", bigUnterminated, 1000000, L""},
        {"huge without limit", bigUnterminated, 0, std::wstring(1500000 - lostToTerminator, L'q')},
    };
    for (const Case& c : cases) {
        // A new store for each block, so neither the duplicate rule nor an earlier entry affects
        // the result.
        store() = EntryStore{};
        writeSettings(L"[history]\nmax_chars=" + std::to_wstring(c.maxChars) + L"\n");
        ASSERT_TRUE(clipboard.put({{CF_UNICODETEXT, c.bytes}})) << c.what;
        captureTextOrFiles(settings());
        if (c.expected.empty()) {
            EXPECT_TRUE(store().history.empty()) << c.what;
        } else {
            ASSERT_EQ(store().history.size(), 1u) << c.what;
            // Compared inside EXPECT_TRUE, so a failure does not print a text of more than a
            // million characters.
            EXPECT_TRUE(store().history.front().text == c.expected) << c.what;
            EXPECT_EQ(store().history.front().chars, c.expected.size()) << c.what;
        }
    }
}

TEST_F(CaptureClipboardTextTest, PrivacyMarksKeepTheTextOutUnlessSwitchedOff) {
    for (const PrivacyMarkCase& mark : privacyMarkCases()) {
        for (const bool respected : {true, false}) {
            // The same text is used each time, and without a new store the second one would be
            // dropped as a repeat of the newest.
            store() = EntryStore{};
            // An empty settings file leaves the default, under which the marks are respected.
            writeSettings(respected ? L"" : L"[Settings]\nRespectClipboardExclude=0\n");
            ASSERT_TRUE(clipboard.put({{CF_UNICODETEXT, ClipboardWriter::utf16Bytes(L"secret", true)},
                                       privacyMarkBlock(mark)}))
                << mark.what;
            captureTextOrFiles(settings());
            const bool kept = store().history.size() == 1 && store().history.front().text == L"secret";
            // The text stays out in one combination only, when marks are respected and this one
            // asks to be kept out. A mark that does not ask for it changes nothing under either
            // setting.
            EXPECT_EQ(kept, !(respected && mark.keepsOut)) << mark.what << (respected ? "" : ", not respected");
        }
    }
}

TEST_F(CaptureClipboardTextTest, EmptyOrMissingTextIsNotCaptured) {
    // The block holds nothing but its terminator, so the format is present while the text is
    // empty.
    ASSERT_TRUE(clipboard.putText(L""));
    captureTextOrFiles(settings());
    EXPECT_TRUE(store().history.empty());

    // Only another format on the clipboard.
    const UINT other = RegisterClipboardFormatW(L"Tindral test format");
    // Here the text format itself is absent, unlike above. The store needs no reset in between, as
    // the first half left it empty.
    ASSERT_TRUE(clipboard.put({{other, std::string("data")}}));
    captureTextOrFiles(settings());
    EXPECT_TRUE(store().history.empty());
}

}  // namespace
