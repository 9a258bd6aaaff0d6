// The cached settings getters of the file-system plug-in, over "Tindral.ini"
// in the plug-in folder. Main thread only; usable before start-up.
#pragma once
#include <string>

std::wstring settingsFilePath();
int getInt(const std::wstring& section, const std::wstring& key, int defaultValue);
std::wstring getString(const std::wstring& section, const std::wstring& key, const std::wstring& defaultValue);
// Forgets the cached parse; the next getter reads the file again.
void resetSettingsCache();
