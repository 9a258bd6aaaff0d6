// The cached settings of the file-system plug-in, over "Tindral.ini" in the
// plug-in folder. Main thread only; usable before start-up.
#pragma once
#include "shared/settings_table.h"

#include <string>

std::wstring settingsFilePath();

// Every setting as of now: the file is examined at most once a second, and
// the snapshot is made again only when the file was parsed again. The
// reference stays valid until the next call.
const TindralSettings& settings();

// Single lookups of the same cache, for a key outside the table.
int getInt(const std::wstring& section, const std::wstring& key, int defaultValue);
std::wstring getString(const std::wstring& section, const std::wstring& key, const std::wstring& defaultValue);
// Forgets the cached parse; the next getter reads the file again.
void resetSettingsCache();
