// The colour theme of the windows both plug-ins draw themselves: the built-in
// palettes, the system-colour mode, the file-system plug-in's theme resolved
// from "Tindral.ini" (name, dark or light mode, time of day, custom colours,
// brightness steps with a contrast guard) and the viewer/editor's theme.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

// One colour set. COLORREF is 0x00BBGGRR. The colour field names are also the
// keys of a custom theme in [Theme], in this order.
struct ThemeColors {
    std::wstring themeName;  // gruvbox, everforest, solarized, basic, custom or system
    COLORREF Background = 0;
    COLORREF Foreground = 0;
    COLORREF Heading = 0;
    COLORREF Green = 0;
    COLORREF Accent2 = 0;
    COLORREF Yellow = 0;
    COLORREF Accent4 = 0;
    COLORREF Muted = 0;
};

// The built-in palette of that name (exact, lower-case comparison) in its light
// or dark variant. Any other name gives basic, which has one variant only.
ThemeColors palette(const std::wstring& name, bool light);

// Window background, window text for the text and accent colours, grey text
// for Muted.
ThemeColors systemColors();

// The theme of the file-system plug-in's own windows, read afresh from the
// settings file at `settingsPath`. A missing or broken file gives the basic
// dark palette. Sets themeContrastFallback() when the brightness steps had to
// be dropped, and clears it otherwise.
ThemeColors resolveTheme(const std::wstring& settingsPath);

// True while the last resolveTheme dropped the brightness steps for too
// little contrast between background and text.
bool themeContrastFallback();

// The theme of text boxes in the viewer/editor style: gruvbox, everforest or
// solarized from [lister] Theme (anything else gives gruvbox), in the variant
// the caller asks for, or the system colours.
ThemeColors listerTheme(const std::wstring& settingsPath, bool light);

// Whether the local clock is in the light hours of [Theme] LightStartHour and
// DarkStartHour (defaults 6 and 18).
bool isLightByTime(const std::wstring& settingsPath);

// The light-mode rule for hours: light from `lightStart` up to (not including)
// `darkStart`, across midnight when lightStart > darkStart, always when they
// are equal. Both starts are clamped to 0...23.
bool isLightHour(int lightStart, int darkStart, int hour);

// Replaces the local clock's hour (0...23) that isLightByTime reads; an empty
// function restores the real clock.
void setLocalHourForTesting(std::function<int()> hour);

// The colour with its HSL lightness changed by `delta` percentage points
// (clamped to 0...100 %), hue and saturation kept. A delta that is not a
// finite number leaves the colour as it is.
COLORREF adjustLightness(COLORREF colour, double delta);

// A custom theme colour: an optional '#', then exactly six hexadecimal digits
// RRGGBB (either case). Returns nullopt for anything else.
std::optional<COLORREF> parseThemeColour(const std::wstring& text);

// The contrast ratio (lighter + 0.05) / (darker + 0.05) of two colours, with
// the lightness 0.2126 R + 0.7152 G + 0.0722 B of channels in 0...1 (no gamma).
// Always at least 1.
double contrastRatio(COLORREF a, COLORREF b);

// Below this ratio between background and text the brightness steps are dropped.
constexpr double minimumThemeContrast = 2.5;

struct BrightnessResult {
    ThemeColors colors;
    bool contrastFallback = false;  // the steps were dropped: `colors` is the base set
};

// The set with its background lifted by 5 points per background step and every
// other colour by 7 points per font step, both steps clamped to -3...3. Two
// zero steps give the base set as it is, without a contrast check. When the
// adjusted background and foreground fall below minimumThemeContrast, returns
// the base set unchanged with contrastFallback set.
BrightnessResult applyBrightness(const ThemeColors& base, int fontSteps, int backgroundSteps);
