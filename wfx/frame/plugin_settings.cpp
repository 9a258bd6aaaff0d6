#include "wfx/frame/plugin_settings.h"

#include "shared/settings.h"
#include "wfx/frame/module.h"

namespace {
SettingsCache& cache() {
    static SettingsCache instance;
    return instance;
}
const SettingsFile& current() {
    return refreshSettingsCache(cache(), settingsFilePath(), GetTickCount64());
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
