// Opening objects of the drive: the action rows, the overview behind the
// properties of every row, the properties and the opening of entries.
#include "unit/drive_store_fixture.h"
#include "unit/request_recorder.h"
#include "wfx/capture/lookout_state.h"
#include "wfx/frame/actions.h"

#include <gtest/gtest.h>

namespace {

// What the fake dialogs and clipboard saw.
struct Seen {
    std::vector<std::string> calls;  // "properties", "overview", "comments", "clipboard"
    HWND owner = nullptr;
    HistoryEntry shown;
    std::wstring clipboardText;
    bool clipboardWorks = true;
};
// Global because the fakes below capture nothing and have no other place to leave what they saw.
// Tests reset it by assigning a new Seen.
Seen seen;

// The fakes are matched to the members of ActionCalls by position, so their order must follow that
// struct: properties, overview, comments, clipboard.
const ActionCalls fakeCalls{
    [](HWND owner, const HistoryEntry& entry) {
        seen.calls.push_back("properties");
        seen.owner = owner;
        seen.shown = entry;
    },
    [](HWND owner) {
        seen.calls.push_back("overview");
        seen.owner = owner;
    },
    [](HWND owner) {
        seen.calls.push_back("comments");
        seen.owner = owner;
    },
    [](const std::wstring& text) {
        seen.calls.push_back("clipboard");
        seen.clipboardText = text;
        return seen.clipboardWorks;
    },
};

using Calls = std::vector<std::string>;

// Runs executeFile on a store with fake dialogs, a recorded request callback and a real window
// that stands for the host's. The frame state and the store last for the whole test, so successive
// exec calls see each other's effects.
class ActionsTest : public DriveStoreFixture {
protected:
    void SetUp() override {
        DriveStoreFixture::SetUp();
        seen = Seen{};
        // The pause flag lives outside the fixture object, so a value left by an earlier test
        // would otherwise carry over.
        lookout().paused = false;
        RequestRecorder::install(f);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ActionsTestHostWindow";
        // From the second test on the class already exists and this call fails, which does no
        // harm: the window is created by class name either way.
        RegisterClassW(&wc);
        // A message-only window is never shown but has a message queue, which is all that is
        // needed to catch posted commands.
        hostWindow = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     wc.hInstance, nullptr);
        ASSERT_NE(hostWindow, nullptr);
    }
    void TearDown() override {
        DestroyWindow(hostWindow);
        DriveStoreFixture::TearDown();
    }
    int exec(const std::wstring& name, const std::wstring& verb) {
        return executeFile(s, f, hostWindow, name, verb, fakeCalls);
    }
    // The wParams of the host command messages posted to the window so far.
    std::vector<WPARAM> postedCommands() {
        std::vector<WPARAM> commands;
        MSG msg;
        // Takes the messages out of the queue, so each call returns just those posted since the
        // call before.
        while (PeekMessageW(&msg, hostWindow, hostCommandMessage, hostCommandMessage, PM_REMOVE)) {
            EXPECT_EQ(msg.lParam, 0);
            commands.push_back(msg.wParam);
        }
        return commands;
    }
    std::vector<RecordedRequest>& requests() { return RequestRecorder::current().requests; }

    FrameState f;
    HWND hostWindow = nullptr;
};

TEST_F(ActionsTest, RowNamesAreKnownInEveryLanguageOfTheFile) {
    // Adds translated names for two rows; the cases below expect these and the English names to be
    // recognised side by side.
    languageTable().sections[L"deu"][L"RowScreenshots"] = L"! Bildschirmfotos";
    languageTable().sections[L"deu"][L"RowResume"] = L"! Lookout fortsetzen";
    struct Case {
        const wchar_t* name;
        ActionRow row;
    };
    // The last three cases set the limits: a group name without "! " is no row, letter case counts
    // ("! paths" against "! Paths"), and neither is an entry file.
    const Case cases[] = {
        {L"! Pause Lookout", ActionRow::PauseOrResume}, {L"! Resume Lookout", ActionRow::PauseOrResume},
        {L"! Lookout fortsetzen", ActionRow::PauseOrResume}, {L"! Clear history", ActionRow::Clear},
        {L"! Comments", ActionRow::Comments},           {L"! StickyScraps", ActionRow::Folder},
        {L"! Paths", ActionRow::Folder},                {L"! Text blocks", ActionRow::Folder},
        {L"! Screenshots", ActionRow::Folder},          {L"! Bildschirmfotos", ActionRow::Folder},
        {L"! menu", ActionRow::Folder},                 {L"Draft", ActionRow::None},
        {L"! paths", ActionRow::None},                  {L"Hello_12.scrap", ActionRow::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(actionRowOf(c.name), c.row) << std::string(c.name, c.name + wcslen(c.name));
}

TEST_F(ActionsTest, PropertiesOfEveryFolderRowOpenTheOverview) {
    // The screenshots folder row included, like the four others.
    for (const wchar_t* row : {L"\\! menu\\! StickyScraps", L"\\! menu\\! Paths", L"\\! Text blocks",
                               L"\\! menu\\! Screenshots", L"\\! menu"}) {
        SCOPED_TRACE(std::string(row, row + wcslen(row)));
        seen = Seen{};
        EXPECT_EQ(exec(row, L"properties"), fsExecOk);
        EXPECT_EQ(seen.calls, Calls{"overview"});
        // The dialog must belong to the window the host passed in.
        EXPECT_EQ(seen.owner, hostWindow);
        seen = Seen{};
        EXPECT_EQ(exec(row, L"open"), fsExecOk) << "the host enters the folder itself";
        EXPECT_TRUE(seen.calls.empty());
    }
    // Showing the overview changes no listing, so no re-read may be requested.
    EXPECT_TRUE(postedCommands().empty());
    // executeFile also keeps the host's window in the frame state.
    EXPECT_EQ(f.hostMainWindow, hostWindow);
}

TEST_F(ActionsTest, TheCommentsRowOpensTheCommentsOverviewWhateverTheVerb) {
    // The last verb is one that other rows ignore; here it opens the dialog too.
    for (const wchar_t* verb : {L"open", L"properties", L"quote x"}) {
        seen = Seen{};
        EXPECT_EQ(exec(L"\\! menu\\! Comments", verb), fsExecOk);
        EXPECT_EQ(seen.calls, Calls{"comments"});
    }
}

TEST_F(ActionsTest, ThePauseRowSwitchesLookoutAndHasThePanelReRead) {
    EXPECT_EQ(exec(L"\\! menu\\! Pause Lookout", L"open"), fsExecOk);
    EXPECT_TRUE(lookout().paused);
    // The first check empties the queue, so the same expectation after resuming proves that a
    // second message was posted.
    EXPECT_EQ(postedCommands(), std::vector<WPARAM>{hostCommandRereadPanel});
    EXPECT_EQ(exec(L"\\! menu\\! Resume Lookout", L"open"), fsExecOk);
    EXPECT_FALSE(lookout().paused);
    EXPECT_EQ(postedCommands(), std::vector<WPARAM>{hostCommandRereadPanel});

    EXPECT_EQ(exec(L"\\! menu\\! Pause Lookout", L"properties"), fsExecOk);
    EXPECT_EQ(seen.calls, Calls{"overview"});
    // An unknown verb reports success but must not switch the flag, which is still off from the
    // resume above.
    EXPECT_EQ(exec(L"\\! menu\\! Pause Lookout", L"chmod"), fsExecOk);
    EXPECT_FALSE(lookout().paused);
    EXPECT_TRUE(postedCommands().empty());
    EXPECT_TRUE(onDisk(L"Tindral.ini") == false) << "nothing is written to the settings";
}

// Fills the store with two history entries, a pinned one and a text block, so that a clear can be
// seen to remove the first kind and spare the others.
class ClearTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        addHistory(1, L"Alpha");
        addHistory(2, L"C:\\file.txt");
        s.history[1].pathResolved = true;
        addPinned(30, L"Note", L"Work");
        addBlock(5, L"Intro", L"x", true);
    }
    // Checks the index and both entry files together: a clear has to remove all three, and a
    // refused one must leave all three.
    void expectHistoryOnDisk(bool present) {
        EXPECT_EQ(onDisk(L"Tindral_history.json"), present);
        EXPECT_EQ(onDisk(L"history\\1.scrap"), present);
        EXPECT_EQ(onDisk(L"history\\2.scrap"), present);
    }
};

TEST_F(ClearTest, AfterYesTheHistoryIsGoneAndTheUserIsTold) {
    // No answer is queued here, and the recorder then answers yes; the test of a refusal queues
    // false.
    EXPECT_EQ(exec(L"\\! menu\\! Clear history", L"open"), fsExecOk);
    EXPECT_TRUE(s.history.empty());
    expectHistoryOnDisk(false);
    EXPECT_TRUE(onDisk(L"history")) << "only the entry files go";
    // Two requests in this order: the question before anything is removed, then the message that
    // it is done.
    ASSERT_EQ(requests().size(), 2u);
    EXPECT_EQ(requests()[0].type, 9);
    EXPECT_EQ(requests()[0].title, L"Tindral");
    EXPECT_EQ(requests()[0].text, L"Remove ALL entries from the history? StickyScraps, text blocks and "
                                  L"screenshots stay untouched. This cannot be undone.");
    EXPECT_EQ(requests()[1].type, 8);
    EXPECT_EQ(requests()[1].title, L"Tindral");
    EXPECT_EQ(requests()[1].text, L"History cleared.");
    EXPECT_EQ(requests()[1].replyLength, 4);
    EXPECT_EQ(postedCommands(), std::vector<WPARAM>{hostCommandRereadPanel});

    // Loads the store from disk again, since the one in memory would not show whether the pinned
    // entry, the block and the category survived in the files.
    EntryStore after = reloaded();
    EXPECT_TRUE(after.history.empty());
    EXPECT_EQ(idsOf(after.sticky), std::vector<uint32_t>{30});
    EXPECT_EQ(idsOf(after.textbaustein), std::vector<uint32_t>{5});
    EXPECT_EQ(after.categories, std::vector<std::wstring>{L"Work"});
}

TEST_F(ClearTest, NoChangesNothing) {
    RequestRecorder::current().answers.push_back(false);
    EXPECT_EQ(exec(L"\\! menu\\! Clear history", L"open"), fsExecOk);
    EXPECT_EQ(s.history.size(), 2u);
    expectHistoryOnDisk(true);
    EXPECT_EQ(requests().size(), 1u) << "no message after a no";
    EXPECT_TRUE(postedCommands().empty());
}

TEST_F(ClearTest, WithoutARequestCallbackItClearsSilently) {
    // With no callback there is nobody to ask, and the clear counts as agreed instead of being
    // refused.
    f.requestProc = nullptr;
    EXPECT_EQ(exec(L"\\! menu\\! Clear history", L"open"), fsExecOk);
    EXPECT_TRUE(s.history.empty());
    expectHistoryOnDisk(false);
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(postedCommands(), std::vector<WPARAM>{hostCommandRereadPanel});
}

TEST_F(ClearTest, AnUnpersistedHistoryIsClearedInMemoryOnly) {
    // With persistence off the history files are not the plug-in's to change: memory is emptied,
    // while files that are already there stay.
    writeSettings(L"[history]\r\npersist_history=0\r\n");
    EXPECT_EQ(exec(L"\\! menu\\! Clear history", L"open"), fsExecOk);
    EXPECT_TRUE(s.history.empty());
    expectHistoryOnDisk(true);
}

TEST_F(ClearTest, OtherVerbsOnTheClearRowDoNotClear) {
    EXPECT_EQ(exec(L"\\! menu\\! Clear history", L"properties"), fsExecOk);
    EXPECT_EQ(seen.calls, Calls{"overview"});
    EXPECT_EQ(exec(L"\\! menu\\! Clear history", L"quote"), fsExecOk);
    // Neither verb may even ask: the entries are still there and no request was recorded.
    EXPECT_EQ(s.history.size(), 2u);
    EXPECT_TRUE(requests().empty());
}

TEST_F(ActionsTest, OpeningATextEntryPutsItsTextOnTheClipboard) {
    addHistory(12, L"history text");
    addPinned(30, L"pinned text", L"Work");
    addBlock(5, L"Intro", L"block text", false);
    struct Case {
        const wchar_t* name;
        const wchar_t* text;
    };
    // The second case finds entry 12 under the name "x", so the identifier after the last
    // underscore decides and the text before it does not matter.
    const Case cases[] = {
        {L"\\history text_12.scrap", L"history text"},
        {L"\\! Paths\\x_12.scrap", L"history text"},
        {L"\\! StickyScraps\\Work\\pinned text_30.scrap", L"pinned text"},
        {L"\\! Text blocks\\Intro_5.scrap", L"block text"},
    };
    for (const Case& c : cases) {
        seen = Seen{};
        EXPECT_EQ(exec(c.name, L"open"), fsExecOk);
        EXPECT_EQ(seen.calls, Calls{"clipboard"});
        EXPECT_EQ(seen.clipboardText, c.text);
    }
    seen = Seen{};
    // A clipboard that cannot be written has to reach the host as an error, not as a silent
    // success.
    seen.clipboardWorks = false;
    EXPECT_EQ(exec(L"\\history text_12.scrap", L"open"), fsExecError);
}

TEST_F(ActionsTest, OpeningAScreenshotLeavesItToTheHostAndEmptyTextsFail) {
    addScreenshot(7, L"");
    addBlock(5, L"Empty", L"", true);
    // fsExecYourself hands the file back to the host, which opens it with its own means.
    EXPECT_EQ(exec(L"\\! Screenshots\\mspaint_7.bmp", L"open"), fsExecYourself);
    EXPECT_EQ(exec(L"\\! Text blocks\\Draft\\Empty_5.scrap", L"open"), fsExecError);
    // The empty text is refused before the clipboard is touched, so what the user had copied is
    // kept.
    EXPECT_TRUE(seen.calls.empty());
}

TEST_F(ActionsTest, WhatIsNeitherRowNorEntryFails) {
    addPinned(30, L"pinned text", L"Work");
    // Covers a category folder, a group folder, an identifier that does not exist, an existing
    // entry asked for under the wrong category, and a name with no identifier. Each must fail
    // whatever the verb.
    for (const wchar_t* name : {L"\\! StickyScraps\\Work", L"\\! Text blocks\\Draft", L"\\Unknown_99.scrap",
                                L"\\! StickyScraps\\Home\\pinned text_30.scrap", L"\\no id.scrap"}) {
        for (const wchar_t* verb : {L"open", L"properties", L"other"})
            EXPECT_EQ(exec(name, verb), fsExecError) << std::string(name, name + wcslen(name));
    }
    EXPECT_TRUE(seen.calls.empty());
}

TEST_F(ActionsTest, PropertiesShowEachKindOfEntryAsADisplayRecord) {
    addHistory(12, L"line 1\nline 2");
    addPinned(30, L"pinned\ntext\n", L"Work/Old", L"my comment");
    addBlock(5, L"Intro", L"block", true, L"block comment");
    addScreenshot(7, L"Work/Old");

    // ASSERT stops the test here on failure, since seen.shown would otherwise still hold an
    // earlier record and mislead the checks after it.
    ASSERT_EQ(exec(L"\\x_12.scrap", L"properties"), fsExecOk);
    EXPECT_EQ(seen.shown.id, 12u);
    EXPECT_EQ(seen.shown.text, L"line 1\nline 2");
    EXPECT_EQ(seen.shown.sourcePath, L"C:\\Windows\\notepad.exe");
    EXPECT_EQ(seen.shown.viewKind, 0u);

    // The category "Work/Old" is a path of two folders, so its slash becomes a backslash in the
    // name the host passes.
    ASSERT_EQ(exec(L"\\! StickyScraps\\Work\\Old\\x_30.scrap", L"properties"), fsExecOk);
    EXPECT_EQ(seen.shown.id, 30u);
    EXPECT_EQ(seen.shown.viewKind, 1u);
    EXPECT_EQ(seen.shown.viewLabel, L"Work/Old");
    EXPECT_EQ(seen.shown.viewComment, L"my comment");
    // "pinned", a line break, "text" and a line break make 6 + 1 + 4 + 1 = 12 characters. The
    // break at the end opens a third, empty line.
    EXPECT_EQ(seen.shown.chars, 12u);
    EXPECT_EQ(seen.shown.lines, 3u);

    ASSERT_EQ(exec(L"\\! Text blocks\\Draft\\x_5.scrap", L"properties"), fsExecOk);
    EXPECT_EQ(seen.shown.viewKind, 2u);
    // For a text block the label is its title, not the group folder it is listed in.
    EXPECT_EQ(seen.shown.viewLabel, L"Intro");
    EXPECT_EQ(seen.shown.viewComment, L"block comment");

    // A screenshot with a category is also reachable through that category's folder, and there too
    // it is shown as a screenshot.
    ASSERT_EQ(exec(L"\\! StickyScraps\\Work\\Old\\mspaint_7.bmp", L"properties"), fsExecOk);
    EXPECT_TRUE(seen.shown.viewIsScreenshot);
    EXPECT_EQ(seen.shown.viewSize, 19u);
    EXPECT_EQ(seen.shown.viewLabel, L"Work/Old");
    EXPECT_EQ(seen.shown.source, L"mspaint.exe");

    // seen was not reset between the four calls, so this shows that each opened the properties
    // dialog once and nothing else.
    EXPECT_EQ(seen.calls, (Calls{"properties", "properties", "properties", "properties"}));
    seen = Seen{};
    // As on the rows, a verb that is not handled succeeds without doing anything.
    EXPECT_EQ(exec(L"\\x_12.scrap", L"chmod 0644"), fsExecOk);
    EXPECT_TRUE(seen.calls.empty());
}

}  // namespace
