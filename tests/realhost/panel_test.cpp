// The drive in Double Commander's panel: texts copied by X programs and by
// Windows programs are captured while Double Commander hosts the plug-in,
// and its panel lists them under the names the plug-in gives them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realhost/double_commander.h"
#include "support/host_session.h"

namespace {

TEST(DriveInDoubleCommander, CopiesOfXAndWindowsProgramsAppearInThePanel) {
    PluginFolder plugins;
    DoubleCommander commander(plugins);
    ASSERT_TRUE(commander.started());
    ASSERT_TRUE(commander.openDrive()) << "the drive's root lists its menu folder";

    const LinuxCommandResult xclip = runLinuxCommand("xclip -selection clipboard -i", "Copied in X one");
    ASSERT_EQ(xclip.exitCode, 0) << xclip.output;
    const std::wstring fromX = waitForStoredText(plugins, L"Copied in X one");
    ASSERT_FALSE(fromX.empty()) << "the text copied by xclip was captured";

    // A text typed into Wine's notepad and copied with its own keys.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION notepad{};
    std::wstring notepadLine = L"notepad.exe";
    ASSERT_TRUE(CreateProcessW(nullptr, notepadLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &notepad));
    UniqueHandle notepadProcess(notepad.hProcess);
    CloseHandle(notepad.hThread);
    const HWND notepadWindow = waitForTopWindow(notepad.dwProcessId, L"Untitled");
    ASSERT_NE(notepadWindow, nullptr);
    ASSERT_TRUE(commander.type("Copied in notepad two", notepadWindow));
    ASSERT_TRUE(commander.press("ctrl+a ctrl+c", notepadWindow));
    const std::wstring fromNotepad = waitForStoredText(plugins, L"Copied in notepad two");
    TerminateProcess(notepadProcess.get(), 0);
    WaitForSingleObject(notepadProcess.get(), 5000);
    ASSERT_FALSE(fromNotepad.empty()) << "the text copied in notepad was captured";

    // The panel, re-read, lists both under the plug-in's names, and the
    // history index holds both.
    // (A name holds the start of the text, cut to the plug-in's length.)
    EXPECT_EQ(commander.waitForEntryName(fromX), L"Copied in X one_" + fromX + L".scrap");
    EXPECT_EQ(commander.waitForEntryName(fromNotepad).rfind(L"Copied in notepad", 0), 0u);
    for (const std::wstring& id : {fromX, fromNotepad}) {
        EXPECT_TRUE(waitForFileContaining(plugins.file(L"Tindral_history.json"), "{\"id\":" + toUtf8(id) + ","))
            << plugins.readBytes(L"Tindral_history.json").value_or("<no index>");
    }
    EXPECT_TRUE(commander.running());
}

}  // namespace
