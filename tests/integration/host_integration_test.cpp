// The plug-in and the file manager's own window: Lookout started through
// TindralAutostart before the file manager initialises the plug-in, and the
// panel reread after a capture when it shows the drive.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/host_session.h"

namespace {

using Lines = std::vector<std::string>;

const std::string lookoutClass = "TC_Tindral_BackgroundWnd_v1";
// The fields are class, title and state; the two tabs in a row enclose an empty title.
const std::string lookoutLine = lookoutClass + "\t\tmessage-only";

// Compares whole lines, so a window of this class with a title or another state does not count.
// Each match adds 1, since the comparison converts to 0 or 1.
size_t lookoutWindows(const HostRun& run, size_t occurrence = 0) {
    size_t count = 0;
    for (const std::string& line : run.outputOf("windows", occurrence)) count += line == lookoutLine;
    return count;
}

// The run printed no ERROR line and ended cleanly.
void expectFlawless(const HostRun& run) {
    expectCleanRun(run);
    // A command that fails prints an ERROR line while the script goes on to exit code 0, so the
    // text has to be searched as well.
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
}

TEST(Autostart, TwoCallsFromAnotherThreadStartLookoutOnceOnTheMainThread) {
    PluginFolder folder;
    // The first "windows" is the baseline before the calls. The capture is awaited before "init",
    // so it shows Lookout working from the autostart alone; "pump 300" then gives a second start
    // time to appear in the last "windows".
    const HostRun run = runHost(
        folder, scriptText({"windows", "autostart-thread", "autostart-thread",
                            "wait-windows " + lookoutClass + " 1 15000", "window-thread " + lookoutClass,
                            "clip-text \"After autostart\"", waitListed("\\", "After autostart_1.scrap"), "init",
                            "pump 300", "windows"}));
    expectFlawless(run);
    EXPECT_EQ(lookoutWindows(run, 0), 0u) << "nothing ran before the call";
    EXPECT_EQ(run.outputOf("window-thread " + lookoutClass), Lines{"thread main"});
    EXPECT_EQ(lookoutWindows(run, 1), 1u) << "the file manager's own initialisation starts nothing again";
}

TEST(Autostart, OnTheMainThreadLookoutRunsBeforeTheCallReturns) {
    PluginFolder folder;
    // Nothing pumps or waits between the two commands, so a start that was only posted for later
    // would leave the count at 0.
    const HostRun run = runHost(folder, scriptText({"autostart", "windows"}));
    expectFlawless(run);
    EXPECT_EQ(lookoutWindows(run), 1u) << run.output;
}

TEST(Autostart, AfterTheFileManagerInitialisedThePluginOnlyThePinIsLeft) {
    PluginFolder folder;
    // "pump 600" gives a worker time to post before "thread-messages" counts. The pump after
    // "unload" runs the message loop once more with Lookout's window still there.
    const HostRun pinned = runHost(folder, scriptText({"init", "autostart-thread", "autostart", "pump 600", "windows",
                                                        "thread-messages", "unload", "pump 300"}));
    expectFlawless(pinned);
    EXPECT_EQ(lookoutWindows(pinned), 1u);
    EXPECT_EQ(pinned.outputOf("thread-messages"), Lines{"count 0"}) << "no worker posts anything";
    EXPECT_EQ(pinned.outputOf("unload"), Lines{"module still loaded"});
    // Without the call, the file manager could unload the module.
    const HostRun plain = runHost(folder, scriptText({"unload"}));
    // This run calls neither init nor autostart, which shows that "unload" can report the other
    // result too.
    EXPECT_EQ(plain.outputOf("unload"), Lines{"module unloaded"});
}

// A file manager may free the plug-in it initialised; Lookout's window and
// its procedure stay, and so does the module with them: the next copy is
// taken as before.
TEST(Unload, LookoutGoesOnAfterTheFileManagerFreedThePlugin) {
    PluginFolder folder;
    const std::string history = scriptArgument(toUtf8(folder.file(L"history")));
    const std::string limit = " " + std::to_string(waitLimitMs);
    // The second wait asks for 2 files because the one from "Before" stays in the folder; only a
    // capture made after "unload" can bring the count there.
    const HostRun run = runHost(folder, scriptText({"init", "clip-text Before", "wait-files " + history + " 1" + limit,
                                                     "unload", "clip-text After", "wait-files " + history + " 2" + limit,
                                                     "echo alive"}));
    expectFlawless(run);
    EXPECT_EQ(run.outputOf("unload"), Lines{"module still loaded"});
    // A wait that runs out ends the script, so this line is printed only if both captures arrived.
    EXPECT_EQ(run.outputOf("echo alive"), Lines{"alive"});
}

TEST(Autostart, TheFileManagersInitialisationEndsTheWorkersPostingAndRemovesTheHook) {
    PluginFolder folder;
    // The main thread takes no message while the worker hooks it and posts;
    // then the file manager initialises the plug-in itself.
    const HostRun run = runHost(folder, scriptText({"autostart-thread", "sleep 1500", "init", "pump 300",
                                                     "thread-messages", "pump 1000", "thread-messages", "windows"}));
    expectFlawless(run);
    const Lines first = run.outputOf("thread-messages", 0);
    // With nothing recorded the output is "count 0" alone, so two lines mean one message line
    // before the count. ASSERT stops here because first[0] is read next.
    ASSERT_EQ(first.size(), 2u) << run.output;
    // The posts queued meanwhile arrive as they were: no hook turns them
    // into WM_NULL any more, and none follow.
    EXPECT_EQ(first[0].rfind("thread-message Tindral_AutostartOnMainThread_v1 ", 0), 0u) << first[0];
    // "thread-messages" does not clear its record, so equal output after another 1000 ms of
    // pumping means that no further message came.
    EXPECT_EQ(run.outputOf("thread-messages", 1), first);
    EXPECT_EQ(lookoutWindows(run), 1u);
}

// ---------------------------------------------------------------- refresh

const std::string commands = "commands";

// A capture with the panel at `panel`, then the commands the main window got.
std::vector<std::string> captureWithPanel(const std::string& panel, const std::string& text, unsigned id) {
    // "forget" clears the recorded commands, so each block counts from zero. The id must be the
    // number the capture gets within the run: "On the drive" with 1 waits for "On the
    // drive_1.scrap".
    return {"panel " + scriptArgument(panel), "clip-text \"" + text + "\"",
            waitListed("\\", text + "_" + std::to_string(id) + ".scrap"), commands, "forget"};
}

// The name must match whole but in any case: \\\tindral counts as the drive, \\\Tindral2 does not.
// All steps share one run, so the ids go on from 1 to 4.
TEST(PanelRefresh, ACaptureRereadsThePanelOnlyWhenItShowsTheDrive) {
    PluginFolder folder("[image_capture]\r\nFishImage=1\r\n");
    std::vector<std::string> script = {"init"};
    for (const auto& step : {captureWithPanel("\\\\\\Tindral\\! menu", "On the drive", 1),
                             captureWithPanel("C:\\Data", "On a local drive", 2),
                             captureWithPanel("\\\\\\tindral", "At its root", 3),
                             captureWithPanel("\\\\\\Tindral2", "On another drive", 4)})
        script.insert(script.end(), step.begin(), step.end());
    // The picture is awaited in its own folder, not by a name at the root. The fourth block ended
    // with "forget", so this count starts at zero as well.
    script.insert(script.end(), {"panel \\\\\\Tindral", "clip-bitmap 8 8 00FF00",
                                 "wait-entries \"\\! menu\\! Screenshots\" 1 15000", commands});
    const HostRun run = runHost(folder, scriptText(script));
    expectFlawless(run);
    EXPECT_EQ(run.outputOf(commands, 0), (Lines{"540", "count 1"}));
    EXPECT_EQ(run.outputOf(commands, 1), (Lines{"count 0"}));
    EXPECT_EQ(run.outputOf(commands, 2), (Lines{"540", "count 1"}));
    EXPECT_EQ(run.outputOf(commands, 3), (Lines{"count 0"}));
    EXPECT_EQ(run.outputOf(commands, 4), (Lines{"540", "count 1"})) << "a captured picture too";
}

TEST(PanelRefresh, SwitchedOffByLiveRefreshAfterCapture) {
    PluginFolder folder("[Settings]\r\nLiveRefreshAfterCapture=0\r\n");
    std::vector<std::string> script = {"init"};
    // The panel stands at the drive's root, where a capture is otherwise followed by command 540.
    // The block waits for the entry, so "count 0" cannot come from a capture that failed.
    const std::vector<std::string> capture = captureWithPanel("\\\\\\Tindral", "Not refreshed", 1);
    script.insert(script.end(), capture.begin(), capture.end());
    const HostRun run = runHost(folder, scriptText(script));
    expectFlawless(run);
    EXPECT_EQ(run.outputOf(commands), (Lines{"count 0"}));
}

TEST(PanelRefresh, TheNamesTheFileManagerListsThePluginUnder) {
    PluginFolder folder;
    TempFolder config;
    const std::string own = toUtf8(fileSystemPluginFileName);
    // The plug-in is not loaded from C:\plugins, so the file name alone ties the Clipboard entry
    // to it.
    ASSERT_TRUE(config.writeText(L"wincmd.ini", "[FileSystemPlugins]\r\nClipboard=C:\\plugins\\" + own +
                                                    "\r\nOther=C:\\plugins\\other.wfx\r\n"));
    // The variable is set before "init", so it is in place when the plug-in initialises.
    std::vector<std::string> script = {"setenv COMMANDER_INI " + scriptArgument(toUtf8(config.file(L"wincmd.ini"))),
                                       "init"};
    for (const auto& step : {captureWithPanel("\\\\\\clipboard\\! Paths", "Under its name", 1),
                             captureWithPanel("\\\\\\Clipboard2", "Longer name", 2),
                             captureWithPanel("\\\\\\Clipboard", "Root of its name", 3),
                             captureWithPanel("\\\\\\Tindral", "Default name", 4),
                             captureWithPanel("\\\\\\Other", "Another plug-in", 5)})
        script.insert(script.end(), step.begin(), step.end());
    const HostRun run = runHost(folder, scriptText(script));
    expectFlawless(run);
    EXPECT_EQ(run.outputOf(commands, 0), (Lines{"540", "count 1"}));
    EXPECT_EQ(run.outputOf(commands, 1), (Lines{"count 0"}));
    EXPECT_EQ(run.outputOf(commands, 2), (Lines{"540", "count 1"}));
    EXPECT_EQ(run.outputOf(commands, 3), (Lines{"count 0"})) << "the listed name replaces the default one";
    EXPECT_EQ(run.outputOf(commands, 4), (Lines{"count 0"}));
}

}  // namespace
