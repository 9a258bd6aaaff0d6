/*
 * Builds colour sets from built-in palettes, system colours or the settings file. resolveTheme
 * parses the file once, picks a base set from name and mode, and applies the brightness steps
 * last, because the contrast check needs the finished base colours. The table colourFields drives
 * the palette conversion, the custom colours and the brightness loop, so its order has to match
 * the columns of the palettes. Two pieces of state outlive a call: the contrast flag, which
 * resolveTheme writes and listerTheme leaves alone, and the replacement for the clock's hour.
 */
#include "shared/theme.h"

#include "shared/settings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>

namespace {

using ColourField = COLORREF ThemeColors::*;

// The colour fields in their order, with their keys in [Theme].
const struct {
    const wchar_t* key;
    ColourField field;
} colourFields[] = {
    {L"Background", &ThemeColors::Background}, {L"Foreground", &ThemeColors::Foreground},
    {L"Heading", &ThemeColors::Heading},       {L"Green", &ThemeColors::Green},
    {L"Accent2", &ThemeColors::Accent2},       {L"Yellow", &ThemeColors::Yellow},
    {L"Accent4", &ThemeColors::Accent4},       {L"Muted", &ThemeColors::Muted},
};
// Sizes the palette rows, so a new colour field also needs a new column in each row; a column left
// out would silently become 0, which is black.
constexpr size_t colourCount = std::size(colourFields);

// Colours written 0xRRGGBB, in the order of colourFields.
struct PaletteRow {
    const wchar_t* name;
    bool light;
    unsigned colours[colourCount];
};

const PaletteRow palettes[] = {
    {L"gruvbox", false, {0x282828, 0xEBDBB2, 0xD3869B, 0xB8BB26, 0x8EC07C, 0xFABD2F, 0xFE8019, 0x928374}},
    {L"gruvbox", true, {0xFBF1C7, 0x3C3836, 0xB16286, 0x98971A, 0x689D6A, 0xD79921, 0xD65D0E, 0x7C6F64}},
    {L"everforest", false, {0x2D353B, 0xD3C6AA, 0xA7C080, 0x83C092, 0x7FBBB3, 0xDBBC7F, 0xE69875, 0x859289}},
    {L"everforest", true, {0xFDF6E3, 0x5C6A72, 0xDF69BA, 0x8DA101, 0x35A77C, 0xDFA000, 0xF57D26, 0x939F91}},
    {L"solarized", false, {0x002B36, 0x839496, 0x6C71C4, 0x859900, 0x2AA198, 0xB58900, 0xCB4B16, 0x586E75}},
    {L"solarized", true, {0xFDF6E3, 0x657B83, 0x6C71C4, 0x859900, 0x2AA198, 0xB58900, 0xCB4B16, 0x93A1A1}},
};
// Kept out of the palettes array because it is the fallback when no row there matches; its light
// flag is not consulted.
const PaletteRow basicPalette = {
    L"basic", false, {0x112616, 0x647D75, 0x00E0C4, 0x18E000, 0x00AAE0, 0xBDE000, 0xE08009, 0x3F564A}};

// Palette values are written red first while COLORREF keeps red in the low byte, so 0xEBDBB2
// becomes 0x00B2DBEB.
constexpr COLORREF fromRgbHex(unsigned hex) { return RGB((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF); }

ThemeColors colorsOf(const PaletteRow& row) {
    ThemeColors colors;
    colors.themeName = row.name;
    for (size_t i = 0; i < colourCount; ++i) colors.*colourFields[i].field = fromRgbHex(row.colours[i]);
    return colors;
}

// Atomic, so themeContrastFallback may be called on another thread than resolveTheme.
std::atomic<bool> contrastFallbackFlag{false};

std::function<int()>& localHourOverride() {
    static std::function<int()> hour;
    return hour;
}

int localHour() {
    // An empty function tests as false, which leads to the real clock.
    if (const auto& hour = localHourOverride()) return hour();
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now.wHour;
}

// A string setting cut to `maxChars`, cleaned of its comment and blanks.
std::wstring cleanSetting(const SettingsFile& settings, const wchar_t* section, const wchar_t* key,
                          const wchar_t* defaultValue, size_t maxChars) {
    // The cut comes before the clean-up, so leading blanks and a comment count towards maxChars.
    return cleanValue(lookupString(settings, section, key, defaultValue).substr(0, maxChars));
}

bool lightByTime(const SettingsFile& settings) {
    return isLightHour(lookupInt(settings, L"Theme", L"LightStartHour", 6),
                       lookupInt(settings, L"Theme", L"DarkStartHour", 18), localHour());
}

// The basic palette with every [Theme] colour that parses put in its place.
ThemeColors customColors(const SettingsFile& settings) {
    // The dark variant is only a base: custom colours do not depend on Mode or the time of day. A
    // key that is absent or does not parse keeps the basic colour.
    ThemeColors colors = palette(L"basic", false);
    colors.themeName = L"custom";
    for (const auto& field : colourFields) {
        if (auto colour = parseThemeColour(cleanSetting(settings, L"Theme", field.key, L"", 31)))
            colors.*field.field = *colour;
    }
    return colors;
}

// Channel value 0...1 -> 0...255, rounded to nearest with ties to even.
BYTE toChannel(double value) { return static_cast<BYTE>(static_cast<long>(std::nearbyint(255.0 * value)) & 0xFF); }

// One channel of the HSL -> RGB conversion.
double hueToChannel(double p, double q, double t) {
    // Callers pass a hue fraction from 0 to 1 shifted by at most a third, so one wrap in either
    // direction is enough.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 1.0 / 2) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

double relativeLightness(COLORREF colour) {
    return 0.2126 * GetRValue(colour) / 255.0 + 0.7152 * GetGValue(colour) / 255.0 +
           0.0722 * GetBValue(colour) / 255.0;
}

int hexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

ThemeColors palette(const std::wstring& name, bool light) {
    for (const auto& row : palettes)
        if (name == row.name && light == row.light) return colorsOf(row);
    return colorsOf(basicPalette);
}

ThemeColors systemColors() {
    ThemeColors colors;
    colors.themeName = L"system";
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    // Fills every field first; the two assignments after the loop then replace Background and
    // Muted, so they must stay behind it.
    for (const auto& field : colourFields) colors.*field.field = text;
    colors.Background = GetSysColor(COLOR_WINDOW);
    colors.Muted = GetSysColor(COLOR_GRAYTEXT);
    return colors;
}

ThemeColors resolveTheme(const std::wstring& settingsPath) {
    // Reset before anything else, so the early return for system colours also leaves the flag
    // cleared.
    contrastFallbackFlag = false;
    // One parse for all values, so that a file saved in between cannot mix
    // the old and the new settings.
    const SettingsFile settings = parseSettings(settingsPath);
    if (lookupInt(settings, L"Settings", L"NoColors", 0) != 0) return systemColors();

    const std::wstring name = lowerCaseText(cleanSetting(settings, L"Theme", L"Name", L"basic", 31));
    bool light = lowerCaseText(cleanSetting(settings, L"Theme", L"Mode", L"dark", 15)) == L"light";
    // When switched on, the time of day overrides the Mode value read above.
    if (lookupInt(settings, L"Theme", L"TimeBasedMode", 0) != 0) light = lightByTime(settings);

    const ThemeColors base = name == L"custom" ? customColors(settings) : palette(name, light);
    BrightnessResult adjusted = applyBrightness(base, lookupInt(settings, L"Theme", L"FontBrightness", 0),
                                                lookupInt(settings, L"Theme", L"BackgroundBrightness", 0));
    contrastFallbackFlag = adjusted.contrastFallback;
    return std::move(adjusted.colors);
}

bool themeContrastFallback() { return contrastFallbackFlag; }

ThemeColors listerTheme(const std::wstring& settingsPath, bool light) {
    const SettingsFile settings = parseSettings(settingsPath);
    if (lookupInt(settings, L"Settings", L"NoColors", 0) != 0) return systemColors();
    std::wstring name = lowerCaseText(cleanSetting(settings, L"lister", L"Theme", L"gruvbox", 63));
    // Checked here because palette would answer an unknown name with basic rather than gruvbox.
    if (name != L"gruvbox" && name != L"everforest" && name != L"solarized") name = L"gruvbox";
    return palette(name, light);
}

bool isLightByTime(const std::wstring& settingsPath) { return lightByTime(parseSettings(settingsPath)); }

// With starts 22 and 6 the light span crosses midnight: hour 23 passes the first test of the last
// line, hour 3 the second, and hour 12 neither, so it is dark.
bool isLightHour(int lightStart, int darkStart, int hour) {
    lightStart = std::clamp(lightStart, 0, 23);
    darkStart = std::clamp(darkStart, 0, 23);
    if (lightStart == darkStart) return true;
    if (lightStart < darkStart) return hour >= lightStart && hour < darkStart;
    return hour >= lightStart || hour < darkStart;
}

void setLocalHourForTesting(std::function<int()> hour) { localHourOverride() = std::move(hour); }

// Converts to HSL, shifts the lightness and converts back. Pure red with delta 10 has lightness
// 0.5, hue 0 and saturation 1; the new lightness 0.6 gives q = 1 and p = 0.2, and so the channels
// 255, 51, 51.
COLORREF adjustLightness(COLORREF colour, double delta) {
    if (!std::isfinite(delta)) return colour & 0xFFFFFF;
    const double r = GetRValue(colour) / 255.0, g = GetGValue(colour) / 255.0, b = GetBValue(colour) / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    const double lightness = (max + min) / 2;
    double hue = 0, saturation = 0;
    // Equal channels mean grey: skipping this block avoids dividing by zero and leaves saturation
    // at 0, which selects the grey branch below.
    if (max != min) {
        const double d = max - min;
        saturation = lightness > 0.5 ? d / (2 - max - min) : d / (max + min);
        double sector;
        // The added 6 keeps the sector from going negative when blue exceeds green: channels 1, 0,
        // 0.5 give -0.5 + 6 = 5.5, a hue of 330 degrees.
        if (max == r)
            sector = std::fmod((g - b) / d + (g < b ? 6 : 0), 6.0);
        else if (max == g)
            sector = (b - r) / d + 2;
        else
            sector = (r - g) / d + 4;
        hue = 60 * sector;
    }
    const double newLightness = std::clamp(lightness + delta / 100, 0.0, 1.0);
    if (saturation == 0) {
        const BYTE grey = toChannel(newLightness);
        return RGB(grey, grey, grey);
    }
    const double q = newLightness < 0.5 ? newLightness * (1 + saturation)
                                        : newLightness + saturation - newLightness * saturation;
    const double p = 2 * newLightness - q;
    const double t0 = hue / 360;
    return RGB(toChannel(hueToChannel(p, q, t0 + 1.0 / 3)), toChannel(hueToChannel(p, q, t0)),
               toChannel(hueToChannel(p, q, t0 - 1.0 / 3)));
}

std::optional<COLORREF> parseThemeColour(const std::wstring& text) {
    const size_t start = !text.empty() && text[0] == L'#' ? 1 : 0;
    // The start offset is 1 only when a '#' is there, so the subtraction cannot wrap, and empty
    // text or a lone '#' fails here with length 0.
    if (text.size() - start != 6) return std::nullopt;
    unsigned value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return fromRgbHex(value);
}

double contrastRatio(COLORREF a, COLORREF b) {
    const double la = relativeLightness(a), lb = relativeLightness(b);
    // The 0.05 keeps the divisor above zero for black; white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

BrightnessResult applyBrightness(const ThemeColors& base, int fontSteps, int backgroundSteps) {
    fontSteps = std::clamp(fontSteps, -3, 3);
    backgroundSteps = std::clamp(backgroundSteps, -3, 3);
    // Leaves before any conversion, so unadjusted colours do not pick up rounding differences.
    if (fontSteps == 0 && backgroundSteps == 0) return {base, false};
    ThemeColors adjusted = base;
    for (const auto& field : colourFields) {
        // Font steps of 5 are clamped to 3 and so add 21 points; only Background follows the other
        // setting.
        const int points = field.field == &ThemeColors::Background ? 5 * backgroundSteps : 7 * fontSteps;
        adjusted.*field.field = adjustLightness(base.*field.field, points);
    }
    // Judges only the Background and Foreground pair, yet a failure discards the adjustment of all
    // colours, so the set never mixes old and new values.
    if (contrastRatio(adjusted.Background, adjusted.Foreground) < minimumThemeContrast) return {base, true};
    return {std::move(adjusted), false};
}
