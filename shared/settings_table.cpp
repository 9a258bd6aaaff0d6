/*
 * Turns a parsed settings map into a typed snapshot by walking one table. Each row pairs a section
 * and key with a pointer to the structure member that receives the value, and that pointer also
 * says whether the value is read as an integer or as text. The walk starts from a
 * default-constructed structure, so its member initialisers double as the fallback values. Nothing
 * is cached here: a snapshot does not follow later changes of the file, and a caller that wants
 * them has to take a new one.
 */
#include "shared/settings_table.h"

#include <iterator>

namespace {

using S = TindralSettings;

// Leaves textMember null; settingsFrom tells the two kinds apart by a non-null intMember, so a row
// must set exactly one of the two pointers.
constexpr SettingRow intRow(const wchar_t* section, const wchar_t* key, int S::*member) {
    return SettingRow{section, key, member, nullptr};
}
// The null intMember is what sends this row to the string branch of settingsFrom.
constexpr SettingRow textRow(const wchar_t* section, const wchar_t* key, std::wstring S::*member) {
    return SettingRow{section, key, nullptr, member};
}

// A key name alone does not identify a row: Enabled stands under path_resolve, notifications and
// cloud_upload, and dedup_consecutive under history and image_capture, each with its own member. A
// structure member without a row here would keep its default whatever the file says. Each member
// has one row, so the order of the rows does not change the snapshot.
const SettingRow rows[] = {
    intRow(L"Settings", L"StartPaused", &S::startPaused),
    textRow(L"Settings", L"Language", &S::language),
    intRow(L"Settings", L"NoColors", &S::noColors),
    intRow(L"Settings", L"RespectClipboardExclude", &S::respectClipboardExclude),
    intRow(L"Settings", L"LiveRefreshAfterCapture", &S::liveRefreshAfterCapture),
    textRow(L"Settings", L"FallbackSourceIcon", &S::fallbackSourceIcon),
    intRow(L"history", L"persist_history", &S::persistHistory),
    intRow(L"history", L"max_entries", &S::maxEntries),
    intRow(L"history", L"max_chars", &S::maxChars),
    intRow(L"history", L"dedup_consecutive", &S::historyDedupConsecutive),
    intRow(L"history", L"AllowSingleDelete", &S::allowSingleDelete),
    intRow(L"history", L"name_preview_length", &S::namePreviewLength),
    textRow(L"sticky", L"default_category", &S::defaultCategory),
    intRow(L"textbaustein", L"separator_blank_lines", &S::separatorBlankLines),
    intRow(L"textbaustein", L"highlight_last_append", &S::highlightLastAppend),
    intRow(L"image_capture", L"FishImage", &S::fishImage),
    intRow(L"image_capture", L"dedup_consecutive", &S::imageDedupConsecutive),
    intRow(L"image_capture", L"max_screenshots", &S::maxScreenshots),
    intRow(L"image_capture", L"max_total_size_mb", &S::maxTotalSizeMb),
    textRow(L"image_capture", L"Exclude", &S::imageExclude),
    intRow(L"path_resolve", L"Enabled", &S::pathResolveEnabled),
    textRow(L"path_resolve", L"Format", &S::pathFormat),
    textRow(L"path_resolve", L"AllowFolders", &S::allowFolders),
    textRow(L"path_resolve", L"AllowExtensions", &S::allowExtensions),
    textRow(L"menu", L"RootButtons", &S::rootButtons),
    textRow(L"hotkey", L"Popup", &S::popupHotkey),
    intRow(L"hotkey", L"PopupEntries", &S::popupEntries),
    intRow(L"hotkey", L"PopupSticky", &S::popupSticky),
    intRow(L"hotkey", L"AutoPaste", &S::autoPaste),
    intRow(L"notifications", L"Enabled", &S::notificationsEnabled),
    textRow(L"notifications", L"Corner", &S::notificationCorner),
    intRow(L"notifications", L"DurationMs", &S::notificationDurationMs),
    intRow(L"notifications", L"IgnoreTheme", &S::notificationIgnoreTheme),
    intRow(L"notifications", L"FontSize", &S::notificationFontSize),
    textRow(L"Theme", L"Name", &S::themeName),
    textRow(L"Theme", L"Mode", &S::themeMode),
    intRow(L"Theme", L"TimeBasedMode", &S::timeBasedMode),
    intRow(L"Theme", L"LightStartHour", &S::lightStartHour),
    intRow(L"Theme", L"DarkStartHour", &S::darkStartHour),
    intRow(L"Theme", L"FontBrightness", &S::fontBrightness),
    intRow(L"Theme", L"BackgroundBrightness", &S::backgroundBrightness),
    textRow(L"Theme", L"Background", &S::customBackground),
    textRow(L"Theme", L"Foreground", &S::customForeground),
    textRow(L"Theme", L"Heading", &S::customHeading),
    textRow(L"Theme", L"Green", &S::customGreen),
    textRow(L"Theme", L"Accent2", &S::customAccent2),
    textRow(L"Theme", L"Yellow", &S::customYellow),
    textRow(L"Theme", L"Accent4", &S::customAccent4),
    textRow(L"Theme", L"Muted", &S::customMuted),
    textRow(L"lister", L"Theme", &S::listerTheme),
    textRow(L"lister", L"MonoFont", &S::monoFont),
    textRow(L"lister", L"MonoFontName", &S::monoFontName),
    intRow(L"cloud_upload", L"Enabled", &S::uploadEnabled),
    textRow(L"cloud_upload_pastebin", L"ApiKey", &S::pastebinApiKey),
    textRow(L"cloud_upload_pastebin", L"UserKey", &S::pastebinUserKey),
    intRow(L"cloud_upload_pastebin", L"Private", &S::pastebinPrivate),
    textRow(L"cloud_upload_pastebin", L"ExpireDate", &S::pastebinExpireDate),
    textRow(L"cloud_upload_imgbb", L"ApiKey", &S::imgbbApiKey),
    intRow(L"cloud_upload_imgbb", L"ExpirationSec", &S::imgbbExpirationSec),
};

}  // namespace

// Hands out the static table itself, which lives as long as the program; the caller must not free
// it, and needs count because no end marker closes the array.
const SettingRow* settingRows(size_t& count) {
    count = std::size(rows);
    return rows;
}

TindralSettings settingsFrom(const SettingsFile& file) {
    TindralSettings settings;
    for (const SettingRow& row : rows) {
        if (row.intMember) {
            // The member still holds its initialiser at this point, so passing it as the default
            // keeps each default in one place. Without a max_entries key, lookupInt gets 100 and
            // hands it back; with max_entries=250 the member becomes 250.
            settings.*row.intMember = lookupInt(file, row.section, row.key, settings.*row.intMember);
        } else {
            settings.*row.textMember = lookupString(file, row.section, row.key, settings.*row.textMember);
        }
    }
    return settings;
}

// The parsed map is a temporary that is gone after this statement; the snapshot owns its strings
// and does not depend on it. A file that cannot be read parses to an empty map and so yields all
// defaults.
TindralSettings settingsFromFile(const std::wstring& path) {
    return settingsFrom(parseSettings(path));
}
