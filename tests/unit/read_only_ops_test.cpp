// The drive's file operations on a store that may not be changed: each one
// fails with the interface's result, writes nothing, asks no question, and
// tells the user why, at most once per 10 seconds of the store's clock.
#include "unit/drive_store_fixture.h"
#include "unit/request_recorder.h"
#include "wfx/frame/actions.h"
#include "wfx/frame/change_results.h"
#include "wfx/frame/delete_folders.h"
#include "wfx/frame/file_results.h"
#include "wfx/frame/move_rename.h"
#include "wfx/frame/put_file.h"
#include "wfx/store/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Time of the replaced store clock, in the 100-nanosecond ticks of a FILETIME. SetUp does not
// reset it, so a test can only rely on moving it relative to where it stands.
unsigned long long clockTicks = 133537248000000000ull;
FILETIME testClock() {
    // A FILETIME holds the low 32 bits first, then the high ones; the cast to DWORD drops
    // everything above bit 31.
    return {static_cast<DWORD>(clockTicks), static_cast<DWORD>(clockTicks >> 32)};
}
constexpr unsigned long long ticksPerSecond = 10000000ull;

// Spelled out here instead of being fetched from readOnlyText, so a change of the wording or a
// mix-up of the reasons makes the tests fail.
const wchar_t* const otherWriterText =
    L"Another running Total Commander keeps this Tindral store. Entries can be changed there only; nothing was "
    L"changed here.";

// Gives each test a store with one history entry, one pinned entry, one draft and an empty
// category, all of which it may read but not change. The host's callback is the recorder, so a
// test can count the messages and look at their text.
class ReadOnlyOpsTest : public DriveStoreFixture {
protected:
    void SetUp() override {
        DriveStoreFixture::SetUp();
        setClockForTesting(testClock);
        // The time of the last notice outlives a single test. The clock may not have moved since
        // then, so a notice left over from the test before would silence the first refusal of this
        // one.
        forgetReadOnlyNoticeForTesting();
        RequestRecorder::install(f);
        addHistory(12, L"Hello");
        addPinned(30, L"Note", L"Work");
        addBlock(5, L"Intro", L"Dear all,", true);
        addCategory(L"Empty");
        // The source of the put cases really exists, so their failure cannot come from a missing
        // local file.
        ASSERT_TRUE(writeFileBytes(folder() + L"local\\notes.txt", "notes"));
        // Comes last, when all the entries are in place. A store without the writer role refuses
        // with the reason OtherWriter, whose text the first test expects.
        s.access.writer = false;
    }
    void TearDown() override {
        // The clock and the notice belong to the whole process: left as they are, they would reach
        // into whatever test runs next.
        setClockForTesting(nullptr);
        forgetReadOnlyNoticeForTesting();
        DriveStoreFixture::TearDown();
    }
    std::vector<RecordedRequest>& requests() { return RequestRecorder::current().requests; }
    // The store's five files as they are now.
    std::vector<std::string> storeFiles() const {
        // A file that cannot be read stands in the list as "<missing>", so comparing two lists
        // also reveals a file that was created or removed in between, not just changed bytes.
        std::vector<std::string> bytes;
        for (const wchar_t* name : {L"Tindral_history.json", L"Tindral_sticky.json", L"Tindral_textbaustein.json",
                                    L"Tindral_screenshots.json", L"Tindral_sticky_categories.txt"})
            bytes.push_back(dir.readBytes(name).value_or("<missing>"));
        return bytes;
    }

    FrameState f;
};

TEST_F(ReadOnlyOpsTest, EveryChangeFailsWritesNothingAsksNothingAndSaysWhy) {
    // The run member is a plain function pointer, so the lambdas below cannot capture anything;
    // the store, the frame state and the path of the notes file reach them as arguments.
    struct Case {
        const char* name;
        int (*run)(EntryStore& s, FrameState& f, const std::wstring& notes);
        // The put and move functions report FS_FILE_WRITEERROR, while the delete and folder
        // functions return a truth value, which the cases turn into 0 for a refusal.
        int result;
    };
    const Case cases[] = {
        {"put into a category",
         [](EntryStore& s, FrameState& f, const std::wstring& notes) {
             return putFile(s, f, notes, L"\\! StickyScraps\\Work\\notes.txt");
         },
         FS_FILE_WRITEERROR},
        {"put into the drafts",
         [](EntryStore& s, FrameState& f, const std::wstring& notes) {
             return putFile(s, f, notes, L"\\! Text blocks\\Draft\\Intro.txt");
         },
         FS_FILE_WRITEERROR},
        {"pin",
         [](EntryStore& s, FrameState& f, const std::wstring&) {
             return renameOrMove(s, f, L"\\Hello_12.scrap", L"\\! StickyScraps\\Home\\Hello_12.scrap", false, {});
         },
         FS_FILE_WRITEERROR},
        {"finish a draft",
         [](EntryStore& s, FrameState& f, const std::wstring&) {
             return renameOrMove(s, f, L"\\! Text blocks\\Draft\\Intro_5.scrap", L"\\! Text blocks\\Intro.scrap",
                                 true, {});
         },
         FS_FILE_WRITEERROR},
        {"delete a pinned entry",
         [](EntryStore& s, FrameState& f, const std::wstring&) {
             return int(deleteEntry(s, f, L"\\! StickyScraps\\Work\\Note_30.scrap"));
         },
         0},
        {"delete a history entry",
         [](EntryStore& s, FrameState& f, const std::wstring&) { return int(deleteEntry(s, f, L"\\Hello_12.scrap")); },
         0},
        {"make a category",
         [](EntryStore& s, FrameState& f, const std::wstring&) {
             return int(makeCategoryFolder(s, f, L"\\! StickyScraps\\New"));
         },
         0},
        {"remove a category",
         [](EntryStore& s, FrameState& f, const std::wstring&) {
             return int(removeCategoryFolder(s, f, L"\\! StickyScraps\\Empty"));
         },
         0},
        {"clear the history",
         [](EntryStore& s, FrameState& f, const std::wstring&) {
             confirmAndClearHistory(s, f, nullptr);
             // Clearing gives no result to compare, so this constant merely fits the table; the
             // case is decided by the unchanged files and the single message.
             return 0;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock stands still during the loop. Without forgetting the notice, the first case
        // would bring a message and the following ones would fall within its ten seconds and stay
        // silent.
        forgetReadOnlyNoticeForTesting();
        requests().clear();
        // Taken anew for each case, so a write is blamed on the operation that made it and not on
        // those after it.
        const std::vector<std::string> before = storeFiles();
        EXPECT_EQ(c.run(s, f, folder() + L"local\\notes.txt"), c.result);
        EXPECT_EQ(storeFiles(), before);
        // Has to be an ASSERT: the next lines read the first request and must not run on an empty
        // list. A confirmation asked before the refusal would make the count 2.
        ASSERT_EQ(requests().size(), 1u) << "one message and no question";
        EXPECT_EQ(requests()[0].type, 8);
        EXPECT_EQ(requests()[0].title, L"Tindral");
        EXPECT_EQ(requests()[0].text, otherWriterText);
    }
    // The files alone would not show a change made only in memory. The cases share one store, so
    // looking once after the loop covers them all.
    EXPECT_EQ(idsOf(s.history), std::vector<uint32_t>{12});
    EXPECT_EQ(idsOf(s.sticky), std::vector<uint32_t>{30});
    EXPECT_EQ(s.textbaustein[0].name, L"Intro");
    EXPECT_TRUE(s.textbaustein[0].entwurf);
    // "Work" came with the pinned entry. "New" must not have been added and "Empty" must still be
    // there.
    EXPECT_EQ(s.categories, (std::vector<std::wstring>{L"Work", L"Empty"}));
}

// Counted from the first refusal, the calls come at 0, 0, 9 and 10 seconds, then at 50 seconds
// before it. Messages appear at 0, at exactly 10 and after the clock was set back, which makes
// three.
TEST_F(ReadOnlyOpsTest, TheMessageComesAtMostOncePerTenSeconds) {
    // The result is false on each call, whether or not a message is shown: the limit applies to
    // the message alone.
    const auto refuse = [&] { return deleteEntry(s, f, L"\\! StickyScraps\\Work\\Note_30.scrap"); };
    EXPECT_FALSE(refuse());
    EXPECT_FALSE(refuse());
    clockTicks += 9 * ticksPerSecond;
    EXPECT_FALSE(refuse());
    EXPECT_EQ(requests().size(), 1u) << "a batch of refused deletes brings one message";
    clockTicks += 1 * ticksPerSecond;
    EXPECT_FALSE(refuse());
    EXPECT_EQ(requests().size(), 2u);
    // The last notice now lies 60 seconds in the future. If a future time counted as recent, the
    // user would hear nothing for 70 seconds, until the clock had passed it by ten.
    clockTicks -= 60 * ticksPerSecond;  // a clock set back
    EXPECT_FALSE(refuse());
    EXPECT_EQ(requests().size(), 3u);
}

TEST_F(ReadOnlyOpsTest, EachReasonHasItsTextInTheUsersLanguage) {
    struct Case {
        ReadOnlyReason reason;
        const wchar_t* key;
        const wchar_t* text;
    };
    const Case cases[] = {
        {ReadOnlyReason::OtherWriter, L"StoreReadOnlyOtherWriter", otherWriterText},
        {ReadOnlyReason::UnreadableIndex, L"StoreReadOnlyUnreadable",
         L"An index file of the Tindral store could not be read, so it is left untouched and its entries cannot be "
         L"changed until it can be read again. Nothing was changed."},
        {ReadOnlyReason::NotLoaded, L"StoreReadOnlyNotLoaded",
         L"The Tindral store has not been loaded, so nothing can be changed yet. Nothing was changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.reason));
        EXPECT_EQ(readOnlyText(c.reason), c.text);
        forgetReadOnlyNoticeForTesting();
        requests().clear();
        // The reason is handed in directly, so the texts can be tested without bringing a store
        // into each of these states.
        tellReadOnly(f, c.reason);
        ASSERT_EQ(requests().size(), 1u);
        EXPECT_EQ(requests()[0].text, c.text);
    }
    // A store that may be changed has nothing to explain, so its text is empty.
    EXPECT_EQ(readOnlyText(ReadOnlyReason::Allowed), L"");
    // An entry in the primary language table wins over the built-in English text, and it is looked
    // up at the time of the call. This has to follow the loop, which still expects the English
    // text for the same reason.
    languageTable().primary[L"StoreReadOnlyNotLoaded"] = L"Noch nicht geladen.";
    EXPECT_EQ(readOnlyText(ReadOnlyReason::NotLoaded), L"Noch nicht geladen.");
}

TEST_F(ReadOnlyOpsTest, WithoutARequestCallbackNothingIsShownAndNothingChanges) {
    // A host may leave the callback out. The refusal must then skip the message without calling
    // through the null pointer, and still return its failure.
    f.requestProc = nullptr;
    const std::vector<std::string> before = storeFiles();
    EXPECT_EQ(putFile(s, f, folder() + L"local\\notes.txt", L"\\! StickyScraps\\Work\\n.txt"), FS_FILE_WRITEERROR);
    EXPECT_FALSE(deleteEntry(s, f, L"\\Hello_12.scrap"));
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(storeFiles(), before);
    EXPECT_EQ(s.history.size(), 1u);
}

}  // namespace
