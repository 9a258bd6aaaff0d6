// Deleting a history entry with F8 in Double Commander: the plug-in asks
// its own question through the host's request callback.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realhost/double_commander.h"
#include "support/host_session.h"

namespace {

TEST(DeleteInDoubleCommander, F8OnAHistoryEntryAsksThePluginsQuestionAndYesDeletesIt) {
    PluginFolder plugins;
    DoubleCommander commander(plugins);
    const auto [id, name] = openDriveOnCapture(commander, plugins, "Delete me with F8", "Delete me");
    ASSERT_FALSE(name.empty());

    // Double Commander's own confirmation first, then its question about a
    // read-only file (the drive lists entries read-only), both answered yes.
    ASSERT_TRUE(commander.press("F8"));
    ASSERT_TRUE(commander.press("Return"));
    const HWND readOnly = waitForTopWindowTitled(commander.processId(), L"Double Commander");
    ASSERT_NE(readOnly, nullptr) << describeTopWindows(commander.processId());
    ASSERT_TRUE(commander.press("Return", readOnly));
    // Then the plug-in's question, asked through the request callback: a
    // window of Double Commander under the plug-in's title. (Its text is
    // drawn by the file manager, not held in a window.) Until it is
    // answered the entry stays.
    const HWND question = waitForTopWindowTitled(commander.processId(), L"Tindral");
    ASSERT_NE(question, nullptr) << describeTopWindows(commander.processId());
    EXPECT_TRUE(plugins.exists(L"history\\" + id + L".scrap"));
    ASSERT_TRUE(commander.press("Return", question));

    EXPECT_TRUE(commander.waitForNameGone(name));
    const std::optional<std::string> index = plugins.readBytes(L"Tindral_history.json");
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(index->find("{\"id\":" + toUtf8(id) + ","), std::string::npos) << *index;
    EXPECT_FALSE(plugins.exists(L"history\\" + id + L".scrap"));
    EXPECT_TRUE(commander.running());
}

}  // namespace
