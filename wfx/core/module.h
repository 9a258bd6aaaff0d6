// The plug-in's own module and folder, found once.
#pragma once
#include <windows.h>
#include <string>

#include "shared/plugin_paths.h"

HMODULE moduleHandle();
// Keeps the module loaded until the process ends, whoever frees it: its
// windows stay registered and its worker threads may still be waiting for
// a server when the file manager unloads the plug-in. Repeating it is
// harmless.
void pinModuleForProcessLife();
// The module's folder with its trailing separator.
std::wstring pluginFolder();
// Test programs link the plug-in's code directly: this points every file of
// the plug-in (settings, language, store) at a folder of the test's own.
void setPluginFolderForTesting(const std::wstring& folder);
