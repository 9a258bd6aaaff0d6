// The plug-in's own module and folder, found once.
#pragma once
#include <windows.h>
#include <string>

HMODULE moduleHandle();
// The module's folder with its trailing separator.
std::wstring pluginFolder();
// The folder part of a module file name: cut after the last '\' or '/';
// a name without either separator is kept whole.
std::wstring folderOfModulePath(const std::wstring& moduleFileName);
// Test programs link the plug-in's code directly: this points every file of
// the plug-in (settings, language, store) at a folder of the test's own.
void setPluginFolderForTesting(const std::wstring& folder);
