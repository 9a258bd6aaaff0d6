// The host stand-in with the real plug-in: its main window, the request
// callback, the clipboard helper, listings, the script syntax and the crash
// report.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "support/host_session.h"

namespace {

using ::testing::TestWithParam;

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(HostStandIn, MainWindowAnswersThePanelQueryWithThePanelPath) {
    PluginFolder folder;
    // The path is escaped for C++ only, as backslashes are literal in the script, which reads
    // "\\\Tindral\! Paths"; the quotes keep the blank inside one argument. The first query comes
    // before any "panel" command and so shows the starting path.
    const HostRun run = runHost(folder,
                                "windows\n"
                                "query-panel\n"
                                "panel \"\\\\\\Tindral\\! Paths\"\n"
                                "query-panel\n");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    const auto windows = run.outputOf("windows");
    EXPECT_TRUE(contains(windows, "TTOTAL_CMD\tTotal Commander stand-in\tvisible")) << run.output;
    EXPECT_EQ(run.outputOf("query-panel", 0), std::vector<std::string>{"panel C:\\"});
    EXPECT_EQ(run.outputOf("query-panel", 1), std::vector<std::string>{"panel \\\\\\Tindral\\! Paths"});
}

TEST(HostStandIn, RequestsTakeQueuedAnswersThenTheDefaultAndAreRecorded) {
    PluginFolder folder;
    // The queue holds no, yes. The first request of type 9 takes no, the one of type 8 takes
    // nothing, "second" takes yes, and "third" finds the queue empty and gets the default, which
    // is yes until "default-answer" changes it for "fourth".
    const HostRun run = runHost(folder,
                                "answer no yes\n"
                                "selftest-request 9 Tindral \"Delete?{CRLF}x\"\n"
                                "selftest-request 8 Tindral \"Only OK\"\n"
                                "selftest-request 9 Tindral second\n"
                                "selftest-request 9 Tindral third\n"
                                "default-answer no\n"
                                "selftest-request 9 Tindral fourth\n"
                                "questions\n");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    // The OK message does not use up the queued "yes".
    EXPECT_EQ(run.outputOf("selftest-request 9 Tindral \"Delete?{CRLF}x\""), std::vector<std::string>{"result false"});
    EXPECT_EQ(run.outputOf("selftest-request 8 Tindral \"Only OK\""), std::vector<std::string>{"result true"});
    EXPECT_EQ(run.outputOf("selftest-request 9 Tindral second"), std::vector<std::string>{"result true"});
    EXPECT_EQ(run.outputOf("selftest-request 9 Tindral third"), std::vector<std::string>{"result true"});
    EXPECT_EQ(run.outputOf("selftest-request 9 Tindral fourth"), std::vector<std::string>{"result false"});
    // Each request is one line with tabs between type, title, text and answer. Line breaks in the
    // text are printed as {CR}{LF}, so a text of several lines cannot split its record.
    const std::vector<std::string> expected = {
        "9\tTindral\tDelete?{CR}{LF}x\tno", "8\tTindral\tOnly OK\tyes", "9\tTindral\tsecond\tyes",
        "9\tTindral\tthird\tyes",           "9\tTindral\tfourth\tno",   "count 5"};
    EXPECT_EQ(run.outputOf("questions"), expected);
}

TEST(HostStandIn, ClipTextComesFromAnotherProcessAndReadsBack) {
    PluginFolder folder;
    const HostRun run = runHost(folder,
                                "clip-hold 3000\n"
                                "clip-text \"Grüße{CRLF}{TAB}line \\\"two\\\" {U+1F600}\"\n"
                                "clip-owner\n"
                                "clip-read\n"
                                "clip-text-excluded private\n"
                                "clip-formats\n");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    // The word "other" carries the check: the owner is a process apart from the one that runs the
    // script.
    EXPECT_EQ(run.outputOf("clip-owner"), std::vector<std::string>{"owner other tindral_host.exe"});
    // {CRLF} from the script comes back as {CR}{LF}, while U+1F600 is printed as its four UTF-8
    // bytes. It lies outside the 16-bit range, so this also covers a surrogate pair on the
    // clipboard.
    EXPECT_EQ(run.outputOf("clip-read"),
              std::vector<std::string>{"text Grüße{CR}{LF}{TAB}line \"two\" \xF0\x9F\x98\x80"});
    const auto formats = run.outputOf("clip-formats");
    // A registered format gets its number at run time, so the line is searched for the name; the
    // predefined format below has a fixed number and can be compared whole.
    EXPECT_TRUE(std::any_of(formats.begin(), formats.end(), [](const std::string& line) {
        return line.find(" ExcludeClipboardContentFromMonitorProcessing") != std::string::npos;
    })) << run.output;
    EXPECT_TRUE(contains(formats, "13")) << run.output;  // CF_UNICODETEXT
}

TEST(HostStandIn, ClipFilesDibAndBitmapPutTheirFormats) {
    PluginFolder folder;
    // A 1x1 24-bit BMP: file header, info header, one padded pixel row.
    std::string bmp = std::string("BM") + std::string(12, '\0');
    // Little-endian fields: size 40, width 1, height 1, 1 plane, 24 bits per pixel. The
    // initialiser sets the remaining bytes to zero. Of the 14-byte file header before it only "BM"
    // is filled in.
    const unsigned char info[40] = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24};
    bmp.append(reinterpret_cast<const char*>(info), sizeof info);
    // Three colour bytes and one padding byte, as BMP rows are multiples of four bytes. The length
    // is given because the last byte is zero and would otherwise be taken for the end of the
    // string.
    bmp.append("\x10\x20\x30\x00", 4);
    ASSERT_TRUE(folder.writeBytes(L"one.bmp", bmp));
    const std::string bmpPath = toUtf8(folder.file(L"one.bmp"));
    // "clip-formats" follows each successful copy, so occurrences 0, 1 and 2 belong to files, DIB
    // and bitmap.
    const HostRun run = runHost(folder, "clip-files C:\\a.txt \"C:\\b c.txt\"\nclip-formats\n"
                                        "clip-dib \"" + bmpPath + "\"\nclip-formats\n"
                                        "clip-bitmap 3 2 #00FF00\nclip-formats\n"
                                        "clip-dib C:\\does-not-exist.bmp\n");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(contains(run.outputOf("clip-formats", 0), "15")) << run.output;  // CF_HDROP
    EXPECT_TRUE(contains(run.outputOf("clip-formats", 1), "8")) << run.output;   // CF_DIB
    EXPECT_TRUE(contains(run.outputOf("clip-formats", 2), "2")) << run.output;   // CF_BITMAP
    // The 3 is the helper's exit code; the run itself still ended with 0.
    EXPECT_EQ(run.outputOf("clip-dib C:\\does-not-exist.bmp"),
              std::vector<std::string>{"ERROR helper failed with exit code 3"});
}

TEST(HostStandIn, FreshPluginFolderListsTheMenuFolderAtTheRoot) {
    PluginFolder folder;
    const HostRun run = runHost(folder, "init\ndefroot 4\nlist \\\nlist-ansi \\\nlist \\no-such-folder\n");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.outputOf("init"), std::vector<std::string>{"result 0"});
    // A buffer of 4 characters holds three letters and the terminating null, so the name is cut to
    // "Tin".
    EXPECT_EQ(run.outputOf("defroot 4"), std::vector<std::string>{"name Tin"});
    const std::vector<std::string> root = {"! menu\t10\t0\t0\t-", "count 1"};
    EXPECT_EQ(run.outputOf("list \\"), root);
    // The ANSI listing must give the same lines as the wide one.
    EXPECT_EQ(run.outputOf("list-ansi \\"), root);
    EXPECT_EQ(run.outputOf("list \\no-such-folder"), std::vector<std::string>{"ERROR 3"});  // ERROR_PATH_NOT_FOUND
}

// line is both the script to run and the key its output is looked up by, so it must be spelled
// exactly as it is echoed; output is the single line it must print.
struct SyntaxCase {
    const char* line;
    const char* output;
};

class HostScriptSyntax : public TestWithParam<SyntaxCase> {};

TEST_P(HostScriptSyntax, EchoShowsTheParsedArguments) {
    PluginFolder folder;
    const HostRun run = runHost(folder, std::string(GetParam().line) + "\n");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.outputOf(GetParam().line), std::vector<std::string>{GetParam().output}) << run.output;
}

// Blanks outside quotes only separate arguments, and echo joins them with one blank. A brace form
// that names no character stays as written: {U+110000} is one past the last code point, 10FFFF.
// The last cases check that a wrong command, argument count, number or range is reported by a
// message of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostScriptSyntax,
    ::testing::Values(
        SyntaxCase{"echo   a    b", "a b"},
        SyntaxCase{"echo \"a    b\"", "a    b"},
        SyntaxCase{"echo \"say \\\"hi\\\"\" C:\\dir\\", "say \"hi\" C:\\dir\\"},  // backslashes stay literal
        SyntaxCase{"echo x{CR}{LF}{TAB}{U+00A0}{U+1F600}{nope}{U+110000}",
                   "x{CR}{LF}{TAB}\xC2\xA0\xF0\x9F\x98\x80{nope}{U+110000}"},
        SyntaxCase{"echo {U+0001}{U+D800}", "{U+0001}{U+D800}"},
        SyntaxCase{"echo \"C:\\a b{U+005C}\"", "C:\\a b\\"},
        SyntaxCase{"echo \"C:\\a b\\\"",
                   "ERROR unterminated quote (inside quotes \\\" is a quote; write a final backslash as {U+005C})"},
        SyntaxCase{"frobnicate", "ERROR unknown command frobnicate"},
        SyntaxCase{"pump", "ERROR usage: pump <ms>"},
        SyntaxCase{"sleep soon", "ERROR not a number: soon"},
        SyntaxCase{"wait-entries \\ 1", "ERROR usage: wait-entries <path> <n> <ms>"},
        SyntaxCase{"wait-files C:\\ -1 10", "ERROR count out of range (0 to 100000)"},
        SyntaxCase{"await go 10 later", "ERROR expected sent-only: later"}));

TEST(HostStandIn, MissingExportIsReportedWhenACommandNeedsIt) {
    TempFolder folder;  // a module without any export of the interface
    ASSERT_TRUE(CopyFileW(hostProgramPath().c_str(), folder.file(fileSystemPluginFileName).c_str(), FALSE));
    const HostRun run = runHost(folder, "echo loaded\ninit\nlist \\\n");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.outputOf("echo loaded"), std::vector<std::string>{"loaded"});
    EXPECT_EQ(run.outputOf("init"), std::vector<std::string>{"ERROR missing export FsInitW"});
    EXPECT_EQ(run.outputOf("list \\"), std::vector<std::string>{"ERROR missing export FsFindFirstW"});
}

TEST(HostStandIn, PluginThatCannotBeLoadedEndsTheRun) {
    TempFolder folder;
    // The folder is empty, so there is no module to load and not even the first command is run.
    const HostRun run = runHost(folder, "echo never\n");
    EXPECT_EQ(run.exitCode, 3u);
    EXPECT_EQ(run.output.find("never"), std::string::npos);
    EXPECT_EQ(run.output.rfind("ERROR cannot load the plug-in from ", 0), 0u) << run.output;
}

TEST(HostStandIn, ScriptGoesOnAfterErrorsAndCommentsAreSkipped) {
    PluginFolder folder;
    const HostRun run = runHost(folder, "# comment\n\n   \nbogus\necho still here\nquit\necho never\n");
    EXPECT_EQ(run.exitCode, 0u);
    // The comment, the empty line and the line of blanks leave no "> " line, and nothing after
    // "quit" is read.
    const std::vector<std::string> expected = {"> bogus", "ERROR unknown command bogus", "> echo still here",
                                               "still here", "> quit", "bye"};
    EXPECT_EQ(run.lines(), expected);
}

TEST(HostStandIn, CrashIsReportedWithCodeAndExitCode) {
    PluginFolder folder;
    const HostRun direct = runHost(folder, "selftest-crash\necho after\n");
    EXPECT_EQ(direct.exitCode, 101u);
    EXPECT_NE(direct.output.find("CRASH 0xC0000005 in selftest-crash"), std::string::npos) << direct.output;
    // Each command is echoed before it runs, so this also shows that the line after the crash was
    // not reached.
    EXPECT_EQ(direct.output.find("after"), std::string::npos);

    // Here the crash waits in a message, and "pump" has to dispatch it; the report therefore names
    // the message loop instead of a command.
    const HostRun inLoop = runHost(folder, "selftest-crash message\npump 200\necho after\n");
    EXPECT_EQ(inLoop.exitCode, 101u);
    EXPECT_NE(inLoop.output.find("CRASH 0xC0000005 in message loop"), std::string::npos) << inLoop.output;
}

}  // namespace
