// The entry dialogs opened through the plug-in's exports in the stand-in and
// read back from the live controls: the properties of a history entry and a
// pinned entry, the comment editor driven by keys, the overview, the comments
// overview, the contrast warning, the dialog's size on the work area, and
// dialogs opened twice or outlived by their entry. Pictures of each kind go
// to build/screenshots for the README.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/dialog_session.h"
#include "support/host_session.h"
#include "shared/theme.h"
#include "support/store_files.h"
#include "support/viewer_session.h"
#include "wfx/store/writer_lock.h"

namespace {

using Lines = std::vector<std::string>;

// Lookout stays off where a test captures nothing itself.
const char* const quietSettings = "[Settings]\r\nStartPaused=1\r\n";
// Each script that opens dialogs gives this command before its first exec, so it is in force by
// the time a dialog can appear.
const std::string watchdog = "close-dialogs 30000";  // no test waits on a dialog that stays

// The paths carry what the tests store: category Work, text \"Hello world\" and id 7 here, and the
// name Notes with id 30 below. Changing an entry in a test means changing its path too.
const std::string pinnedPath = "\"\\! StickyScraps\\Work\\Hello world_7.scrap\"";
const std::string blockPath = "\"\\! Text blocks\\Notes_30.scrap\"";

// A store as an earlier session left it.
struct PreparedStore {
    // The add functions write an entry's content files at once and collect its index line here.
    // write() puts the collected lines into the index files, so it has to come after the last add
    // and before the host starts.
    Lines history, sticky, blocks;
    std::string categories;

    // The source goes into the JSON as it stands, so it must hold no quotes or backslashes. The
    // line count is fixed at 1, which fits only texts without line ends.
    void addHistory(const PluginFolder& folder, unsigned id, const std::wstring& text, const std::string& source) {
        folder.writeBytes(L"history\\" + std::to_wstring(id) + L".scrap", utf16EntryFile(text));
        history.push_back("{\"id\":" + std::to_string(id) + ",\"time\":\"2024-05-01T10:00:00\",\"source\":\"" + source +
                          "\",\"chars\":" + std::to_string(text.size()) + ",\"lines\":1}");
    }
    // The comment is no part of the index line: it lies in its own file beside the scrap, and an
    // empty one makes no file. Each call also adds its category to the list, so two entries in
    // Work write that line twice.
    void addPinned(const PluginFolder& folder, unsigned id, const std::wstring& text, const std::string& category,
                   const std::wstring& comment = L"") {
        folder.writeBytes(L"sticky\\" + std::to_wstring(id) + L".scrap", utf16EntryFile(text));
        if (!comment.empty()) folder.writeBytes(L"sticky\\" + std::to_wstring(id) + L".comment", utf16EntryFile(comment));
        sticky.push_back("{\"id\":" + std::to_string(id) + ",\"category\":\"" + category +
                         "\",\"time\":\"2024-05-01T10:00:00\",\"source\":\"winword.exe\"}");
        categories += category + "\r\n";
    }
    // A text block is listed under its given name, not under its text, and its files lie in the
    // textbaustein folder. The name enters the JSON unescaped, like the other strings here.
    void addBlock(const PluginFolder& folder, unsigned id, const std::string& name, const std::wstring& text,
                  const std::wstring& comment = L"") {
        folder.writeBytes(L"textbaustein\\" + std::to_wstring(id) + L".scrap", utf16EntryFile(text));
        if (!comment.empty())
            folder.writeBytes(L"textbaustein\\" + std::to_wstring(id) + L".comment", utf16EntryFile(comment));
        blocks.push_back("{\"id\":" + std::to_string(id) + ",\"name\":\"" + name +
                         "\",\"time\":\"2024-05-01T10:00:00\",\"fragments\":1,\"entwurf\":0}");
    }
    // All four files are written even when a list is empty, so the plug-in finds a complete set of
    // index files.
    void write(const PluginFolder& folder) const {
        folder.writeText(L"Tindral_history.json", framedIndex(history));
        folder.writeText(L"Tindral_sticky.json", framedIndex(sticky));
        folder.writeText(L"Tindral_textbaustein.json", framedIndex(blocks));
        folder.writeText(L"Tindral_sticky_categories.txt", categories);
    }
};

// The stand-in's run of the commands; every command must work. Pictures
// the commands save are made afresh.
HostRun runDialogScript(const PluginFolder& folder, const Lines& commands) {
    // Deletes the pictures an earlier run left. Otherwise expectPicture could find an old PNG and
    // pass although this run saved nothing.
    for (const std::string& command : commands) {
        const std::string prefix = "dialog-screenshot ";
        if (command.rfind(prefix, 0) != 0) continue;
        std::string path = command.substr(prefix.size());
        // The path in the command may be quoted for the script, but DeleteFileW needs it bare. The
        // length test keeps a single quote character from being taken for both ends.
        if (path.size() >= 2 && path.front() == '"') path = path.substr(1, path.size() - 2);
        DeleteFileW(fromUtf8(path).c_str());
    }
    HostRun run = runHost(folder, scriptText(commands), 120000);
    expectCleanRun(run);
    // EXPECT, not ASSERT, because a function that returns a value cannot use ASSERT. The test
    // therefore goes on and may report further failures from the same run.
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
    return run;
}

std::wstring screenshotPath(const std::string& name) {
    return repositoryRoot() + L"\\build\\screenshots\\" + fromUtf8(name);
}

// A script line that saves the active dialog for the README.
std::string screenshot(const std::string& name) { return "dialog-screenshot " + scriptPath(screenshotPath(name)); }

// Looks the result up by the very command line that screenshot() builds, so name must be the one
// used in the script. A failed ASSERT leaves only this helper, and the calling test goes on.
void expectPicture(const HostRun& run, const std::string& name) {
    const Lines saved = run.outputOf(screenshot(name));
    ASSERT_EQ(saved.size(), 1u) << name;
    unsigned width = 0, height = 0, colours = 0;
    ASSERT_EQ(sscanf(saved[0].c_str(), "saved %ux%u colours %u", &width, &height, &colours), 3) << saved[0];
    // A dialog caught before it painted, or a blank area, would still save a valid PNG; the number
    // of colours tells it from a real picture.
    EXPECT_GT(colours, 8u) << name << ": the picture is nearly one colour";
    // Compares the eight bytes every PNG starts with. A missing file reads as an empty string and
    // fails here instead of throwing.
    EXPECT_EQ(readFileBytes(screenshotPath(name)).value_or("").substr(0, 8), "\x89PNG\r\n\x1A\n");
}

// The lines the run printed between two echoed commands (the first from
// `from` on), e.g. the result an exec printed after its dialog closed.
Lines linesBetween(const HostRun& run, const std::string& from, const std::string& to) {
    // Collects what follows the echo of from until the echo of to, leaving out both echoes. An
    // earlier to is ignored, a repeated from is skipped while collecting goes on, and without a
    // later to everything up to the end is returned.
    const Lines all = run.lines();
    Lines between;
    bool inside = false;
    for (const std::string& line : all) {
        if (line == "> " + from) {
            inside = true;
            continue;
        }
        if (inside && line == "> " + to) break;
        if (inside) between.push_back(line);
    }
    return between;
}

// A missing file gives a marker text, so a comparison cannot mistake it for an empty comment file.
std::string commentFile(const PluginFolder& folder, unsigned id) {
    return folder.readBytes(L"sticky\\" + std::to_wstring(id) + L".comment").value_or("<missing>");
}

// Resolves the theme from the test folder's own settings with the shared code. The tests thus
// check which role a run is painted in, such as Muted or Green, and need no fixed colour values.
ThemeColors dialogColours(const PluginFolder& folder) { return resolveTheme(folder.file(L"Tindral.ini")); }

}  // namespace

TEST(EntryDialogs, ThePropertiesOfAFreshHistoryEntry) {
    PluginFolder folder;
    // The entry comes from a real clipboard copy, so the script waits until the file is listed
    // before it opens the properties. As the first entry of a new store it gets id 1, which the
    // path relies on.
    const HostRun run = runDialogScript(
        folder, {"init", "clip-hold 5000", "clip-text \"Hello dialog world\"", waitListed("\\", "Hello dialog world_1.scrap"), watchdog,
                 "exec \"\\Hello dialog world_1.scrap\" properties", "dialog-state", "dialog-runs",
                 screenshot("properties-history.png"), "dialog-key escape", "echo closed"});
    SCOPED_TRACE(run.output);
    const DialogState state = dialogState(run);
    EXPECT_EQ(state["title"], "Tindral - Properties");
    EXPECT_EQ(state["owner"], "main-window");
    // The items are dereferenced below, so a missing one has to end the test here. The unused
    // buttons are expected to exist and be hidden, not to be absent.
    ASSERT_TRUE(state.item(1) && state.item(1003) && state.item(1004) && state.item(1005));
    EXPECT_TRUE(state.item(1)->visible);
    EXPECT_EQ(state.item(1)->text, "OK");
    EXPECT_FALSE(state.item(1003)->visible) << "no comment to edit in a history entry";
    EXPECT_FALSE(state.item(1004)->visible) << "uploads are off";
    EXPECT_FALSE(state.item(1005)->visible);
    EXPECT_EQ(state.tooltip(1003), "<none>");
    EXPECT_EQ(state["focus"], "item 1");
    EXPECT_EQ(state["selection"], "0 0");
    EXPECT_EQ(state["first-line"], "0");
    EXPECT_EQ(state["readonly"], "yes");

    const ThemeColors colours = dialogColours(folder);
    EXPECT_EQ(state["background"], colourText(colours.Background));
    const std::vector<ReadRun> runs = dialogRuns(run);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().text, "Source: ");
    EXPECT_EQ(runs.front().colour, colourText(colours.Muted));
    const ReadRun* source = runHolding(runs, "tindral_host.exe");  // the program that made the copy
    ASSERT_TRUE(source);
    EXPECT_EQ(source->colour, colourText(colours.Foreground));
    const ReadRun* age = runHolding(runs, "(just now)");
    ASSERT_TRUE(age);
    EXPECT_EQ(age->colour, colourText(colours.Muted));
    // \"Hello dialog world\" is 5 + 1 + 6 + 1 + 5 = 18 characters, and the label keeps its plural
    // for a single line.
    const ReadRun* size = runHolding(runs, "18 characters, 1 lines");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->colour, colourText(colours.Green));
    const ReadRun* heading = runHolding(runs, "Content:");
    ASSERT_TRUE(heading);
    EXPECT_TRUE(heading->bold);
    EXPECT_EQ(heading->colour, colourText(colours.Heading));
    // The line end after the heading belongs to the content's run, so the text starts with {CR}
    // and the bold style stops before it.
    EXPECT_EQ(runs.back().text, "{CR}Hello dialog world");
    EXPECT_FALSE(runs.back().bold);
    // Category and comment belong to pinned entries; a history entry must not show even their
    // labels.
    EXPECT_EQ(runHolding(runs, "Category"), nullptr);
    EXPECT_EQ(runHolding(runs, "Comment"), nullptr);

    expectPicture(run, "properties-history.png");
    // \"sent\" answers the key, and \"result 0\" comes from the exec far above it, which prints
    // only once its dialog has closed.
    EXPECT_EQ(linesBetween(run, "dialog-key escape", "echo closed"), (Lines{"sent", "result 0"}))
        << "Escape closes the dialog and the verb returns";
}

TEST(EntryDialogs, ThePinnedEntrysCommentIsEditedByKeys) {
    PluginFolder folder(quietSettings);
    PreparedStore prepared;
    prepared.addPinned(folder, 7, L"Hello world", "Work");
    prepared.write(folder);
    const std::string sticky = scriptPath(folder.file(L"sticky"));
    // The sticky folder holds just 7.scrap, so a count of one file means that no comment was
    // written. The script uses this after the keys that must not save: Ctrl+S while reading and
    // AltGr+S while editing.
    const std::string noCommentFile = "wait-files " + sticky + " 1 100";
    const HostRun run = runDialogScript(
        folder,
        {"init", watchdog, "exec " + pinnedPath + " properties", "dialog-state", "dialog-runs",
         screenshot("properties-pinned.png"), "dialog-press 1003",
         "dialog-state",                      // 1: the editor in read mode
         "dialog-key ctrl+s", "dialog-key altgr+e", "dialog-type x",
         "dialog-state",                      // 2: still reading, nothing typed
         noCommentFile, "dialog-key ctrl+e",
         "dialog-state",                      // 3: editing
         "dialog-type \"A note\"", "dialog-key altgr+s", noCommentFile, screenshot("comment-edit.png"),
         "dialog-key ctrl+s",
         "dialog-state",                      // 4: saved, reading again
         screenshot("comment-read.png"), "dialog-key ctrl+e", "dialog-type \" and more\"", "dialog-key escape",
         "dialog-state",                      // 5: the change discarded
         "dialog-key escape",
         "dialog-state",                      // 6: the properties again
         "dialog-press 1", "exec " + pinnedPath + " properties", "dialog-runs", "dialog-key escape"});
    SCOPED_TRACE(run.output);
    const ThemeColors colours = dialogColours(folder);

    // dialogState(run, n) takes the nth dialog-state of the script, counted from 0, which is the
    // properties dialog here. The numbers in the script's comments follow that count, so a
    // dialog-state added in between shifts all later ones.
    const DialogState properties = dialogState(run, 0);
    ASSERT_TRUE(properties.item(1003));
    EXPECT_TRUE(properties.item(1003)->visible);
    EXPECT_EQ(properties.item(1003)->text, "edit");
    EXPECT_EQ(properties.tooltip(1003),
              "Edit a short note for recognition - changes only the comment, not the content itself.");
    EXPECT_EQ(properties["focus"], "item 1");
    const std::vector<ReadRun> before = dialogRuns(run, 0);
    const ReadRun* noComment = runHolding(before, "(no comment)");
    ASSERT_TRUE(noComment);
    EXPECT_EQ(noComment->colour, colourText(colours.Muted));
    EXPECT_NE(runHolding(before, "Category: "), nullptr);
    EXPECT_NE(runHolding(before, "Pinned: "), nullptr);
    expectPicture(run, "properties-pinned.png");

    // The editor shows its mode by its background: the dark palette while reading, the light one
    // while editing. The checks below follow it through each change of mode.
    const std::string dark = colourText(palette(L"gruvbox", false).Background);
    const std::string light = colourText(palette(L"gruvbox", true).Background);
    const DialogState reading = dialogState(run, 1);
    EXPECT_EQ(reading["title"], "Tindral - Comment \xE2\x80\x94 Work / Hello world_7.scrap");
    // The editor is owned by the properties dialog and not by the main window, so closing it leads
    // back there, as state 6 shows.
    EXPECT_EQ(reading["owner"], "dialog Tindral - Properties");
    EXPECT_EQ(reading["readonly"], "yes");
    EXPECT_EQ(reading["background"], dark);
    EXPECT_EQ(reading["focus"], "item 1002");
    EXPECT_EQ(reading["text"], "");
    const DialogState stillReading = dialogState(run, 2);
    // Windows reports AltGr as Ctrl and Alt together. A shortcut test that looked at Ctrl alone
    // would take AltGr+E for Ctrl+E, and the x typed next would land in the comment.
    EXPECT_EQ(stillReading["readonly"], "yes") << "Ctrl+S reads and AltGr+E is no Ctrl+E";
    EXPECT_EQ(stillReading["text"], "");
    const DialogState editing = dialogState(run, 3);
    EXPECT_EQ(editing["readonly"], "no");
    EXPECT_EQ(editing["background"], light);
    EXPECT_EQ(editing["focus"], "item 1002");
    const DialogState saved = dialogState(run, 4);
    EXPECT_EQ(saved["readonly"], "yes");
    EXPECT_EQ(saved["background"], dark);
    // Only the start is fixed here; the line below compares the whole text with the bytes in the
    // comment file.
    EXPECT_EQ(saved["text"].rfind("A note", 0), 0u) << saved["text"];
    EXPECT_EQ(commentFile(folder, 7), utf16EntryFile(fromUtf8(saved["text"]))) << "the comment file holds what was saved";
    const DialogState discarded = dialogState(run, 5);
    // Escape while editing drops \" and more\" and returns to the saved text in read mode; it
    // takes another Escape to close the editor.
    EXPECT_EQ(discarded["text"], saved["text"]);
    EXPECT_EQ(discarded["readonly"], "yes");
    EXPECT_EQ(dialogState(run, 6)["title"], "Tindral - Properties") << "the second Escape closed the editor";
    expectPicture(run, "comment-edit.png");
    expectPicture(run, "comment-read.png");

    // Index 1 is the dialog opened by the second exec, so the new comment must have reached the
    // entry itself and not just the window it was typed in.
    const std::vector<ReadRun> after = dialogRuns(run, 1);
    const ReadRun* comment = runHolding(after, "A note");
    ASSERT_TRUE(comment) << "the next properties dialog shows the new comment";
    EXPECT_EQ(comment->colour, colourText(colours.Foreground));
}

TEST(EntryDialogs, AnEmptiedCommentDeletesItsFileAndALongOneCannotGrow) {
    PluginFolder folder(quietSettings);
    PreparedStore prepared;
    prepared.addPinned(folder, 7, L"Hello world", "Work", L"Old note");
    // A comment of 4096 characters is already at the limit. The script types yz at its end and
    // again at its start, and both must be refused without pushing out any old character.
    prepared.addPinned(folder, 8, L"Long", "Work", std::wstring(4096, L'x'));
    prepared.addBlock(folder, 30, "Notes", L"Block text");
    prepared.write(folder);
    const HostRun run = runDialogScript(
        folder,
        {"init", watchdog, "exec " + pinnedPath + " properties", "dialog-runs", "dialog-press 1003",
         "dialog-key ctrl+e", "dialog-key ctrl+a", "dialog-key delete", "dialog-key ctrl+s",
         "dialog-state",  // 0: the editor after saving the empty comment
         "dialog-key escape", "dialog-press 1", "exec " + pinnedPath + " properties", "dialog-runs",
         "dialog-press 1", "exec \"\\! StickyScraps\\Work\\Long_8.scrap\" properties", "dialog-press 1003",
         "dialog-key ctrl+e", "dialog-key end", "dialog-type yz", "dialog-key home", "dialog-type yz",
         "dialog-state",  // 1: the long comment while editing
         "dialog-key escape", "dialog-key escape", "dialog-press 1", "exec " + blockPath + " properties",
         "dialog-press 1003",
         "dialog-state",  // 2: the text block's editor
         "dialog-key escape", "dialog-press 1"});
    SCOPED_TRACE(run.output);
    EXPECT_NE(runHolding(dialogRuns(run, 0), "Old note"), nullptr);
    EXPECT_EQ(dialogState(run, 0)["readonly"], "yes");
    // Saving an empty text removes the file instead of leaving an empty one, and the properties
    // opened next show the same placeholder as for an entry that never had a comment.
    EXPECT_FALSE(folder.exists(L"sticky\\7.comment")) << "an empty comment deletes its file";
    EXPECT_NE(runHolding(dialogRuns(run, 1), "(no comment)"), nullptr);
    EXPECT_EQ(dialogState(run, 1)["text"], std::string(4096, 'x')) << "typing cannot make it longer";
    // A text block's editor is titled with its name alone, where a pinned entry shows category and
    // file name.
    EXPECT_EQ(dialogState(run, 2)["title"], "Tindral - Comment \xE2\x80\x94 Notes");
}

// The comment cannot be saved: its file cannot be written (a folder stands
// where its temporary file would be made), or another instance keeps the
// store. The user is told why once, the editor stays in edit mode with the
// typed text, and the stored comment stays the old one, in memory and on
// disk.
TEST(EntryDialogs, ACommentThatCannotBeWrittenStaysInTheEditor) {
    // Both causes run through the same script and must end alike for the user; only the message
    // differs. Each case gets a folder and store of its own, so nothing carries over from one to
    // the next.
    enum class Cause { WriteFails, AnotherInstanceWrites };
    struct Case {
        Cause cause;
        std::string told;  // the start of the one message the user gets
    };
    const Case cases[] = {
        {Cause::WriteFails, "The comment could not be written to the Tindral store"},
        {Cause::AnotherInstanceWrites, "Another running Total Commander keeps this Tindral store."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        PluginFolder folder(quietSettings);
        PreparedStore prepared;
        prepared.addPinned(folder, 7, L"Hello world", "Work", L"Old note");
        prepared.write(folder);
        // Declared outside the branch so that a lock taken below is held during the whole host run
        // and released at the end of this pass. In the other case it stays empty.
        WriterLock otherWriter;
        if (c.cause == Cause::WriteFails) {
            // A folder that already bears the temporary file's name keeps that file from being
            // created, so the save fails before it can touch the old comment.
            ASSERT_TRUE(folder.makeFolder(L"sticky\\7.comment.tmp"));
        } else {
            // This test program keeps the store as another instance would.
            otherWriter = WriterLock::tryTake(folder.path() + L"\\");
            ASSERT_TRUE(otherWriter.held());
        }
        // Ctrl+S is sent twice in a row: the first must bring the message, the second must stay
        // silent. Escape then drops the typed text, and a new properties dialog shows what the
        // entry holds in memory.
        const HostRun run = runDialogScript(
            folder, {"init", watchdog, "exec " + pinnedPath + " properties", "dialog-press 1003", "dialog-key ctrl+e",
                     "dialog-key end", "dialog-type \" changed\"", "dialog-key ctrl+s",
                     "dialog-state",  // 0: after the failed save
                     "dialog-key ctrl+s", "questions",
                     "dialog-key escape",
                     "dialog-state",  // 1: discarded
                     "dialog-key escape", "dialog-press 1", "exec " + pinnedPath + " properties", "dialog-runs",
                     "dialog-press 1"});
        SCOPED_TRACE(run.output);
        const DialogState failed = dialogState(run, 0);
        EXPECT_EQ(failed["readonly"], "no") << "still editing";
        EXPECT_EQ(failed["text"], "Old note changed");
        const Lines questions = run.outputOf("questions");
        ASSERT_EQ(questions.size(), 2u) << "one message for two refused saves in a row";
        // rfind with position 0 tests only the start of the line, so the message may go on after
        // the part given in the case.
        EXPECT_EQ(questions[0].rfind("8\tTindral\t" + c.told, 0), 0u) << questions[0];
        EXPECT_EQ(dialogState(run, 1)["text"], "Old note");
        // The {CR} matters: \"Old note\" alone would also be found in \"Old note changed\", so
        // only with the line end does this prove that the change was not kept.
        EXPECT_NE(runHolding(dialogRuns(run), "Old note{CR}"), nullptr) << "the old comment stays in memory";
        EXPECT_EQ(commentFile(folder, 7), utf16EntryFile(L"Old note"));
    }
}

TEST(EntryDialogs, TheOverviewThroughARowFolder) {
    // These settings do not pause the capture, because the test copies two clips itself. With
    // persist_history=0 the overview has to report a history kept in memory only.
    PluginFolder folder("[history]\r\npersist_history=0\r\n");
    // Each copy is waited for before the next one, so both clips are taken and get the ids 1 and 2
    // in that order.
    const HostRun run = runDialogScript(
        folder, {"init", "clip-hold 5000", "clip-text First", waitListed("\\", "First_1.scrap"), "clip-text Second",
                 waitListed("\\", "Second_2.scrap"), watchdog, "exec \"\\! menu\\! StickyScraps\" properties",
                 "dialog-state", "dialog-runs", screenshot("overview.png"), "dialog-press 1"});
    SCOPED_TRACE(run.output);
    const DialogState state = dialogState(run);
    EXPECT_EQ(state["title"], "Tindral - Overview");
    EXPECT_EQ(state["focus"], "item 1");
    ASSERT_TRUE(state.item(1003) && state.item(1));
    EXPECT_FALSE(state.item(1003)->visible);
    EXPECT_TRUE(state.item(1)->visible);

    const ThemeColors colours = dialogColours(folder);
    const std::vector<ReadRun> runs = dialogRuns(run);
    ASSERT_FALSE(runs.empty());
    // The version is written out here, so it has to be changed together with the plug-in's.
    EXPECT_EQ(runs.front().text, "Tindral 1.9");
    EXPECT_TRUE(runs.front().bold);
    // The size of a pointer gives the bits: 8 * 8 = 64 or 4 * 8 = 32. This holds because the test
    // program and the plug-in are built alike; the bytes C2 B7 are the middle dot in UTF-8.
    const ReadRun* build = runHolding(runs, std::to_string(sizeof(void*) * 8) + "-Bit \xC2\xB7 public build");
    ASSERT_TRUE(build) << "the plug-in's bits, as the test program's";
    EXPECT_EQ(build->colour, colourText(colours.Muted));
    const ReadRun* clips = runHolding(runs, "Clips in history: ");
    ASSERT_TRUE(clips);
    const ReadRun* memoryOnly = runHolding(runs, "disabled (memory only)");
    ASSERT_TRUE(memoryOnly);
    EXPECT_EQ(memoryOnly->colour, colourText(colours.Green));
    EXPECT_NE(runHolding(runs, "tindral_host.exe: 2 (100%)"), nullptr);
    EXPECT_NE(runHolding(runs, "Popup hotkey: "), nullptr);
    expectPicture(run, "overview.png");
}

// The overview tells why the popup hotkey does or does not work: the status
// the plug-in found when it registered the chord, read from the live dialog.
TEST(EntryDialogs, TheOverviewShowsThePopupHotkeysStatus) {
    // One row for each status: no chord set, a chord that registers, a text that is no chord, and
    // a valid chord that another process already holds. setting is put into the ini file
    // unchanged, and status is compared with the whole line.
    struct Case {
        std::string setting;
        bool heldElsewhere;
        std::string status;
    };
    const Case cases[] = {
        {"", false, "off"},
        {"Ctrl+Shift+J", false, "Ctrl+Shift+J - active"},
        {"Ctrl+Bogus", false, "Ctrl+Bogus - not understood"},
        {"Ctrl+Shift+J", true, "Ctrl+Shift+J - already used by another program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting + (c.heldElsewhere ? " held elsewhere" : ""));
        PluginFolder folder(std::string(quietSettings) + "[hotkey]\r\nPopup=" + c.setting + "\r\n");
        // The holder gets a folder of its own, so it shares no settings or store with the plug-in
        // under test and only the chord can clash.
        PluginFolder holderFolder;
        // Two signals order the processes: held says that the chord is taken, and done lets the
        // holder go once the overview has been read.
        const SharedSignal held("hotkey-held"), done("overview-read");
        std::optional<HostInBackground> holder;
        if (c.heldElsewhere) {
            // A program that is no instance of the file manager holds the chord.
            holder.emplace(holderFolder, scriptText({"hotkey-hold ctrl+shift+j", "signal " + held.name(),
                                                            "await " + done.name() + " 60000"}));
            // Without this wait the plug-in might register the chord first and report it as
            // active.
            ASSERT_TRUE(held.wait(30000));
        }
        const HostRun run = runDialogScript(
            folder, {"init", watchdog, "exec \"\\! menu\\! StickyScraps\" properties", "dialog-runs", "dialog-press 1"});
        SCOPED_TRACE(run.output);
        // Must come before finish(): the holder's script waits for this signal and would otherwise
        // sit out its own time limit.
        done.set();
        if (holder) expectCleanRun(holder->finish());
        const std::vector<ReadRun> runs = dialogRuns(run);
        // The status is read from the run right after the label. Searching for its text would
        // prove little, as a word like \"off\" may stand elsewhere in the overview.
        const auto label = std::find_if(runs.begin(), runs.end(),
                                        [](const ReadRun& r) { return r.text == "Popup hotkey: "; });
        ASSERT_TRUE(label != runs.end() && label + 1 != runs.end());
        const std::string& status = (label + 1)->text;
        // The run may go on past the line end, so only the part before {CR} is compared. Without
        // one, find gives npos and substr keeps the whole text.
        EXPECT_EQ(status.substr(0, status.find("{CR}")), c.status);
    }
}

TEST(EntryDialogs, TheCommentsOverviewHasNoOkButtonAndStartsInTheText) {
    PluginFolder folder(quietSettings);
    PreparedStore prepared;
    prepared.addPinned(folder, 7, L"Hello world", "Work", L"A pinned note");
    prepared.addBlock(folder, 30, "Notes", L"Block text", L"first line\r\nsecond line");
    prepared.write(folder);
    // This view opens through the verb open, where the other dialogs use properties. With no
    // visible OK button, the script closes it by Escape.
    const HostRun run = runDialogScript(
        folder, {"init", watchdog, "exec \"\\! menu\\! Comments\" open", "dialog-state", "dialog-runs",
                 screenshot("comments.png"), "dialog-key escape", "echo closed"});
    SCOPED_TRACE(run.output);
    const DialogState state = dialogState(run);
    EXPECT_EQ(state["title"], "Tindral - Comments");
    ASSERT_TRUE(state.item(1) && state.item(1001));
    EXPECT_FALSE(state.item(1)->visible);
    EXPECT_EQ(state["focus"], "item 1001");
    EXPECT_EQ(state["selection"], "0 0");
    // Fixes the whole text: title and hint first, then one block per comment with a heading, the
    // comment with its own line ends, and a blank line. The text block comes before the pinned
    // entry although it was added later.
    EXPECT_EQ(state["text"],
              "Tindral - Comments{CR}{LF}Add/change a comment: Alt+Enter on a pinned scrap or text block, then "
              "\"edit\".{CR}{LF}{CR}{LF}Notes:{CR}{LF}first line{CR}{LF}second line{CR}{LF}{CR}{LF}Work / Hello "
              "world_7.scrap:{CR}{LF}A pinned note{CR}{LF}{CR}{LF}");
    const std::vector<ReadRun> runs = dialogRuns(run);
    const ReadRun* block = runHolding(runs, "Notes:");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->colour, colourText(dialogColours(folder).Green));
    // The text area ends as far below the text as it starts from the top.
    const RECT text = state.item(1001)->box;
    int clientWidth = 0, clientHeight = 0;
    ASSERT_EQ(sscanf(state["client"].c_str(), "%dx%d", &clientWidth, &clientHeight), 2);
    // With the button hidden, no strip may be left for it, so the margin below the text has to
    // equal the one above.
    EXPECT_EQ(clientHeight - text.bottom, text.top);
    expectPicture(run, "comments.png");
    EXPECT_EQ(linesBetween(run, "dialog-key escape", "echo closed"), (Lines{"sent", "result 0"}));
}

TEST(EntryDialogs, TheContrastWarningLeadsEveryView) {
    // Dimming the font by 3 and brightening the background by 3 brings the two too close together,
    // which sets off the fallback.
    PluginFolder folder("[Settings]\r\nStartPaused=1\r\n[Theme]\r\nFontBrightness=-3\r\nBackgroundBrightness=3\r\n");
    PreparedStore prepared;
    prepared.addHistory(folder, 3, L"Some text", "notepad.exe");
    prepared.write(folder);
    const HostRun run = runDialogScript(
        folder, {"init", watchdog, "exec \"\\Some text_3.scrap\" properties", "dialog-runs", "dialog-press 1",
                 "exec \"\\! menu\\! Paths\" properties", "dialog-runs", "dialog-press 1",
                 "exec \"\\! menu\\! Comments\" open", "dialog-runs", "dialog-key escape"});
    SCOPED_TRACE(run.output);
    const std::string warning =
        "WARNING: FontBrightness/BackgroundBrightness combination has too little contrast - safe fallback in use.";
    // The expected colour is resolved from the same settings, so it is the one in force after the
    // fallback and not the rejected mix.
    const ThemeColors colours = dialogColours(folder);
    // The views come in script order: the properties of an entry, the overview from a row folder,
    // and the comments.
    for (size_t view = 0; view < 3; ++view) {
        const std::vector<ReadRun> runs = dialogRuns(run, view);
        ASSERT_GE(runs.size(), 2u) << view;
        EXPECT_EQ(runs[0].text, warning) << view;
        EXPECT_EQ(runs[0].colour, colourText(colours.Accent4)) << view;
        // Two line ends at the start of the next run leave one blank line between the warning and
        // the view's own text.
        EXPECT_EQ(runs[1].text.rfind("{CR}{CR}", 0), 0u) << view;
    }
}

// The text decides the size: a short one gets the minimum of 120 x 45
// dialog units, a long paragraph wraps at 85 % of the work area's width
// (the line width goes to the control in twips), and a long text is cut at
// 80 % of its height and scrolls. The window is centred on the work area.
TEST(EntryDialogs, TheDialogFitsItsTextOnTheWorkArea) {
    PluginFolder folder(quietSettings);
    // One-letter texts make the comments overview as short as it can be, so the minimum size
    // decides and not the text.
    folder.writeText(L"Tindral.lng", std::string("[eng]\r\nCommentsOverviewTitle=T\r\nCommentsOverviewHint=H\r\n"
                                                 "CommentsOverviewNone=N\r\n"));
    // Pieces of 39 characters are added until 3000 is reached, so 77 of them make 3003 characters
    // without a line end. Only wrapping can break this text.
    std::wstring paragraph;
    while (paragraph.size() < 3000) paragraph += L"wrapping words make one long paragraph ";
    std::wstring manyLines;
    for (int i = 0; i < 150; ++i) manyLines += L"line " + std::to_wstring(i) + L"\r\n";
    PreparedStore prepared;
    prepared.addPinned(folder, 7, paragraph, "Work");
    prepared.addPinned(folder, 8, manyLines, "Work");
    prepared.write(folder);
    // The file names in the paths come from the start of the stored texts, with line ends shown as
    // blanks, so a change to either text needs a new path here.
    const HostRun run = runDialogScript(
        folder, {"init", watchdog, "exec \"\\! menu\\! Comments\" open", "dialog-state", "dialog-key escape",
                 "exec \"\\! StickyScraps\\Work\\wrapping words make_7.scrap\" properties", "dialog-state",
                 "dialog-press 1", "exec \"\\! StickyScraps\\Work\\line 0 line 1 line 2_8.scrap\" properties",
                 "dialog-state", "dialog-press 1"});
    SCOPED_TRACE(run.output);

    const DialogState small = dialogState(run, 0);
    ASSERT_TRUE(small.item(1001));
    EXPECT_EQ(widthOf(small.item(1001)->box), small.horizontalUnits(120));
    EXPECT_EQ(heightOf(small.item(1001)->box), small.verticalUnits(45));

    for (size_t i = 0; i < 3; ++i) {
        const DialogState state = dialogState(run, i);
        const RECT window = state.rectangle("window");
        const RECT area = state.rectangle("work-area");
        // The halving is an integer division, so an odd difference has to be rounded the same way
        // in the plug-in. A 700 pixel window on a 1920 pixel area starts 610 pixels from its left
        // edge.
        EXPECT_EQ(window.left, area.left + (widthOf(area) - widthOf(window)) / 2) << i;
        EXPECT_EQ(window.top, area.top + (heightOf(area) - heightOf(window)) / 2) << i;
    }

    const DialogState wide = dialogState(run, 1);
    ASSERT_TRUE(wide.item(1001));
    int clientWidth = 0, clientHeight = 0;
    ASSERT_EQ(sscanf(wide["client"].c_str(), "%dx%d", &clientWidth, &clientHeight), 2);
    const RECT wideWindow = wide.rectangle("window");
    // Title bar and borders count towards the share of the work area but not towards the text, so
    // the frame is measured as window less client area.
    const int frameWidth = widthOf(wideWindow) - clientWidth;
    // The paragraph wraps at the widest the dialog may be, less what the last
    // word of a line leaves free.
    const int widest = static_cast<int>(0.85 * widthOf(wide.rectangle("work-area"))) - frameWidth;
    // On a work area 1920 pixels wide with a 16 pixel frame, widest is 1632 - 16 = 1616. The width
    // may fall short of it by up to 60 dialog units, as lines break between words.
    EXPECT_LE(widthOf(wide.item(1001)->box), widest);
    EXPECT_GE(widthOf(wide.item(1001)->box), widest - wide.horizontalUnits(60));
    EXPECT_LT(heightOf(wide.item(1001)->box), widthOf(wide.item(1001)->box)) << "wide, not narrow and tall";

    const DialogState tall = dialogState(run, 2);
    ASSERT_TRUE(tall.item(1001));
    const RECT tallWindow = tall.rectangle("window");
    ASSERT_EQ(sscanf(tall["client"].c_str(), "%dx%d", &clientWidth, &clientHeight), 2);
    const int frameHeight = heightOf(tallWindow) - clientHeight;
    // What lies under the text area in the client area, such as the button's row, takes its share
    // of the height as well.
    const int below = clientHeight - tall.item(1001)->box.bottom;
    // Here the size is exact, because the text is cut and not fitted: an area 1040 pixels high
    // allows 832, and a frame of 39 and a strip of 50 leave 743 for the text.
    EXPECT_EQ(heightOf(tall.item(1001)->box),
              static_cast<int>(0.8 * heightOf(tall.rectangle("work-area"))) - frameHeight - below);
    EXPECT_EQ(tall["scrollbar"], "yes");
    EXPECT_EQ(tall["first-line"], "0") << "the caret and the view start at the top";
}

// The host may ask for a second dialog while one is open: each keeps its own
// entry, and the editor belongs to the dialog it was opened from.
TEST(EntryDialogs, ADialogOpenedWhileAnotherIsOpenKeepsItsOwnEntry) {
    PluginFolder folder(quietSettings);
    PreparedStore prepared;
    prepared.addPinned(folder, 7, L"Hello world", "Work");
    prepared.addBlock(folder, 30, "Notes", L"Block text");
    prepared.write(folder);
    // The commands go to the dialog on top: the first press of 1003 opens the block's editor.
    // After Escape and OK have closed that editor and its dialog, the same press reaches the
    // pinned entry's dialog, which must still know its own entry.
    const HostRun run = runDialogScript(
        folder, {"init", watchdog, "exec " + pinnedPath + " properties", "exec " + blockPath + " properties",
                 "dialog-press 1003", "dialog-state", "dialog-key escape", "dialog-press 1", "dialog-press 1003",
                 "dialog-state", "dialog-key escape", "dialog-press 1"});
    SCOPED_TRACE(run.output);
    EXPECT_EQ(dialogState(run, 0)["title"], "Tindral - Comment \xE2\x80\x94 Notes");
    EXPECT_EQ(dialogState(run, 1)["title"], "Tindral - Comment \xE2\x80\x94 Work / Hello world_7.scrap");
}

// The entry is deleted while its comment is edited: saving stores nothing
// and ends edit mode, and nothing is written for the gone entry.
TEST(EntryDialogs, AnEntryDeletedWhileItsCommentIsEdited) {
    PluginFolder folder(quietSettings);
    PreparedStore prepared;
    prepared.addPinned(folder, 7, L"Hello world", "Work");
    prepared.write(folder);
    // The delete runs while the editor is open in edit mode, and the text is typed only
    // afterwards, so the save is the first step that meets the missing entry.
    const HostRun run = runDialogScript(
        folder, {"init", watchdog, "exec " + pinnedPath + " properties", "dialog-press 1003", "dialog-key ctrl+e",
                 "delete " + pinnedPath, "dialog-type \"Too late\"", "dialog-key ctrl+s", "dialog-state",
                 "dialog-key escape", "dialog-press 1"});
    SCOPED_TRACE(run.output);
    // Makes sure that the entry was really deleted; otherwise the checks below would say nothing
    // about a save that comes too late.
    EXPECT_EQ(run.outputOf("delete " + pinnedPath), (Lines{"result true"}));
    EXPECT_EQ(dialogState(run)["readonly"], "yes");
    // Neither file may exist: the late save must not leave a comment without an entry, nor bring
    // the scrap back.
    EXPECT_FALSE(folder.exists(L"sticky\\7.comment"));
    EXPECT_FALSE(folder.exists(L"sticky\\7.scrap"));
}
