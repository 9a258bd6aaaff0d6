// The stand-in's waits with the real plug-in: each goes on as soon as its
// condition holds, and one that runs out of time ends the script with what
// it saw. Also the order of events the tests' negative checks stand on.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/host_session.h"

namespace {

using Lines = std::vector<std::string>;

TEST(HostWaits, EachWaitGoesOnOnceItsConditionHolds) {
    PluginFolder folder;
    const std::string history = scriptArgument(toUtf8(folder.file(L"history")));
    const std::string limit = " " + std::to_string(waitLimitMs);
    const Lines commands = {"wait-windows TC_Tindral_BackgroundWnd_v1 0" + limit,
                            "init",
                            "wait-windows TC_Tindral_BackgroundWnd_v1 1" + limit,
                            "clip-note",
                            "clip-text One",
                            "wait-clip-change" + limit,
                            "wait-clip-updates 1" + limit,
                            waitEntries("\\", 1),
                            waitListed("\\", "One_1.scrap"),
                            "wait-files " + history + " 1" + limit,
                            "clip-lock 300",
                            "wait-clip-free" + limit,
                            "echo after"};
    const HostRun run = runHost(folder, scriptText(commands));
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    const Lines expected[] = {{"windows 0"},
                              {"result 0"},
                              {"windows 1"},
                              {"marked"},
                              {"clipboard written"},
                              {"clipboard changed"},
                              {"clipboard notifications 1"},
                              {"entries 1"},
                              {"listed One_1.scrap"},
                              {"files 1"},
                              {"clipboard locked for 300"},
                              {"clipboard free"},
                              {"after"}};
    for (size_t i = 0; i < commands.size(); ++i) EXPECT_EQ(run.outputOf(commands[i]), expected[i]) << run.output;
}

struct FailingWait {
    const char* name;
    std::string before;   // a command that sets the scene, or nothing
    std::string command;  // after init; none of them can come true
    std::string message;  // how its ERROR line starts
};

class HostWaitRunsOut : public ::testing::TestWithParam<FailingWait> {};

TEST_P(HostWaitRunsOut, TheScriptEndsWithWhatTheWaitSawLast) {
    PluginFolder folder("[Settings]\r\nStartPaused=1\r\n");
    const HostRun run =
        runHost(folder, scriptText({"init", "clip-note", GetParam().before, GetParam().command, "echo never"}));
    EXPECT_EQ(run.exitCode, 4u) << run.output;
    const Lines printed = run.outputOf(GetParam().command);
    ASSERT_EQ(printed.size(), 1u) << run.output;
    EXPECT_EQ(printed[0].rfind(GetParam().message, 0), 0u) << printed[0];
    EXPECT_EQ(run.output.find("never"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostWaitRunsOut,
    ::testing::Values(
        FailingWait{"Entries", "", "wait-entries \\ 1 300",
                    "ERROR \\ holding 1 entries not reached within 300 ms; it held 0 []"},
        FailingWait{"Listed", "", "wait-listed \"\\! menu\" \"! Nothing\" 300",
                    "ERROR ! Nothing listed in \\! menu not reached within 300 ms; it listed [! Resume Lookout, "},
        FailingWait{"EmptyFolder", "", "wait-entries \"\\! Paths\" 1 300",
                    "ERROR \\! Paths holding 1 entries not reached within 300 ms; it held 0 [] (listing error 18)"},
        FailingWait{"Files", "", "wait-files C:\\no-such-folder 1 300",
                    "ERROR C:\\no-such-folder holding 1 files not reached within 300 ms; it held 0 []"},
        FailingWait{"ClipChange", "", "wait-clip-change 300",
                    "ERROR a clipboard change not reached within 300 ms; the sequence number stayed "},
        FailingWait{"ClipUpdates", "", "wait-clip-updates 1 300",
                    "ERROR 1 clipboard notifications not reached within 300 ms; 0 came"},
        FailingWait{"ClipFree", "clip-lock 800", "wait-clip-free 300",
                    "ERROR a free clipboard not reached within 300 ms; another program kept it open"},
        FailingWait{"Windows", "", "wait-windows TLister 1 300",
                    "ERROR 1 windows of class TLister not reached within 300 ms; 0 were there"},
        FailingWait{
            "Lister", "", "wait-lister 1 \"viewer closed\" 300",
            "ERROR viewer 1 showing \"viewer closed\" not reached within 300 ms; it showed | ERROR no viewer 1"}),
    [](const ::testing::TestParamInfo<FailingWait>& info) { return std::string(info.param.name); });

// The negative checks of the tests ("this copy is not captured") serve the
// queue with `pump 0` after the copy and then wait for a later copy that must
// be captured. That holds only if the clipboard notification of a copy is in
// the queue when the clip-* command returns: then each copy is looked at on
// its own, before the next one replaces it.
TEST(HostWaits, TheNotificationOfACopyIsQueuedWhenTheClipCommandReturns) {
    PluginFolder folder;
    Lines commands = {"init"};
    for (const char* text : {"First", "Second", "Third"}) {
        commands.push_back(std::string("clip-text ") + text);
        commands.push_back("pump 0");
        commands.push_back("list \\");
    }
    const HostRun run = runHost(folder, scriptText(commands));
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(listedNames(run, "list \\", 0), (Lines{"! menu", "First_1.scrap"})) << run.output;
    EXPECT_EQ(listedNames(run, "list \\", 1), (Lines{"! menu", "Second_2.scrap", "First_1.scrap"}));
    EXPECT_EQ(listedNames(run, "list \\", 2), (Lines{"! menu", "Third_3.scrap", "Second_2.scrap", "First_1.scrap"}));
}

// While the stand-in awaits with sent-only, a message sent to its main window
// is answered and a posted one stays in the queue until the next pump.
TEST(HostWaits, AwaitSentOnlyServesSentMessagesAndLeavesPostedOnes) {
    PluginFolder folder;
    const SharedSignal waiting("waiting"), go("go");
    HostInBackground host(folder, scriptText({"signal " + waiting.name(),
                                              "await " + go.name() + " " + std::to_string(waitLimitMs) + " sent-only",
                                              "commands", "pump 0", "commands"}));
    ASSERT_TRUE(waiting.wait(waitLimitMs));
    const HWND main = FindWindowW(L"TTOTAL_CMD", nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(PostMessageW(main, WM_USER + 51, 7, 0));
    DWORD_PTR panelWindow = 0;
    EXPECT_TRUE(SendMessageTimeoutW(main, WM_USER + 50, 13, 0, SMTO_NORMAL, waitLimitMs, &panelWindow));
    EXPECT_NE(panelWindow, 0u) << "the sent query was answered during the wait";
    go.set();
    const HostRun run = host.finish();
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.outputOf("commands", 0), Lines{"count 0"}) << run.output;
    EXPECT_EQ(run.outputOf("commands", 1), (Lines{"7", "count 1"})) << run.output;
}

}  // namespace
