// The plug-in's own module and folder, found once.
#pragma once
#include <windows.h>
#include <string>

#include "shared/plugin_paths.h"

HMODULE moduleHandle();
// The module's folder with its trailing separator.
std::wstring pluginFolder();
// Test programs link the plug-in's code directly: this points every file of
// the plug-in (settings, language, store) at a folder of the test's own.
void setPluginFolderForTesting(const std::wstring& folder);
