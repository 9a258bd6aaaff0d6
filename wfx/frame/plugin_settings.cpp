/*
 * Both getters look values up in one static cache, which is examined again about once a second, so
 * an edit to the file can take that long to show.
 */
#include "wfx/frame/plugin_settings.h"

#include "shared/settings.h"
#include "wfx/frame/module.h"

namespace {
SettingsCache& cache() {
    static SettingsCache instance;
    return instance;
}
// The path is built only when the file's time is due to be examined again.
const SettingsFile& current() {
    SettingsCache& c = cache();
    const ULONGLONG now = GetTickCount64();
    // 999 ms after the last check the stored map is still returned; at 1000 ms
    // refreshSettingsCache is called.
    if (c.loaded && now - c.lastCheckTick < 1000) return c.map;
    return refreshSettingsCache(c, settingsFilePath(), now);
}
}  // namespace

std::wstring settingsFilePath() {
    return pluginFolder() + L"Tindral.ini";
}

int getInt(const std::wstring& section, const std::wstring& key, int defaultValue) {
    return lookupInt(current(), section, key, defaultValue);
}

std::wstring getString(const std::wstring& section, const std::wstring& key, const std::wstring& defaultValue) {
    return lookupString(current(), section, key, defaultValue);
}

void resetSettingsCache() {
    cache() = SettingsCache{};
}
