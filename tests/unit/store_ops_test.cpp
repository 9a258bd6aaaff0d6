// The store's operations as one table: each refuses while a file it would
// rewrite may not be changed (and only then), and each leaves memory and
// disk exactly as they were when its write fails.
#include "unit/drive_store_fixture.h"
#include "wfx/store/history_ops.h"
#include "wfx/store/pinned_ops.h"
#include "wfx/store/screenshot_ops.h"
#include "wfx/store/text_block_ops.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the store's change functions against one small prepared store and checks both halves of the
// result, the lists in memory and the files on disk. The set-up builds that store once per test. A
// run then gets a copy of its files in a new folder and a copy of its memory, so it does not see
// what an earlier run left. Three tests loop over the table of cases, which names for each change
// the collections it rewrites and a file whose write can be blocked. Snapshots from describe and
// collectFiles, taken before and after the call, show whether anything moved.
FILETIME moment() {
    // The third member is the day of the week, which SystemTimeToFileTime ignores, so 0 does no
    // harm there; the 2 after it is the day of the month.
    SYSTEMTIME t{2025, 1, 0, 2, 8, 9, 10, 0};
    FILETIME time{};
    SystemTimeToFileTime(&t, &time);
    return time;
}

// These 16 bytes serve as the picture's content, and their count goes both into the record and to
// addScreenshot as the length, so the two agree.
const std::string newPicture = "BM a new picture";

// The entry's id is left at its default; the identifier the store gives it comes back in the
// returned StoreChange.
StoreChange captureScreenshot(EntryStore& s, const std::wstring& category, const ScreenshotLimits* limits) {
    ScreenshotEntry shot;
    shot.category = category;
    shot.size = static_cast<uint32_t>(newPicture.size());
    return addScreenshot(s, shot, newPicture.data(), newPicture.size(), limits);
}

struct OpCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and must take
    // all they need from the store they are given.
    StoreChange (*run)(EntryStore& s);
    // Has to be exact in both directions: each collection listed must block the change when it is
    // unreadable, and the change must still succeed when all the unlisted ones are.
    std::vector<Collection> rewrites;   // the files it changes
    // Relative to the plug-in folder. The write test appends ".tmp" to it and puts a folder under
    // that name.
    const wchar_t* unwritable;          // a file whose replacement is made impossible
};

// In the prepared store 7 is the loose screenshot and 8 a filed one, so a loose capture under
// these limits drops 7, keeps 8 and leaves the index as 32, 8 when the new one gets id 32.
const ScreenshotLimits oneLoose{1, 1ull << 30};

// Run on the prepared store (StoreOpsTest): history 12 and 13, pinned entry 30 in 'Work'
// with a comment, draft 5 'Intro' with a comment, finished block 6
// 'Greeting', screenshot 7 loose and 8 in 'Work', and the empty category
// 'Empty'.
const OpCase cases[] = {
    {"new history entry evicting the others",
     [](EntryStore& s) {
         // Only the text is filled in. With the cap of 1 passed below, the entries 12 and 13 have
         // to make room, so the case covers adding and evicting in a single change.
         HistoryEntry e;
         e.text = L"new";
         return storeHistoryEntry(s, e, 1);
     },
     {Collection::History}, L"Tindral_history.json"},
    {"edit mark of a history entry", [](EntryStore& s) { return markEntryEdited(s, 12, 3, moment()); },
     {Collection::History}, L"Tindral_history.json"},
    {"edit mark of a pinned entry", [](EntryStore& s) { return markEntryEdited(s, 30, 3, moment()); },
     {Collection::Pinned}, L"Tindral_sticky.json"},
    {"history entry deleted", [](EntryStore& s) { return deleteHistoryEntry(s, 12); }, {Collection::History},
     L"Tindral_history.json"},
    {"text put into a known category", [](EntryStore& s) { return addPinnedText(s, L"Work", L"text", moment()); },
     {Collection::Pinned}, L"Tindral_sticky.json"},
    {"text put into a new category", [](EntryStore& s) { return addPinnedText(s, L"New", L"text", moment()); },
     {Collection::Pinned, Collection::Categories}, L"Tindral_sticky.json"},
    {"text put into a new category that cannot be listed",
     [](EntryStore& s) { return addPinnedText(s, L"New", L"text", moment()); },
     {Collection::Pinned, Collection::Categories}, L"Tindral_sticky_categories.txt"},
    {"history entry pinned", [](EntryStore& s) { return pinHistoryEntry(s, 12, L"Home", moment()); },
     {Collection::Pinned, Collection::Categories}, L"Tindral_sticky.json"},
    {"pinned entry copied", [](EntryStore& s) { return copyPinnedEntry(s, 30, L"Home", moment()); },
     {Collection::Pinned, Collection::Categories}, L"Tindral_sticky.json"},
    {"pinned entry refiled", [](EntryStore& s) { return refilePinnedEntry(s, 30, L"Empty"); }, {Collection::Pinned},
     L"Tindral_sticky.json"},
    {"pinned entry deleted, its screenshot returning", [](EntryStore& s) { return deletePinnedEntry(s, L"Work", 30); },
     {Collection::Pinned, Collection::Screenshots}, L"Tindral_sticky.json"},
    {"category created", [](EntryStore& s) { return createCategory(s, L"New"); }, {Collection::Categories},
     L"Tindral_sticky_categories.txt"},
    {"category removed", [](EntryStore& s) { return removeCategory(s, L"Empty"); }, {Collection::Categories},
     L"Tindral_sticky_categories.txt"},
    {"fragment appended to a draft", [](EntryStore& s) { return appendFragment(s, L"Intro", L"more"); },
     {Collection::TextBlocks}, L"Tindral_textbaustein.json"},
    {"draft started", [](EntryStore& s) { return appendFragment(s, L"Fresh", L"first"); }, {Collection::TextBlocks},
     L"Tindral_textbaustein.json"},
    {"draft finished under a new name", [](EntryStore& s) { return renameTextBlock(s, 5, L"Welcome", false); },
     {Collection::TextBlocks}, L"Tindral_textbaustein.json"},
    {"text block deleted", [](EntryStore& s) { return deleteTextBlock(s, 5); }, {Collection::TextBlocks},
     L"Tindral_textbaustein.json"},
    {"comment of a pinned entry", [](EntryStore& s) { return setComment(s, 30, L"changed"); }, {Collection::Pinned},
     L"sticky\\30.comment"},
    {"comment of a text block", [](EntryStore& s) { return setComment(s, 5, L"changed"); }, {Collection::TextBlocks},
     L"textbaustein\\5.comment"},
    {"screenshot captured, the limits removing the loose one",
     [](EntryStore& s) { return captureScreenshot(s, L"", &oneLoose); }, {Collection::Screenshots},
     L"Tindral_screenshots.json"},
    {"screenshot put into a new category", [](EntryStore& s) { return captureScreenshot(s, L"New", nullptr); },
     {Collection::Screenshots, Collection::Categories}, L"Tindral_screenshots.json"},
    {"loose screenshot filed", [](EntryStore& s) { return fileScreenshot(s, 7, L"Work"); },
     {Collection::Screenshots}, L"Tindral_screenshots.json"},
    {"loose screenshot deleted", [](EntryStore& s) { return deleteScreenshot(s, L"", 7); },
     {Collection::Screenshots}, L"Tindral_screenshots.json"},
    {"filed screenshot sent back beside its pinned entry", [](EntryStore& s) { return deleteScreenshot(s, L"Work", 8); },
     {Collection::Screenshots}, L"Tindral_screenshots.json"},
};

// The unreadable-index test marks whatever is in this list but not in a case's own one. A
// collection left out here would not be tried as a bystander.
const Collection allCollections[] = {Collection::History, Collection::Pinned, Collection::TextBlocks,
                                     Collection::Screenshots, Collection::Categories};

// Everything of the store a change could touch, as text.
std::wstring describe(const EntryStore& s) {
    // Each line starts with a letter for its list, so records with equal ids in different lists
    // stay distinct. Lines follow the order of the lists, which makes a mere reordering count as a
    // change too.
    std::wostringstream out;
    for (const HistoryEntry& e : s.history) out << L"H" << e.id << L" " << e.text << L" " << e.edited << e.dist << L"\n";
    for (const StickyEntry& e : s.sticky)
        out << L"P" << e.id << L" " << e.category << L" " << e.text << L" " << e.comment << L" " << e.edited << L"\n";
    for (const TextBlock& b : s.textbaustein)
        out << L"B" << b.id << L" " << b.name << L" " << b.entwurf << L" " << b.text << L" " << b.fragments << L" "
            << b.appendStart << L"-" << b.appendEnd << L" " << b.comment << L"\n";
    for (const ScreenshotEntry& shot : s.screenshots) out << L"S" << shot.id << L" " << shot.category << L"\n";
    for (const std::wstring& c : s.categories) out << L"C" << c << L"\n";
    return out.str();
}

// Every file below the folder with its bytes; folders as "<folder>".
void collectFiles(const std::wstring& folder, const std::wstring& prefix, std::map<std::wstring, std::string>& out) {
    WIN32_FIND_DATAW data;
    // The first match is already in data when this returns, hence the loop below that tests for
    // the next one only at its end.
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    // A folder that cannot be listed adds nothing to the map; its own "<folder>" entry was made by
    // the caller if it is a subfolder.
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        // Without this the recursion would enter the folder itself and its parent again and again.
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Folders get an entry of their own, so an empty folder that appears or vanishes also
            // makes two snapshots differ.
            out[prefix + name] = "<folder>";
            // The prefix grows with the depth, which gives keys relative to the starting folder,
            // such as sticky\30.comment. That keeps snapshots of different places comparable and
            // lets copyFiles reuse the keys as target paths.
            collectFiles(folder + L"\\" + name, prefix + name + L"\\", out);
        } else {
            out[prefix + name] = readFileBytes(folder + L"\\" + name).value_or("<unreadable>");
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// Copies every file below `from` into `to`.
void copyFiles(const std::wstring& from, const std::wstring& to) {
    std::map<std::wstring, std::string> found;
    collectFiles(from, L"", found);
    // The map is sorted by path, and a folder's path is the beginning of the paths below it, so
    // each folder comes before its contents and exists by the time they are written.
    for (const auto& [name, bytes] : found) {
        if (bytes == "<folder>") {
            CreateDirectoryW((to + L"\\" + name).c_str(), nullptr);
        } else {
            writeFileBytes(to + L"\\" + name, bytes);
        }
    }
}

// The base fixture's folder and the member prepared together hold the master copy, which the
// table-driven runs leave alone. They work on s and on a folder of their own, and prepareIn has to
// reset both, since memory and disk must match at the start.
class StoreOpsTest : public DriveStoreFixture {
protected:
    // The prepared store, made once in the fixture's folder.
    void SetUp() override {
        // The base set-up has to come first, because the calls below work on the base's store and
        // folder.
        DriveStoreFixture::SetUp();
        // The entries stand in the history in the order of these calls, 12 in front of 13.
        addHistory(12, L"Hello");
        addHistory(13, L"World");
        // 30 is the highest identifier here, and identifiers are shared by all lists: the first
        // new record becomes 31 and the next one 32, whatever their kind.
        addPinned(30, L"Note", L"Work", L"a comment");
        addBlock(5, L"Intro", L"Dear all,", true, L"block comment");
        addBlock(6, L"Greeting", L"Hi", false);
        addScreenshot(7, L"");
        // Filed in the same category as pinned entry 30, which the cases about deleting either of
        // the two rely on.
        addScreenshot(8, L"Work");
        // Holds no record, so it can be removed, whereas removing 'Work' is refused.
        addCategory(L"Empty");
        // Taken last, when the memory matches the files written above.
        prepared = s;
    }
    // A copy of the prepared store in a folder of its own.
    void prepareIn(const TempFolder& place) {
        copyFiles(dir.path(), place.path());
        // TempFolder gives its path without a closing backslash, while the plug-in folder is set
        // with one.
        setPluginFolderForTesting(place.path() + L"\\");
        // Brings back the access state along with the lists, so a mark or flag set for an earlier
        // run is gone. Tests must therefore alter s.access after this call.
        s = prepared;
    }
    std::map<std::wstring, std::string> files(const TempFolder& place) const {
        std::map<std::wstring, std::string> result;
        collectFiles(place.path(), L"", result);
        return result;
    }
    // Runs the change and expects memory and disk untouched by it.
    StoreChange runChangingNothing(const TempFolder& place, StoreChange (*run)(EntryStore& s)) {
        // Both snapshots are taken after the caller's preparations, so a folder it put in the way
        // is in the one before as well as in the one after.
        const std::wstring memory = describe(s);
        const auto disk = files(place);
        const StoreChange change = run(s);
        EXPECT_EQ(describe(s), memory);
        EXPECT_EQ(files(place), disk);
        // The status is left to the caller, as the same untouched state goes with ReadOnly,
        // WriteFailed, Refused and NotFound.
        return change;
    }

    EntryStore prepared;
};

TEST_F(StoreOpsTest, AStoreThatMayNotChangeRefusesWithItsReasonAndKeepsEverything) {
    struct Refusal {
        const char* what;
        // Applied to the access state of the fresh copy, and a plain function pointer like the
        // ones in the table.
        void (*make)(StoreAccess& access);
        ReadOnlyReason reason;
    };
    const Refusal refusals[] = {
        {"another writer", [](StoreAccess& a) { a.writer = false; }, ReadOnlyReason::OtherWriter},
        {"not loaded", [](StoreAccess& a) { a.loaded = false; }, ReadOnlyReason::NotLoaded},
    };
    // Runs 24 changes with 2 reasons each, 48 in all, and the trace names the pair that failed.
    for (const OpCase& c : cases) {
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(std::string(c.name) + ", " + r.what);
            // Lives for one run only, and has to outlive it because the store's paths point into
            // it.
            TempFolder place;
            prepareIn(place);
            r.make(s.access);
            const StoreChange change = runChangingNothing(place, c.run);
            EXPECT_EQ(change.status, ChangeStatus::ReadOnly);
            // The reason must match as well: a bare ReadOnly would not show which of the two
            // conditions stopped the change.
            EXPECT_EQ(change.readOnly, r.reason);
        }
    }
}

TEST_F(StoreOpsTest, AnUnreadableIndexBlocksExactlyTheChangesThatRewriteIt) {
    for (const OpCase& c : cases) {
        // A change that rewrites two files is run once for each of them. Putting text into a new
        // category, for instance, must be refused when only the pinned index is unreadable and
        // again when only the category list is.
        for (Collection unreadable : c.rewrites) {
            SCOPED_TRACE(std::string(c.name) + ", unreadable collection " +
                         std::to_string(static_cast<int>(unreadable)));
            TempFolder place;
            prepareIn(place);
            s.access.markUnreadable(unreadable);
            const StoreChange change = runChangingNothing(place, c.run);
            EXPECT_EQ(change.status, ChangeStatus::ReadOnly);
            EXPECT_EQ(change.readOnly, ReadOnlyReason::UnreadableIndex);
        }
        // Every other file unreadable does not stop it.
        SCOPED_TRACE(std::string(c.name) + ", every other collection unreadable");
        TempFolder place;
        prepareIn(place);
        for (Collection other : allCollections) {
            // For a case that rewrites Pinned and Categories, this marks History, TextBlocks and
            // Screenshots.
            if (std::find(c.rewrites.begin(), c.rewrites.end(), other) == c.rewrites.end())
                s.access.markUnreadable(other);
        }
        const auto disk = files(place);
        EXPECT_EQ(c.run(s).status, ChangeStatus::Done);
        // A status of Done alone could come from a change that wrote nothing, so the files must
        // differ too.
        EXPECT_NE(files(place), disk);
    }
}

// Adding text to the category 'New' is in the table twice, once with the pinned index blocked and
// once with the category list blocked. Whichever of the two files fails, the other one has to end
// up as it was.
TEST_F(StoreOpsTest, AFailedWriteLeavesMemoryAndDiskAsTheyWere) {
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder place;
        prepareIn(place);
        // A folder where the replacement is made: the file cannot be written.
        ASSERT_TRUE(place.makeFolder(std::wstring(c.unwritable) + L".tmp"));
        // New files removed, removed ones still there.
        const StoreChange change = runChangingNothing(place, c.run);
        EXPECT_EQ(change.status, ChangeStatus::WriteFailed);
        // An id of 0 means no record was made, so a caller cannot take a failed change for a new
        // entry.
        EXPECT_EQ(change.id, 0u);
    }
}

TEST_F(StoreOpsTest, NewRecordsReportTheirIdentifierAndAreWrittenBeforeTheyAreListed) {
    TempFolder place;
    prepareIn(place);
    // Pins the history entry "Hello" into a category that does not exist yet, so one call has to
    // add a record, a text file and a category.
    const StoreChange pinned = pinHistoryEntry(s, 12, L"Home", moment());
    ASSERT_TRUE(pinned.done());
    EXPECT_EQ(pinned.id, 31u);
    EXPECT_EQ(readTextFile(stickyTextPath(31)), L"Hello");
    // Read back from disk, which shows that the new category was saved and went to the end of the
    // list.
    EXPECT_EQ(reloaded().categories, (std::vector<std::wstring>{L"Work", L"Empty", L"Home"}));

    const StoreChange captured = captureScreenshot(s, L"", &oneLoose);
    ASSERT_TRUE(captured.done());
    // Continues from the pinned entry's 31, although this record belongs to another list.
    EXPECT_EQ(captured.id, 32u);
    EXPECT_FALSE(pathExists(screenshotPath(7))) << "the evicted screenshot's file goes once the index is saved";
    // The new screenshot stands in front. The filed one, 8, does not fall under the limit on loose
    // ones and stays.
    EXPECT_EQ(idsOf(reloaded().screenshots), (std::vector<uint32_t>{32, 8}));
}

TEST_F(StoreOpsTest, ClearingKeepsTheHistoryWhileItsIndexCannotBeDeleted) {
    TempFolder place;
    prepareIn(place);
    {
        // Open without delete sharing, as another program might hold it.
        HANDLE held = CreateFileW(historyIndexPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        // Without the open handle the deletion would succeed and the check below would fail for an
        // unrelated reason.
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(clearHistory(s).status, ChangeStatus::WriteFailed);
        // Has to be closed before the second attempt, which is expected to delete the same file.
        CloseHandle(held);
    }
    // The index still lists both entries, so neither the list nor the text files may be cleared
    // ahead of it.
    EXPECT_EQ(idsOf(s.history), (std::vector<uint32_t>{12, 13}));
    EXPECT_TRUE(pathExists(historyTextPath(12)));

    EXPECT_TRUE(clearHistory(s).done());
    EXPECT_TRUE(s.history.empty());
    EXPECT_FALSE(pathExists(historyIndexPath())) << "the index is deleted, not rewritten empty";
    EXPECT_FALSE(pathExists(historyTextPath(12)));
    EXPECT_FALSE(pathExists(historyTextPath(13)));
}

// Refused stands for a request that cannot be carried out as put, such as refiling 30 into 'Work',
// where it already is. NotFound stands for a target that does not exist under the given id and
// place: 30 is in 'Work', so deleting it from 'Home' finds nothing, and 8 is filed, so it is not
// found among the loose ones.
TEST_F(StoreOpsTest, RefusalsThatHaveNoMeaningChangeNothing) {
    struct Case {
        const char* name;
        StoreChange (*run)(EntryStore& s);
        ChangeStatus status;
    };
    const Case refusals[] = {
        {"empty text as a new pinned entry", [](EntryStore& s) { return addPinnedText(s, L"Work", L"", moment()); },
         ChangeStatus::Refused},
        {"empty text as a new draft", [](EntryStore& s) { return appendFragment(s, L"Fresh", L""); },
         ChangeStatus::Refused},
        {"copy into its own category", [](EntryStore& s) { return copyPinnedEntry(s, 30, L"Work", moment()); },
         ChangeStatus::Refused},
        {"refile into its own category", [](EntryStore& s) { return refilePinnedEntry(s, 30, L"Work"); },
         ChangeStatus::Refused},
        {"a category holding entries removed", [](EntryStore& s) { return removeCategory(s, L"Work"); },
         ChangeStatus::Refused},
        {"an empty category name", [](EntryStore& s) { return createCategory(s, L""); }, ChangeStatus::Refused},
        {"a name another finished block has", [](EntryStore& s) { return renameTextBlock(s, 5, L"Greeting", false); },
         ChangeStatus::Refused},
        {"history entry 0 pinned", [](EntryStore& s) { return pinHistoryEntry(s, 0, L"Work", moment()); },
         ChangeStatus::NotFound},
        {"edit mark of nothing", [](EntryStore& s) { return markEntryEdited(s, 99, 1, moment()); },
         ChangeStatus::NotFound},
        {"pinned entry of another category", [](EntryStore& s) { return deletePinnedEntry(s, L"Home", 30); },
         ChangeStatus::NotFound},
        {"filed screenshot as a loose one", [](EntryStore& s) { return deleteScreenshot(s, L"", 8); },
         ChangeStatus::NotFound},
        {"filed screenshot filed again", [](EntryStore& s) { return fileScreenshot(s, 8, L"Home"); },
         ChangeStatus::NotFound},
        {"a category not in the list removed", [](EntryStore& s) { return removeCategory(s, L"Missing"); },
         ChangeStatus::NotFound},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        TempFolder place;
        prepareIn(place);
        // Memory and disk are compared inside the helper, so only the kind of refusal is left to
        // check here.
        EXPECT_EQ(runChangingNothing(place, c.run).status, c.status);
    }
}

TEST(CategoryList, AnEmptyNameIsNoCategory) {
    EntryStore s;
    EXPECT_FALSE(categoryIsNew(s, L""));
    // False means that nothing was added, which holds for an empty name as well as for one already
    // listed, as the second 'Work' below shows.
    EXPECT_FALSE(ensureCategory(s, L""));
    EXPECT_TRUE(ensureCategory(s, L"Work"));
    EXPECT_FALSE(ensureCategory(s, L"Work"));
    EXPECT_TRUE(categoryIsNew(s, L"work")) << "names are compared exactly";
    // Asking about 'work' did not add it: categoryIsNew only looks, ensureCategory is the one that
    // extends the list.
    EXPECT_EQ(s.categories, std::vector<std::wstring>{L"Work"});
}

}  // namespace
