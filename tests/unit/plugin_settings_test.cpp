// The file-system plug-in's settings snapshot over its cached settings file.
#include "unit/plugin_folder_fixture.h"
#include "wfx/core/plugin_settings.h"

#include <gtest/gtest.h>

namespace {

// Rewrites the settings file between calls and checks that settings() follows its latest contents,
// falling back to the defaults for an absent file or key.
class PluginSettingsTest : public PluginFolderFixture {};

TEST_F(PluginSettingsTest, SnapshotFollowsTheFileAndAgreesWithSingleLookups) {
    EXPECT_EQ(settings().maxChars, 1000000) << "no file: the defaults";
    writeSettings(L"[history]\nmax_chars=12\n[sticky]\ndefault_category=Inbox\n");
    EXPECT_EQ(settings().maxChars, 12);
    EXPECT_EQ(settings().defaultCategory, L"Inbox");
    EXPECT_EQ(getInt(L"history", L"max_chars", 0), 12);
    // The new file has no [sticky] section, so this step covers a changed value and a vanished
    // one.
    writeSettings(L"[history]\nmax_chars=7\n");
    EXPECT_EQ(settings().maxChars, 7);
    EXPECT_EQ(settings().defaultCategory, L"Unsortiert") << "a key removed from the file falls back";
}

}  // namespace
