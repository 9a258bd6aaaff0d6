// The popup hotkey in the file manager stand-in under Xvfb and Wine: real
// hotkeys, the real menu read while it is open, a real program in front
// whose edit control receives the paste.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "support/host_session.h"
#include "support/target_window.h"
#include "wfx/capture/background_window.h"
#include "wfx/capture/lookout_state.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/shell/hotkey.h"

namespace {

using Lines = std::vector<std::string>;

// The upper limit for both sides of a handshake: the test process waits this long for a signal of
// the host, and await() writes the same limit into the host's script.
constexpr unsigned long waitMs = 30000;
const std::string hotkeySettings = "[hotkey]\r\nPopup=Ctrl+Shift+V\r\n";
const std::string paused = "[Settings]\r\nStartPaused=1\r\n";
const std::string title = "0 item 0 grayed Tindral - pick a clip";
const std::string ellipsis = "\xE2\x80\xA6";
// The last character lies outside the 16-bit range and takes two UTF-16 units on Windows, so
// paste, clipboard, label and file name all have to carry a surrogate pair through intact.
const std::wstring greeting = L"Gr\u00FC\u00DFe aus K\u00F6ln \U0001F600";

// A store as an earlier session left it: history texts newest first, and
// pinned entries with their categories, in collection order.
struct SeededStore {
    std::vector<std::wstring> history;
    // Text first, then category; an empty category leaves the choice of group to the plug-in.
    std::vector<std::pair<std::wstring, std::string>> pinned;

    void write(const PluginFolder& folder) const {
        Lines historyIndex, pinnedIndex;
        std::string categories;
        // Identifiers run downwards from the total, history first, so the newest clip gets the
        // largest. With one history text and five pinned ones, the history text gets 6 and the
        // pinned ones 5 to 1. An empty store enters neither loop.
        unsigned id = static_cast<unsigned>(history.size() + pinned.size());
        for (const std::wstring& text : history) {
            folder.writeBytes(L"history\\" + std::to_wstring(id) + L".scrap", utf16EntryFile(text));
            // The entry file and the index object must carry the same identifier. The character
            // count is in UTF-16 units, so an emoji counts as two.
            historyIndex.push_back("{\"id\":" + std::to_string(id) +
                                   ",\"time\":\"2024-05-01T10:00:00\",\"source\":\"notepad.exe\",\"chars\":" +
                                   std::to_string(text.size()) + ",\"lines\":1}");
            --id;
        }
        for (const auto& [text, category] : pinned) {
            folder.writeBytes(L"sticky\\" + std::to_wstring(id) + L".scrap", utf16EntryFile(text));
            // The category goes into the JSON text unescaped, so a seeded category must not
            // contain quotes or backslashes; levels are separated with a slash.
            pinnedIndex.push_back("{\"id\":" + std::to_string(id) + ",\"category\":\"" + category +
                                  "\",\"time\":\"2024-05-01T10:00:00\",\"source\":\"winword.exe\"}");
            // Each category is listed at its first appearance. As the line end is part of the
            // search text, "Work" is not found in "Work/Projects\r\n" and gets a line of its own.
            // Empty categories write no line.
            if (!category.empty() && categories.find(category + "\r\n") == std::string::npos)
                categories += category + "\r\n";
            --id;
        }
        folder.writeText(L"Tindral_history.json", framedIndex(historyIndex));
        folder.writeText(L"Tindral_sticky.json", framedIndex(pinnedIndex));
        folder.writeText(L"Tindral_sticky_categories.txt", categories);
    }
};

// Script line that halts the host until the test process sets the signal. It keeps the host and
// its plug-in running while the test looks at other windows.
std::string await(const SharedSignal& signal) { return "await " + signal.name() + " " + std::to_string(waitMs); }
// The opposite direction: the host sets the signal when its script reaches this line, and the test
// process waits for it.
std::string signal(const SharedSignal& s) { return "signal " + s.name(); }

// The menu as the stand-in read it while it was open, without the line that
// tells how it closed.
Lines menuOf(const HostRun& run) {
    // Menu rows start with their depth, a digit, so a last line starting with "menu " can only be
    // the closing report. Another message, such as "no menu within 2000 ms", stays in the result
    // and makes the comparison fail visibly.
    Lines menu = run.outputOf("menu-show");
    if (!menu.empty() && menu.back().rfind("menu ", 0) == 0) menu.pop_back();
    return menu;
}

// Opens the popup with the hotkey pressed inside the stand-in (SendInput),
// reads it, closes it with Escape and prints it.
const std::vector<std::string> readMenuOnce = {"menu-watch 30000 escape", "press ctrl+shift+v", "wait-menu 30000",
                                              "menu-show"};

HostRun readMenu(const std::string& settings, const SeededStore& seeded) {
    // The extra settings follow the hotkey line directly, so keys given without a section header,
    // such as PopupEntries, land in [hotkey]. Each call gets a folder of its own and so starts
    // from the seeded store alone.
    PluginFolder folder(paused + hotkeySettings + settings);
    seeded.write(folder);
    return runInitialised(folder, readMenuOnce);
}

// The identifier is the row's place in the menu, counted from 1, and not the stored identifier.
// The label includes the accelerator prefix.
std::string item(unsigned id, const std::string& label) { return "0 item " + std::to_string(id) + " enabled " + label; }

TEST(PopupMenu, AnEmptyHistoryShowsTheGrayedPlaceholderAndNoPinnedSubmenu) {
    const HostRun run = readMenu("", SeededStore{});
    EXPECT_EQ(menuOf(run), (Lines{title, "0 separator", "0 item 0 grayed (history is empty)"})) << run.output;
    // menuOf() cuts off the closing line, so it is checked here on the full output.
    EXPECT_EQ(run.outputOf("menu-show").back(), "menu closed");
}

TEST(PopupMenu, TwelveEntriesWithRoomForFifteenAndTheAcceleratorsOfTheFirstTen) {
    SeededStore seeded;
    // Counts down because the store takes the newest text first: "Clip 12" becomes menu row 1 and
    // "Clip 1" row 12.
    for (int i = 12; i >= 1; --i) seeded.history.push_back(L"Clip " + std::to_wstring(i));
    const HostRun run = readMenu("PopupEntries=15\r\n", seeded);
    Lines expected = {title, "0 separator"};
    for (unsigned i = 1; i <= 12; ++i) {
        // The remainder turns the tenth accelerator into 0: row 9 starts with "&9", row 10 with
        // "&0". Rows 11 and 12 have no digit left and get four blanks instead.
        const std::string prefix = i <= 10 ? "&" + std::to_string(i % 10) + "  " : "    ";
        expected.push_back(item(i, prefix + "Clip " + std::to_string(13 - i)));
    }
    EXPECT_EQ(menuOf(run), expected) << run.output;
}

TEST(PopupMenu, PopupEntriesIsClampedToOneAndForty) {
    SeededStore seeded;
    for (int i = 45; i >= 1; --i) seeded.history.push_back(L"Clip " + std::to_wstring(i));
    const HostRun none = readMenu("PopupEntries=0\r\n", seeded);
    EXPECT_EQ(menuOf(none), (Lines{title, "0 separator", item(1, "&1  Clip 45")})) << none.output;
    const HostRun many = readMenu("PopupEntries=100\r\n", seeded);
    const Lines menu = menuOf(many);
    // Title, separator and 40 clips make 42 rows. Row 40 holds the 40th newest of 45 clips, which
    // is "Clip 6". The assertion also ensures that back() has a row to return.
    ASSERT_EQ(menu.size(), 42u) << many.output;
    EXPECT_EQ(menu.back(), item(40, "    Clip 6"));
}

TEST(PopupMenu, LabelsJoinBlanksDoubleAmpersandsAndCutAtSeventy) {
    SeededStore seeded;
    // The cases in order: leading blanks and a line break vanish, and the ampersand is doubled
    // because a single one would mark an accelerator; a text of blanks alone leaves just the
    // ellipsis; 70 characters get an ellipsis and 69 do not. In the last text the emoji occupies
    // units 70 and 71, so a cut after unit 70 would split the pair; the label keeps it whole.
    seeded.history = {L"   \r\na&b", L"     ", std::wstring(70, L'x'), std::wstring(69, L'y'),
                      std::wstring(69, L'z') + L"\U0001F600tail"};
    const HostRun run = readMenu("", seeded);
    EXPECT_EQ(menuOf(run), (Lines{title, "0 separator", item(1, "&1  a&&b"), item(2, "&2  " + ellipsis),
                                  item(3, "&3  " + std::string(70, 'x') + ellipsis),
                                  item(4, "&4  " + std::string(69, 'y')),
                                  item(5, "&5  " + std::string(69, 'z') + "\xF0\x9F\x98\x80" + ellipsis)}))
        << run.output;
}

// An entry stored without a category is filed under the default category
// when the store is loaded, so it shows in that group.
TEST(PopupMenu, PinnedEntriesAreGroupedByTheFirstLevelOfTheirCategory) {
    SeededStore seeded;
    // One history clip makes the separator between the clips and the pinned submenu part of the
    // expected menu.
    seeded.history = {L"Newest"};
    seeded.pinned = {{L"Plan", "Work/Projects"}, {L"Loose", ""}, {L"Note & more", "Work"}, {L"Recipe", "Home"},
                     {L"lower", "apples"}};
    const HostRun run = readMenu("", seeded);
    // Pinned rows are numbered from 1000 in collection order, whatever their group: "Plan" is 1000
    // and "lower" 1004. The groups are sorted with capitals before small letters, so "apples"
    // follows "Work". "Work/Projects" appears under "Work", next to the entry filed there
    // directly.
    EXPECT_EQ(menuOf(run), (Lines{title, "0 separator", item(1, "&1  Newest"), "0 separator",
                                  "0 submenu StickyScraps", "1 submenu Home", "2 item 1003 enabled     Recipe",
                                  "1 submenu Unsortiert", "2 item 1001 enabled     Loose", "1 submenu Work",
                                  "2 item 1000 enabled     Plan", "2 item 1002 enabled     Note && more",
                                  "1 submenu apples", "2 item 1004 enabled     lower"}))
        << run.output;
    // With the pinned part switched off, its separator must go as well, although the store still
    // holds the five entries.
    const HostRun without = readMenu("PopupSticky=0\r\n", seeded);
    EXPECT_EQ(menuOf(without), (Lines{title, "0 separator", item(1, "&1  Newest")})) << without.output;
}

// ---------------------------------------------------------------- the paste

class Paste : public ::testing::Test {
protected:
    void SetUp() override {
        // The greeting gets the stored identifier 2 and menu row 1, "Plain" the identifier 1 and
        // row 2. The store has to be on disk before a test starts its host.
        seeded.history = {greeting, L"Plain"};
        seeded.write(folder);
    }
    // Presses the hotkey on the X side while the target has the X focus.
    void pressHotkeyOnXSide() {
        // The key press goes to the window that has the X focus, so taking the focus comes first.
        // A failed assertion only leaves this helper; the calling test runs on to its own waits
        // and still counts as failed.
        ASSERT_TRUE(target.takeXFocus());
        const LinuxCommandResult pressed = runLinuxCommand("xdotool key ctrl+shift+v");
        ASSERT_EQ(pressed.exitCode, 0) << pressed.output;
    }

    // Capturing is not paused here, unlike in the menu tests: only a running Lookout can show that
    // the plug-in's own clipboard write adds no entry.
    PluginFolder folder{hotkeySettings};
    SeededStore seeded;
    // The process identifier keeps the title distinct from the window of another test process
    // running at the same time.
    TargetWindow target{L"Tindral paste target " + std::to_wstring(GetCurrentProcessId())};
    // The host sets "armed" once its menu watch is in place, and the test sets "checked" once it
    // has finished looking at the target.
    SharedSignal armed{"armed"}, checked{"checked"};
};

// Ctrl+V as the target records it. Ctrl goes down first and comes up last, so it is held for the
// whole stroke of V.
const Lines pasteKeys = {"down 0x11", "down 0x56", "up 0x56", "up 0x11"};

// Returns the last entries of any list of lines, or the whole list if it is shorter; without the
// minimum the start would lie before the beginning. Four out of six gives the entries at index 2
// to 5.
Lines lastKeys(const Lines& keys, size_t count) {
    return Lines(keys.end() - static_cast<std::ptrdiff_t>(std::min(count, keys.size())), keys.end());
}

TEST_F(Paste, TheChosenClipIsPastedIntoTheProgramInFrontAndNotCapturedAgain) {
    ASSERT_TRUE(target.edit());
    // The watch must be in place before "armed" is signalled, because the test presses the hotkey
    // right after that. The key 1 then picks the greeting.
    HostInBackground host(folder, scriptText({"init", "menu-watch 30000 1", signal(armed), "wait-menu 30000",
                                              await(checked), "menu-show", "clip-read", "list \\"}));
    ASSERT_TRUE(armed.wait(waitMs));
    pressHotkeyOnXSide();
    // The text can be complete before the keys are released, so the last key strokes are awaited
    // too. The result is kept and not asserted at once: leaving here would skip checked.set() and
    // let the host sit out its wait.
    const bool pasted = target.waitForText(greeting, 15000) && target.waitForLastKeys(pasteKeys, 15000);
    // Read while the host is still held at its wait, before its exit could change which window is
    // in front.
    const HWND front = GetForegroundWindow();
    checked.set();
    const HostRun run = host.finish();
    expectCleanRun(run);
    EXPECT_TRUE(pasted) << toUtf8(target.text()) << "\n" << run.output;
    EXPECT_EQ(front, target.window()) << "the program in front got the focus back";
    EXPECT_EQ(menuOf(run), (Lines{title, "0 separator", item(1, "&1  " + toUtf8(greeting)), item(2, "&2  Plain")}));
    EXPECT_EQ(run.outputOf("clip-read"), Lines{"text " + toUtf8(greeting)});
    // A captured copy would show up as a third clip in this listing.
    EXPECT_EQ(listedNames(run, "list \\"), (Lines{"! menu", toUtf8(greeting) + "_2.scrap", "Plain_1.scrap"}))
        << "the plug-in's own write is no new entry";
    EXPECT_EQ(lastKeys(target.keys(), 4), pasteKeys);
}

TEST_F(Paste, TheHotkeyPressedAgainWhileTheMenuIsOpenChangesNothing) {
    ASSERT_TRUE(target.edit());
    // The watch presses the hotkey inside the open menu and then 2. That "Plain" arrives shows
    // that the first menu stayed open and still took the choice.
    HostInBackground host(folder, scriptText({"init", "menu-watch 30000 ctrl+shift+v 2", signal(armed),
                                              "wait-menu 30000", await(checked), "menu-show"}));
    ASSERT_TRUE(armed.wait(waitMs));
    pressHotkeyOnXSide();
    const bool pasted = target.waitForText(L"Plain", 15000);
    checked.set();
    const HostRun run = host.finish();
    expectCleanRun(run);
    EXPECT_TRUE(pasted) << toUtf8(target.text()) << "\n" << run.output;
    EXPECT_EQ(lastKeys(run.outputOf("menu-show"), 1), Lines{"menu closed"});
}

TEST_F(Paste, EscapeGivesTheForegroundBackAndChangesNothing) {
    ASSERT_TRUE(target.edit());
    // No second signal is needed: nothing in the target has to be awaited, so the script runs to
    // its end and the target is checked afterwards.
    HostInBackground host(folder, scriptText({"init", "clip-text Before", "wait-entries \\ 3 15000",
                                              "menu-watch 30000 escape", signal(armed), "wait-menu 30000", "pump 300",
                                              "foreground", "clip-read", "list \\"}));
    ASSERT_TRUE(armed.wait(waitMs));
    pressHotkeyOnXSide();
    const HostRun run = host.finish();
    expectCleanRun(run);
    EXPECT_EQ(run.outputOf("menu-show").size(), 0u);
    EXPECT_EQ(lastKeys(run.outputOf("wait-menu 30000"), 1), Lines{"menu watch ended"});
    EXPECT_EQ(run.outputOf("foreground"),
              Lines{"foreground other TindralTestTarget " + toUtf8(target.title())});
    EXPECT_EQ(run.outputOf("clip-read"), Lines{"text Before"});
    // The menu folder, the two seeded clips and "Before", which the running Lookout captured.
    // Closing the menu adds nothing.
    EXPECT_EQ(listedNames(run, "list \\").size(), 4u) << run.output;
    EXPECT_EQ(target.text(), L"");
}

TEST_F(Paste, WithoutAutoPasteTheClipOnlyGoesOnTheClipboard) {
    // Replaces the settings file SetUp() left in the folder. This has to happen before the host
    // starts, and the new line falls into the [hotkey] section.
    ASSERT_TRUE(folder.writeText(L"Tindral.ini", hotkeySettings + "AutoPaste=0\r\n"));
    ASSERT_TRUE(target.edit());
    HostInBackground host(folder, scriptText({"init", "menu-watch 30000 2", signal(armed), "wait-menu 30000",
                                              "pump 500", "foreground", "clip-read", "list \\"}));
    ASSERT_TRUE(armed.wait(waitMs));
    pressHotkeyOnXSide();
    const HostRun run = host.finish();
    expectCleanRun(run);
    EXPECT_EQ(run.outputOf("clip-read"), Lines{"text Plain"});
    EXPECT_NE(run.outputOf("foreground"),
              Lines{"foreground other TindralTestTarget " + toUtf8(target.title())})
        << "the program in front does not get the focus back";
    EXPECT_EQ(target.text(), L"");
    // The menu folder and the two seeded clips: writing "Plain" to the clipboard is not captured
    // as a new entry without a paste either.
    EXPECT_EQ(listedNames(run, "list \\").size(), 3u) << run.output;
}

// A Shift the user holds when the paste is sent is let go first, so the
// program in front sees Ctrl+V and not Ctrl+Shift+V. Here Shift goes down as
// the program in front gets the focus back from the closed menu: the menu's
// thread never sees that key, only the keyboard's present state shows it.
TEST_F(Paste, AShiftStillHeldWhenThePasteIsSentIsReleasedFirst) {
    ASSERT_TRUE(target.edit());
    // The clip is chosen with the arrow keys and Enter, which Shift does not
    // change.
    HostInBackground host(folder, scriptText({"init", "menu-watch 30000 down down enter", signal(armed),
                                              "wait-menu 30000", await(checked), "menu-show"}));
    ASSERT_TRUE(armed.wait(waitMs));
    // Set before the menu opens, so that it is in place when the closing menu hands the focus
    // back.
    target.pressOnNextActivation(VK_SHIFT);
    pressHotkeyOnXSide();
    Lines expected = {"up 0x10"};
    expected.insert(expected.end(), pasteKeys.begin(), pasteKeys.end());
    // Two presses of Down reach the greeting: the first stops on the grayed title, the second
    // skips the separator and lands on row 1.
    const bool pasted = target.waitForText(greeting, 15000) && target.waitForLastKeys(expected, 15000);
    // A Shift left down by a failed paste would change the keys of the tests
    // that follow.
    if (GetAsyncKeyState(VK_SHIFT) & 0x8000) sendKey(VK_SHIFT, true);
    checked.set();
    const HostRun run = host.finish();
    expectCleanRun(run);
    const Lines keys = target.keys();
    std::string received;
    for (const std::string& key : keys) received += key + ", ";
    EXPECT_TRUE(pasted) << toUtf8(target.text()) << "\nevery key received: " << received << "\n" << run.output;
    EXPECT_EQ(lastKeys(keys, 5), expected);
}

// ------------------------------------------------------- who holds the hotkey

TEST(PopupHotkey, ASecondInstanceReportsTheFirstWhichKeepsThePopup) {
    PluginFolder first(paused + hotkeySettings);
    PluginFolder second(paused + hotkeySettings);
    const SharedSignal ready("first-ready"), checked("second-checked");
    // Waiting for "checked" keeps the first instance and its hotkey alive while the second one
    // tries to register the same chord.
    HostInBackground host(first, scriptText({"init", "menu-watch 30000 escape", signal(ready), await(checked),
                                             "wait-menu 30000", "menu-show"}));
    ASSERT_TRUE(ready.wait(waitMs));
    // This test process starts the plug-in's Lookout as a second instance
    // with the same setting would.
    setPluginFolderForTesting(second.path() + L"\\");
    // The folder was changed just above; cached settings have to be dropped before the window is
    // created, so that the second folder's hotkey setting is read.
    resetSettingsCache();
    createBackgroundWindow();
    // Kept as a copy, because the window is destroyed before the checks.
    const PopupHotkey status = popupHotkey();
    DestroyWindow(lookout().window);
    // The test process goes on after this test, so the destroyed handle must not stay in the
    // shared Lookout state.
    lookout().window = nullptr;
    // The hotkey still opens the first instance's menu.
    const LinuxCommandResult focused = runLinuxCommand(
        "xdotool windowfocus --sync $(xdotool search --name '^Total Commander stand-in$' | head -n 1) && "
        "xdotool key ctrl+shift+v");
    checked.set();
    const HostRun run = host.finish();
    expectCleanRun(run);
    EXPECT_EQ(status.state, HotkeyState::OtherInstance);
    EXPECT_EQ(status.status, L"Ctrl+Shift+V - held by Tindral in another TC");
    EXPECT_EQ(focused.exitCode, 0) << focused.output;
    // The first folder has no history, so its menu consists of the placeholder.
    EXPECT_EQ(menuOf(run), (Lines{title, "0 separator", "0 item 0 grayed (history is empty)"})) << run.output;
}

TEST(PopupHotkey, AHotkeyHeldByAnotherProgramIsAnnouncedByAToastAndOpensNothing) {
    PluginFolder holder;
    // The toast stays for 60 seconds, longer than the 15 seconds allowed for finding it, so it is
    // still there for the screenshot.
    PluginFolder folder(paused + hotkeySettings + "[notifications]\r\nEnabled=1\r\nDurationMs=60000\r\n");
    const SharedSignal held("held"), done("done");
    // A program that is no instance of the file manager holds the chord.
    HostInBackground other(holder, scriptText({"hotkey-hold ctrl+shift+v", signal(held), await(done)}));
    ASSERT_TRUE(held.wait(waitMs));
    const std::string screenshot = "window-screenshot TC_Tindral_Notification_v1 " +
                                   scriptArgument(toUtf8(repositoryRoot() + L"\\build\\screenshots\\toast-hotkey-busy.png"));
    // The short watch of 2 seconds is meant to run out: its message is the proof that the hotkey
    // opened no menu.
    const HostRun run = runInitialised(folder, {"wait-window TC_Tindral_Notification_v1 visible 15000", screenshot,
                                                "menu-watch 2000", "press ctrl+shift+v", "wait-menu 15000", "menu-show"});
    // Only now may the other program let go of the chord; released earlier, it would be free for
    // the plug-in during the run.
    done.set();
    const HostRun holding = other.finish();
    expectCleanRun(holding);
    EXPECT_EQ(holding.outputOf("hotkey-hold ctrl+shift+v"), Lines{"hotkey held"});
    EXPECT_EQ(run.outputOf("menu-show"), Lines{"no menu within 2000 ms"}) << run.output;
    const Lines saved = run.outputOf(screenshot);
    ASSERT_EQ(saved.size(), 1u) << run.output;
    // Compares only the beginning, which fixes the size of the picture; the number of colours
    // after it is left open.
    EXPECT_EQ(saved[0].rfind("saved 320x100 colours ", 0), 0u) << saved[0];
}

}  // namespace
