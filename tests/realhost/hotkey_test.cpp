// The popup hotkey of the plug-in loaded in Double Commander: pressed while
// another program is in front, the chosen entry is pasted into that program.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "realhost/double_commander.h"
#include "support/host_session.h"
#include "support/target_window.h"

namespace {

// A visible popup menu (class "#32768") of the process, or null after the limit.
HWND waitForPopupMenu(DWORD processId) {
    const ULONGLONG end = GetTickCount64() + fileManagerLimitMs;
    for (;;) {
        for (HWND window : topWindows(processId)) {
            wchar_t className[64] = {};
            GetClassNameW(window, className, 64);
            if (std::wstring(className) == L"#32768") return window;
        }
        if (GetTickCount64() >= end) return nullptr;
        Sleep(50);
    }
}

// Presses and releases a key through SendInput, as the user's keyboard:
// the menu takes it wherever the X focus is.
void pressKey(WORD key) {
    sendKey(key, false);
    sendKey(key, true);
}

TEST(HotkeyInDoubleCommander, TheSecondEntryChosenInThePopupIsPastedIntoTheProgramInFront) {
    PluginFolder plugins("[hotkey]\r\nPopup=Ctrl+Shift+V\r\n");
    DoubleCommander commander(plugins);
    ASSERT_TRUE(commander.started());
    // The plug-in starts (and registers its hotkey) once the drive is opened.
    // Reading the panel's names copies them, so the two entries are waited
    // for in the store alone: they are then the two newest of the popup.
    ASSERT_TRUE(commander.openDrive());
    for (const char* text : {"Pasted from the popup", "Newest on the clipboard"}) {
        ASSERT_EQ(runLinuxCommand("xclip -selection clipboard -i", text).exitCode, 0);
        ASSERT_FALSE(waitForStoredText(plugins, fromUtf8(text)).empty()) << text;
    }
    const std::vector<std::wstring> historyBefore = plugins.list(L"history");

    TargetWindow target(L"Paste target beside Double Commander " + std::to_wstring(GetCurrentProcessId()));
    ASSERT_TRUE(target.edit());
    ASSERT_TRUE(target.takeXFocus());
    const LinuxCommandResult pressed = runLinuxCommand("xdotool key ctrl+shift+v");
    ASSERT_EQ(pressed.exitCode, 0) << pressed.output;
    const HWND menu = waitForPopupMenu(commander.processId());
    ASSERT_NE(menu, nullptr) << describeTopWindows(commander.processId());
    pressKey('2');

    EXPECT_TRUE(target.waitForText(L"Pasted from the popup", fileManagerLimitMs)) << toUtf8(target.text());
    EXPECT_EQ(waitForClipboardText(), L"Pasted from the popup");

    // The plug-in's own write is no new entry: a copy made after it is the
    // only one added.
    ASSERT_EQ(runLinuxCommand("xclip -selection clipboard -i", "Copied after the paste").exitCode, 0);
    ASSERT_FALSE(waitForStoredText(plugins, L"Copied after the paste").empty());
    EXPECT_EQ(plugins.list(L"history").size(), historyBefore.size() + 1);
    EXPECT_TRUE(commander.running());
}

}  // namespace
