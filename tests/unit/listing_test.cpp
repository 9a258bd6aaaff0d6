// Folder contents as the host sees them: order, names, attributes, sizes.
#include "support/scoped_fake.h"
#include "support/store_records.h"
#include "unit/plugin_folder_fixture.h"
#include "wfx/capture/lookout_state.h"
#include "wfx/frame/listing.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Copies out what one find record says, because the walk reuses a single WIN32_FIND_DATAW buffer.
struct Row {
    std::wstring name;
    DWORD attributes;
    uint64_t size;
};

class ListingTest : public PluginFolderFixture {
protected:
    // Walks one folder to its end. listFirst already delivers the first row, hence the do-while. A
    // null handle gives no rows, and lastError then tells an empty folder from an unknown one.
    std::vector<Row> list(const std::wstring& path) {
        std::vector<Row> rows;
        WIN32_FIND_DATAW data;
        ListingHandle* handle = listFirst(s, path, &data);
        lastError = handle ? 0 : GetLastError();
        if (!handle) return rows;
        // The high half is widened before the shift, since shifting a 32-bit DWORD by 32 bits is
        // undefined.
        do rows.push_back({data.cFileName, data.dwFileAttributes,
                           (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
        while (listNext(handle, &data));
        listClose(handle);
        return rows;
    }
    std::vector<std::wstring> names(const std::wstring& path) {
        std::vector<std::wstring> out;
        for (const auto& r : list(path)) out.push_back(r.name);
        return out;
    }
    // Adds the entry to the store in memory only; s.categories is not touched, so a test that
    // needs listed categories sets them itself.
    void pin(uint32_t id, const std::wstring& text, const std::wstring& category) {
        StickyEntry e;
        e.id = id;
        e.text = text;
        e.category = category;
        s.sticky.push_back(e);
    }
    EntryStore s;
    DWORD lastError = 0;
};

using Names = std::vector<std::wstring>;
const Names sevenRows = {L"! Pause Lookout", L"! Clear history", L"! StickyScraps", L"! Paths",
                         L"! Text blocks",   L"! Comments",      L"! Screenshots"};

TEST_F(ListingTest, EmptyStoreShowsOnlyTheMenuFolder) {
    auto root = list(L"\\");
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].name, L"! menu");
    EXPECT_EQ(root[0].attributes, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    auto menu = list(L"\\! menu");
    EXPECT_EQ(names(L"\\! menu"), sevenRows);
    // Attributes in the order of sevenRows: 0x80 is a normal file, 0x10 a directory.
    const DWORD kinds[] = {0x80, 0x80, 0x10, 0x10, 0x10, 0x80, 0x10};
    for (size_t i = 0; i < menu.size(); ++i) EXPECT_EQ(menu[i].attributes, kinds[i]) << menu[i].name;
}

TEST_F(ListingTest, PausedShowsTheResumeRow) {
    lookout().paused = true;
    EXPECT_EQ(names(L"\\! menu")[0], L"! Resume Lookout");
    // The flag lives in state shared beyond this fixture, so it is put back for the tests that
    // follow.
    lookout().paused = false;
}

TEST_F(ListingTest, AllRowsAtTheRootLeaveNoMenuFolder) {
    writeSettings(L"[menu]\nRootButtons=Pause,Clear,Sticky,Path,Textbaustein,Comments,Screenshots\n");
    EXPECT_EQ(names(L"\\"), sevenRows);
    EXPECT_TRUE(list(L"\\! menu").empty());
    // The emptied menu folder still counts as known: it ends with no more files, not with path not
    // found.
    EXPECT_EQ(lastError, DWORD(ERROR_NO_MORE_FILES));
}

TEST_F(ListingTest, RootShowsMenuRowsThenHistoryNewestFirst) {
    // The lower-case "clear" is accepted as well as "Pause".
    writeSettings(L"[menu]\nRootButtons=Pause,clear\n");
    HistoryEntry a;
    a.id = 2;
    a.text = std::wstring(5000, L'a');
    a.chars = 5000;
    HistoryEntry paths;
    paths.id = 3;
    paths.text = L"C:\\x.txt";
    paths.chars = 8;
    // A resolved path leaves the root and is listed under "! Paths", so the root has five rows:
    // three from the menu and two texts.
    paths.pathResolved = true;
    HistoryEntry b;
    b.id = 1;
    b.text = L"b";
    b.chars = 1;
    s.history = {a, paths, b};
    auto root = list(L"\\");
    ASSERT_EQ(root.size(), 5u);
    EXPECT_EQ(root[0].name, L"! menu");
    EXPECT_EQ(root[1].name, L"! Pause Lookout");
    EXPECT_EQ(root[2].name, L"! Clear history");
    // The name keeps the first 20 of 5000 characters and then adds the identifier.
    EXPECT_EQ(root[3].name, std::wstring(20, L'a') + L"_2.scrap");
    EXPECT_EQ(root[3].attributes, DWORD(0x81));
    EXPECT_EQ(root[3].size, 5000u);
    EXPECT_EQ(root[4].name, L"b_1.scrap");
    EXPECT_EQ(names(L"\\! menu"), (Names{L"! StickyScraps", L"! Paths", L"! Text blocks", L"! Comments", L"! Screenshots"}));
    EXPECT_EQ(names(L"\\! Paths"), Names{L"C--x.txt_3.scrap"});
}

TEST_F(ListingTest, PinnedTreeShowsEachFolderOnce) {
    pin(1, L"w1", L"Work");
    pin(2, L"old", L"Work/Old");
    pin(3, L"older", L"Work/Old/2019");
    pin(4, L"w2", L"Work");
    // Outer separators are ignored, so this entry lands in the same Home folder that s.categories
    // lists.
    pin(5, L"h", L"/Home//");
    s.categories = {L"Work", L"Work/Old", L"Work/Old/2019", L"Work/New", L"Empty", L"Home"};
    s.screenshots.push_back(ScreenshotEntry{6, {}, L"mspaint.exe", L"", 1440054, 0, L"Work"});
    s.screenshots.push_back(ScreenshotEntry{7, {}, L"snip.exe", L"", 10, 0, L""});

    // Folders come in the order pinned entries first use them, then the categories without
    // entries, so Empty is last although it is listed before Home.
    EXPECT_EQ(names(L"\\! StickyScraps"), (Names{L"Work", L"Home", L"Empty"}));
    // Old appears once, where entry 2 first needs it; entry 3 lies deeper in the same folder. The
    // screenshot follows the texts, and New, known only from the categories, comes last.
    EXPECT_EQ(names(L"\\! StickyScraps\\Work"),
              (Names{L"w1_1.scrap", L"Old", L"w2_4.scrap", L"mspaint_6.bmp", L"New"}));
    EXPECT_EQ(names(L"\\! StickyScraps\\Work\\Old"), (Names{L"old_2.scrap", L"2019"}));
    EXPECT_EQ(names(L"\\! StickyScraps\\Home"), Names{L"h_5.scrap"});
    EXPECT_EQ(names(L"\\! Screenshots"), Names{L"snip_7.bmp"}) << "a pinned screenshot leaves the screenshots folder";
    auto work = list(L"\\! StickyScraps\\Work");
    EXPECT_EQ(work[3].size, 1440054u);
    EXPECT_EQ(work[1].attributes, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(work[0].attributes, DWORD(FILE_ATTRIBUTE_NORMAL));

    EXPECT_TRUE(list(L"\\! StickyScraps\\Work\\New").empty());
    EXPECT_EQ(lastError, DWORD(ERROR_NO_MORE_FILES));
}

TEST_F(ListingTest, PinnedEntryWithoutCategorySitsInThePinnedRoot) {
    pin(1, L"loose", L"");
    pin(2, L"filed", L"A");
    EXPECT_EQ(names(L"\\! StickyScraps"), (Names{L"loose_1.scrap", L"A"}));
}

TEST_F(ListingTest, TextBlocksAndDrafts) {
    TextBlock draft = textBlock(L"Letter", L"Dear", 1);
    TextBlock done = textBlock(L"Sig", L"Regards", 2);
    // Clearing this flag moves a block out of the Draft folder.
    done.entwurf = false;
    s.textbaustein = {draft, done};
    EXPECT_EQ(names(L"\\! Text blocks"), (Names{L"Draft", L"Sig_2.scrap"}));
    EXPECT_EQ(names(L"\\! Text blocks\\Draft"), Names{L"Letter_1.scrap"});
    EXPECT_EQ(list(L"\\! Text blocks")[1].size, 7u);
}

TEST_F(ListingTest, UnknownFolderFailsWithPathNotFound) {
    EXPECT_TRUE(list(L"\\Nowhere").empty());
    EXPECT_EQ(lastError, DWORD(ERROR_PATH_NOT_FOUND));
    WIN32_FIND_DATAW data;
    EXPECT_FALSE(listNext(nullptr, &data));
}

TEST_F(ListingTest, ListingIsASnapshot) {
    HistoryEntry e;
    e.id = 1;
    e.text = L"x";
    s.history = {e};
    WIN32_FIND_DATAW data;
    // This call already consumes the menu row, so the next row is the history entry that has been
    // cleared from the store meanwhile.
    ListingHandle* handle = listFirst(s, L"\\", &data);
    ASSERT_NE(handle, nullptr);
    s.history.clear();
    ASSERT_TRUE(listNext(handle, &data));
    EXPECT_STREQ(data.cFileName, L"x_1.scrap");
    EXPECT_FALSE(listNext(handle, &data));
    listClose(handle);
}

TEST_F(ListingTest, LongNamesAreCutToTheHostBuffer) {
    TextBlock b = textBlock(std::wstring(400, L'n'), L"t", 1);
    writeSettings(L"[history]\nname_preview_length=100\n");
    s.textbaustein = {b};
    auto rows = list(L"\\! Text blocks\\Draft");
    ASSERT_EQ(rows.size(), 1u);
    // The 400 characters are cut to the configured 100 before the suffix is added, so identifier
    // and extension survive.
    EXPECT_EQ(rows[0].name, std::wstring(100, L'n') + L"_1.scrap");

    WIN32_FIND_DATAW wide;
    ZeroMemory(&wide, sizeof wide);
    // Fills 259 of the 260 places; the zeroed last one ends the string. Counted in UTF-8 the name
    // would need 518 bytes, yet all 259 characters must arrive.
    for (int i = 0; i < MAX_PATH - 1; ++i) wide.cFileName[i] = L'\x00E4';  // two UTF-8 bytes, one ANSI byte
    wide.nFileSizeLow = 5;
    WIN32_FIND_DATAA ansi;
    toAnsiFindData(wide, &ansi);
    EXPECT_EQ(strlen(ansi.cFileName), size_t(MAX_PATH - 1));
    EXPECT_EQ(ansi.nFileSizeLow, 5u);
}

}  // namespace
