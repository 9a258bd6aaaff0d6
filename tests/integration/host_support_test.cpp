// The helpers the integration tests stand on: temporary folders, path
// mapping, running the stand-in with a timeout and running Linux programs.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <windows.h>

#include "support/host_session.h"

namespace {

TEST(TempFolderSupport, WritesReadsListsAndRemovesItsFiles) {
    // Declared outside the block, so the path can still be checked after the folder's destructor
    // has run.
    std::wstring path;
    {
        TempFolder folder;
        path = folder.path();
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(pathExists(path));
        EXPECT_TRUE(folder.writeText(L"sub\\deeper\\a.txt", std::wstring(L"Gr\u00fc\u00dfe")));
        // The explicit length keeps the leading zero byte, which would otherwise make the string
        // empty.
        EXPECT_TRUE(folder.writeBytes(L"b.bin", std::string("\0\x01\xff", 3)));
        // The literal is split before "e" because a hex escape takes every hex digit that follows,
        // and \x9Fe would be one value too large for a char.
        EXPECT_EQ(folder.readBytes(L"sub\\deeper\\a.txt"), std::optional<std::string>("Gr\xC3\xBC\xC3\x9F" "e"));
        EXPECT_EQ(folder.readBytes(L"b.bin"), std::optional<std::string>(std::string("\0\x01\xff", 3)));
        EXPECT_EQ(folder.readBytes(L"missing"), std::nullopt);
        EXPECT_TRUE(folder.exists(L"sub\\deeper"));
        EXPECT_FALSE(folder.exists(L"missing"));
        EXPECT_EQ(folder.list(), (std::vector<std::wstring>{L"b.bin", L"sub"}));
        EXPECT_TRUE(folder.list(L"missing").empty());
        SetFileAttributesW(folder.file(L"b.bin").c_str(), FILE_ATTRIBUTE_READONLY);  // removed all the same
        TempFolder other;
        EXPECT_NE(other.path(), path);
    }
    // With no buffer the call returns the size needed, including the final null, so 0 means the
    // variable is not set. When it is set, the folder may remain.
    if (GetEnvironmentVariableW(L"TINDRAL_KEEP_TEMP", nullptr, 0) == 0) {
        EXPECT_FALSE(pathExists(path));
    }
}

TEST(TempFolderSupport, PluginFolderHoldsBothPluginsAndTheSettings) {
    PluginFolder folder("[Settings]\nStartPaused=1\n");
    EXPECT_EQ(folder.list(),
              (std::vector<std::wstring>{L"Tindral.ini", fileSystemPluginFileName, listerPluginFileName}));
    EXPECT_EQ(folder.readBytes(fileSystemPluginFileName), readFileBytes(PluginFolder::builtPluginPath()));
    EXPECT_EQ(folder.readBytes(listerPluginFileName), readFileBytes(PluginFolder::builtListerPath()));
}

TEST(PathMapping, RepositoryRootAndRoundTrips) {
    const std::wstring root = repositoryRoot();
    EXPECT_EQ(root.substr(0, 3), L"Z:\\");
    // Callers append a backslash and a name, as the next line does.
    EXPECT_NE(root.back(), L'\\');
    EXPECT_TRUE(pathExists(root + L"\\CMakeLists.txt"));
    EXPECT_EQ(linuxToWine("/usr/bin/xclip"), L"Z:\\usr\\bin\\xclip");
    EXPECT_EQ(wineToLinux(L"Z:\\usr\\bin"), "/usr/bin");
    TempFolder folder;  // on drive C:, somewhere inside the Wine prefix
    ASSERT_TRUE(folder.writeText(L"x.txt", std::string("x")));
    const std::string unixPath = wineToLinux(folder.file(L"x.txt"));
    ASSERT_FALSE(unixPath.empty());
    EXPECT_EQ(unixPath[0], '/');
    // The way back may yield another drive letter for the same file, so the contents are compared,
    // not the paths.
    EXPECT_EQ(readFileBytes(linuxToWine(unixPath)), std::optional<std::string>("x"));
}

TEST(LinuxCommands, ExitCodeOutputAndInputComeThrough) {
    // The output holds standard output and error together, and the exit code is that of the last
    // shell command.
    const LinuxCommandResult result = runLinuxCommand("tr a-z A-Z; echo oops >&2; exit 3", "hello\n");
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.output, "HELLO\noops\n");
    EXPECT_EQ(runLinuxCommand("sleep 10", "", 1).exitCode, 124);  // killed by the timeout
}

TEST(LinuxCommands, XclipAndTheStandInShareTheClipboard) {
    PluginFolder folder;
    const LinuxCommandResult copied = runLinuxCommand("xclip -selection clipboard -i", "from X \xC3\xA9");
    ASSERT_EQ(copied.exitCode, 0) << copied.output;
    const HostRun run = runHost(folder, "clip-read\nclip-text \"from Wine {U+00E9}\"\n");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.outputOf("clip-read"), std::vector<std::string>{"text from X \xC3\xA9"});
    const LinuxCommandResult pasted = runLinuxCommand("xclip -selection clipboard -o");
    EXPECT_EQ(pasted.exitCode, 0);
    EXPECT_EQ(pasted.output, "from Wine \xC3\xA9");
}

TEST(HostSession, StandInThatRunsTooLongIsKilled) {
    // EXPECT_NONFATAL_FAILURE runs its statement in a separate function that cannot use non-static
    // locals, so both are static.
    static PluginFolder* folder = new PluginFolder();
    static HostRun run;
    // The limit leaves the stand-in time to start and print (the 32-bit one
    // starts slowly on a busy machine); the script's sleep outlasts it.
    EXPECT_NONFATAL_FAILURE(run = runHost(*folder, "echo started\nsleep 120000\n", waitLimitMs), "did not finish");
    EXPECT_TRUE(run.timedOut);
    EXPECT_NE(run.exitCode, 0u);
    EXPECT_NE(run.output.find("started"), std::string::npos);  // output up to the kill is kept
    // A static pointer destroys nothing by itself; without this the temporary folder would stay.
    delete folder;
}

TEST(HostSession, ScriptWithoutQuitEndsWithExitCodeZero) {
    PluginFolder folder;
    const HostRun run = runHost(folder, "echo one\r\necho two");  // CR LF and no final line end
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"> echo one", "one", "> echo two", "two"}));
}

}  // namespace
