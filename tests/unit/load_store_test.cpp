// The start-up load: joining index objects with their entry files, the
// identifiers handed out next, and the repairs written back.
#include "unit/store_folder_fixture.h"
#include "support/store_files.h"
#include "wfx/store/index_files.h"
#include "wfx/store/load_store.h"
#include "wfx/store/storage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string T = "2024-01-15T10:20:30";
const std::string T2 = "2024-01-16T08:00:00";
const std::string emptyIndex = framedIndex({});

template <typename Records>
std::vector<uint32_t> idsOf(const Records& records) {
    std::vector<uint32_t> ids;
    for (const auto& r : records) ids.push_back(r.id);
    return ids;
}

class LoadStoreTest : public StoreFolderTest {
protected:
    void put(const std::wstring& relative, const std::string& bytes) { ASSERT_TRUE(dir.writeBytes(relative, bytes)); }
    void putText(const std::wstring& relative, const std::wstring& text) { put(relative, utf16EntryFile(text)); }
    // Loads into the test's store, noting the time around it.
    void load() {
        GetSystemTimeAsFileTime(&before);
        loadStore(s);
        GetSystemTimeAsFileTime(&after);
    }
    bool isNow(const FILETIME& t) const { return ticks(t) >= ticks(before) && ticks(t) <= ticks(after); }

    EntryStore s;
    FILETIME before{}, after{};
};

// ---- history ----------------------------------------------------------------------

TEST_F(LoadStoreTest, HistoryKeepsFileOrderAndDropsObjectsWithoutText) {
    const std::string index = framedIndex({
        "{\"id\":5,\"time\":\"" + T +
            "\",\"source\":\"a.exe\",\"chars\":999,\"lines\":7,\"sourcePath\":\"C:\\a.exe\","
            "\"edited\":1,\"editedTime\":\"" +
            T2 + "\",\"dist\":3,\"pathResolved\":1,\"resolvedFormat\":2}",
        "{\"id\":3,\"time\":\"" + T + "\",\"source\":\"missing.exe\"}",
        "{\"id\":9,\"time\":\"" + T + "\",\"source\":\"empty.exe\"}",
        "{\"id\":4,\"time\":\"broken\",\"source\":\"b.exe\",\"chars\":2,\"lines\":1,\"edited\":1,"
        "\"editedTime\":\"2023-02-29T00:00:00\",\"dist\":5}",
    });
    put(L"Tindral_history.json", index);
    putText(L"history\\5.scrap", L"five");
    putText(L"history\\9.scrap", L"");  // signature only: no content
    putText(L"history\\4.scrap", L"fo\r\nur");
    putText(L"history\\77.scrap", L"not in the index");

    load();

    ASSERT_EQ(idsOf(s.history), (std::vector<uint32_t>{5, 4}));
    const HistoryEntry& a = s.history[0];
    EXPECT_EQ(a.text, L"five");
    EXPECT_EQ(ticks(a.time), ticks(localTime(2024, 1, 15, 10, 20, 30)));
    EXPECT_EQ(a.source, L"a.exe");
    EXPECT_EQ(a.sourcePath, L"C:\\a.exe");
    EXPECT_EQ(a.chars, 999u);  // taken from the index, not counted again
    EXPECT_EQ(a.lines, 7u);
    EXPECT_TRUE(a.edited);
    EXPECT_EQ(ticks(a.editedTime), ticks(localTime(2024, 1, 16, 8, 0, 0)));
    EXPECT_EQ(a.dist, 3u);
    EXPECT_TRUE(a.pathResolved);
    EXPECT_EQ(a.resolvedFormat, 2u);
    const HistoryEntry& b = s.history[1];
    EXPECT_EQ(b.text, L"fo\r\nur");
    EXPECT_TRUE(isNow(b.time));  // unreadable time
    EXPECT_FALSE(b.edited);      // unreadable edit time
    EXPECT_EQ(b.chars, 2u);

    EXPECT_EQ(s.nextId, 6u);  // above the largest loaded, not the dropped 9
    EXPECT_EQ(bytesOf(L"Tindral_history.json"), index);  // not rewritten
    EXPECT_EQ(dir.list(L"history"), (std::vector<std::wstring>{L"4.scrap", L"5.scrap", L"77.scrap", L"9.scrap"}));
}

TEST_F(LoadStoreTest, HistoryIsNotCappedAtLoad) {
    writeSettings("[history]\nmax_entries=100\n");
    std::vector<std::string> objects;
    for (uint32_t id = 150; id >= 1; --id) {
        objects.push_back("{\"id\":" + std::to_string(id) + ",\"time\":\"" + T + "\",\"source\":\"x\"}");
        putText(L"history\\" + std::to_wstring(id) + L".scrap", L"t" + std::to_wstring(id));
    }
    put(L"Tindral_history.json", framedIndex(objects));
    load();
    ASSERT_EQ(s.history.size(), 150u);
    EXPECT_EQ(s.history.front().text, L"t150");
    EXPECT_EQ(s.history.back().text, L"t1");
    EXPECT_EQ(s.nextId, 151u);
}

TEST_F(LoadStoreTest, UnpersistedHistoryStaysOnDiskAndOtherIdentifiersCount) {
    writeSettings("[history]\npersist_history=0\n");
    const std::string history = framedIndex({"{\"id\":50,\"time\":\"" + T + "\",\"source\":\"x\"}"});
    put(L"Tindral_history.json", history);
    putText(L"history\\50.scrap", L"old");
    load();
    EXPECT_TRUE(s.history.empty());
    EXPECT_EQ(s.nextId, 1u);  // nothing else loaded
    EXPECT_EQ(bytesOf(L"Tindral_history.json"), history);
    EXPECT_EQ(bytesOf(L"history\\50.scrap"), utf16EntryFile(L"old"));

    EntryStore again;
    put(L"Tindral_sticky.json", framedIndex({"{\"id\":7,\"category\":\"A\",\"time\":\"" + T + "\",\"source\":\"x\"}"}));
    putText(L"sticky\\7.scrap", L"pinned");
    loadStore(again);
    EXPECT_TRUE(again.history.empty());
    EXPECT_EQ(again.nextId, 8u);
}

TEST_F(LoadStoreTest, NextIdentifierIsAboveEveryLoadedOne) {
    struct Case {
        uint32_t history, sticky, block, shot;
        uint32_t expected;
    };
    const Case cases[] = {
        {4, 10, 30, 20, 31},
        {100, 10, 30, 20, 101},
        {4, 10, 3, 60, 61},
        {1, 90, 3, 2, 91},
    };
    auto object = [](uint32_t id, const char* more) {
        return "{\"id\":" + std::to_string(id) + ",\"time\":\"" + T + "\"" + more + "}";
    };
    for (const Case& c : cases) {
        TempFolder folder;  // one store per case
        setPluginFolderForTesting(folder.path() + L"\\");
        auto id = [](uint32_t n) { return std::to_wstring(n); };
        folder.writeBytes(L"Tindral_history.json", framedIndex({object(c.history, "")}));
        folder.writeBytes(L"history\\" + id(c.history) + L".scrap", utf16EntryFile(L"h"));
        // A pinned object without its file does not count.
        folder.writeBytes(L"Tindral_sticky.json",
                          framedIndex({object(c.sticky, ",\"category\":\"A\""), object(500, "")}));
        folder.writeBytes(L"sticky\\" + id(c.sticky) + L".scrap", utf16EntryFile(L"s"));
        folder.writeBytes(L"Tindral_textbaustein.json", framedIndex({object(c.block, ",\"name\":\"n\"")}));
        folder.writeBytes(L"textbaustein\\" + id(c.block) + L".scrap", utf16EntryFile(L"b"));
        folder.writeBytes(L"Tindral_screenshots.json", framedIndex({object(c.shot, ",\"size\":2")}));
        folder.writeBytes(L"screenshots\\" + id(c.shot) + L".bmp", "BM");
        EntryStore fresh;
        loadStore(fresh);
        EXPECT_EQ(fresh.nextId, c.expected) << c.history << " " << c.sticky << " " << c.block << " " << c.shot;
        EXPECT_EQ(allocateId(fresh), c.expected);
        EXPECT_EQ(fresh.nextId, c.expected + 1);
    }
    setPluginFolderForTesting(dir.path() + L"\\");
}

TEST_F(LoadStoreTest, HighestIdentifierDoesNotWrapTheCounter) {
    // 4294967296 reads as 4294967295, which leaves nothing above it; handing
    // out 0, 1, 2, ... next would overwrite entry 2's file.
    put(L"Tindral_history.json", framedIndex({"{\"id\":4294967296,\"time\":\"" + T + "\",\"source\":\"x\"}",
                                              "{\"id\":2,\"time\":\"" + T + "\",\"source\":\"x\"}"}));
    putText(L"history\\4294967295.scrap", L"top");
    putText(L"history\\2.scrap", L"two");
    load();
    EXPECT_EQ(idsOf(s.history), (std::vector<uint32_t>{4294967295u, 2}));
    EXPECT_EQ(s.nextId, 3u);

    // The same when the highest identifier is the last one loaded.
    put(L"Tindral_sticky.json", framedIndex({"{\"id\":7,\"category\":\"A\",\"time\":\"" + T + "\"}"}));
    putText(L"sticky\\7.scrap", L"seven");
    put(L"Tindral_screenshots.json", framedIndex({"{\"id\":4294967295,\"time\":\"" + T + "\",\"size\":2}"}));
    put(L"screenshots\\4294967295.bmp", "BM");
    EntryStore again;
    loadStore(again);
    EXPECT_EQ(again.nextId, 8u);
}

TEST_F(LoadStoreTest, EmptyFolderGivesAnEmptyStoreAndAnEmptyPinnedIndex) {
    load();
    EXPECT_TRUE(s.history.empty());
    EXPECT_TRUE(s.sticky.empty());
    EXPECT_TRUE(s.textbaustein.empty());
    EXPECT_TRUE(s.screenshots.empty());
    EXPECT_TRUE(s.categories.empty());
    EXPECT_EQ(s.nextId, 1u);
    EXPECT_EQ(bytesOf(L"Tindral_sticky.json"), emptyIndex);
    for (const wchar_t* absent : {L"Tindral_history.json", L"Tindral_textbaustein.json", L"Tindral_screenshots.json",
                                  L"Tindral_sticky_categories.txt"}) {
        EXPECT_FALSE(dir.exists(absent)) << toUtf8(absent);
    }
}

// ---- pinned entries -------------------------------------------------------------

TEST_F(LoadStoreTest, PinnedEntriesAreRepairedAndTheirIndexRewritten) {
    put(L"Tindral_sticky_categories.txt", "Work\r\nWork\r\nEmpty\r\n");
    put(L"Tindral_sticky.json",
        framedIndex({
            "{\"id\":1,\"category\":\"Work\",\"time\":\"" + T +
                "\",\"source\":\"a.exe\",\"comment\":\"from index\",\"extra\":5}",
            "{\"id\":2,\"category\":\"\",\"time\":\"" + T + "\",\"source\":\"b.exe\",\"sourcePath\":\"C:\\b.exe\"}",
            "{\"id\":3,\"category\":\"Gone\",\"time\":\"" + T + "\",\"source\":\"c.exe\"}",
            "{\"id\":4,\"category\":\"New/Sub\",\"time\":\"" + T +
                "\",\"source\":\"d.exe\",\"edited\":1,\"editedTime\":\"" + T2 + "\",\"dist\":6,\"comment\":\"stale\"}",
            "{\"id\":5,\"time\":\"" + T + "\",\"source\":\"e.exe\",\"edited\":1}",
        }));
    putText(L"sticky\\1.scrap", L"one");
    putText(L"sticky\\2.scrap", L"two");
    putText(L"sticky\\4.scrap", L"four");
    putText(L"sticky\\4.comment", L"kept");
    putText(L"sticky\\5.scrap", L"five");

    load();

    ASSERT_EQ(idsOf(s.sticky), (std::vector<uint32_t>{1, 2, 4, 5}));
    std::vector<std::wstring> categories, comments, texts;
    for (const StickyEntry& e : s.sticky) {
        categories.push_back(e.category);
        comments.push_back(e.comment);
        texts.push_back(e.text);
    }
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"one", L"two", L"four", L"five"}));
    EXPECT_EQ(categories, (std::vector<std::wstring>{L"Work", L"Unsortiert", L"New/Sub", L"Unsortiert"}));
    EXPECT_EQ(comments, (std::vector<std::wstring>{L"from index", L"", L"kept", L""}));
    EXPECT_EQ(s.sticky[1].sourcePath, L"C:\\b.exe");
    EXPECT_TRUE(s.sticky[2].edited);
    EXPECT_EQ(ticks(s.sticky[2].editedTime), ticks(localTime(2024, 1, 16, 8, 0, 0)));
    EXPECT_EQ(s.sticky[2].dist, 6u);
    EXPECT_FALSE(s.sticky[3].edited);  // flag without a time
    EXPECT_EQ(s.nextId, 6u);

    // The dropped category "Gone" is not added; new ones are, duplicates stay.
    const std::vector<std::wstring> expectedCategories = {L"Work", L"Work", L"Empty", L"Unsortiert", L"New/Sub"};
    EXPECT_EQ(s.categories, expectedCategories);
    EXPECT_EQ(bytesOf(L"Tindral_sticky_categories.txt"), "Work\r\nWork\r\nEmpty\r\nUnsortiert\r\nNew/Sub\r\n");
    // The comment that stood only in the index moved into its file; the file wins over the index.
    EXPECT_EQ(bytesOf(L"sticky\\1.comment"), utf16EntryFile(L"from index"));
    EXPECT_EQ(bytesOf(L"sticky\\4.comment"), utf16EntryFile(L"kept"));
    EXPECT_FALSE(dir.exists(L"sticky\\2.comment"));
    EXPECT_EQ(bytesOf(L"Tindral_sticky.json"),
              framedIndex({
                  "{\"id\":1,\"category\":\"Work\",\"time\":\"" + T + "\",\"source\":\"a.exe\"}",
                  "{\"id\":2,\"category\":\"Unsortiert\",\"time\":\"" + T +
                      "\",\"source\":\"b.exe\",\"sourcePath\":\"C:\\b.exe\"}",
                  "{\"id\":4,\"category\":\"New/Sub\",\"time\":\"" + T +
                      "\",\"source\":\"d.exe\",\"edited\":1,\"editedTime\":\"" + T2 + "\",\"dist\":6}",
                  "{\"id\":5,\"category\":\"Unsortiert\",\"time\":\"" + T + "\",\"source\":\"e.exe\"}",
              }));
}

TEST_F(LoadStoreTest, EmptyCategoryTakesTheConfiguredDefault) {
    writeSettings("[sticky]\ndefault_category =  Inbox  ; my own\n");
    put(L"Tindral_sticky.json", framedIndex({"{\"id\":1,\"category\":\"\",\"time\":\"" + T + "\",\"source\":\"a\"}"}));
    putText(L"sticky\\1.scrap", L"x");
    load();
    ASSERT_EQ(s.sticky.size(), 1u);
    EXPECT_EQ(s.sticky[0].category, L"Inbox");
    EXPECT_EQ(s.categories, std::vector<std::wstring>{L"Inbox"});
    EXPECT_EQ(bytesOf(L"Tindral_sticky_categories.txt"), "Inbox\r\n");
}

TEST_F(LoadStoreTest, CategoriesFileIsLeftAloneWhenNoCategoryIsNew) {
    put(L"Tindral_sticky_categories.txt", "Work\nOther");
    const std::string object = "{\"id\":1,\"category\":\"Work\",\"time\":\"" + T + "\",\"source\":\"a\"}";
    put(L"Tindral_sticky.json", "[" + object.substr(0, object.size() - 1) + ",\"unknown\":1}]");
    putText(L"sticky\\1.scrap", L"x");
    load();
    EXPECT_EQ(s.categories, (std::vector<std::wstring>{L"Work", L"Other"}));
    EXPECT_EQ(bytesOf(L"Tindral_sticky_categories.txt"), "Work\nOther");
    // The pinned index is rewritten at every start, even with nothing to repair.
    EXPECT_EQ(bytesOf(L"Tindral_sticky.json"), framedIndex({object}));
}

TEST_F(LoadStoreTest, PinnedEntryWithoutTextVanishesFromTheIndex) {
    put(L"Tindral_sticky.json", framedIndex({"{\"id\":3,\"category\":\"A\",\"time\":\"" + T + "\",\"source\":\"a\"}"}));
    putText(L"sticky\\3.comment", L"orphaned comment");
    load();
    EXPECT_TRUE(s.sticky.empty());
    EXPECT_EQ(bytesOf(L"Tindral_sticky.json"), emptyIndex);
    EXPECT_TRUE(s.categories.empty());
}

// ---- text blocks -------------------------------------------------------------------

TEST_F(LoadStoreTest, TextBlocksKeepTheirIndexUnlessACommentMoved) {
    const std::string greeting =
        "{\"id\":1,\"name\":\"Greeting\",\"time\":\"" + T + "\",\"fragments\":2,\"entwurf\":0,\"appendStart\":3,\"appendEnd\":9}";
    const std::string index = framedIndex({
        greeting,
        "{\"id\":2,\"name\":\"Lost\",\"time\":\"" + T + "\"}",
        "{\"id\":3,\"name\":\"Sig\",\"time\":\"" + T + "\",\"comment\":\"stale\"}",
    });
    put(L"Tindral_textbaustein.json", index);
    putText(L"textbaustein\\1.scrap", L"Hi\r\n\r\nthere");
    putText(L"textbaustein\\3.scrap", L"--");
    putText(L"textbaustein\\3.comment", L"kept");
    load();
    ASSERT_EQ(idsOf(s.textbaustein), (std::vector<uint32_t>{1, 3}));
    const TextBlock& g = s.textbaustein[0];
    EXPECT_EQ(g.name, L"Greeting");
    EXPECT_EQ(g.text, L"Hi\r\n\r\nthere");
    EXPECT_EQ(g.fragments, 2u);
    EXPECT_FALSE(g.entwurf);
    EXPECT_EQ(g.appendStart, 3u);
    EXPECT_EQ(g.appendEnd, 9u);
    EXPECT_EQ(ticks(g.time), ticks(localTime(2024, 1, 15, 10, 20, 30)));
    EXPECT_TRUE(s.textbaustein[1].entwurf);
    EXPECT_EQ(s.textbaustein[1].comment, L"kept");
    EXPECT_EQ(bytesOf(L"Tindral_textbaustein.json"), index);  // "Lost" stays until the next save

    put(L"Tindral_textbaustein.json",
        framedIndex({greeting, "{\"id\":2,\"name\":\"Lost\",\"time\":\"" + T + "\"}",
                     "{\"id\":4,\"name\":\"Old\",\"time\":\"" + T + "\",\"comment\":\"moved\"}"}));
    putText(L"textbaustein\\4.scrap", L"old block");
    EntryStore again;
    loadStore(again);
    ASSERT_EQ(idsOf(again.textbaustein), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(again.textbaustein[1].comment, L"moved");
    EXPECT_EQ(bytesOf(L"textbaustein\\4.comment"), utf16EntryFile(L"moved"));
    EXPECT_EQ(
        bytesOf(L"Tindral_textbaustein.json"),
        framedIndex({greeting, "{\"id\":4,\"name\":\"Old\",\"time\":\"" + T + "\",\"fragments\":0,\"entwurf\":1}"}));
}

// ---- screenshots -------------------------------------------------------------------

TEST_F(LoadStoreTest, ScreenshotsNeedTheirImageAndLeaveCategoriesAlone) {
    const std::string index = framedIndex({
        "{\"id\":5,\"time\":\"" + T +
            "\",\"source\":\"s.exe\",\"size\":1234,\"sourcePath\":\"C:\\s.exe\",\"category\":\"Shots\"}",
        "{\"id\":6,\"time\":\"" + T + "\",\"source\":\"s.exe\",\"size\":10}",
        "{\"id\":7,\"time\":\"bad\",\"source\":\"s.exe\",\"size\":3}",
    });
    put(L"Tindral_screenshots.json", index);
    put(L"screenshots\\5.bmp", "BM....");
    put(L"screenshots\\7.bmp", "BM");
    load();
    ASSERT_EQ(idsOf(s.screenshots), (std::vector<uint32_t>{5, 7}));
    const ScreenshotEntry& a = s.screenshots[0];
    EXPECT_EQ(a.size, 1234u);  // from the index, not the file
    EXPECT_EQ(a.source, L"s.exe");
    EXPECT_EQ(a.sourcePath, L"C:\\s.exe");
    EXPECT_EQ(a.category, L"Shots");
    EXPECT_EQ(a.contentHash, 0u);
    EXPECT_EQ(ticks(a.time), ticks(localTime(2024, 1, 15, 10, 20, 30)));
    EXPECT_TRUE(isNow(s.screenshots[1].time));
    EXPECT_TRUE(s.categories.empty());
    EXPECT_FALSE(dir.exists(L"Tindral_sticky_categories.txt"));
    EXPECT_EQ(bytesOf(L"Tindral_screenshots.json"), index);
    EXPECT_EQ(s.nextId, 8u);
}

// ---- across the collections -----------------------------------------------------------

TEST_F(LoadStoreTest, TwoObjectsWithTheSameIdAreBothLoaded) {
    auto twice = [](const std::string& object) { return framedIndex({object, object}); };
    put(L"Tindral_history.json", twice("{\"id\":2,\"time\":\"" + T + "\",\"source\":\"h\"}"));
    put(L"Tindral_sticky.json", twice("{\"id\":2,\"category\":\"A\",\"time\":\"" + T + "\",\"source\":\"s\"}"));
    put(L"Tindral_textbaustein.json", twice("{\"id\":2,\"name\":\"n\",\"time\":\"" + T + "\"}"));
    put(L"Tindral_screenshots.json", twice("{\"id\":2,\"time\":\"" + T + "\",\"size\":1}"));
    putText(L"history\\2.scrap", L"h");
    putText(L"sticky\\2.scrap", L"s");
    putText(L"textbaustein\\2.scrap", L"t");
    put(L"screenshots\\2.bmp", "BM");
    load();
    EXPECT_EQ(idsOf(s.history), (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(idsOf(s.sticky), (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(idsOf(s.textbaustein), (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(idsOf(s.screenshots), (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(s.categories, std::vector<std::wstring>{L"A"});
    EXPECT_EQ(s.nextId, 3u);
}

TEST_F(LoadStoreTest, UnreadableTimesOfPinnedEntriesAndTextBlocksBecomeNow) {
    put(L"Tindral_sticky.json",
        framedIndex({"{\"id\":1,\"category\":\"A\",\"time\":\"2024-99-01T00:00:00\",\"source\":\"s\",\"edited\":1,"
                     "\"editedTime\":\"later\",\"dist\":4}"}));
    put(L"Tindral_textbaustein.json", framedIndex({"{\"id\":2,\"name\":\"n\",\"time\":\"\"}"}));
    putText(L"sticky\\1.scrap", L"s");
    putText(L"textbaustein\\2.scrap", L"t");
    load();
    ASSERT_EQ(s.sticky.size(), 1u);
    ASSERT_EQ(s.textbaustein.size(), 1u);
    EXPECT_TRUE(isNow(s.sticky[0].time));
    EXPECT_FALSE(s.sticky[0].edited);
    EXPECT_TRUE(isNow(s.textbaustein[0].time));
    // The repaired time is what the rewritten pinned index now holds.
    auto reread = loadStickyIndex();
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_EQ(reread[0].time, formatIndexTime(s.sticky[0].time));
    EXPECT_FALSE(reread[0].edited);
}

}  // namespace
