#include "wfx/core/plugin_settings.h"

#include "shared/settings.h"
#include "wfx/core/module.h"

namespace {

struct SettingsState {
    SettingsCache cache;
    TindralSettings snapshot;
    bool snapshotMade = false;
    FILETIME snapshotWriteTime{};
};

SettingsState& state() {
    static SettingsState instance;
    return instance;
}

// The path is built only when the file's time is due to be examined again.
const SettingsFile& current() {
    SettingsCache& c = state().cache;
    const ULONGLONG now = GetTickCount64();
    if (c.loaded && now - c.lastCheckTick < 1000) return c.map;
    return refreshSettingsCache(c, settingsFilePath(), now);
}

}  // namespace

std::wstring settingsFilePath() {
    return pluginFolder() + L"Tindral.ini";
}

const TindralSettings& settings() {
    SettingsState& s = state();
    const SettingsFile& file = current();
    // The cache parses the file again exactly when its write time changed.
    if (!s.snapshotMade || CompareFileTime(&s.snapshotWriteTime, &s.cache.lastWriteTime) != 0) {
        s.snapshot = settingsFrom(file);
        s.snapshotWriteTime = s.cache.lastWriteTime;
        s.snapshotMade = true;
    }
    return s.snapshot;
}

int getInt(const std::wstring& section, const std::wstring& key, int defaultValue) {
    return lookupInt(current(), section, key, defaultValue);
}

std::wstring getString(const std::wstring& section, const std::wstring& key, const std::wstring& defaultValue) {
    return lookupString(current(), section, key, defaultValue);
}

void resetSettingsCache() {
    state() = SettingsState{};
}
