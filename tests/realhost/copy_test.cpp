// Copying with F5 between Double Commander's panel of the drive and a local
// folder: what arrives is checked on disk.
#include <gtest/gtest.h>

#include <string>

#include "realhost/double_commander.h"
#include "support/host_session.h"

namespace {

TEST(CopyInDoubleCommander, AnEntryCopiedOutWithF5HoldsTheCapturedTextAsUtf8) {
    PluginFolder plugins;
    DoubleCommander commander(plugins);
    ASSERT_TRUE(commander.started());
    ASSERT_TRUE(commander.commandLine("cd " + driveUrl()));
    ASSERT_TRUE(commander.waitForName(L"! menu"));

    const std::string text = "Copy out \xC3\xA9t\xC3\xA9 \xE2\x82\xAC";  // "Copy out été €"
    const LinuxCommandResult xclip = runLinuxCommand("xclip -selection clipboard -i", text);
    ASSERT_EQ(xclip.exitCode, 0) << xclip.output;
    const std::wstring id = waitForStoredText(plugins, fromUtf8(text));
    ASSERT_FALSE(id.empty()) << "the copy was captured";
    const std::wstring name = commander.waitForEntryName(id);
    ASSERT_FALSE(name.empty());

    // The other panel shows the local folder: F5 copies the entry there.
    ASSERT_TRUE(commander.selectName(name, "Copy out"));
    ASSERT_TRUE(commander.press("F5"));
    const HWND dialog = waitForTopWindow(commander.processId(), L"Copy file(s)");
    ASSERT_NE(dialog, nullptr) << "Double Commander asks where to copy to";
    ASSERT_TRUE(commander.press("Return", dialog));
    EXPECT_TRUE(waitForFileBytes(commander.localFolder().file(name), "\xEF\xBB\xBF" + text))
        << "the local copy is the text as UTF-8 with a byte-order mark";
    EXPECT_TRUE(commander.running());
}

}  // namespace
