// The index and categories files on disk: what the savers write, what the
// loaders read back, and which files the load must count as unreadable.
#include "unit/index_samples.h"
#include "wfx/store/index_files.h"
#include "shared/win_handles.h"
#include "wfx/store/storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using IndexFilesTest = StoreFolderTest;

// ---- files ------------------------------------------------------------------------------

TEST_F(IndexFilesTest, SaversWriteUtf8AndCategoriesKeepWhatTheIndexDrops) {
    EntryStore s;
    StickyEntry e;
    e.id = 2;
    // The quotation marks tell the two files apart: the index drops them, the categories file
    // keeps them. The accented letter shows that both are written in UTF-8.
    e.category = L"Caf\x00e9 \"Zentral\"";
    e.time = leapDay;
    e.source = L"x.exe";
    e.text = L"t";
    s.sticky.push_back(e);
    s.categories = {e.category};
    saveStickyIndex(s);
    saveCategories(s);
    EXPECT_EQ(bytesOf(L"Tindral_sticky.json"),
              "{\n\"entries\": [\n{\"id\":2,\"category\":\"Caf\xC3\xA9 Zentral\",\"time\":\"2024-02-29T13:05:09\","
              "\"source\":\"x.exe\"}\n]\n}\n");
    // One name to a line, ended by CR LF, with no escaping.
    EXPECT_EQ(bytesOf(L"Tindral_sticky_categories.txt"), "Caf\xC3\xA9 \"Zentral\"\r\n");
    EXPECT_EQ(loadCategories(), s.categories);

    // An emptied list must replace the file's old content with nothing; leaving the file alone
    // would bring the deleted names back at the next load.
    s.categories.clear();
    saveCategories(s);
    EXPECT_EQ(bytesOf(L"Tindral_sticky_categories.txt"), "");
    EXPECT_TRUE(loadCategories().empty());
}

TEST_F(IndexFilesTest, SavedIndexesReadBackToTheSameRecords) {
    EntryStore s;
    // The values are chosen to strain the writer: backslashes that need escaping, characters
    // outside Latin-1 in the path, and all the optional edit and path fields set.
    HistoryEntry h = historyEntry(11, L"back\\slash.exe", 42, 3);
    h.sourcePath = L"C:\\Program Files\\\x4E2D\x6587\\b.exe";
    h.edited = true;
    h.editedTime = newYearsEve;
    h.dist = 17;
    h.pathResolved = true;
    h.resolvedFormat = 4;
    // The second entry is the plain counterpart, with an empty source, zero counts and no edit
    // mark, so fields must not carry over from one record to the next.
    s.history = {h, historyEntry(10, L"", 0, 0)};
    TextBlock b;
    b.id = 12;
    b.name = L"Sig";
    b.time = leapDay;
    b.fragments = 4;
    b.entwurf = false;
    b.appendStart = 3;
    b.appendEnd = 8;
    s.textbaustein = {b};
    ScreenshotEntry shot;
    shot.id = 13;
    shot.time = newYearsEve;
    shot.source = L"snip.exe";
    shot.size = 70000;
    shot.category = L"A/B";
    s.screenshots = {shot};
    saveHistoryIndex(s);
    saveTextBlockIndex(s);
    saveScreenshotIndex(s);

    auto history = loadHistoryIndex();
    // The order in the file is the order of the list, and loading keeps it.
    ASSERT_EQ(idsOf(history), (std::vector<uint32_t>{11, 10}));
    EXPECT_EQ(history[0].source, h.source);
    EXPECT_EQ(history[0].sourcePath, h.sourcePath);
    EXPECT_EQ(history[0].chars, 42u);
    EXPECT_EQ(history[0].lines, 3u);
    EXPECT_TRUE(history[0].edited);
    // Loaded records hold the time as text, so it is parsed before the comparison in ticks. The
    // parser's result is dereferenced directly, so an unreadable time would not show up as an
    // ordinary failed check.
    EXPECT_EQ(ticks(*parseIndexTime(history[0].editedTime)), ticks(newYearsEve));
    EXPECT_EQ(history[0].dist, 17u);
    EXPECT_TRUE(history[0].pathResolved);
    EXPECT_EQ(history[0].resolvedFormat, 4u);
    EXPECT_EQ(ticks(*parseIndexTime(history[1].time)), ticks(leapDay));
    EXPECT_FALSE(history[1].edited);

    auto blocks = loadTextBlockIndex();
    ASSERT_EQ(idsOf(blocks), std::vector<uint32_t>{12});
    EXPECT_EQ(blocks[0].name, L"Sig");
    EXPECT_EQ(blocks[0].fragments, 4u);
    EXPECT_FALSE(blocks[0].entwurf);
    EXPECT_EQ(blocks[0].appendStart, 3u);
    EXPECT_EQ(blocks[0].appendEnd, 8u);

    auto shots = loadScreenshotIndex();
    ASSERT_EQ(idsOf(shots), std::vector<uint32_t>{13});
    EXPECT_EQ(shots[0].source, L"snip.exe");
    EXPECT_EQ(shots[0].size, 70000u);
    EXPECT_EQ(shots[0].category, L"A/B");
    EXPECT_EQ(ticks(*parseIndexTime(shots[0].time)), ticks(newYearsEve));
}

TEST_F(IndexFilesTest, HistoryIndexIsNotWrittenWhileHistoryIsNotPersisted) {
    writeSettings("[history]\npersist_history=0\n");
    EntryStore s;
    s.history = {historyEntry(1, L"a", 1, 1)};
    saveHistoryIndex(s);
    EXPECT_FALSE(dir.exists(L"Tindral_history.json"));
    writeSettings("[history]\npersist_history=1\n");
    // The same store is saved again with only the setting changed, which shows that the saver
    // looks at the setting at each save.
    saveHistoryIndex(s);
    EXPECT_TRUE(dir.exists(L"Tindral_history.json"));
}

// The saver keeps the lines of the objects it wrote and takes them over for
// unchanged records: after every kind of change, one after the other on the
// same history, the file must still be exactly the whole writer's text.
TEST_F(IndexFilesTest, RepeatedHistorySavesWriteTheWholeWritersBytes) {
    using Change = void (*)(std::vector<HistoryEntry>&);
    // The steps build on each other and their order matters. The list starts with 40 entries and
    // has 41, 40 and 41 after the three insertions, enough for the fixed indexes up to 8. Removing
    // from the middle leaves 38. The reused identifier gives two neighbours the same number with
    // different fields, so a kept line found by identifier alone would be the wrong one.
    const struct {
        const char* what;
        Change change;
    } changes[] = {
        {"nothing", [](std::vector<HistoryEntry>&) {}},
        {"new entry at the front", [](std::vector<HistoryEntry>& h) { h.insert(h.begin(), historyEntry(100, L"new.exe", 3, 1)); }},
        {"two new entries at the front, the oldest cut off", [](std::vector<HistoryEntry>& h) {
             h.insert(h.begin(), {historyEntry(102, L"b.exe", 1, 1), historyEntry(101, L"a.exe", 1, 1)});
             // Two come in and three go, so the list both shifts and loses its end in one save.
             h.resize(h.size() - 3);
         }},
        {"new entry at the front and an older one changed", [](std::vector<HistoryEntry>& h) {
             h.insert(h.begin(), historyEntry(103, L"c.exe", 1, 1));
             // Changes the last entry as well as the first, so a saver that checked only the front
             // would write an outdated line here.
             h.back().chars = 77;
         }},
        {"time", [](std::vector<HistoryEntry>& h) { h[3].time = newYearsEve; }},
        {"source", [](std::vector<HistoryEntry>& h) { h[4].source = L"Caf\x00e9\xD83D\xDE00\xD800.exe"; }},
        {"source path", [](std::vector<HistoryEntry>& h) { h[5].sourcePath = L"C:\\a\"b\".exe"; }},
        {"chars", [](std::vector<HistoryEntry>& h) { h[6].chars = 4294967295u; }},
        {"lines", [](std::vector<HistoryEntry>& h) { h[6].lines = 0; }},
        {"edit mark", [](std::vector<HistoryEntry>& h) {
             // Three fields change together here; the next two steps change the distance and the
             // time singly, so each must be noticed by itself.
             h[7].edited = true;
             h[7].editedTime = newYearsEve;
             h[7].dist = 2;
         }},
        {"edit distance", [](std::vector<HistoryEntry>& h) { h[7].dist = 3; }},
        {"edit time", [](std::vector<HistoryEntry>& h) { h[7].editedTime = leapDay; }},
        {"path flag", [](std::vector<HistoryEntry>& h) { h[8].pathResolved = true; }},
        {"path format", [](std::vector<HistoryEntry>& h) { h[8].resolvedFormat = 4; }},
        {"entries removed in the middle", [](std::vector<HistoryEntry>& h) { h.erase(h.begin() + 2, h.begin() + 5); }},
        {"last entry moved to the front", [](std::vector<HistoryEntry>& h) { std::rotate(h.begin(), h.end() - 1, h.end()); }},
        {"order reversed", [](std::vector<HistoryEntry>& h) { std::reverse(h.begin(), h.end()); }},
        {"an identifier reused with other fields", [](std::vector<HistoryEntry>& h) { h[1] = historyEntry(h[0].id, L"x", 1, 1); }},
        {"all entries new", [](std::vector<HistoryEntry>& h) {
             // New identifiers throughout, so none of the kept lines may be used again.
             for (auto& e : h) e = historyEntry(e.id + 1000, L"other.exe", 9, 9);
         }},
        {"emptied", [](std::vector<HistoryEntry>& h) { h.clear(); }},
        {"one entry again", [](std::vector<HistoryEntry>& h) { h.push_back(historyEntry(5, L"a.exe", 1, 1)); }},
    };
    EntryStore s;
    // Newest first with identifiers 40 down to 1. The sources repeat among three names, so many
    // records share a source and differ in other fields.
    for (uint32_t id = 40; id > 0; --id) s.history.push_back(historyEntry(id, L"app" + std::to_wstring(id % 3), id, 1));
    for (const auto& step : changes) {
        step.change(s.history);
        saveHistoryIndex(s);
        // The expected text is built afresh from the list each time, so a kept line that no longer
        // fits its record shows up as a difference in bytes.
        EXPECT_EQ(bytesOf(L"Tindral_history.json"), toUtf8(historyIndexText(s.history))) << "after: " << step.what;
    }
}

TEST_F(IndexFilesTest, MissingRandomAndTruncatedFilesLoadWhatIsReadable) {
    // None of the files exists yet, and each loader must answer with an empty list.
    EXPECT_TRUE(loadHistoryIndex().empty());
    EXPECT_TRUE(loadStickyIndex().empty());
    EXPECT_TRUE(loadTextBlockIndex().empty());
    EXPECT_TRUE(loadScreenshotIndex().empty());
    EXPECT_TRUE(loadCategories().empty());

    // Random bytes (invalid UTF-8 included) around two readable objects.
    std::string noise;
    uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        // A fixed start value gives the same noise in every run. The top byte is used because the
        // low bits of such a generator repeat after short periods. Unsigned overflow wraps by
        // definition.
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    // Carries keys for several kinds of index at once, so that one text can serve all four
    // loaders.
    const std::string object = "{\"id\":77,\"time\":\"2024-02-29T13:05:09\",\"name\":\"n\",\"source\":\"s\"}";
    // One copy lies between two stretches of noise, the other ends the file.
    const std::string file = noise.substr(0, 100000) + object + noise.substr(100000) + object;
    for (const wchar_t* name : {L"Tindral_history.json", L"Tindral_sticky.json", L"Tindral_textbaustein.json",
                                L"Tindral_screenshots.json"}) {
        ASSERT_TRUE(dir.writeBytes(name, file));
    }
    // The first copy runs up to the noise behind it, the second to the end:
    // both keep their keys.
    auto history = loadHistoryIndex();
    // The same identifier twice: the loader does not sort out duplicates.
    ASSERT_EQ(idsOf(history), (std::vector<uint32_t>{77, 77}));
    EXPECT_EQ(history[0].source, L"s");
    EXPECT_EQ(idsOf(loadStickyIndex()), (std::vector<uint32_t>{77, 77}));
    EXPECT_EQ(idsOf(loadTextBlockIndex()), (std::vector<uint32_t>{77, 77}));
    EXPECT_EQ(idsOf(loadScreenshotIndex()), (std::vector<uint32_t>{77, 77}));

    // A file cut off in the middle of its last object.
    EntryStore s;
    s.history = {historyEntry(3, L"a", 1, 1), historyEntry(2, L"b", 1, 1), historyEntry(1, L"c", 1, 1)};
    saveHistoryIndex(s);
    std::string whole = bytesOf(L"Tindral_history.json");
    // The search text has 8 characters, so the cut leaves two digits of the year in the last
    // object. That object is lost, while the two complete ones before it stay readable.
    const size_t cut = whole.rfind("\"time\":\"") + 10;
    ASSERT_TRUE(dir.writeBytes(L"Tindral_history.json", whole.substr(0, cut)));
    EXPECT_EQ(idsOf(loadHistoryIndex()), (std::vector<uint32_t>{3, 2}));
}

// What the load may overwrite: a missing index and a well-formed one, never
// one that exists and yields nothing.
TEST_F(IndexFilesTest, AnIndexThatExistsButYieldsNothingIsUnreadable) {
    const std::string object = "{\"id\":7,\"time\":\"2024-02-29T13:05:09\",\"name\":\"n\",\"category\":\"A\"}";
    // What a saver writes for an empty collection. This framing is what separates an index that is
    // rightly empty from one whose content is lost.
    const std::string framing = "{\n\"entries\": [\n\n]\n}\n";
    const struct {
        const char* name;
        std::optional<std::string> bytes;  // nothing: no file
        // Missing and Read allow a later save to replace the file; Unreadable must prevent that,
        // since the file may still hold records.
        FileReadState state;
        size_t objects;
    } cases[] = {
        {"missing", std::nullopt, FileReadState::Missing, 0},
        {"one object", "{\n\"entries\": [\n" + object + "\n]\n}\n", FileReadState::Read, 1},
        {"empty collection", framing, FileReadState::Read, 0},
        {"one object in damage", std::string(300, '\0') + object + "\xFF\xFE", FileReadState::Read, 1},
        {"saved in UTF-16 by an editor", utf16Bytes("{\n\"entries\": [\n" + object + "\n]\n}\n"),
         FileReadState::Unreadable, 0},
        {"zeros after a power cut", std::string(4096, '\0'), FileReadState::Unreadable, 0},
        {"no bytes", std::string(), FileReadState::Unreadable, 0},
        {"objects without an identifier", "{\"entries\": [{\"time\":\"x\"}]}", FileReadState::Unreadable, 0},
    };
    for (const auto& c : cases) {
        for (const wchar_t* name : {L"Tindral_history.json", L"Tindral_sticky.json", L"Tindral_textbaustein.json",
                                    L"Tindral_screenshots.json"}) {
            // Removes what the case before left behind; without this the case with no file would
            // find one.
            DeleteFileW(dir.file(name).c_str());
            if (c.bytes) {
                ASSERT_TRUE(dir.writeBytes(name, *c.bytes));
            }
        }
        // All four kinds are read for each case because the same rule has to hold for each of
        // them.
        const auto history = readHistoryIndexFile();
        const auto sticky = readStickyIndexFile();
        const auto blocks = readTextBlockIndexFile();
        const auto shots = readScreenshotIndexFile();
        EXPECT_EQ(history.state, c.state) << c.name;
        EXPECT_EQ(sticky.state, c.state) << c.name;
        EXPECT_EQ(blocks.state, c.state) << c.name;
        EXPECT_EQ(shots.state, c.state) << c.name;
        EXPECT_EQ(history.objects.size(), c.objects) << c.name;
        EXPECT_EQ(sticky.objects.size(), c.objects) << c.name;
        EXPECT_EQ(blocks.objects.size(), c.objects) << c.name;
        EXPECT_EQ(shots.objects.size(), c.objects) << c.name;
    }

    // A file another program holds open without sharing is there but unread.
    ASSERT_TRUE(dir.writeBytes(L"Tindral_sticky.json", framing));
    // The content just written is well-formed, so only the refused sharing can make the result
    // Unreadable. The handle is closed when the test body ends, before the fixture is torn down.
    UniqueFile lock(CreateFileW(dir.file(L"Tindral_sticky.json").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock);
    EXPECT_EQ(readStickyIndexFile().state, FileReadState::Unreadable);
}

TEST_F(IndexFilesTest, AnEmptyCategoriesFileIsAnEmptyListButNotOneInUtf16) {
    // Unlike an index, this file has no framing: saving an empty list leaves zero bytes, so a file
    // without bytes is a valid empty list here. Zero bytes in an index count as unreadable.
    const struct {
        const char* name;
        std::optional<std::string> bytes;
        FileReadState state;
        std::vector<std::wstring> names;
    } cases[] = {
        {"missing", std::nullopt, FileReadState::Missing, {}},
        {"no bytes", std::string(), FileReadState::Read, {}},
        {"two names", "Work\r\nHome/Sub\r\n", FileReadState::Read, {L"Work", L"Home/Sub"}},
        {"saved in UTF-16 by an editor", utf16Bytes("Work\r\n"), FileReadState::Unreadable, {}},
        {"zeros after a power cut", std::string(512, '\0'), FileReadState::Unreadable, {}},
    };
    for (const auto& c : cases) {
        // Each case starts without a file, so that an earlier one cannot supply names.
        DeleteFileW(dir.file(L"Tindral_sticky_categories.txt").c_str());
        if (c.bytes) {
            ASSERT_TRUE(dir.writeBytes(L"Tindral_sticky_categories.txt", *c.bytes));
        }
        const CategoriesFileRead read = readCategoriesFile();
        // State and names are checked separately because an empty list alone does not tell a
        // missing or unreadable file from an empty one.
        EXPECT_EQ(read.state, c.state) << c.name;
        EXPECT_EQ(read.names, c.names) << c.name;
    }
}

}  // namespace
