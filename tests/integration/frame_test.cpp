// The plug-in's frame as the file manager meets it: initialisation, the
// settings file beside the plug-in (not beside the host), the once-only
// start-up, the ANSI listing and settings changes seen while it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_session.h"

namespace {

using Lines = std::vector<std::string>;

// Counts the windows of one class in the given run of the "windows" command, where occurrence 0 is
// the first. The tab belongs to the prefix, so a class whose name merely begins the same way is
// not counted.
size_t backgroundWindows(const HostRun& run, size_t occurrence) {
    size_t n = 0;
    for (const std::string& line : run.outputOf("windows", occurrence))
        if (line.rfind("TC_Tindral_BackgroundWnd_v1\t", 0) == 0) ++n;
    return n;
}

// Serves both as a script line and as the key under which its output is looked up, so both uses
// must have the same text. The quotes keep the space in the path from splitting the argument.
const std::string listMenu = "list \"\\! menu\"";

TEST(Frame, StartsOnceFromTheSettingsBesideThePlugin) {
    PluginFolder folder("[Settings]\r\nStartPaused=1\r\n");
    // The three "windows" commands stand before, between and after the two initialisations; their
    // outputs are told apart below by occurrence 0, 1 and 2.
    HostRun run = runHost(folder, "windows\ninit\nwindows\n" + listMenu + "\ninit 9\nwindows\n" + listMenu + "\n");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(backgroundWindows(run, 0), 0u) << "nothing runs before the host initialises the plug-in";
    EXPECT_EQ(backgroundWindows(run, 1), 1u);
    EXPECT_EQ(backgroundWindows(run, 2), 1u) << "a second initialisation does not start again";
    // The first button reads Resume because StartPaused=1 was applied. at(0) throws on an empty
    // listing, so that case fails the test instead of reading past the end.
    EXPECT_EQ(listedNames(run, listMenu, 0).at(0), "! Resume Lookout") << run.output;
    EXPECT_EQ(listedNames(run, listMenu, 1).at(0), "! Resume Lookout");
}

TEST(Frame, AnsiOnlyHostGetsListingsButNoStartUp) {
    PluginFolder folder("[Settings]\r\nStartPaused=1\r\n");
    HostRun run = runHost(folder, "init-ansi\nwindows\n" + listMenu + "\nlist-ansi \"\\! menu\"\ndefroot 4\n");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(backgroundWindows(run, 0), 0u);
    Lines menu = listedNames(run, listMenu);
    // An ASSERT, because the next check indexes into the list.
    ASSERT_EQ(menu.size(), 7u) << run.output;
    EXPECT_EQ(menu[0], "! Pause Lookout") << "without start-up the pause setting is not read";
    EXPECT_EQ(listedNames(run, "list-ansi \"\\! menu\""), menu);
    // For a length of 4 the name has three characters, which leaves room for the terminating null.
    EXPECT_EQ(run.outputOf("defroot 4"), Lines{"name Tin"});
}

TEST(Frame, WithoutStartUpNothingRewritesTheStoredFiles) {
    PluginFolder folder("[Settings]\r\nStartPaused=1\r\n");
    // The index and sticky\4.scrap describe the same entry 4, so the folder holds a consistent
    // store that a rewrite would have to touch.
    const std::string index =
        framedIndex({"{\"id\":4,\"category\":\"Work\",\"time\":\"2024-05-01T10:00:00\",\"source\":\"\"}"});
    ASSERT_TRUE(folder.writeBytes(L"sticky\\4.scrap", utf16EntryFile(L"kept")));
    ASSERT_TRUE(folder.writeText(L"Tindral_sticky.json", index));
    ASSERT_TRUE(folder.writeText(L"Tindral_sticky_categories.txt", std::string("Work\r\n")));
    ASSERT_TRUE(folder.writeText(L"new.txt", std::string("new text")));
    const std::string put = "put \"" + toUtf8(folder.file(L"new.txt")) + "\" \"\\! menu\\! StickyScraps\\Work\\new.txt\"";
    const std::string mkdir = "mkdir \"\\! menu\\! StickyScraps\\New\"";
    const std::string rmdir = "rmdir \"\\! menu\\! StickyScraps\\Work\"";
    HostRun run = runHost(folder, "init-ansi\n" + put + "\n" + mkdir + "\n" + rmdir + "\n");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.outputOf(put), Lines{"result 4"}) << run.output;
    EXPECT_EQ(run.outputOf(mkdir), Lines{"result false"});
    EXPECT_EQ(run.outputOf(rmdir), Lines{"result false"});
    // Compared byte for byte, so even a rewrite with equal meaning but another layout fails. A
    // missing file reads as empty and fails as well.
    EXPECT_EQ(folder.readBytes(L"Tindral_sticky.json").value_or(""), index);
    EXPECT_EQ(folder.readBytes(L"Tindral_sticky_categories.txt").value_or(""), "Work\r\n");

    // The counter-check: the same put and mkdir succeed on the same folder after a full start-up,
    // so the refusals above come from the missing start-up and not from the paths.
    HostRun started = runHost(folder, "init\n" + put + "\n" + mkdir + "\n");
    EXPECT_EQ(started.outputOf(put), Lines{"result 0"}) << started.output;
    EXPECT_EQ(started.outputOf(mkdir), Lines{"result true"});
}

TEST(Frame, AnsiPathsWithCodePageCharactersFindTheSameFolder) {
    PluginFolder folder("[Settings]\r\nStartPaused=1\r\n");
    // One pinned entry filed under a category with an umlaut.
    ASSERT_TRUE(folder.writeBytes(L"sticky\\4.scrap", utf16EntryFile(L"Ordner")));
    ASSERT_TRUE(
        folder.writeText(L"Tindral_sticky.json", framedIndex({"{\"id\":4,\"category\":\"M\xC3\xBCller\",\"time\":"
                                                              "\"2024-05-01T10:00:00\",\"source\":\"\"}"})));
    const std::string wide = "list \"\\! menu\\! StickyScraps\\M\xC3\xBCller\"";
    // Differs from the wide command in its name alone; the script holds the path as UTF-8 in both
    // cases.
    const std::string ansi = "list-ansi \"\\! menu\\! StickyScraps\\M\xC3\xBCller\"";
    HostRun run = runHost(folder, "init\n" + wide + "\n" + ansi + "\n");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    // The listed name is made of the entry's text, an underscore and its id: "Ordner" and 4 give
    // Ordner_4.scrap.
    EXPECT_EQ(listedNames(run, wide), Lines{"Ordner_4.scrap"}) << run.output;
    EXPECT_EQ(listedNames(run, ansi), Lines{"Ordner_4.scrap"}) << run.output;
}

TEST(Frame, ASettingsChangeIsSeenWhileThePluginRuns) {
    PluginFolder folder("[Settings]\r\nStartPaused=1\r\n");
    // Another program rewrites the file once the stand-in has listed the root
    // with the old settings; the stand-in waits for the new root buttons.
    const SharedSignal listed("listed");
    // The order inside the script matters: the first listing is done before the signal, and the
    // second comes after the wait for the new button, so the two listings show the state before
    // and after the edit.
    HostInBackground host(
        folder, "init\nlist \\\nsignal " + listed.name() + "\n" + waitListed("\\", "! Screenshots") + "\nlist \\\n");
    // Without this wait the edit could come before the first listing, which would then already
    // show the new buttons.
    ASSERT_TRUE(listed.wait(waitLimitMs));
    // The doubled backslashes leave \r\n for printf to turn into line ends. The redirection
    // replaces the whole file, so StartPaused=1 has to be written again to keep the paused state.
    const LinuxCommandResult edit = runLinuxCommand(
        "printf '[Settings]\\r\\nStartPaused=1\\r\\n[menu]\\r\\nRootButtons=Pause,Screenshots\\r\\n' > '" +
        wineToLinux(folder.file(L"Tindral.ini")) + "'");
    ASSERT_EQ(edit.exitCode, 0) << edit.output;
    const HostRun run = host.finish();
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(listedNames(run, "list \\", 0), Lines{"! menu"}) << run.output;
    // The Pause button shows as "! Resume Lookout" because the plug-in is paused. The extra
    // parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(listedNames(run, "list \\", 1), (Lines{"! menu", "! Resume Lookout", "! Screenshots"})) << run.output;
}

}  // namespace
