// Path resolution, entry names and identifiers of the virtual drive.
#include "shared/file_name_id.h"
#include "shared/language.h"
#include "support/store_records.h"
#include "unit/plugin_folder_fixture.h"
#include "wfx/capture/lookout_state.h"
#include "wfx/frame/virtual_tree.h"

#include <gtest/gtest.h>

namespace {

class VirtualTreeTest : public PluginFolderFixture {};

// In rows with valid false, kind and category are fillers: the loop moves on before comparing
// them.
struct FolderCase {
    const wchar_t* path;
    bool valid;
    FolderKind kind;
    const wchar_t* category;
};

// Only backslashes separate, empty components vanish and case counts. What may follow depends on
// the folder: Paths and Screenshots ignore deeper components, Text blocks accepts Draft and
// nothing below it, and StickyScraps joins at most two levels with a slash, so A, B, C becomes
// A/B. The menu prefix may come once, not twice.
TEST_F(VirtualTreeTest, ResolvesFolders) {
    const FolderCase cases[] = {
        {L"\\", true, FolderKind::Root, L""},
        {L"", true, FolderKind::Root, L""},
        {L"\\\\\\", true, FolderKind::Root, L""},
        {L"\\\\! Paths\\\\", true, FolderKind::PathsFolder, L""},
        {L"\\! Paths\\anything\\else", true, FolderKind::PathsFolder, L""},
        {L"\\! Screenshots\\x", true, FolderKind::ScreenshotsFolder, L""},
        {L"\\! Text blocks", true, FolderKind::TextBlocksFolder, L""},
        {L"\\! Text blocks\\Draft", true, FolderKind::DraftsFolder, L""},
        {L"\\! Text blocks\\Draft\\x", false, FolderKind::Root, L""},
        {L"\\! Text blocks\\Other", false, FolderKind::Root, L""},
        {L"\\! StickyScraps", true, FolderKind::PinnedRoot, L""},
        {L"\\! StickyScraps\\Work", true, FolderKind::PinnedCategory, L"Work"},
        {L"\\! StickyScraps\\A\\B\\C", true, FolderKind::PinnedCategory, L"A/B"},
        {L"\\! StickyScraps\\\\A\\\\B\\", true, FolderKind::PinnedCategory, L"A/B"},
        {L"\\! menu", true, FolderKind::MenuFolder, L""},
        {L"\\! menu\\! Paths", true, FolderKind::PathsFolder, L""},
        {L"\\! menu\\! StickyScraps\\Work", true, FolderKind::PinnedCategory, L"Work"},
        {L"\\! menu\\! menu", false, FolderKind::Root, L""},
        {L"\\! stickyscraps", false, FolderKind::Root, L""},
        {L"\\! Pause Lookout", false, FolderKind::Root, L""},
        {L"\\! Clear history\\x", false, FolderKind::Root, L""},
        {L"\\Nothing", false, FolderKind::Root, L""},
        {L"/! Paths", false, FolderKind::Root, L""},
    };
    for (const auto& c : cases) {
        VirtualPath p = resolveFolder(c.path);
        EXPECT_EQ(p.valid, c.valid) << c.path;
        if (!c.valid || !p.valid) continue;
        EXPECT_EQ(p.kind, c.kind) << c.path;
        EXPECT_EQ(p.category, c.category) << c.path;
    }
}

// RootButtons governs which rows show at the root, not which paths are valid, so the menu folder
// must still resolve with all these names listed.
TEST_F(VirtualTreeTest, MenuFolderResolvesEvenWhenEveryRowIsAtTheRoot) {
    writeSettings(L"[menu]\nRootButtons=Pause,Clear,Sticky,Path,Textbaustein,Comments,Screenshots\n");
    VirtualPath p = resolveFolder(L"\\! menu");
    EXPECT_TRUE(p.valid);
    EXPECT_EQ(p.kind, FolderKind::MenuFolder);
}

// The path mixes a French menu row with a German sticky row, so each component is matched on its
// own and not against one chosen language. The category behind them is taken as written.
TEST_F(VirtualTreeTest, RowNamesOfAnyLanguageSectionResolve) {
    languageTable().sections[L"deu"][L"RowStickyFolder"] = L"! Notizzettel";
    languageTable().sections[L"fra"][L"RowMenuFolder"] = L"! Le menu";
    VirtualPath p = resolveFolder(L"\\! Le menu\\! Notizzettel\\Arbeit");
    EXPECT_TRUE(p.valid);
    EXPECT_EQ(p.kind, FolderKind::PinnedCategory);
    EXPECT_EQ(p.category, L"Arbeit");
    EXPECT_TRUE(resolveFolder(L"\\! StickyScraps").valid) << "the default text always counts";
    EXPECT_FALSE(resolveFolder(L"\\! notizzettel").valid);
}

// Zero stands for no identifier: no underscore, nothing behind it, a letter among the digits, or a
// second extension, since 12.old is no number. An underscore in a folder name loses to a later one
// (\a_b\c_7.scrap gives 7), and a number too large for 32 bits stops at 4294967295 instead of
// wrapping.
TEST(IdFromFileName, ReadsTheNumberAfterTheLastUnderscore) {
    const std::pair<const wchar_t*, uint32_t> cases[] = {
        {L"Hello_world_12.scrap", 12}, {L"x_12.txt", 12},          {L"_12", 12},
        {L"Hello.scrap", 0},           {L"Hello_.scrap", 0},       {L"Hello_1a.scrap", 0},
        {L"Hello_12.old.scrap", 0},    {L"\\a_b\\c_7.scrap", 7},   {L"dir/x_5.bmp", 5},
        {L"x_4294967295.scrap", 4294967295u}, {L"x_99999999999.scrap", 4294967295u}, {L"", 0},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(idFromFileName(name), id) << name;
}

// Leading blanks go, each run of blanks, tabs, line breaks or no-break spaces shrinks to one
// space, and characters a Windows file name cannot hold become hyphens, so the first case ends in
// "world-". Trailing dots and blanks are cut last; when nothing is left, the word scrap steps in.
// The cap counts the preview alone, never the identifier: abcde_8 is longer than 5.
TEST_F(VirtualTreeTest, EntryFileNames) {
    struct Case {
        const wchar_t* source;
        uint32_t id;
        int preview;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"  Hello,\r\n  world?", 42, 20, L"Hello, world-_42.scrap"},
        {L"   ...  ", 3, 20, L"scrap_3.scrap"},
        {L"", 4, 20, L"scrap_4.scrap"},
        {L"a\"b*c/d:e<f>g?h\\i|j", 5, 40, L"a-b-c-d-e-f-g-h-i-j_5.scrap"},
        {L"tab\there\x01x", 6, 20, L"tab here-x_6.scrap"},
        {L"a\xA0\xA0 b", 7, 20, L"a b_7.scrap"},
        {L"abcde fgh", 8, 5, L"abcde_8.scrap"},  // the pending space is never added at the cap
        {L"abcd efgh", 9, 5, L"abcd_9.scrap"},   // the space fills the cap, then trailing blanks go
        {L"Ende. ", 10, 20, L"Ende_10.scrap"},
    };
    for (const auto& c : cases) EXPECT_EQ(entryFileNameWithPreview(c.source, c.id, c.preview), c.name) << c.source;
}

// Lengths run from 5 to 100, with 20 when the key is absent: 3 is raised to 5, 500 lowered to 100.
// The text is longer than 100 so that the cap, not the end of the text, sets each name's length.
TEST_F(VirtualTreeTest, PreviewLengthIsClampedFromTheSettings) {
    const std::wstring text(300, L'x');
    writeSettings(L"[history]\nname_preview_length=3\n");
    EXPECT_EQ(entryFileName(text, 1), L"xxxxx_1.scrap");
    writeSettings(L"[history]\nname_preview_length=500\n");
    EXPECT_EQ(entryFileName(text, 1), std::wstring(100, L'x') + L"_1.scrap");
    writeSettings(L"");
    EXPECT_EQ(entryFileName(text, 1), std::wstring(20, L'x') + L"_1.scrap");
}

// Only the last extension goes, so my.tool.exe keeps my.tool. When nothing is left of the source,
// Screenshot takes its place.
TEST(ScreenshotFileName, CutsTheExtension) {
    EXPECT_EQ(screenshotFileName(L"mspaint.exe", 7), L"mspaint_7.bmp");
    EXPECT_EQ(screenshotFileName(L"", 8), L"Screenshot_8.bmp");
    EXPECT_EQ(screenshotFileName(L".exe", 9), L"Screenshot_9.bmp");
    EXPECT_EQ(screenshotFileName(L"my.tool.exe", 10), L"my.tool_10.bmp");
    EXPECT_EQ(screenshotFileName(L"a:b", 11), L"a:b_11.bmp");
}

// Trailing separators are dropped before the last component is taken; a path of separators alone
// gives an empty name. Unlike in resolveFolder, a forward slash separates here too.
TEST(FileNameOf, TakesTheLastComponent) {
    EXPECT_EQ(fileNameOf(L"\\a\\b.scrap"), L"b.scrap");
    EXPECT_EQ(fileNameOf(L"\\a\\b\\\\"), L"b");
    EXPECT_EQ(fileNameOf(L"a/b"), L"b");
    EXPECT_EQ(fileNameOf(L"plain"), L"plain");
    EXPECT_EQ(fileNameOf(L"\\\\"), L"");
}

// Tokens are compared without regard to case, so clear shows the Clear row. Blanks around the
// whole value and a comment after a semicolon are removed, and an empty token between two commas
// does no harm.
TEST_F(VirtualTreeTest, RootButtonsChooseTheRowsAtTheRoot) {
    writeSettings(L"[menu]\nRootButtons=Pause,clear\n");
    EXPECT_TRUE(rowShownAtRoot(L"Pause"));
    EXPECT_TRUE(rowShownAtRoot(L"Clear"));
    EXPECT_FALSE(rowShownAtRoot(L"Sticky"));
    writeSettings(L"[menu]\nRootButtons=Pause, Clear\n");
    EXPECT_TRUE(rowShownAtRoot(L"Pause"));
    EXPECT_FALSE(rowShownAtRoot(L"Clear")) << "a blank beside a comma belongs to the token";
    writeSettings(L"[menu]\nRootButtons=  Path,,Screenshots ; comment\n");
    EXPECT_TRUE(rowShownAtRoot(L"Path"));
    EXPECT_TRUE(rowShownAtRoot(L"Screenshots"));
    EXPECT_FALSE(rowShownAtRoot(L"Pause"));
}

// The row names the action it offers, not the current state: while paused is true it reads Resume.
TEST_F(VirtualTreeTest, PauseRowFollowsThePauseState) {
    lookout().paused = false;
    EXPECT_EQ(rowDisplayName(L"Pause"), L"! Pause Lookout");
    lookout().paused = true;
    EXPECT_EQ(rowDisplayName(L"Pause"), L"! Resume Lookout");
    // lookout() hands out state that outlasts this test, so the flag must not stay set for later
    // ones.
    lookout().paused = false;
}

// Fills a store in memory with entries of each kind. No identifier repeats across the lists, so
// the number a path leads to also tells which list it was found in.
class ResolveEntryTest : public PluginFolderFixture {
protected:
    void SetUp() override {
        // This override replaces the base set-up, so it has to be called by hand.
        PluginFolderFixture::SetUp();
        s.history.push_back(historyEntry(12, L"Hello"));
        s.history.push_back(historyEntry(13, L"C:\\a.txt", true));
        s.sticky.push_back(stickyEntry(20, L"Home"));
        s.sticky.push_back(stickyEntry(21, L""));
        s.textbaustein.push_back(textBlock(L"Block", L"text", 30));
        s.screenshots.push_back(ScreenshotEntry{40, {}, L"mspaint.exe", L"", 100, 0, L"Work"});
        s.screenshots.push_back(ScreenshotEntry{41, {}, L"x.exe", L"", 100, 0, L""});
    }
    static HistoryEntry historyEntry(uint32_t id, const std::wstring& text, bool paths = false) {
        HistoryEntry e;
        e.id = id;
        e.text = text;
        e.pathResolved = paths;
        return e;
    }
    static StickyEntry stickyEntry(uint32_t id, const std::wstring& category) {
        StickyEntry e;
        e.id = id;
        e.text = L"pinned";
        e.category = category;
        return e;
    }
    // Takes the first pointer that is set; 0 can mean "nothing found" because no entry above uses
    // it.
    uint32_t resolvedId(const std::wstring& path) {
        EntryRef r = resolveEntry(s, path);
        if (r.history) return r.history->id;
        if (r.sticky) return r.sticky->id;
        if (r.textBlock) return r.textBlock->id;
        if (r.screenshot) return r.screenshot->id;
        return 0;
    }
    EntryStore s;
};

// The text before the underscore is free: Anything_12 finds the entry whose text is Hello. The
// folder decides where to look: a pinned category covers pinned entries and screenshots filed
// under it, so 40 is found in Work but not in Home, while Draft finds block 30 but not history
// entry 12.
TEST_F(ResolveEntryTest, OnlyTheIdentifierAndTheFolderKindMatter) {
    const std::pair<const wchar_t*, uint32_t> cases[] = {
        {L"\\Anything_12.scrap", 12},
        {L"\\! menu\\x_12.scrap", 12},
        {L"\\! Paths\\y_13.scrap", 13},
        {L"\\y_13.scrap", 13},
        {L"\\! StickyScraps\\Home\\x_20.scrap", 20},
        {L"\\! StickyScraps\\Work\\x_20.scrap", 0},
        {L"\\! StickyScraps\\Work\\mspaint_40.bmp", 40},
        {L"\\! StickyScraps\\Home\\mspaint_40.bmp", 0},
        {L"\\! Screenshots\\a_40.bmp", 40},
        {L"\\! Screenshots\\a_41.bmp", 41},
        {L"\\! Text blocks\\b_30.scrap", 30},
        {L"\\! Text blocks\\Draft\\b_30.scrap", 30},
        {L"\\! Text blocks\\Draft\\b_12.scrap", 0},
        {L"\\x_99.scrap", 0},
        {L"\\Hello.scrap", 0},
        {L"\\Nothing\\x_12.scrap", 0},
        {L"\\..", 0},
        {L"\\! StickyScraps\\x_21.scrap", 21},  // a pinned entry without a category stays reachable
        {L"\\! StickyScraps\\x_12.scrap", 12},  // otherwise the pinned root falls back to the history
    };
    for (const auto& [path, id] : cases) EXPECT_EQ(resolvedId(path), id) << path;
}

}  // namespace
