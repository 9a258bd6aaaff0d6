// A fixture for unit tests of plug-in code that reads files beside the
// plug-in: every such file is pointed at a fresh folder of the test's own.
#pragma once
#include "shared/language.h"
#include "support/temp_folder.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"

#include <gtest/gtest.h>
#include <string>

class PluginFolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        folder_ = dir.path() + L"\\";
        setPluginFolderForTesting(folder_);
        resetSettingsCache();
        languageTable() = LanguageTable{};
    }
    void TearDown() override {
        languageTable() = LanguageTable{};
        resetSettingsCache();
    }
    // Writes "Tindral.ini" and makes the cached getters see it at once.
    void writeSettings(const std::wstring& text) { writeSettings(toUtf8(text)); }
    void writeSettings(const std::string& text) {
        ASSERT_TRUE(dir.writeText(L"Tindral.ini", text));
        resetSettingsCache();
    }
    // Writes a file of the plug-in folder as UTF-8.
    void writeFile(const std::wstring& name, const std::wstring& text) { ASSERT_TRUE(dir.writeText(name, text)); }
    // The plug-in folder with its trailing separator.
    const std::wstring& folder() const { return folder_; }

    TempFolder dir;

private:
    std::wstring folder_;
};
