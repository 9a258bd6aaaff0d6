// Every setting of "Tindral.ini" in one place: one structure whose member
// initialisers are the defaults, and one table that names the section and
// key of each member. Readers take a snapshot instead of spelling a section,
// a key and a default at every use. Values are as the file holds them (an int
// through the integer rule, a string as stored); clean-up, clamping and
// length limits stay with the code that uses a value.
#pragma once
#include "shared/settings.h"

#include <string>

struct TindralSettings {
    // [Settings]
    int startPaused = 0;
    std::wstring language = L"auto";
    int noColors = 0;
    int respectClipboardExclude = 1;
    int liveRefreshAfterCapture = 1;
    std::wstring fallbackSourceIcon;
    // [history]
    int persistHistory = 1;
    int maxEntries = 100;
    int maxChars = 1000000;
    int historyDedupConsecutive = 1;
    int allowSingleDelete = 1;
    int namePreviewLength = 20;
    // [sticky]
    std::wstring defaultCategory = L"Unsortiert";
    // [textbaustein]
    int separatorBlankLines = 1;
    int highlightLastAppend = 1;
    // [image_capture]
    int fishImage = 0;
    int imageDedupConsecutive = 1;
    int maxScreenshots = 50;
    int maxTotalSizeMb = 200;
    std::wstring imageExclude;
    // [path_resolve]
    int pathResolveEnabled = 0;
    std::wstring pathFormat = L"local";
    std::wstring allowFolders;
    std::wstring allowExtensions;
    // [menu]
    std::wstring rootButtons;
    // [hotkey]
    std::wstring popupHotkey;
    int popupEntries = 15;
    int popupSticky = 1;
    int autoPaste = 1;
    // [notifications]
    int notificationsEnabled = 0;
    std::wstring notificationCorner = L"BottomRight";
    int notificationDurationMs = 3000;
    int notificationIgnoreTheme = 0;
    int notificationFontSize = 14;
    // [Theme]
    std::wstring themeName = L"basic";
    std::wstring themeMode = L"dark";
    int timeBasedMode = 0;
    int lightStartHour = 6;
    int darkStartHour = 18;
    int fontBrightness = 0;
    int backgroundBrightness = 0;
    std::wstring customBackground;
    std::wstring customForeground;
    std::wstring customHeading;
    std::wstring customGreen;
    std::wstring customAccent2;
    std::wstring customYellow;
    std::wstring customAccent4;
    std::wstring customMuted;
    // [lister]
    std::wstring listerTheme = L"gruvbox";
    std::wstring monoFont;
    std::wstring monoFontName;
    // [cloud_upload], [cloud_upload_pastebin], [cloud_upload_imgbb]
    int uploadEnabled = 0;
    std::wstring pastebinApiKey;
    std::wstring pastebinUserKey;
    int pastebinPrivate = 1;
    std::wstring pastebinExpireDate = L"N";
    std::wstring imgbbApiKey;
    int imgbbExpirationSec = 0;
};

// One row of the table: where a member lives in the file.
struct SettingRow {
    const wchar_t* section;
    const wchar_t* key;
    int TindralSettings::*intMember;           // set for int settings
    std::wstring TindralSettings::*textMember;  // set for string settings
};

// Every row, in the order of the settings file's documentation.
const SettingRow* settingRows(size_t& count);

// The snapshot of a parsed file: each member is the file's value or, when the
// key is absent (or an int value does not convert), its default.
TindralSettings settingsFrom(const SettingsFile& file);
// A fresh parse of the file at `path` (safe on any thread: nothing is kept).
TindralSettings settingsFromFile(const std::wstring& path);
