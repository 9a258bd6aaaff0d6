// Copying with F5 between Double Commander's panel of the drive and a local
// folder: what arrives is checked on disk.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "realhost/double_commander.h"
#include "support/host_session.h"

namespace {

TEST(CopyInDoubleCommander, AnEntryCopiedOutWithF5HoldsTheCapturedTextAsUtf8) {
    PluginFolder plugins;
    DoubleCommander commander(plugins);
    const std::string text = "Copy out \xC3\xA9t\xC3\xA9 \xE2\x82\xAC";  // "Copy out été €"
    const std::wstring name = openDriveOnCapture(commander, plugins, text, "Copy out").name;
    ASSERT_FALSE(name.empty());

    // The other panel shows the local folder: F5 copies the entry there.
    ASSERT_TRUE(commander.press("F5"));
    const HWND dialog = waitForTopWindow(commander.processId(), L"Copy file(s)");
    ASSERT_NE(dialog, nullptr) << "Double Commander asks where to copy to";
    ASSERT_TRUE(commander.press("Return", dialog));
    EXPECT_TRUE(waitForFileBytes(commander.localFolder().file(name), "\xEF\xBB\xBF" + text))
        << "the local copy is the text as UTF-8 with a byte-order mark";
    EXPECT_TRUE(commander.running());
}

TEST(CopyInDoubleCommander, ALocalTextFileCopiedWithF5IntoThePinnedRootBecomesAPinnedEntry) {
    PluginFolder plugins;
    // A category "Work" left by an earlier session: the pinned root lists it.
    ASSERT_TRUE(plugins.writeText(L"Tindral_sticky_categories.txt", "Work\r\n"));
    DoubleCommander commander(plugins);
    ASSERT_TRUE(commander.started());
    const std::string text = "Pinned from a file \xC3\xA4\r\nsecond line";
    ASSERT_TRUE(commander.localFolder().writeText(L"notes.txt", text));
    ASSERT_TRUE(commander.openDrive());
    ASSERT_TRUE(commander.enterFolder(L"! menu", "! menu"));
    ASSERT_TRUE(commander.enterFolder(L"! StickyScraps", "! Sticky"));
    ASSERT_TRUE(commander.waitForName(L"Work"));

    // The other panel shows the local folder: F5 there copies into the drive.
    ASSERT_TRUE(commander.press("Tab"));
    ASSERT_TRUE(commander.waitForName(L"notes.txt"));
    ASSERT_TRUE(commander.selectName(L"notes.txt", "notes"));
    ASSERT_TRUE(commander.press("F5"));
    const HWND dialog = waitForTopWindow(commander.processId(), L"Copy file(s)");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(commander.press("Return", dialog));

    const std::wstring id = waitForStoredText(plugins, fromUtf8(text), L"sticky");
    ASSERT_FALSE(id.empty()) << "the pinned entry's file holds the file's text";
    // The entry file is written before the index.
    EXPECT_TRUE(waitForFileContaining(plugins.file(L"Tindral_sticky.json"), "{\"id\":" + toUtf8(id) + ","))
        << plugins.readBytes(L"Tindral_sticky.json").value_or("<no index>");
    EXPECT_EQ(commander.localFolder().readBytes(L"notes.txt"), text) << "a copy leaves the local file as it was";
    // Back in the drive's panel, the default category lists the entry.
    ASSERT_TRUE(commander.press("Tab"));
    EXPECT_TRUE(commander.waitForName(L"Unsortiert"));
    EXPECT_TRUE(commander.waitForName(L"Work"));
    EXPECT_TRUE(commander.running());
}

TEST(CopyInDoubleCommander, MovingALocalFileIntoTheDriveWithF6KeepsTheUsersFile) {
    PluginFolder plugins;
    ASSERT_TRUE(plugins.writeText(L"Tindral_sticky_categories.txt", "Work\r\n"));
    DoubleCommander commander(plugins);
    ASSERT_TRUE(commander.started());
    ASSERT_TRUE(commander.localFolder().writeText(L"keep me.txt", "The user's own file"));
    ASSERT_TRUE(commander.openDrive());
    ASSERT_TRUE(commander.enterFolder(L"! menu", "! menu"));
    ASSERT_TRUE(commander.enterFolder(L"! StickyScraps", "! Sticky"));
    ASSERT_TRUE(commander.waitForName(L"Work"));

    ASSERT_TRUE(commander.press("Tab"));
    ASSERT_TRUE(commander.selectName(L"keep me.txt", "keep"));
    ASSERT_TRUE(commander.press("F6"));
    // Double Commander moves only inside one file system: it says so in a
    // message of its own and leaves everything as it was.
    const HWND refusal = waitForTopWindowTitled(commander.processId(), L"Double Commander");
    ASSERT_NE(refusal, nullptr) << describeTopWindows(commander.processId());
    ASSERT_TRUE(commander.press("Return", refusal));
    EXPECT_TRUE(commander.waitForName(L"keep me.txt"));
    EXPECT_EQ(commander.localFolder().readBytes(L"keep me.txt"), "The user's own file");
    EXPECT_EQ(plugins.list(L"sticky"), std::vector<std::wstring>{}) << "no pinned entry was made";
    EXPECT_TRUE(commander.running());
}

}  // namespace
