// Lookout's window in this process: real clipboard notifications, own writes,
// markers (the viewer's own hand-over among them: both plug-ins' code in one
// program), pause, repeated notifications, and the clipboard-open retries.
#include "wfx/capture/background_window.h"

#include "plugin_folder_fixture.h"
#include "shared/text_files.h"
#include "shared/win_handles.h"
#include "support/scoped_fake.h"
#include "support/window_helpers.h"
#include "wfx/capture/clipboard_access.h"
#include "wfx/capture/lookout_state.h"
#include "wfx/core/seam.h"
#include "wfx/store/clock.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"
#include "wlx/clipboard_handover.h"

#include <gtest/gtest.h>
#include <atomic>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

// ----------------------------------------------------------- pure verdicts

TEST(TakeNotification, OwnWritesRepeatsAndPause) {
    // Steps of one case run in order against one state, so each verdict depends on the steps
    // before it.
    struct Step {
        DWORD sequence;
        bool paused;
        NotificationVerdict expected;
    };
    // ownWriteSequence is the state's value before the first step. 0 means that no own write is
    // recorded; it must not match a notification that also carries 0, or a system without sequence
    // numbers would capture nothing.
    struct Case {
        const char* what;
        DWORD ownWriteSequence;
        std::vector<Step> steps;
    };
    using V = NotificationVerdict;
    // The pause row shows that a paused change is still remembered: 10 arrives paused, so 10 after
    // the resume is AlreadySeen and only 11 is captured. An own write wins over the pause. The
    // last row gives 10, 11, 10 and expects three captures, because a number is compared with the
    // latest one only and not with older ones or by size.
    const Case cases[] = {
        {"new changes", 0, {{10, false, V::Capture}, {14, false, V::Capture}}},
        {"the same change twice", 0, {{10, false, V::Capture}, {10, false, V::AlreadySeen}, {11, false, V::Capture}}},
        {"own write, also when repeated", 10, {{10, false, V::OwnWrite}, {10, false, V::OwnWrite}, {12, false, V::Capture}}},
        {"paused change stays lost after resume", 0, {{10, true, V::Paused}, {10, false, V::AlreadySeen}, {11, false, V::Capture}}},
        {"own write before pause", 10, {{10, true, V::OwnWrite}, {11, true, V::Paused}}},
        {"no sequence numbers", 0, {{0, false, V::Capture}, {0, false, V::Capture}}},
        {"own write unknown", 0, {{0, false, V::Capture}}},
        {"back and forth", 0, {{10, false, V::Capture}, {11, false, V::Capture}, {10, false, V::Capture}}},
    };
    // A new state for each case keeps the remembered numbers of one row from deciding the verdicts
    // of the next.
    for (const Case& c : cases) {
        LookoutState state;
        state.ownWriteSequence = c.ownWriteSequence;
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(takeNotification(state, c.steps[i].sequence, c.steps[i].paused), c.steps[i].expected)
                << c.what << ", step " << i;
    }
}

TEST(TakeClipboardRead, ChangeLandingBeforeTheReadIsNotTakenTwice) {
    // One copy in X arrives as two changes; the first notification is
    // handled when the second change has already happened.
    LookoutState state;
    // The notification is judged at 13, but the clipboard has reached 17 when it is read. The read
    // records 17 as seen, so the notification that follows for 17 finds nothing new, while 21 is a
    // fresh change.
    EXPECT_EQ(takeNotification(state, 13, false), NotificationVerdict::Capture);
    EXPECT_TRUE(takeClipboardRead(state, 17));
    EXPECT_EQ(takeNotification(state, 17, false), NotificationVerdict::AlreadySeen);
    EXPECT_EQ(takeNotification(state, 21, false), NotificationVerdict::Capture);
    // The read may carry the same number as the notification that led to it. That is the normal
    // case and must not count as a repeat.
    EXPECT_TRUE(takeClipboardRead(state, 21));

    // The plug-in's own write landing before the read is not captured.
    state.ownWriteSequence = 29;
    // 25 is a foreign change and passes the first check, but at the time of the read the clipboard
    // holds own write 29. The second check refuses the read; without it the plug-in's own text
    // would enter the history.
    EXPECT_EQ(takeNotification(state, 25, false), NotificationVerdict::Capture);
    EXPECT_FALSE(takeClipboardRead(state, 29));
    EXPECT_EQ(takeNotification(state, 29, false), NotificationVerdict::OwnWrite);

    // Without sequence numbers every read counts.
    LookoutState blind;
    // Reading at 0 must not make the next 0 look already seen, since 0 tells nothing about which
    // change is meant.
    EXPECT_TRUE(takeClipboardRead(blind, 0));
    EXPECT_EQ(takeNotification(blind, 0, false), NotificationVerdict::Capture);
}

// ------------------------------------------------- the marker's parameters

TEST(EntryMarkOf, TheFullParametersMustFitThirtyTwoBits) {
    // markedId and markedDistance are compared only where marks is true; in the rows without a
    // mark they are fillers.
    struct Case {
        const char* what;
        WPARAM id;
        LPARAM distance;
        bool marks;
        uint32_t markedId, markedDistance;
    };
    // On a 32-bit build wide is 0, so the shifted part below vanishes, the parameter is plain 5 or
    // 7 and a mark is expected. On x64 the same row has bit 32 set and must be refused.
    const bool wide = sizeof(WPARAM) > 4;
    // The largest distance is cast through ULONG_PTR so that x64 gets 0x00000000FFFFFFFF, which
    // fits. A distance of -1 has all 64 bits set there and does not fit, whereas in 32 bits it is
    // the same pattern as 0xFFFFFFFF and is accepted.
    const Case cases[] = {
        {"an entry and its distance", 5, 7, true, 5, 7},
        {"the largest identifier and distance", 0xFFFFFFFFu, static_cast<LPARAM>(static_cast<ULONG_PTR>(0xFFFFFFFFu)),
         true, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"no entry", 0, 7, false, 0, 0},
        {"a distance of 0", 5, 0, true, 5, 0},
        // On x64 the parameters are 64 bits wide: 2^32 + 5 is not entry 5.
        {"an identifier above 32 bits", static_cast<WPARAM>((static_cast<unsigned long long>(wide) << 32) | 5), 7,
         !wide, 5, 7},
        {"a distance above 32 bits", 5, static_cast<LPARAM>((static_cast<unsigned long long>(wide) << 32) | 7), !wide, 5,
         7},
        {"a negative distance", 5, -1, !wide, 5, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        const std::optional<EntryMark> mark = entryMarkOf(c.id, c.distance);
        // This has to stop the test on a mismatch, because the lines below dereference the mark.
        ASSERT_EQ(mark.has_value(), c.marks) << c.what;
        if (!mark) continue;
        EXPECT_EQ(mark->id, c.markedId) << c.what;
        EXPECT_EQ(mark->distance, c.markedDistance) << c.what;
    }
}

// What the viewer packs, Lookout unpacks: every identifier and distance that
// fits 32 bits comes back as it went, on both architectures.
TEST(OwnWriteMark, PackedAndUnpackedAlike) {
    // 0x7FFFFFFF and 0x80000000 lie on both sides of the sign bit. LPARAM is signed, so a distance
    // widened with its sign on x64 would arrive as 0xFFFFFFFF80000000 and be refused by
    // entryMarkOf.
    const EntryMark marks[] = {{1, 0}, {7, 5}, {0x7FFFFFFFu, 0x7FFFFFFFu}, {0x80000000u, 0x80000000u},
                               {0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (const EntryMark& sent : marks) {
        const MarkerParameters parameters = markerParameters(sent.id, sent.distance);
        const std::optional<EntryMark> received = entryMarkOf(parameters.wParam, parameters.lParam);
        ASSERT_TRUE(received.has_value()) << sent.id << " " << sent.distance;
        EXPECT_EQ(received->id, sent.id);
        EXPECT_EQ(received->distance, sent.distance);
    }
    EXPECT_FALSE(entryMarkOf(markerParameters(0, 5).wParam, markerParameters(0, 5).lParam).has_value())
        << "identifier 0 names no entry";
}

// ------------------------------------------------------ open with retries

struct OpenScript {
    // The members are static because the call table takes plain functions, which have no object to
    // keep state in. The values outlive a test, so each user resets what it checks before it
    // starts.
    static int failuresLeft;
    static int attempts;
    static std::vector<DWORD> waits;
    static BOOL WINAPI open(HWND) {
        ++attempts;
        // The count is tested before it is lowered: with failuresLeft at 3 the calls see 3, 2 and
        // 1 and fail, and the fourth sees 0 and succeeds.
        return failuresLeft-- > 0 ? FALSE : TRUE;
    }
    // Nothing is slept here, so the retries take no real time and their lengths can be compared
    // exactly.
    static void WINAPI wait(DWORD ms) { waits.push_back(ms); }
};
int OpenScript::failuresLeft = 0;
int OpenScript::attempts = 0;
std::vector<DWORD> OpenScript::waits;

TEST(OpenClipboardWithRetry, TenAttemptsFifteenMillisecondsApart) {
    const ScopedCalls<ClipboardCalls> scripted(clipboardCalls(), {OpenScript::open, OpenScript::wait});
    struct Case {
        int failures;
        bool opened;
        int attempts;
        size_t waits;
    };
    // The border lies between 9 and 10 failures. With 9 the tenth attempt opens the clipboard
    // after nine waits; with 10 the attempts are used up, and the tenth failure is followed by a
    // wait too. 1000 failures show that the limit holds however long the clipboard stays busy.
    for (const Case c : {Case{0, true, 1, 0}, Case{3, true, 4, 3}, Case{9, true, 10, 9}, Case{10, false, 10, 10},
                         Case{1000, false, 10, 10}}) {
        OpenScript::failuresLeft = c.failures;
        OpenScript::attempts = 0;
        OpenScript::waits.clear();
        EXPECT_EQ(openClipboardWithRetry(nullptr), c.opened) << c.failures;
        EXPECT_EQ(OpenScript::attempts, c.attempts) << c.failures;
        EXPECT_EQ(OpenScript::waits, std::vector<DWORD>(c.waits, 15)) << c.failures;
    }
}

// ------------------------------------------- the window and the clipboard

FILETIME clockTime{};
// Tests move the time by assigning clockTime, and code that asks the replaced clock sees the new
// value on its next call.
FILETIME testClock() {
    return clockTime;
}

// Writes the clipboard as the viewer does: from its own window on this
// thread, with no message served before the marker that follows.
bool writeAsViewer(const std::wstring& text) {
    // The write leaves a notification waiting for Lookout's window. Callers must send the marker
    // before they call pump(), or the text is captured like any foreign copy.
    HWND window = makeMessageOnlyWindow();
    const bool ok = putClipboardText(window, text);
    DestroyWindow(window);
    return ok;
}

// Fixture for tests that use the real clipboard and the real background window. Window, store and
// Lookout state are shared by the whole process and the window outlives each test, so SetUp and
// TearDown bring the shared state back to a known start.
class LookoutWindowTest : public PluginFolderFixture {
protected:
    void SetUp() override {
        PluginFolderFixture::SetUp();
        // The clock is set before the window is created, because creation takes the Lookout start
        // time from it.
        clockTime = {0x12345678, 0x01D00000};
        setClockForTesting(testClock);
        createBackgroundWindow();
        ASSERT_NE(backgroundWindow(), nullptr);
        pump();  // notifications of earlier tests' writes
        // The store is emptied after the pump, not before: a late notification from an earlier
        // test may still add an entry, which this throws away.
        store() = EntryStore{};
        lookout().paused = false;
    }
    void TearDown() override {
        lookout().paused = false;
        store() = EntryStore{};
        setClockForTesting(nullptr);
        PluginFolderFixture::TearDown();
    }
    // The texts come in store order, which is newest first.
    std::vector<std::wstring> historyTexts() const {
        std::vector<std::wstring> texts;
        for (const auto& e : store().history) texts.push_back(e.text);
        return texts;
    }
    // The marker goes to the window found by its class. It is sent, not posted, so it has been
    // handled when this returns and its effect can be checked without a pump.
    void sendMarker(WPARAM id, LPARAM distance) {
        HWND target = FindWindowExW(HWND_MESSAGE, nullptr, backgroundWindowClass, nullptr);
        ASSERT_EQ(target, backgroundWindow());
        // RegisterWindowMessageW gives the same number for the same name throughout the session,
        // so sender and receiver need to share only the string.
        SendMessageW(target, RegisterWindowMessageW(ownWriteMessageName), id, distance);
    }
};

TEST_F(LookoutWindowTest, WindowIsMessageOnlyOfItsClassAndMadeOnce) {
    // Class and message names are spelled out here instead of using the constants, so a change to
    // either constant fails this test.
    HWND found = FindWindowExW(HWND_MESSAGE, nullptr, L"TC_Tindral_BackgroundWnd_v1", nullptr);
    EXPECT_EQ(found, backgroundWindow());
    EXPECT_EQ(GetParent(found), nullptr);
    EXPECT_EQ(GetWindowTextLengthW(found), 0);
    EXPECT_NE(lookout().ownWriteMessage, 0u);
    EXPECT_EQ(lookout().ownWriteMessage, RegisterWindowMessageW(L"Tindral_OwnClipboardWrite_v2"));

    // A second creation only restarts the Lookout clock.
    const HWND first = backgroundWindow();
    clockTime = {0x9999, 0x01D10000};
    createBackgroundWindow();
    EXPECT_EQ(backgroundWindow(), first);
    // The search begins behind the first window, so null means that no further window of the class
    // follows it.
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, first, L"TC_Tindral_BackgroundWnd_v1", nullptr), nullptr);
    EXPECT_EQ(lookout().lookoutStart.dwLowDateTime, 0x9999u);
    EXPECT_EQ(lookout().lookoutStart.dwHighDateTime, 0x01D10000u);
}

TEST_F(LookoutWindowTest, CopiesAreCapturedFromNotifications) {
    ASSERT_TRUE(copyAsOtherProgram(L"first"));
    // Each copy needs its own pump. The clipboard holds only the latest text, so a single pump
    // after both copies could not capture the first one.
    pump();
    ASSERT_TRUE(copyAsOtherProgram(L"second"));
    pump();
    EXPECT_EQ(historyTexts(), (std::vector<std::wstring>{L"second", L"first"}));
    EXPECT_TRUE(GetFileAttributesW((folder() + L"history\\2.scrap").c_str()) != INVALID_FILE_ATTRIBUTES);
}

TEST_F(LookoutWindowTest, RepeatedNotificationOfOneChangeCapturesOnce) {
    // With the duplicate rule off, only the sequence number can tell that a
    // second notification is about the same change (X sends such repeats).
    writeSettings(L"[history]\ndedup_consecutive=0\n");
    ASSERT_TRUE(copyAsOtherProgram(L"once"));
    pump();
    // Sending the message calls the window procedure without changing the clipboard, so the
    // sequence number stays the one already seen.
    SendMessageW(backgroundWindow(), WM_CLIPBOARDUPDATE, 0, 0);
    SendMessageW(backgroundWindow(), WM_CLIPBOARDUPDATE, 0, 0);
    EXPECT_EQ(historyTexts(), (std::vector<std::wstring>{L"once"}));
    // The text is the same but the sequence number is new, so with the duplicate rule off this
    // becomes a second entry.
    ASSERT_TRUE(copyAsOtherProgram(L"once"));  // a real second copy of the same text
    pump();
    EXPECT_EQ(historyTexts(), (std::vector<std::wstring>{L"once", L"once"}));
}

TEST_F(LookoutWindowTest, OwnWriteIsNotCapturedButTheNextCopyIs) {
    ASSERT_TRUE(writeClipboardText(L"written by us"));
    EXPECT_EQ(clipboardText(), L"written by us");
    // 0 would mean that the write was not recorded, and its notification would then pass for a
    // foreign copy.
    EXPECT_NE(lookout().ownWriteSequence, 0u);
    pump();
    EXPECT_TRUE(store().history.empty());

    ASSERT_TRUE(copyAsOtherProgram(L"user copy"));
    pump();
    EXPECT_EQ(historyTexts(), (std::vector<std::wstring>{L"user copy"}));
}

TEST_F(LookoutWindowTest, OwnWriteReplacesTextAlsoWithEmptyText) {
    ASSERT_TRUE(writeClipboardText(L"left"));
    EXPECT_EQ(clipboardText(), L"left");
    ASSERT_TRUE(writeClipboardText(L""));
    EXPECT_EQ(clipboardText(), L"");
}

TEST_F(LookoutWindowTest, WriteFailsWhenClipboardStaysBusy) {
    ASSERT_TRUE(writeClipboardText(L"before"));
    // A failed write must leave this number alone, since no change of the plug-in's own has
    // happened that it could name.
    const DWORD recorded = lookout().ownWriteSequence;
    std::atomic<bool> holding{false}, release{false};
    std::thread holder([&] {
        // OpenClipboard fails while another window has the clipboard open, so the holder uses a
        // window of its own, created on its own thread.
        HWND window = makeMessageOnlyWindow();
        if (OpenClipboard(window)) {
            holding = true;
            while (!release) Sleep(5);
            CloseClipboard();
        }
        // Set on the failure path as well, or the test's thread would wait forever for a holder
        // that never got the clipboard.
        holding = true;
        DestroyWindow(window);
    });
    while (!holding) Sleep(1);
    // Starts as true so that the false expected below can only come from the call.
    bool written = true;
    OpenScript::waits.clear();
    {
        // The real clipboard, held by the other thread; the waits between
        // the attempts are recorded instead of slept.
        const ScopedCalls<ClipboardCalls> recordWaits(clipboardCalls(), {OpenClipboard, OpenScript::wait});
        written = writeClipboardText(L"after");
    }
    // The clipboard is released and the thread joined before the checks: clipboardText() needs the
    // clipboard free, and leaving the test with a joinable std::thread would end the program.
    release = true;
    holder.join();
    EXPECT_FALSE(written);
    EXPECT_EQ(OpenScript::waits, std::vector<DWORD>(10, 15)) << "it retried, it did not give up at once";
    EXPECT_EQ(lookout().ownWriteSequence, recorded);
    EXPECT_EQ(clipboardText(), L"before");
}

TEST_F(LookoutWindowTest, MarkerSuppressesAndMarksHistoryEntry) {
    ASSERT_TRUE(copyAsOtherProgram(L"original"));
    pump();
    ASSERT_EQ(store().history.size(), 1u);
    const uint32_t id = store().history.front().id;

    // The viewer writes the edited text, then sends the marker.
    clockTime = {0x55555555, 0x01D20000};
    // The order is write, marker, pump. The marker makes the current sequence number the own
    // write, so the notification still waiting is dropped when the pump delivers it.
    ASSERT_TRUE(writeAsViewer(L"original, edited"));
    sendMarker(id, 7);
    pump();
    ASSERT_EQ(historyTexts(), (std::vector<std::wstring>{L"original"}));
    const HistoryEntry& e = store().history.front();
    EXPECT_TRUE(e.edited);
    EXPECT_EQ(e.dist, 7u);
    EXPECT_EQ(e.editedTime.dwLowDateTime, 0x55555555u);
    EXPECT_EQ(e.editedTime.dwHighDateTime, 0x01D20000u);
    EXPECT_EQ(readTextFile(historyTextPath(id)), L"original");  // the entry file is unchanged

    // Reading the index back from disk shows that the mark was saved and not only set in memory.
    const auto objects = loadHistoryIndex();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_TRUE(objects[0].edited);
    EXPECT_EQ(objects[0].dist, 7u);
}

// Both plug-ins in one process, as the file manager runs them: the viewer's
// own code writes and marks, Lookout's real window takes the mark.
TEST_F(LookoutWindowTest, TheViewersSaveMarksTheEntryAndIsNotCaptured) {
    ASSERT_TRUE(copyAsOtherProgram(L"first draft"));
    pump();
    ASSERT_EQ(historyTexts(), std::vector<std::wstring>{L"first draft"});
    const uint32_t id = store().history.front().id;

    clockTime = {0x11111111, 0x01D30000};
    HWND viewer = makeMessageOnlyWindow();
    const bool written = putClipboardText(viewer, L"first draft, edited");
    // This runs the viewer's side of the marker instead of sendMarker, so finding the window and
    // packing the parameters are tested along with Lookout's handling.
    notifyOwnClipboardWrite(id, 8);
    pump();
    DestroyWindow(viewer);

    // Checked only after the viewer's window is destroyed, because a failed ASSERT returns at once
    // and would leave the window behind.
    ASSERT_TRUE(written);
    EXPECT_EQ(clipboardText(), L"first draft, edited");
    EXPECT_EQ(historyTexts(), std::vector<std::wstring>{L"first draft"}) << "the edit was captured as a new entry";
    EXPECT_TRUE(store().history.front().edited);
    EXPECT_EQ(store().history.front().dist, 8u);
    EXPECT_EQ(store().history.front().editedTime.dwLowDateTime, 0x11111111u);

    // The mark covers one change only; the next foreign copy is captured again and goes in front.
    ASSERT_TRUE(copyAsOtherProgram(L"next copy"));
    pump();
    EXPECT_EQ(historyTexts(), (std::vector<std::wstring>{L"next copy", L"first draft"}));
}

TEST_F(LookoutWindowTest, MarkerForPinnedEntrySavesIndexEvenWithoutPersistedHistory) {
    writeSettings(L"[history]\npersist_history=0\n");
    ASSERT_TRUE(copyAsOtherProgram(L"history text"));
    pump();
    ASSERT_EQ(store().history.size(), 1u);
    // The pinned entry is put straight into the store and no index is written for it here, so the
    // pinned index read below must come from the marker.
    StickyEntry pinned;
    pinned.id = 40;
    pinned.text = L"pinned";
    pinned.category = L"Work";
    store().sticky.push_back(pinned);

    ASSERT_TRUE(writeAsViewer(L"pinned, edited"));
    sendMarker(40, 3);
    // Two markers follow one write, and each marks its own entry: the first finds a pinned one,
    // the second one in the history.
    sendMarker(store().history.front().id, 2);
    pump();
    EXPECT_EQ(historyTexts(), (std::vector<std::wstring>{L"history text"}));
    EXPECT_TRUE(store().sticky.front().edited);
    EXPECT_EQ(store().sticky.front().dist, 3u);
    EXPECT_TRUE(store().history.front().edited);
    EXPECT_EQ(store().history.front().dist, 2u);

    const auto pinnedObjects = loadStickyIndex();
    ASSERT_EQ(pinnedObjects.size(), 1u);
    EXPECT_TRUE(pinnedObjects[0].edited);
    EXPECT_EQ(pinnedObjects[0].dist, 3u);
    // With persist_history=0 the history entry is marked in memory, yet no history index may
    // appear on disk.
    EXPECT_EQ(GetFileAttributesW(historyIndexPath().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(LookoutWindowTest, MarkerOnAStoreThatMayNotChangeSuppressesButMarksNothing) {
    ASSERT_TRUE(copyAsOtherProgram(L"original"));
    pump();
    ASSERT_EQ(store().history.size(), 1u);
    // Cleared only after the copy, so the entry is already in the saved index and the check below
    // can show that the marker left it unchanged. TearDown replaces the whole store and with it
    // this flag.
    store().access.writer = false;
    ASSERT_TRUE(writeAsViewer(L"original, edited"));
    sendMarker(store().history.front().id, 7);
    pump();
    EXPECT_EQ(historyTexts(), (std::vector<std::wstring>{L"original"}));
    EXPECT_FALSE(store().history.front().edited);
    const auto objects = loadHistoryIndex();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_FALSE(objects[0].edited);
}

TEST_F(LookoutWindowTest, MarkerWithoutEntryStillSuppresses) {
    ASSERT_TRUE(copyAsOtherProgram(L"kept"));
    pump();
    // 0 names no entry at all, while 999 is a valid identifier that no entry has. In both cases
    // the write must still be recognised as announced.
    for (WPARAM id : {WPARAM(0), WPARAM(999)}) {
        ASSERT_TRUE(writeAsViewer(L"announced " + std::to_wstring(id)));
        sendMarker(id, 5);
        pump();
    }
    EXPECT_EQ(historyTexts(), (std::vector<std::wstring>{L"kept"}));
    EXPECT_FALSE(store().history.front().edited);
    EXPECT_EQ(GetFileAttributesW(stickyIndexPath().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(LookoutWindowTest, MarkerWhoseParametersDoNotFitSuppressesButMarksNothing) {
    if (sizeof(WPARAM) == 4) GTEST_SKIP() << "32-bit parameters always fit";
    ASSERT_TRUE(copyAsOtherProgram(L"original"));
    pump();
    ASSERT_EQ(store().history.size(), 1u);
    const WPARAM id = store().history.front().id;
    // The low 32 bits of above + id are exactly id, so cutting the parameter down to 32 bits would
    // mark the real entry. The two pairs make one parameter too large at a time, the other staying
    // valid.
    const WPARAM above = static_cast<WPARAM>(1ull << 32);
    for (const auto& [wParam, lParam] : {std::pair<WPARAM, LPARAM>{above + id, 7},
                                         std::pair<WPARAM, LPARAM>{id, static_cast<LPARAM>(above + 7)}}) {
        ASSERT_TRUE(writeAsViewer(L"original, edited"));
        sendMarker(wParam, lParam);
        pump();
    }
    EXPECT_EQ(historyTexts(), (std::vector<std::wstring>{L"original"})) << "both writes were announced";
    EXPECT_FALSE(store().history.front().edited);
    const auto objects = loadHistoryIndex();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_FALSE(objects[0].edited);
}

TEST_F(LookoutWindowTest, TwoMarkersInARowThenARealCopy) {
    ASSERT_TRUE(writeAsViewer(L"announced"));
    sendMarker(0, 0);
    const DWORD recorded = lookout().ownWriteSequence;
    // There was no write between the two markers, so the second finds the same sequence number and
    // the record stays as it was.
    sendMarker(0, 0);
    EXPECT_EQ(lookout().ownWriteSequence, recorded);
    pump();
    ASSERT_TRUE(copyAsOtherProgram(L"real"));
    pump();
    EXPECT_EQ(historyTexts(), (std::vector<std::wstring>{L"real"}));
}

TEST_F(LookoutWindowTest, MarkerSentBeforeTheWriteDoesNotSuppress) {
    // The marker records the number that is current when it arrives. The write after it gets a new
    // number that matches nothing recorded, so it is captured; this is why the viewer writes first
    // and marks afterwards.
    sendMarker(0, 0);
    ASSERT_TRUE(writeAsViewer(L"written after the marker"));
    pump();
    EXPECT_EQ(historyTexts(), (std::vector<std::wstring>{L"written after the marker"}));
}

TEST_F(LookoutWindowTest, PausedCopyIsLostEvenAfterResume) {
    lookout().paused = true;
    ASSERT_TRUE(copyAsOtherProgram(L"while paused"));
    pump();
    EXPECT_TRUE(store().history.empty());
    // Resuming must not bring the copy back: its number was remembered during the pause, so the
    // repeat sent below is taken as already seen.
    lookout().paused = false;
    pump();
    SendMessageW(backgroundWindow(), WM_CLIPBOARDUPDATE, 0, 0);  // a late repeat of that change
    EXPECT_TRUE(store().history.empty());
    ASSERT_TRUE(copyAsOtherProgram(L"after resume"));
    pump();
    EXPECT_EQ(historyTexts(), (std::vector<std::wstring>{L"after resume"}));
}

TEST_F(LookoutWindowTest, WritesStillRecordedWhilePaused) {
    lookout().paused = true;
    // The pause stops captures but not the recording of own writes. Without the record, a
    // notification handled after the resume could take this text for a foreign copy.
    ASSERT_TRUE(writeClipboardText(L"own while paused"));
    const DWORD recorded = lookout().ownWriteSequence;
    EXPECT_NE(recorded, 0u);
    pump();
    lookout().paused = false;
    SendMessageW(backgroundWindow(), WM_CLIPBOARDUPDATE, 0, 0);
    EXPECT_TRUE(store().history.empty());
}

}  // namespace
