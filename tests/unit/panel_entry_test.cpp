// The entry the panel asked about last is remembered: whatever happens to
// the store between two calls, the answer is the one a fresh resolution
// gives.
#include "unit/plugin_folder_fixture.h"
#include "wfx/frame/panel_entry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Checks that resolvePanelEntry, which remembers its last answer, agrees with resolveEntry, which
// starts afresh. References are compared by the addresses of the records, so an equal record
// elsewhere in memory does not count as the same. A case first asks once to fill the memory, then
// changes the store behind its back and compares both functions on the same name.
bool sameRef(const EntryRef& a, const EntryRef& b) {
    return a.history == b.history && a.sticky == b.sticky && a.textBlock == b.textBlock && a.screenshot == b.screenshot;
}

class PanelEntry : public PluginFolderFixture {
protected:
    void SetUp() override {
        PluginFolderFixture::SetUp();
        fill();
    }
    // Two history entries, a pinned entry and a screenshot in 'Work', a text block.
    void fill() {
        // Assigns to the same object, so the store's address stays the same from case to case
        // while its records are replaced.
        s = EntryStore{};
        for (uint32_t id : {1u, 2u}) {
            HistoryEntry e;
            e.id = id;
            s.history.push_back(e);
        }
        StickyEntry note;
        note.id = 3;
        note.category = L"Work";
        s.sticky.push_back(note);
        ScreenshotEntry shot;
        shot.id = 5;
        shot.category = L"Work";
        s.screenshots.push_back(shot);
        TextBlock block;
        block.id = 7;
        s.textbaustein.push_back(block);
    }
    EntryStore s;
};

TEST_F(PanelEntry, AnswersAsAFreshResolutionAfterEveryChange) {
    // Each change spoils something a remembered answer could rest on: the position, the memory of
    // the records, the category in the path or the identifier.
    const struct {
        const char* what;
        const wchar_t* name;
        std::function<void(EntryStore&)> change;
    } cases[] = {
        {"nothing changed", L"\\a_2.scrap", [](EntryStore&) {}},
        {"the entry deleted, another one in its place", L"\\a_1.scrap",
         [](EntryStore& st) { st.history.erase(st.history.begin()); }},
        {"the records moved to new memory", L"\\a_2.scrap",
         [](EntryStore& st) {
             // Asks for more than the present capacity, which forces the vector to move its
             // records; a remembered pointer would then lead to freed memory.
             st.history.reserve(st.history.capacity() * 4 + 16);
             st.history.insert(st.history.begin(), HistoryEntry{});
         }},
        {"a new entry in front of it", L"\\a_2.scrap",
         [](EntryStore& st) {
             HistoryEntry newer;
             newer.id = 9;
             st.history.insert(st.history.begin(), newer);
         }},
        {"the pinned entry refiled", L"\\! StickyScraps\\Work\\n_3.scrap",
         [](EntryStore& st) { st.sticky[0].category = L"Home"; }},
        {"the screenshot taken out of its category", L"\\! StickyScraps\\Work\\s_5.bmp",
         [](EntryStore& st) { st.screenshots[0].category.clear(); }},
        {"the screenshot pinned (its folder ignores categories)", L"\\! Screenshots\\s_5.bmp",
         [](EntryStore& st) { st.screenshots[0].category = L"Home"; }},
        {"the text block gone", L"\\! Text blocks\\Draft\\b_7.scrap",
         [](EntryStore& st) { st.textbaustein.clear(); }},
        {"a whole new store loaded", L"\\a_1.scrap",
         [](EntryStore& st) {
             EntryStore fresh;
             // Entry 1 is still there but now in second place, behind 4.
             for (uint32_t id : {4u, 1u}) {
                 HistoryEntry e;
                 e.id = id;
                 fresh.history.push_back(e);
             }
             st = fresh;
         }},
    };
    for (const auto& c : cases) {
        fill();
        resolvePanelEntry(s, c.name);
        c.change(s);
        // Resolved after the change, since references taken before it may no longer be valid.
        const EntryRef fresh = resolveEntry(s, c.name);
        EXPECT_TRUE(sameRef(resolvePanelEntry(s, c.name), fresh)) << c.what;
        // The call before has just remembered a new answer, or that there is none; this one checks
        // that memory.
        EXPECT_TRUE(sameRef(resolvePanelEntry(s, c.name), fresh)) << c.what << ", asked again";
    }
}

TEST_F(PanelEntry, TwoStoresAreNeverConfused) {
    EntryStore other;
    HistoryEntry e;
    e.id = 2;
    other.history.push_back(e);
    // Both stores hold an entry 2, at index 1 here and index 0 in the other, so the same name must
    // give different records. The third call returns to the first store after the memory has
    // served the second.
    const EntryRef mine = resolvePanelEntry(s, L"\\a_2.scrap");
    ASSERT_EQ(mine.history, &s.history[1]);
    EXPECT_EQ(resolvePanelEntry(other, L"\\a_2.scrap").history, &other.history[0]);
    EXPECT_EQ(resolvePanelEntry(s, L"\\a_2.scrap").history, &s.history[1]);
}

}  // namespace
