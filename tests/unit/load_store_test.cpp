// The start-up load: joining index objects with their entry files, the
// identifiers handed out next, and the repairs written back.
#include "unit/store_folder_fixture.h"
#include "support/store_files.h"
#include "wfx/store/index_files.h"
#include "wfx/store/load_store.h"
#include "wfx/store/storage.h"
#include "shared/win_handles.h"
#include "shared/text_files.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// Index times carry no zone; the tests expect them to be read as local time.
const std::string T = "2024-01-15T10:20:30";
const std::string T2 = "2024-01-16T08:00:00";
// What the loader writes for a collection without entries, as opposed to a file that is absent.
const std::string emptyIndex = framedIndex({});

// A pinned object of the index, stored at T, with more keys behind the time.
std::string pinnedObject(uint32_t id, const std::string& category, const std::string& more = "") {
    // The extra keys are pasted in unchanged, so they must start with a comma, as in
    // ",\"source\":\"a\"". The category is not escaped either.
    return "{\"id\":" + std::to_string(id) + ",\"category\":\"" + category + "\",\"time\":\"" + T + "\"" + more + "}";
}

// Each test lays out index and entry files in the temporary folder, calls load, and then checks
// both the store in memory and the bytes left on disk. Tests that load more than once use further
// stores of their own.
class LoadStoreTest : public StoreFolderTest {
protected:
    // A failed assertion here ends only this helper; the calling test is marked as failed but runs
    // on.
    void put(const std::wstring& relative, const std::string& bytes) { ASSERT_TRUE(dir.writeBytes(relative, bytes)); }
    // Entry files and comment files are stored in this encoded form, while the index files are
    // written as plain bytes through put.
    void putText(const std::wstring& relative, const std::wstring& text) { put(relative, utf16EntryFile(text)); }
    // Loads into the test's store, noting the time around it.
    void load() {
        // The two clock readings enclose the load, so a time the loader replaces with the present
        // can be checked without knowing it exactly.
        GetSystemTimeAsFileTime(&before);
        loadStore(s);
        GetSystemTimeAsFileTime(&after);
    }
    // Both ends are included because the clock may not advance during a short load. The bounds are
    // set by load(), not by a direct call of loadStore.
    bool isNow(const FILETIME& t) const { return ticks(t) >= ticks(before) && ticks(t) <= ticks(after); }

    EntryStore s;
    FILETIME before{}, after{};
};

// ---- history ----------------------------------------------------------------------

TEST_F(LoadStoreTest, HistoryKeepsFileOrderAndDropsObjectsWithoutText) {
    // Four objects, four outcomes: 5 is complete, 3 has no entry file, 9 has a file without
    // content, and 4 has unreadable times. Only 5 and 4 may load, in that order.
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
    // The text has four characters, so 999 can come from nowhere but the index.
    EXPECT_EQ(a.chars, 999u);  // taken from the index, not counted again
    EXPECT_EQ(a.lines, 7u);
    EXPECT_TRUE(a.edited);
    EXPECT_EQ(ticks(a.editedTime), ticks(localTime(2024, 1, 16, 8, 0, 0)));
    EXPECT_EQ(a.dist, 3u);
    EXPECT_TRUE(a.pathResolved);
    EXPECT_EQ(a.resolvedFormat, 2u);
    // 2023 was no leap year, so February 29 is not a date; the edit mark is dropped although the
    // index sets it.
    const HistoryEntry& b = s.history[1];
    EXPECT_EQ(b.text, L"fo\r\nur");
    EXPECT_TRUE(isNow(b.time));  // unreadable time
    EXPECT_FALSE(b.edited);      // unreadable edit time
    EXPECT_EQ(b.chars, 2u);

    EXPECT_EQ(s.nextId, 6u);  // above the largest loaded, not the dropped 9
    EXPECT_EQ(bytesOf(L"Tindral_history.json"), index);  // not rewritten
    // Files that no loaded entry owns stay where they are: the empty 9 and the unlisted 77 are not
    // cleared away.
    EXPECT_EQ(dir.list(L"history"), (std::vector<std::wstring>{L"4.scrap", L"5.scrap", L"77.scrap", L"9.scrap"}));
}

TEST_F(LoadStoreTest, HistoryIsNotCappedAtLoad) {
    // The limit is below the 150 entries written here, so a cap applied during the load would drop
    // 50 of them.
    writeSettings("[history]\nmax_entries=100\n");
    std::vector<std::string> objects;
    // The identifiers descend, so a loader that sorted them upwards would be caught by the checks
    // of front and back.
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
    // Identifier 50 is far above all others here, so it would show in nextId if the switched-off
    // history were read after all.
    const std::string history = framedIndex({"{\"id\":50,\"time\":\"" + T + "\",\"source\":\"x\"}"});
    put(L"Tindral_history.json", history);
    putText(L"history\\50.scrap", L"old");
    load();
    EXPECT_TRUE(s.history.empty());
    EXPECT_EQ(s.nextId, 1u);  // nothing else loaded
    EXPECT_EQ(bytesOf(L"Tindral_history.json"), history);
    EXPECT_EQ(bytesOf(L"history\\50.scrap"), utf16EntryFile(L"old"));

    // A separate store, so that nothing from the first load can carry over into the second result.
    EntryStore again;
    put(L"Tindral_sticky.json", framedIndex({"{\"id\":7,\"category\":\"A\",\"time\":\"" + T + "\",\"source\":\"x\"}"}));
    putText(L"sticky\\7.scrap", L"pinned");
    loadStore(again);
    EXPECT_TRUE(again.history.empty());
    // One above the pinned 7; the history's 50 still does not raise the counter.
    EXPECT_EQ(again.nextId, 8u);
}

TEST_F(LoadStoreTest, NextIdentifierIsAboveEveryLoadedOne) {
    struct Case {
        uint32_t history, sticky, block, shot;
        uint32_t expected;
    };
    // Each case puts the largest identifier into another collection: text blocks 30, history 100,
    // screenshots 60, pinned entries 90. A collection left out of the maximum fails its own case.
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
        // The plugin folder is a process-wide setting, so each case points it at its own folder
        // before loading.
        setPluginFolderForTesting(folder.path() + L"\\");
        auto id = [](uint32_t n) { return std::to_wstring(n); };
        folder.writeBytes(L"Tindral_history.json", framedIndex({object(c.history, "")}));
        folder.writeBytes(L"history\\" + id(c.history) + L".scrap", utf16EntryFile(L"h"));
        // A pinned object without its file does not count.
        folder.writeBytes(L"Tindral_sticky.json",
                          framedIndex({object(c.sticky, ",\"category\":\"A\""), object(500, "")}));
        // Object 500 gets no file. If it counted, each case would end at 501.
        folder.writeBytes(L"sticky\\" + id(c.sticky) + L".scrap", utf16EntryFile(L"s"));
        folder.writeBytes(L"Tindral_textbaustein.json", framedIndex({object(c.block, ",\"name\":\"n\"")}));
        folder.writeBytes(L"textbaustein\\" + id(c.block) + L".scrap", utf16EntryFile(L"b"));
        folder.writeBytes(L"Tindral_screenshots.json", framedIndex({object(c.shot, ",\"size\":2")}));
        folder.writeBytes(L"screenshots\\" + id(c.shot) + L".bmp", "BM");
        EntryStore fresh;
        loadStore(fresh);
        EXPECT_EQ(fresh.nextId, c.expected) << c.history << " " << c.sticky << " " << c.block << " " << c.shot;
        EXPECT_EQ(allocateId(fresh), c.expected);
        // Handing out an identifier also moves the counter on by one.
        EXPECT_EQ(fresh.nextId, c.expected + 1);
    }
    // Points the setting back at the fixture's folder, since the folders of the loop have gone out
    // of scope.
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
    // The top identifier is passed over when the counter is set, so the next largest decides: 2
    // gives 3.
    EXPECT_EQ(s.nextId, 3u);

    // The same when the highest identifier is the last one loaded.
    put(L"Tindral_sticky.json", framedIndex({"{\"id\":7,\"category\":\"A\",\"time\":\"" + T + "\"}"}));
    putText(L"sticky\\7.scrap", L"seven");
    put(L"Tindral_screenshots.json", framedIndex({"{\"id\":4294967295,\"time\":\"" + T + "\",\"size\":2}"}));
    put(L"screenshots\\4294967295.bmp", "BM");
    // The history files from above are still in place, so this load meets the top identifier
    // twice, in the history and again in the screenshots, which are read last. The largest of the
    // others is 7, hence 8.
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
    // The pinned index is written at every load by the writer, so it appears even in a folder that
    // held nothing.
    EXPECT_EQ(bytesOf(L"Tindral_sticky.json"), emptyIndex);
    // The remaining files are written only when there is something to repair, so an empty folder
    // does not gain them.
    for (const wchar_t* absent : {L"Tindral_history.json", L"Tindral_textbaustein.json", L"Tindral_screenshots.json",
                                  L"Tindral_sticky_categories.txt"}) {
        EXPECT_FALSE(dir.exists(absent)) << toUtf8(absent);
    }
}

// ---- pinned entries -------------------------------------------------------------

TEST_F(LoadStoreTest, PinnedEntriesAreRepairedAndTheirIndexRewritten) {
    put(L"Tindral_sticky_categories.txt", "Work\r\nWork\r\nEmpty\r\n");
    // One object for each repair: 1 has its comment only in the index and an unknown key, 2 an
    // empty category, 3 no entry file, 4 an unlisted category and a comment in both places, 5 no
    // category and an edit flag without a time.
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
    // An empty category and a missing one both become "Unsortiert", the default when the settings
    // name none.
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
    // The order of the file is kept, and new names follow in the order the entries bring them:
    // entry 2 adds "Unsortiert", entry 4 "New/Sub". Entry 5 finds its category already listed. The
    // parent "New" is not added on its own.
    EXPECT_EQ(s.categories, expectedCategories);
    EXPECT_EQ(bytesOf(L"Tindral_sticky_categories.txt"), "Work\r\nWork\r\nEmpty\r\nUnsortiert\r\nNew/Sub\r\n");
    // The comment that stood only in the index moved into its file; the file wins over the index.
    EXPECT_EQ(bytesOf(L"sticky\\1.comment"), utf16EntryFile(L"from index"));
    EXPECT_EQ(bytesOf(L"sticky\\4.comment"), utf16EntryFile(L"kept"));
    EXPECT_FALSE(dir.exists(L"sticky\\2.comment"));
    // The rewritten objects lose the comment and the unknown key. The three edit keys appear only
    // for an entry that counts as edited, so entry 5 loses its flag, and an empty sourcePath is
    // left out.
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
    // The blanks around the value and the remark after the semicolon are not part of the name.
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
    // The bare line feed and the missing final line break would turn into CR LF in a rewrite, so
    // equal bytes prove that the file was not written.
    put(L"Tindral_sticky_categories.txt", "Work\nOther");
    const std::string object = "{\"id\":1,\"category\":\"Work\",\"time\":\"" + T + "\",\"source\":\"a\"}";
    // Removes the closing brace and puts an unknown key before a new one. The file therefore
    // differs from the loader's own form, and a rewrite can be seen by the key being gone.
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
    // A comment alone does not keep an entry alive; only text does.
    putText(L"sticky\\3.comment", L"orphaned comment");
    load();
    EXPECT_TRUE(s.sticky.empty());
    EXPECT_EQ(bytesOf(L"Tindral_sticky.json"), emptyIndex);
    // The category of a dropped entry is not carried over into the list.
    EXPECT_TRUE(s.categories.empty());
}

// ---- text blocks -------------------------------------------------------------------

TEST_F(LoadStoreTest, TextBlocksKeepTheirIndexUnlessACommentMoved) {
    // Written with the keys and the order the loader itself uses, so the same string also serves
    // as the expected result after a rewrite.
    const std::string greeting =
        "{\"id\":1,\"name\":\"Greeting\",\"time\":\"" + T + "\",\"fragments\":2,\"entwurf\":0,\"appendStart\":3,\"appendEnd\":9}";
    // Block 2 has no text file. Block 3 has a comment both here and in its own file, so there is
    // nothing to move and no reason to write the index.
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
    // A block whose object lacks the key counts as a draft; only an explicit 0, as in the first
    // block, clears it.
    EXPECT_TRUE(s.textbaustein[1].entwurf);
    EXPECT_EQ(s.textbaustein[1].comment, L"kept");
    EXPECT_EQ(bytesOf(L"Tindral_textbaustein.json"), index);  // "Lost" stays until the next save

    // Block 4 has its comment in the index alone. Moving it to a file makes a rewrite necessary,
    // and that rewrite also removes the lost block 2.
    put(L"Tindral_textbaustein.json",
        framedIndex({greeting, "{\"id\":2,\"name\":\"Lost\",\"time\":\"" + T + "\"}",
                     "{\"id\":4,\"name\":\"Old\",\"time\":\"" + T + "\",\"comment\":\"moved\"}"}));
    putText(L"textbaustein\\4.scrap", L"old block");
    EntryStore again;
    loadStore(again);
    ASSERT_EQ(idsOf(again.textbaustein), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(again.textbaustein[1].comment, L"moved");
    EXPECT_EQ(bytesOf(L"textbaustein\\4.comment"), utf16EntryFile(L"moved"));
    // The missing keys of block 4 are written out with their defaults, while the append range is
    // left out because it has none.
    EXPECT_EQ(
        bytesOf(L"Tindral_textbaustein.json"),
        framedIndex({greeting, "{\"id\":4,\"name\":\"Old\",\"time\":\"" + T + "\",\"fragments\":0,\"entwurf\":1}"}));
}

// ---- screenshots -------------------------------------------------------------------

TEST_F(LoadStoreTest, ScreenshotsNeedTheirImageAndLeaveCategoriesAlone) {
    // 5 is complete, 6 has no image file, and 7 has an unreadable time, which is no reason to drop
    // it.
    const std::string index = framedIndex({
        "{\"id\":5,\"time\":\"" + T +
            "\",\"source\":\"s.exe\",\"size\":1234,\"sourcePath\":\"C:\\s.exe\",\"category\":\"Shots\"}",
        "{\"id\":6,\"time\":\"" + T + "\",\"source\":\"s.exe\",\"size\":10}",
        "{\"id\":7,\"time\":\"bad\",\"source\":\"s.exe\",\"size\":3}",
    });
    put(L"Tindral_screenshots.json", index);
    // Six bytes, against the 1234 the index claims, so the check of the size shows which source is
    // used.
    put(L"screenshots\\5.bmp", "BM....");
    put(L"screenshots\\7.bmp", "BM");
    load();
    ASSERT_EQ(idsOf(s.screenshots), (std::vector<uint32_t>{5, 7}));
    const ScreenshotEntry& a = s.screenshots[0];
    EXPECT_EQ(a.size, 1234u);  // from the index, not the file
    EXPECT_EQ(a.source, L"s.exe");
    EXPECT_EQ(a.sourcePath, L"C:\\s.exe");
    EXPECT_EQ(a.category, L"Shots");
    // The load does not compute a hash from the image.
    EXPECT_EQ(a.contentHash, 0u);
    EXPECT_EQ(ticks(a.time), ticks(localTime(2024, 1, 15, 10, 20, 30)));
    EXPECT_TRUE(isNow(s.screenshots[1].time));
    // Unlike the category of a pinned entry, "Shots" is not added to the list, and so the
    // categories file is not created.
    EXPECT_TRUE(s.categories.empty());
    EXPECT_FALSE(dir.exists(L"Tindral_sticky_categories.txt"));
    EXPECT_EQ(bytesOf(L"Tindral_screenshots.json"), index);
    EXPECT_EQ(s.nextId, 8u);
}

// ---- across the collections -----------------------------------------------------------

// Two records of one identifier would share one entry file: deleting either
// would take the other's text. Only the first object of an identifier in an
// index is loaded.
TEST_F(LoadStoreTest, OnlyTheFirstObjectOfAnIdentifierLoads) {
    // Builds an index of three objects: the given one, one with identifier 3, and a copy of the
    // first with "first" changed to "other". The given object must contain the word "first",
    // otherwise replace throws because find returned npos.
    auto twice = [](const std::string& object) {
        std::string second = object;
        second.replace(second.find("first"), 5, "other");
        return framedIndex({object, "{\"id\":3,\"time\":\"" + T + "\",\"name\":\"n\",\"source\":\"three\"}", second});
    };
    put(L"Tindral_history.json", twice("{\"id\":2,\"time\":\"" + T + "\",\"source\":\"first\"}"));
    put(L"Tindral_sticky.json", twice("{\"id\":2,\"category\":\"A\",\"time\":\"" + T + "\",\"source\":\"first\"}"));
    put(L"Tindral_textbaustein.json", twice("{\"id\":2,\"name\":\"first\",\"time\":\"" + T + "\"}"));
    put(L"Tindral_screenshots.json", twice("{\"id\":2,\"time\":\"" + T + "\",\"size\":1,\"source\":\"first\"}"));
    // Both records of identifier 2 find this text, so the second cannot be dropped for want of a
    // file.
    for (const wchar_t* folder : {L"history\\", L"sticky\\", L"textbaustein\\"}) {
        putText(std::wstring(folder) + L"2.scrap", L"two");
        putText(std::wstring(folder) + L"3.scrap", L"three");
    }
    put(L"screenshots\\2.bmp", "BM");
    put(L"screenshots\\3.bmp", "BM");
    load();
    EXPECT_EQ(idsOf(s.history), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(idsOf(s.sticky), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(idsOf(s.textbaustein), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(idsOf(s.screenshots), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(s.history[0].source, L"first");
    EXPECT_EQ(s.sticky[0].source, L"first");
    EXPECT_EQ(s.textbaustein[0].name, L"first");
    EXPECT_EQ(s.screenshots[0].source, L"first");
    // The pinned index, rewritten at every load, keeps the first one only.
    const auto pinned = loadStickyIndex();
    // Reads the file itself: the second object with identifier 2 must be gone from disk as well as
    // from memory.
    EXPECT_EQ(idsOf(pinned), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(s.nextId, 4u);
}

TEST_F(LoadStoreTest, UnreadableTimesOfPinnedEntriesAndTextBlocksBecomeNow) {
    // Month 99, a plain word and, in the text block below, an empty string: three ways for a time
    // to be unreadable.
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
    // Compared as text because the index keeps whole seconds, while the time in memory may be
    // finer.
    EXPECT_EQ(reread[0].time, formatIndexTime(s.sticky[0].time));
    EXPECT_FALSE(reread[0].edited);
}

// ---- files that exist but cannot be read ----------------------------------------------

// A file of `size` bytes beginning with `start`, the rest a sparse hole.
bool makeSizedFile(const std::wstring& path, const std::string& start, long long size) {
    // Opened without sharing and released on return, so the load that follows can open the file.
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), start.data(), static_cast<DWORD>(start.size()), &written, nullptr)) return false;
    LARGE_INTEGER end{};
    end.QuadPart = size;
    // Moves the end of the file past the data instead of writing the bytes between, which keeps a
    // file beyond the size limit cheap to make.
    return SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
}

// The size and the first 64 KiB of a file: enough to see it rewritten.
std::string fingerprint(const std::wstring& path) {
    // Shares reading only, so this fails while a lock without sharing is held. Fingerprints must
    // be taken before the locks are set and after they are released.
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size)) return "<unreadable>";
    std::string head(65536, '\0');
    DWORD read = 0;
    if (!ReadFile(file.get(), head.data(), static_cast<DWORD>(head.size()), &read, nullptr)) return "<unreadable>";
    head.resize(read);
    // The length goes in front so that a change behind the first 64 KiB shows if it alters the
    // size.
    return std::to_string(size.QuadPart) + ":" + head;
}

const wchar_t* const indexNames[] = {L"Tindral_history.json", L"Tindral_sticky.json", L"Tindral_textbaustein.json",
                                     L"Tindral_screenshots.json"};
// Runs parallel to indexNames: the same position means the same collection, and the loops below
// rely on it.
const Collection indexCollections[] = {Collection::History, Collection::Pinned, Collection::TextBlocks,
                                       Collection::Screenshots};

// Every index saved in UTF-16 by an editor, filled with zeros after a power
// cut, over the size limit, or locked by another program: the load reads
// nothing from it, must not write it, marks the collection read-only, and
// hands out no identifier an entry file on disk still carries.
TEST_F(LoadStoreTest, AnIndexThatCannotBeReadIsLeftAloneAndItsIdentifiersStayTaken) {
    // Carries the keys of several kinds of entry, so one object can stand in all four indexes.
    const std::string object = pinnedObject(6, "A", ",\"name\":\"n\",\"source\":\"s\"");
    enum class Damage { Utf16, Zeros, OverLimit, Locked };
    for (Damage damage : {Damage::Utf16, Damage::Zeros, Damage::OverLimit, Damage::Locked}) {
        TempFolder folder;
        setPluginFolderForTesting(folder.path() + L"\\");
        for (const wchar_t* name : indexNames) {
            switch (damage) {
                case Damage::Utf16: ASSERT_TRUE(folder.writeBytes(name, utf16Bytes(framedIndex({object})))); break;
                case Damage::Zeros: ASSERT_TRUE(folder.writeBytes(name, std::string(8192, '\0'))); break;
                case Damage::OverLimit:
                    // The file begins with a valid index and is one byte longer than the limit, so
                    // the size is what rules it out.
                    ASSERT_TRUE(makeSizedFile(folder.file(name), framedIndex({object}),
                                              static_cast<long long>(maxUtf8FileBytes) + 1));
                    break;
                // The content is sound here; the handles opened further down make it unreadable.
                case Damage::Locked: ASSERT_TRUE(folder.writeBytes(name, framedIndex({object}))); break;
            }
        }
        // Together with the comment and the image below, these files occupy 6 to 10. Each
        // identifier lies in a different folder or kind of file, so a place the scan forgot would
        // show.
        for (const wchar_t* file : {L"history\\6.scrap", L"sticky\\7.scrap", L"textbaustein\\8.scrap"}) {
            ASSERT_TRUE(folder.writeBytes(file, utf16EntryFile(L"orphaned")));
        }
        ASSERT_TRUE(folder.writeBytes(L"sticky\\10.comment", utf16EntryFile(L"orphaned comment")));
        ASSERT_TRUE(folder.writeBytes(L"screenshots\\9.bmp", "BM"));
        std::vector<std::string> before;
        for (const wchar_t* name : indexNames) before.push_back(fingerprint(folder.file(name)));
        // Set after the first fingerprints, since these handles would keep fingerprint from
        // reading.
        std::vector<UniqueFile> locks;
        if (damage == Damage::Locked) {
            for (const wchar_t* name : indexNames) {
                // Sharing mode 0 makes any further open for reading fail until the handle is
                // closed.
                locks.emplace_back(CreateFileW(folder.file(name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
                ASSERT_TRUE(locks.back());
            }
        }

        EntryStore fresh;
        loadStore(fresh);
        // Releases the files before they are compared again.
        locks.clear();

        const int d = static_cast<int>(damage);
        // An index that cannot be read does not make the whole load a failure; it closes its own
        // collection only.
        EXPECT_TRUE(fresh.access.loaded) << d;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(fresh.access.reason(indexCollections[i]), ReadOnlyReason::UnreadableIndex) << d << " " << i;
            EXPECT_EQ(fingerprint(folder.file(indexNames[i])), before[i]) << d << " " << i;
        }
        // There is no categories file in this folder. Absent is not the same as unreadable, so the
        // collection stays open for changes.
        EXPECT_TRUE(fresh.access.mayChange(Collection::Categories)) << d;
        EXPECT_TRUE(fresh.sticky.empty()) << d;
        // In ascending order, although the files come from several folders.
        EXPECT_EQ(fresh.idsOnDisk, (std::vector<uint32_t>{6, 7, 8, 9, 10})) << d;
        std::vector<uint32_t> handedOut;
        // allocateId never gives 0, so 0 can stand for "none left" and would show up as a
        // mismatch.
        for (int i = 0; i < 7; ++i) handedOut.push_back(allocateId(fresh).value_or(0));
        // No entry was loaded, so the counter starts at 1. It gives 1 to 5, steps over the five
        // identifiers on disk and goes on with 11.
        EXPECT_EQ(handedOut, (std::vector<uint32_t>{1, 2, 3, 4, 5, 11, 12})) << d;
    }
    setPluginFolderForTesting(dir.path() + L"\\");
}

TEST_F(LoadStoreTest, AnEmptyIndexIsReadableAndALaterLoadReadsARepairedOne) {
    // A valid list without objects must not be mistaken for damage, and neither must the
    // categories file of zero length below.
    for (const wchar_t* name : indexNames) put(name, emptyIndex);
    put(L"Tindral_sticky_categories.txt", "");
    load();
    for (Collection c : indexCollections) EXPECT_TRUE(s.access.mayChange(c)) << static_cast<int>(c);
    EXPECT_TRUE(s.access.mayChange(Collection::Categories));

    put(L"Tindral_sticky.json", utf16Bytes(framedIndex({pinnedObject(4, "A")})));
    putText(L"sticky\\4.scrap", L"four");
    EntryStore damaged;
    loadStore(damaged);
    EXPECT_FALSE(damaged.access.mayChange(Collection::Pinned));

    // Only the index is replaced; the entry file was left alone by the damaged load, so its text
    // is found again.
    put(L"Tindral_sticky.json", framedIndex({pinnedObject(4, "A")}));
    // The read-only mark belongs to the store object, so a new load judges the file afresh.
    EntryStore repaired;
    loadStore(repaired);
    EXPECT_TRUE(repaired.access.mayChange(Collection::Pinned));
    EXPECT_EQ(idsOf(repaired.sticky), std::vector<uint32_t>{4});
}

// The categories file that cannot be read is not rewritten, although the
// pinned entries bring categories it does not list; they are listed in
// memory, and the pinned index is repaired as always.
TEST_F(LoadStoreTest, AnUnreadableCategoriesFileIsNotRewritten) {
    const std::string pinned = framedIndex({
        pinnedObject(1, "New", ",\"source\":\"a\""),
        pinnedObject(2, "", ",\"source\":\"b\""),
    });
    putText(L"sticky\\1.scrap", L"one");
    putText(L"sticky\\2.scrap", L"two");
    // Text in the wrong encoding and a run of zeros, each compared byte for byte after the load.
    for (const std::string& damaged : {utf16Bytes("Work\r\nHome\r\n"), std::string(600, '\0')}) {
        put(L"Tindral_sticky_categories.txt", damaged);
        // Written again in each round, because the previous load already filled in the missing
        // category there.
        put(L"Tindral_sticky.json", pinned);
        EntryStore fresh;
        loadStore(fresh);
        EXPECT_EQ(fresh.access.reason(Collection::Categories), ReadOnlyReason::UnreadableIndex);
        EXPECT_TRUE(fresh.access.mayChange(Collection::Pinned));
        // "Work" and "Home" from the damaged file do not appear; the list is built from the pinned
        // entries alone.
        EXPECT_EQ(fresh.categories, (std::vector<std::wstring>{L"New", L"Unsortiert"}));
        EXPECT_EQ(bytesOf(L"Tindral_sticky_categories.txt"), damaged);
        EXPECT_EQ(loadStickyIndex()[1].category, L"Unsortiert");
    }

    // The third kind of damage: sound content that is locked while the load runs.
    put(L"Tindral_sticky_categories.txt", "Work\r\n");
    put(L"Tindral_sticky.json", pinned);
    UniqueFile lock(CreateFileW(dir.file(L"Tindral_sticky_categories.txt").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock);
    load();
    // Must come before the bytes are read back, since the lock shares nothing.
    lock.reset();
    EXPECT_EQ(s.access.reason(Collection::Categories), ReadOnlyReason::UnreadableIndex);
    EXPECT_EQ(bytesOf(L"Tindral_sticky_categories.txt"), "Work\r\n");
}

// Another process writes this store: the load only reads. No repair, no
// moved comment, no created folder.
TEST_F(LoadStoreTest, ReadingAnotherWritersStoreWritesNothing) {
    // Both lines mean the same name once the separator at the end is dropped, so a writer would
    // rewrite this file.
    put(L"Tindral_sticky_categories.txt", "Work/\r\nWork\r\n");
    // Gives a writer four things to repair: a comment to move, an empty category, an entry without
    // text, and an identifier used twice.
    put(L"Tindral_sticky.json", framedIndex({
        pinnedObject(1, "Work", ",\"source\":\"a\",\"comment\":\"in the index\""),
        pinnedObject(2, "", ",\"source\":\"b\""),
        pinnedObject(3, "Gone", ",\"source\":\"c\""),
        pinnedObject(1, "Twice", ",\"source\":\"d\""),
    }));
    put(L"Tindral_textbaustein.json", framedIndex({"{\"id\":5,\"name\":\"n\",\"time\":\"" + T + "\",\"comment\":\"old\"}"}));
    putText(L"sticky\\1.scrap", L"one");
    putText(L"sticky\\2.scrap", L"two");
    putText(L"textbaustein\\5.scrap", L"five");
    // A writer's load would delete such files as leftovers. Here they belong to a process that is
    // still at work, so they must survive.
    put(L"Tindral_sticky.json.tmp", "the writer's replace in flight");
    put(L"sticky\\9.scrap.tmp", "the writer's replace in flight");
    // Records each name with its bytes, so added, removed and changed files all show. A name that
    // cannot be read as a file is recorded as a folder.
    auto snapshot = [this] {
        std::vector<std::string> all;
        for (const std::wstring& sub : {std::wstring(), std::wstring(L"sticky"), std::wstring(L"textbaustein")}) {
            for (const std::wstring& name : dir.list(sub)) {
                const std::wstring relative = sub.empty() ? name : sub + L"\\" + name;
                all.push_back(toUtf8(relative) + "=" + dir.readBytes(relative).value_or("<folder>"));
            }
        }
        return all;
    };
    const std::vector<std::string> before = snapshot();

    // Has to be set before the load, which decides by it whether anything may be written.
    s.access.writer = false;
    load();

    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(dir.exists(L"history"));
    EXPECT_FALSE(dir.exists(L"screenshots"));
    EXPECT_TRUE(s.access.loaded);
    EXPECT_EQ(s.access.reason(Collection::Pinned), ReadOnlyReason::OtherWriter);
    // In memory the store is what the writer's next start would make of it.
    ASSERT_EQ(idsOf(s.sticky), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(s.sticky[0].comment, L"in the index");
    EXPECT_EQ(s.sticky[1].category, L"Unsortiert");
    // The two spellings of "Work" have become one, and the category of the dropped entry 3 is
    // missing as in a writer's load.
    EXPECT_EQ(s.categories, (std::vector<std::wstring>{L"Work", L"Unsortiert"}));
    ASSERT_EQ(s.textbaustein.size(), 1u);
    EXPECT_EQ(s.textbaustein[0].comment, L"old");
}

// A replace whose process died leaves its temporary file; the next writer
// clears them away, and nothing else.
TEST_F(LoadStoreTest, TheWritersLoadRemovesTemporaryFilesLeftByADeadProcess) {
    putText(L"sticky\\1.scrap", L"one");
    put(L"Tindral_sticky.json", framedIndex({pinnedObject(1, "Work", "")}));
    // Covers index, categories, text, comment and image files. Most of the files they were meant
    // to replace do not exist, so removal does not depend on that.
    const std::wstring leftovers[] = {L"Tindral_history.json.tmp", L"Tindral_sticky_categories.txt.tmp",
                                      L"history\\4.scrap.tmp", L"sticky\\9.comment.tmp",
                                      L"textbaustein\\5.scrap.tmp", L"screenshots\\6.bmp.tmp"};
    for (const std::wstring& name : leftovers) put(name, "half");
    // The ending alone is not enough for removal: this name belongs to no file of the store.
    put(L"notes.tmp", "the user's own");
    put(L"sticky\\1.scrap.bak", "the user's own");

    load();

    for (const std::wstring& name : leftovers) EXPECT_FALSE(dir.exists(name)) << toUtf8(name);
    EXPECT_TRUE(dir.exists(L"notes.tmp"));
    EXPECT_TRUE(dir.exists(L"sticky\\1.scrap.bak"));
    ASSERT_EQ(idsOf(s.sticky), (std::vector<uint32_t>{1}));
}

// ---- category names --------------------------------------------------------------------

TEST_F(LoadStoreTest, CategoryNamesAreMadeAddressableAndTheCategoriesFileRewritten) {
    // Line by line: "Inbox/" loses its separator, the backslash in "Work\\Old" becomes an
    // underscore, the second "Inbox" now repeats the first and goes, and " /Home " is trimmed at
    // both ends. Exact duplicates in a file with nothing to clean stay, as an earlier test shows.
    put(L"Tindral_sticky_categories.txt", "Inbox/\r\nWork\\Old\r\nInbox\r\n /Home \r\nA\xEF\xBB\xBF\r\n\xEF\xBB\xBFLead\r\n");
    // Colon and bar become underscores, while a name made of separators only is left empty and
    // takes the default.
    put(L"Tindral_sticky.json", framedIndex({
        pinnedObject(1, "Inbox/", ",\"source\":\"a\""),
        pinnedObject(2, "a:b|c", ",\"source\":\"b\""),
        pinnedObject(3, "//", ",\"source\":\"c\""),
    }));
    // The same cleaning applies to screenshots, but without a default: "/" ends as no category.
    put(L"Tindral_screenshots.json", framedIndex({
        "{\"id\":4,\"time\":\"" + T + "\",\"size\":2,\"category\":\"Shots/\"}",
        "{\"id\":5,\"time\":\"" + T + "\",\"size\":2,\"category\":\"/\"}",
    }));
    for (const wchar_t* file : {L"sticky\\1.scrap", L"sticky\\2.scrap", L"sticky\\3.scrap"}) putText(file, L"x");
    put(L"screenshots\\4.bmp", "BM");
    put(L"screenshots\\5.bmp", "BM");
    load();

    std::vector<std::wstring> pinnedCategories;
    for (const StickyEntry& e : s.sticky) pinnedCategories.push_back(e.category);
    EXPECT_EQ(pinnedCategories, (std::vector<std::wstring>{L"Inbox", L"a_b_c", L"Unsortiert"}));
    ASSERT_EQ(s.screenshots.size(), 2u);
    EXPECT_EQ(s.screenshots[0].category, L"Shots");
    EXPECT_EQ(s.screenshots[1].category, L"") << "a category of separators only is none";
    // The file's leading signature is the reader's business; one inside a
    // name is not at its start and stays.
    const std::vector<std::wstring> expected = {L"Inbox", L"Work_Old", L"Home", L"A\uFEFF", L"Lead", L"a_b_c",
                                                L"Unsortiert"};
    // The cleaned names of the file come first, then those of the pinned entries. "Shots" is
    // missing because screenshots add nothing here.
    EXPECT_EQ(s.categories, expected);
    EXPECT_EQ(bytesOf(L"Tindral_sticky_categories.txt"),
              "Inbox\r\nWork_Old\r\nHome\r\nA\xEF\xBB\xBF\r\nLead\r\na_b_c\r\nUnsortiert\r\n");
    // The entries must be saved under the cleaned names too, or index and categories file would
    // disagree.
    const auto rewritten = loadStickyIndex();
    ASSERT_EQ(rewritten.size(), 3u);
    EXPECT_EQ(rewritten[0].category, L"Inbox");
    EXPECT_EQ(rewritten[1].category, L"a_b_c");
}

// ---- a load that fails halfway -------------------------------------------------------------

// The entry-file reader of the failing load: runs out of memory on the
// first file in `failingFolder`.
const wchar_t* failingFolder = L"";
// Takes the place of the loader's reader for entry files. Set failingFolder before each load;
// paths that do not contain it are read as usual.
std::wstring readOrRunOutOfMemory(const std::wstring& path) {
    if (path.find(failingFolder) != std::wstring::npos) throw std::bad_alloc();
    return readTextFile(path);
}

TEST_F(LoadStoreTest, ALoadThatFailsHalfwayLeavesTheStoreUnloadedAndWritesNothingMore) {
    const std::string pinned = framedIndex({pinnedObject(2, "", ",\"source\":\"b\"")});
    put(L"Tindral_history.json", framedIndex({"{\"id\":1,\"time\":\"" + T + "\",\"source\":\"a\"}"}));
    put(L"Tindral_sticky.json", pinned);
    put(L"Tindral_textbaustein.json", framedIndex({"{\"id\":3,\"name\":\"n\",\"time\":\"" + T + "\",\"comment\":\"c\"}"}));
    putText(L"history\\1.scrap", L"one");
    putText(L"sticky\\2.scrap", L"two");
    putText(L"textbaustein\\3.scrap", L"three");
    // The cases follow the order of the load: history, pinned entries with their repairs, then
    // text blocks. What came before the failure stays in memory, so a failure in the text blocks
    // finds both earlier collections filled and the repairs written.
    const struct {
        const wchar_t* folder;
        size_t history, sticky;
        bool repairsWritten;  // the pinned index and the categories file
    } cases[] = {
        {L"\\history\\", 0, 0, false},
        {L"\\sticky\\", 1, 0, false},
        {L"\\textbaustein\\", 1, 1, true},
    };
    LoadCalls failing;
    failing.readEntryText = readOrRunOutOfMemory;
    for (const auto& c : cases) {
        // Puts the unrepaired state back, since a case that gets as far as the repairs changes
        // both files.
        put(L"Tindral_sticky.json", pinned);
        DeleteFileW(dir.file(L"Tindral_sticky_categories.txt").c_str());
        failingFolder = c.folder;
        EntryStore fresh;  // made in memory: it starts out loaded
        // The exception must not leave loadStore; the caller learns of the failure from
        // access.loaded.
        EXPECT_NO_THROW(loadStore(fresh, failing)) << toUtf8(c.folder);
        EXPECT_FALSE(fresh.access.loaded) << toUtf8(c.folder);
        // Checked for the history even where its entry did load: after a failure the reason is
        // that of the whole store, not of one collection.
        EXPECT_EQ(fresh.access.reason(Collection::History), ReadOnlyReason::NotLoaded);
        EXPECT_EQ(fresh.history.size(), c.history) << toUtf8(c.folder);
        EXPECT_EQ(fresh.sticky.size(), c.sticky) << toUtf8(c.folder);
        // The entry has an empty category, so a repair fills in the default and the bytes change.
        EXPECT_EQ(bytesOf(L"Tindral_sticky.json") != pinned, c.repairsWritten) << toUtf8(c.folder);
        EXPECT_EQ(dir.exists(L"Tindral_sticky_categories.txt"), c.repairsWritten) << toUtf8(c.folder);
    }
    // The same folder loads completely with the ordinary reader, so the failed attempts cost no
    // data.
    EntryStore whole;
    loadStore(whole, LoadCalls{});
    EXPECT_TRUE(whole.access.loaded);
    EXPECT_EQ(whole.textbaustein.size(), 1u);
}

// ---- identifiers ---------------------------------------------------------------------------

// allocateId never hands out 0, an identifier a record holds, or one an
// entry file on disk carries; it moves on from the counter and stops at the
// top instead of wrapping.
TEST(AllocateId, SkipsTakenIdentifiersAndNeverWraps) {
    // In the second case 6 and 7 are held, so 8 comes first, and then 10 because 9 is held too. In
    // the third, the 3 on disk lies below the counter and does not matter. A counter of 0 means
    // that nothing is left.
    const struct {
        const char* name;
        uint32_t nextId;
        std::vector<uint32_t> held;  // by records, spread over the collections
        std::vector<uint32_t> onDisk;
        std::vector<std::optional<uint32_t>> handedOut;
    } cases[] = {
        {"ordinary", 6, {1, 5}, {}, {6, 7, 8}},
        {"records above the counter", 6, {6, 7, 9}, {}, {8, 10}},
        {"files on disk", 6, {2}, {3, 6, 7, 9}, {8, 10}},
        {"one below the top", 4294967294u, {}, {}, {4294967294u, 4294967295u, std::nullopt}},
        {"the top taken", 4294967294u, {4294967295u}, {}, {4294967294u, std::nullopt, std::nullopt}},
        {"the top on disk", 4294967295u, {}, {4294967295u}, {std::nullopt}},
        {"counter spent", 0, {}, {}, {std::nullopt}},
    };
    for (const auto& c : cases) {
        EntryStore s;
        s.nextId = c.nextId;
        s.idsOnDisk = c.onDisk;
        for (size_t i = 0; i < c.held.size(); ++i) {
            // Deals the held identifiers out to the four collections in turn, so one that
            // allocateId did not search would let a taken number through.
            switch (i % 4) {
                case 0: s.sticky.emplace_back().id = c.held[i]; break;
                case 1: s.history.emplace_back().id = c.held[i]; break;
                case 2: s.screenshots.emplace_back().id = c.held[i]; break;
                default: s.textbaustein.emplace_back().id = c.held[i]; break;
            }
        }
        std::vector<std::optional<uint32_t>> handedOut;
        // Calls as often as the case has results, including the calls that must give nothing.
        for (size_t i = 0; i < c.handedOut.size(); ++i) handedOut.push_back(allocateId(s));
        EXPECT_EQ(handedOut, c.handedOut) << c.name;
    }
}

TEST_F(LoadStoreTest, CounterAboveTheLargestLoadedIdentifierStopsAtTheTop) {
    // One below the top, so the counter lands on the last usable value.
    put(L"Tindral_sticky.json", framedIndex({pinnedObject(4294967294, "A")}));
    putText(L"sticky\\4294967294.scrap", L"nearly the top");
    load();
    EXPECT_EQ(allocateId(s), 4294967295u);
    EXPECT_EQ(allocateId(s), std::nullopt);
    // Asked once more to show that the end is lasting and the counter does not start again from
    // the bottom.
    EXPECT_EQ(allocateId(s), std::nullopt);
}

}  // namespace
