// The host's "properties" verb in Double Commander (Alt+Enter) on an entry
// of the drive opens the plug-in's properties dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "realhost/double_commander.h"
#include "support/host_session.h"

namespace {

TEST(PropertiesInDoubleCommander, AltEnterOnAnEntryShowsThePluginsDialog) {
    PluginFolder plugins;
    DoubleCommander commander(plugins);
    // Both fields stay empty when a step did not succeed, so the check on the name stops the test
    // before a key acts on some other entry.
    const auto [id, name] = openDriveOnCapture(commander, plugins, "Show my properties", "Show my");
    ASSERT_FALSE(name.empty());

    ASSERT_TRUE(commander.press("alt+Return"));
    const HWND dialog = waitForTopWindowTitled(commander.processId(), L"Tindral - Properties");
    ASSERT_NE(dialog, nullptr) << describeTopWindows(commander.processId());
    const std::vector<std::wstring> texts = windowTexts(dialog);
    // Each line is "class<TAB>text", so the entry's text is searched inside the lines; comparing
    // whole lines would not match.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::wstring& text) { return text.find(L"Show my properties") != std::wstring::npos; }))
        << describeTopWindows(commander.processId());
    // The return value is the thread's identifier; the process identifier is not asked for.
    EXPECT_EQ(GetWindowThreadProcessId(dialog, nullptr), GetWindowThreadProcessId(commander.mainWindow(), nullptr))
        << "the file manager asks for the properties on its main thread";

    // Escape closes it; the file manager goes on.
    ASSERT_TRUE(commander.press("Escape", dialog));
    // The key press can return before the dialog is destroyed, hence the polling.
    const ULONGLONG end = GetTickCount64() + fileManagerLimitMs;
    while (IsWindow(dialog) && GetTickCount64() < end) Sleep(50);
    EXPECT_FALSE(IsWindow(dialog));
    // Reading the names sends keys to the panel again, which shows that it still takes input after
    // the dialog.
    EXPECT_TRUE(commander.waitForName(name));
    EXPECT_TRUE(commander.running());
}

}  // namespace
