/*
 * Checks the colour arithmetic, the built-in palettes, the choice of theme from a settings file
 * and the loading of the editor font. The pure functions are tested with tables of hand-computed
 * values; the rest write a Tindral.ini into a temporary folder and resolve it. Colours are mostly
 * compared as text through describe, so a failure shows readable hex values. Three pieces of state
 * outlive a single call: the replaced clock, the contrast flag of the last resolveTheme and the
 * font result kept for the process. The fixtures reset the clock and the font result, and the flag
 * is read straight after the call that sets it.
 */
#include "shared/editor_font.h"
#include "shared/theme.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// COLORREF keeps red in the lowest byte, the reverse of the usual 0xRRGGBB notation: hex(0x102030)
// gives 0x00302010.
constexpr COLORREF hex(unsigned rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

std::string describe(COLORREF c) {
    // Exactly enough for '#', six digits and the terminating NUL. The high byte of the colour is
    // not printed, so comparisons through this text cannot notice it.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// The whole set as one line, so that a mismatch shows every field.
std::string describe(const ThemeColors& t) {
    // The name is part of the text, so two themes with equal colours but different names do not
    // compare equal.
    std::string text = toUtf8(t.themeName);
    for (COLORREF c : {t.Background, t.Foreground, t.Heading, t.Green, t.Accent2, t.Yellow, t.Accent4, t.Muted})
        text += " " + describe(c);
    return text;
}

// A settings file of its own for each test, and the real clock afterwards.
class ThemeSettings : public ::testing::Test {
protected:
    // The replaced clock is not part of the fixture object, so without this call it would carry
    // over into later tests.
    void TearDown() override { setLocalHourForTesting(nullptr); }
    // The assertion leaves only this helper, not the test that called it; the failure is still
    // recorded.
    void write(const std::string& text) { ASSERT_TRUE(dir.writeText(L"Tindral.ini", text)); }
    std::wstring path() const { return dir.file(L"Tindral.ini"); }
    void setHour(int hour) {
        // The hour is captured by value because the clock is called after setHour has returned.
        setLocalHourForTesting([hour] { return hour; });
    }

    TempFolder dir;
};

}  // namespace

TEST(AdjustLightness, HandComputedValues) {
    // The delta is in percentage points of HSL lightness. For a grey it is simply added to each
    // channel, 10 points being 25.5 steps of 255: 128 + 25.5 = 153.5, rounded to 154 = 0x9A. For
    // 0x336699 the lightness goes from 0.4 to 0.6 while the saturation stays 0.5, so the channels
    // run from 0.4 to 0.8: 0x66, 0x99, 0xCC.
    const struct {
        const char* name;
        unsigned colour;
        double delta;
        unsigned expected;
    } cases[] = {
        {"grey stays grey when darkened", 0x808080, -21, 0x4A4A4A},  // 128 - 53.55 = 74.45
        {"grey lifted, tie 153.5 to even", 0x808080, 10, 0x9A9A9A},
        {"grey lifted, tie 26.5 to even (not 27)", 0x010101, 10, 0x1A1A1A},
        {"grey lifted, tie 28.5 to even (not 29)", 0x030303, 10, 0x1C1C1C},
        {"black to mid grey, tie 127.5", 0x000000, 50, 0x808080},
        {"white clamps at 1", 0xFFFFFF, 5, 0xFFFFFF},
        {"black clamps at 0", 0x000000, -5, 0x000000},
        {"saturated blue lifted 20 points", 0x336699, 20, 0x6699CC},
        {"saturated blue to white", 0x336699, 70, 0xFFFFFF},
        {"saturated blue to black", 0x336699, -50, 0x000000},
        {"red lifted 25 points", 0xFF0000, 25, 0xFF8080},
        {"red lowered 25 points", 0xFF0000, -25, 0x800000},
        {"red over magenta (max red, green below blue) unchanged", 0xFF0080, 0, 0xFF0080},
        {"green-yellow (max green) unchanged", 0x80FF00, 0, 0x80FF00},
        {"blue-violet (max blue) unchanged", 0x8000FF, 0, 0x8000FF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(adjustLightness(hex(c.colour), c.delta)), describe(hex(c.expected))) << c.name;
}

TEST(AdjustLightness, RoundsTiesToEvenLikeNearbyint) {
    // 1/255 + 0.1 lightness is exactly 26.5 on the 0...255 scale.
    const double channel = 255.0 * (1.0 / 255.0 + 10.0 / 100.0);
    // Secures the premise of the test: were the sum a hair off 26.5, there would be no tie and the
    // next line would show nothing about the rounding rule. Rounding halves up would give 27
    // instead of 26.
    ASSERT_EQ(channel, 26.5);
    EXPECT_EQ(GetRValue(adjustLightness(hex(0x010101), 10)), static_cast<BYTE>(std::nearbyint(channel)));
}

TEST(AdjustLightness, IgnoresHighByteAndNonFiniteDelta) {
    // Compared as raw numbers, because describe would hide a high byte left in the result.
    EXPECT_EQ(adjustLightness(0x01000000 | hex(0x336699), 20), hex(0x6699CC));
    EXPECT_EQ(adjustLightness(hex(0x336699), std::numeric_limits<double>::quiet_NaN()), hex(0x336699));
    // An infinite delta leaves the colour as it is; it is not clamped to white as a large finite
    // delta would be.
    EXPECT_EQ(adjustLightness(hex(0x336699), std::numeric_limits<double>::infinity()), hex(0x336699));
}

TEST(ParseThemeColour, AcceptsOnlyHashAndSixHexDigits) {
    // The '#' is optional, but exactly six hex digits must remain. "+12345", "-12345", "0x1234"
    // and " 123456" are rejected although common number conversions such as wcstoul would accept
    // them.
    const struct {
        std::wstring text;
        std::optional<unsigned> expected;
    } cases[] = {
        {L"#102030", 0x102030},
        {L"102030", 0x102030},
        {L"#a0B1c2", 0xA0B1C2},
        {L"FFFFFF", 0xFFFFFF},
        {L"#12345", std::nullopt},
        {L"#1234567", std::nullopt},
        {L"", std::nullopt},
        {L"#", std::nullopt},
        {L"##12345", std::nullopt},
        {L"#12345g", std::nullopt},
        {L"+12345", std::nullopt},
        {L"-12345", std::nullopt},
        {L"0x1234", std::nullopt},
        {L" 123456", std::nullopt},
        {L"\xFF11\xFF12\xFF13\xFF14\xFF15\xFF16", std::nullopt},  // full-width digits
        {L"12 456", std::nullopt},
    };
    for (const auto& c : cases) {
        auto colour = parseThemeColour(c.text);
        // Must be an ASSERT: the expected value is dereferenced below, which is allowed only if
        // both sides hold a colour.
        ASSERT_EQ(colour.has_value(), c.expected.has_value()) << toUtf8(c.text);
        if (colour) {
            EXPECT_EQ(describe(*colour), describe(hex(*c.expected))) << toUtf8(c.text);
        }
    }
}

TEST(ContrastRatio, LinearLightness) {
    // The ratio is (lighter + 0.05) / (darker + 0.05), here 1.05 / 0.05 = 21, and does not depend
    // on the order of the arguments.
    EXPECT_DOUBLE_EQ(contrastRatio(hex(0x000000), hex(0xFFFFFF)), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(hex(0xFFFFFF), hex(0x000000)), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(hex(0x336699), hex(0x336699)), 1.0);
    // Pure green weighs 0.7152, pure red 0.2126.
    EXPECT_NEAR(contrastRatio(hex(0x00FF00), hex(0xFF0000)), 0.7652 / 0.2626, 1e-12);
    // The channel value is used without gamma correction: 128 / 255 is about 0.502, which gives a
    // ratio of about 11.04.
    EXPECT_NEAR(contrastRatio(hex(0x808080), hex(0x000000)), (128.0 / 255 + 0.05) / 0.05, 1e-12);
}

TEST(ApplyBrightness, StepsAdjustAndContrastGuardFallsBack) {
    const ThemeColors gruvboxDark = palette(L"gruvbox", false);

    // Background 40/255 + 15 points = 78.25 -> 78; every text colour gains
    // 21 points, which takes the light foreground to white (ratio 2.95).
    BrightnessResult lifted = applyBrightness(gruvboxDark, 3, 3);
    EXPECT_FALSE(lifted.contrastFallback);
    EXPECT_EQ(describe(lifted.colors.Background), "#4E4E4E");
    EXPECT_EQ(describe(lifted.colors.Foreground), "#FFFFFF");
    EXPECT_EQ(lifted.colors.Muted, adjustLightness(gruvboxDark.Muted, 21));
    EXPECT_EQ(lifted.colors.themeName, L"gruvbox");

    // Out-of-range steps are clamped: 9 behaves like 3, -9 like -3.
    EXPECT_EQ(describe(applyBrightness(gruvboxDark, 9, 9).colors), describe(lifted.colors));
    EXPECT_EQ(describe(applyBrightness(gruvboxDark, -9, 0).colors), describe(applyBrightness(gruvboxDark, -3, 0).colors));

    // Dark text lifted 21 points on the light background: ratio about 2.06.
    const ThemeColors gruvboxLight = palette(L"gruvbox", true);
    // When the contrast is too low the whole original palette comes back, not just the original
    // foreground. The limit lies between this ratio of 2.06 and the 2.95 accepted above.
    BrightnessResult tooClose = applyBrightness(gruvboxLight, 3, 0);
    EXPECT_TRUE(tooClose.contrastFallback);
    EXPECT_EQ(describe(tooClose.colors), describe(gruvboxLight));

    BrightnessResult none = applyBrightness(gruvboxLight, 0, 0);
    EXPECT_FALSE(none.contrastFallback);
    EXPECT_EQ(describe(none.colors), describe(gruvboxLight));
}

TEST(Palette, NamesVariantsAndChannelOrder) {
    const ThemeColors dark = palette(L"gruvbox", false);
    EXPECT_EQ(dark.themeName, L"gruvbox");
    EXPECT_EQ(dark.Background, RGB(0x28, 0x28, 0x28));
    // The background has three equal channels and would pass with red and blue swapped; this
    // colour would not.
    EXPECT_EQ(dark.Foreground, RGB(0xEB, 0xDB, 0xB2));
    EXPECT_EQ(palette(L"solarized", true).Muted, RGB(0x93, 0xA1, 0xA1));
    EXPECT_EQ(palette(L"everforest", true).Heading, RGB(0xDF, 0x69, 0xBA));

    const ThemeColors basic = palette(L"basic", false);
    EXPECT_EQ(basic.themeName, L"basic");
    EXPECT_EQ(basic.Accent4, RGB(0xE0, 0x80, 0x09));
    // The basic theme has no light variant, and unknown names lead to it in either mode.
    EXPECT_EQ(describe(palette(L"basic", true)), describe(basic));
    // Names are compared exactly: only lower case names a palette.
    EXPECT_EQ(describe(palette(L"Gruvbox", false)), describe(basic));
    EXPECT_EQ(describe(palette(L"", true)), describe(basic));
}

TEST(IsLightHour, HourRules) {
    // The light hour is the first light one and the dark hour the first dark one. If light starts
    // later than dark, the light span runs over midnight: with 22 and 6, the hours 23 and 5 are
    // light and 6 is dark. Equal hours mean light all day.
    const struct {
        int light, dark;
        const char* hours;  // 'L' or '-' for the hours 0...23
    } cases[] = {
        {6, 18, "------LLLLLLLLLLLL------"},
        {22, 6, "LLLLLL----------------LL"},
        {7, 7, "LLLLLLLLLLLLLLLLLLLLLLLL"},
        {0, 0, "LLLLLLLLLLLLLLLLLLLLLLLL"},
        {-5, 30, "LLLLLLLLLLLLLLLLLLLLLLL-"},  // clamped to 0 and 23
        {30, -5, "-----------------------L"},  // clamped to 23 and 0
    };
    for (const auto& c : cases) {
        std::string hours;
        // One character per hour, so that a mismatch shows the whole day and not just one hour.
        for (int h = 0; h < 24; ++h) hours += isLightHour(c.light, c.dark, h) ? 'L' : '-';
        EXPECT_EQ(hours, c.hours) << c.light << "/" << c.dark;
    }
}

TEST_F(ThemeSettings, IsLightByTimeReadsHoursAndClock) {
    // The remark after the semicolon must not spoil the number: the value has to be read as 22.
    write("[Theme]\nLightStartHour=22 ; late\nDarkStartHour=6\n");
    const struct {
        int hour;
        bool light;
    } cases[] = {{22, true}, {23, true}, {0, true}, {5, true}, {6, false}, {12, false}, {21, false}};
    for (const auto& c : cases) {
        setHour(c.hour);
        EXPECT_EQ(isLightByTime(path()), c.light) << c.hour;
    }
    // Without settings the defaults apply: 5 is still dark, 6 is light and 18 is dark again.
    write("");
    setHour(5);
    EXPECT_FALSE(isLightByTime(path()));
    setHour(6);
    EXPECT_TRUE(isLightByTime(path()));
    setHour(18);
    EXPECT_FALSE(isLightByTime(path()));
}

TEST_F(ThemeSettings, ResolveThemeFromSettings) {
    const ThemeColors basic = palette(L"basic", false);
    // The custom theme starts from the basic palette, and a key that is missing or not a valid
    // colour keeps the basic value. Thus "#12345", the eight-digit Green and the empty Yellow in
    // the rows below change nothing.
    ThemeColors custom = basic;
    custom.themeName = L"custom";
    custom.Background = hex(0x102030);
    ThemeColors customTwo = custom;
    customTwo.Heading = hex(0xABCDEF);
    customTwo.Muted = hex(0x0000FF);

    // Theme names match in any letter case here, although palette itself compares exactly. A mode
    // other than "light" gives the dark variant, and an unknown name gives basic whatever the
    // mode.
    const struct {
        const char* settings;
        ThemeColors expected;
    } cases[] = {
        {"", basic},
        {"[Theme]\nName=solarized\nMode=light\n", palette(L"solarized", true)},
        {"[Theme]\nName=solarized\nMode=Light\n", palette(L"solarized", true)},
        {"[theme]\nname = EverForest ; my favourite\nmode= light  ;day\n", palette(L"everforest", true)},
        {"[Theme]\nName=gruvbox\nMode=bright\n", palette(L"gruvbox", false)},
        {"[Theme]\nName=gruvbox\n", palette(L"gruvbox", false)},
        {"[Theme]\nName=nord\nMode=light\n", basic},
        {"[Theme]\nName=custom\nBackground=#102030\nForeground=#12345\n", custom},
        {"[Theme]\nName=custom\nMode=light\nBackground=102030 ; mine\nHeading=abcdef\nMuted=\"#0000ff\"\n"
         "Green=#00FF00FF\nYellow=\n",
         customTwo},
        {"[Theme]\nName=gruvbox\nFontBrightness=0\nBackgroundBrightness=0\n", palette(L"gruvbox", false)},
        {"[Theme]\nName=gruvbox\nFontBrightness=9\nBackgroundBrightness=9\n",
         applyBrightness(palette(L"gruvbox", false), 3, 3).colors},
    };
    for (const auto& c : cases) {
        write(c.settings);
        EXPECT_EQ(describe(resolveTheme(path())), describe(c.expected)) << c.settings;
        EXPECT_FALSE(themeContrastFallback()) << c.settings;
    }
}

TEST_F(ThemeSettings, ResolveThemeBrightnessLiftsAndContrastGuardSetsFlag) {
    write("[Theme]\nName=gruvbox\nFontBrightness=3\nBackgroundBrightness=3\n");
    ThemeColors lifted = resolveTheme(path());
    EXPECT_FALSE(themeContrastFallback());
    EXPECT_EQ(describe(lifted.Background), "#4E4E4E");
    EXPECT_EQ(describe(lifted.Foreground), "#FFFFFF");

    // Text darkened, background lifted on the basic palette: too close.
    write("[Theme]\nFontBrightness=-3\nBackgroundBrightness=3\n");
    // The fallback palette is returned under its own name, so only the flag on the next line tells
    // that the brightness settings were dropped.
    EXPECT_EQ(describe(resolveTheme(path())), describe(palette(L"basic", false)));
    EXPECT_TRUE(themeContrastFallback());

    // The next resolve starts with a cleared flag, also for system colours.
    write("[Settings]\nNoColors=1\n[Theme]\nFontBrightness=-3\nBackgroundBrightness=3\n");
    EXPECT_EQ(resolveTheme(path()).themeName, L"system");
    EXPECT_FALSE(themeContrastFallback());
}

TEST_F(ThemeSettings, ResolveThemeNoColorsGivesSystemColours) {
    // NoColors stands in another section and overrides both the name and the mode of the theme.
    write("[Settings]\nNoColors=1\n[Theme]\nName=gruvbox\nMode=light\n");
    const ThemeColors colors = resolveTheme(path());
    EXPECT_EQ(colors.themeName, L"system");
    EXPECT_EQ(colors.Background, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(describe(colors), describe(systemColors()));
}

TEST_F(ThemeSettings, ResolveThemeFollowsTheClock) {
    // With TimeBasedMode the clock decides and Mode is ignored: at 23 the light variant is
    // expected despite Mode=dark.
    write("[Theme]\nName=gruvbox\nMode=dark\nTimeBasedMode=1\nLightStartHour=22\nDarkStartHour=6\n");
    setHour(23);
    EXPECT_EQ(describe(resolveTheme(path())), describe(palette(L"gruvbox", true)));
    setHour(12);
    EXPECT_EQ(describe(resolveTheme(path())), describe(palette(L"gruvbox", false)));

    write("[Theme]\nName=solarized\nMode=dark\nTimeBasedMode=1\nLightStartHour=9\nDarkStartHour=9\n");
    setHour(3);
    EXPECT_EQ(describe(resolveTheme(path())), describe(palette(L"solarized", true)));

    // The mode has no effect on the custom theme.
    write("[Theme]\nName=custom\nTimeBasedMode=1\nBackground=#102030\n");
    setHour(12);
    EXPECT_EQ(describe(resolveTheme(path()).Background), "#102030");
}

TEST_F(ThemeSettings, ListerThemeChoices) {
    // The light flag comes from the caller, not from the file. An absent name falls back to
    // gruvbox, not to basic as in resolveTheme, and so do "basic" and "custom", which are not
    // accepted here.
    const struct {
        const char* settings;
        bool light;
        ThemeColors expected;
    } cases[] = {
        {"", false, palette(L"gruvbox", false)},
        {"", true, palette(L"gruvbox", true)},
        {"[lister]\nTheme=basic\n", true, palette(L"gruvbox", true)},
        {"[lister]\nTheme=custom\n", false, palette(L"gruvbox", false)},
        {"[lister]\nTheme=Solarized ; comment\n", false, palette(L"solarized", false)},
        {"[Lister]\ntheme=EVERFOREST\n", true, palette(L"everforest", true)},
        // The file-system plug-in's theme settings do not apply here.
        {"[lister]\nTheme=solarized\n[Theme]\nName=basic\nMode=light\nFontBrightness=3\nTimeBasedMode=1\n", false,
         palette(L"solarized", false)},
    };
    for (const auto& c : cases) {
        write(c.settings);
        EXPECT_EQ(describe(listerTheme(path(), c.light)), describe(c.expected)) << c.settings;
    }
    // NoColors is the one setting shared with resolveTheme, and it wins over the theme name here
    // too.
    write("[Settings]\nNoColors=1\n[lister]\nTheme=solarized\n");
    EXPECT_EQ(describe(listerTheme(path(), true)), describe(systemColors()));
}

TEST(EditorFontPath, AbsoluteOrBesideTheSettingsFile) {
    // A relative value is put behind the folder of the settings file as it stands: ".." is not
    // resolved and forward slashes are kept. A value with a drive letter, even the drive-relative
    // "d:mono.ttf", or a UNC path is returned unchanged. An empty value stays empty instead of
    // becoming the folder itself.
    const struct {
        std::wstring settings, value, expected;
    } cases[] = {
        {L"Z:\\p\\Tindral.ini", L"mono.ttf", L"Z:\\p\\mono.ttf"},
        {L"Z:\\p\\Tindral.ini", L"fonts\\mono.ttf", L"Z:\\p\\fonts\\mono.ttf"},
        {L"Z:\\p\\Tindral.ini", L"..\\mono.ttf", L"Z:\\p\\..\\mono.ttf"},
        {L"Z:\\p\\Tindral.ini", L"C:\\Fonts\\mono.ttf", L"C:\\Fonts\\mono.ttf"},
        {L"Z:\\p\\Tindral.ini", L"d:mono.ttf", L"d:mono.ttf"},
        {L"Z:\\p\\Tindral.ini", L"\\\\server\\share\\mono.ttf", L"\\\\server\\share\\mono.ttf"},
        {L"Z:/p/Tindral.ini", L"mono.ttf", L"Z:/p/mono.ttf"},
        {L"Z:\\p\\Tindral.ini", L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(editorFontPath(c.settings, c.value), c.expected) << toUtf8(c.value);
}

// loadEditorFont keeps its first result for the whole process, so the fixture clears it on both
// sides of each test; otherwise the outcome would depend on the order of the tests.
class EditorFont : public ThemeSettings {
protected:
    void SetUp() override { resetEditorFontForTesting(); }
    void TearDown() override {
        resetEditorFontForTesting();
        // Windows removes a font only when the path and flags match those it was added with. This
        // runs before the fixture's members are destroyed, so the font is released while its
        // folder still exists.
        if (!addedFont.empty()) RemoveFontResourceExW(addedFont.c_str(), FR_PRIVATE, nullptr);
        // Overriding TearDown replaces the base version, so the clock is restored only through
        // this explicit call.
        ThemeSettings::TearDown();
    }
    // Copies an installed TrueType font to fonts\mono.ttf beside the settings
    // file; false when the machine has none.
    bool copyRealFont() {
        // Only this one path is tried, so a machine with other TrueType fonts but without this
        // file skips the tests too.
        auto bytes = readFileBytes(linuxToWine("/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"));
        if (!bytes) return false;
        addedFont = dir.file(L"fonts\\mono.ttf");
        return dir.writeBytes(L"fonts\\mono.ttf", *bytes);
    }

    std::wstring addedFont;
};

TEST_F(EditorFont, NoFontThatLoadsGivesTheDefaultFace) {
    // A face name alone is not enough: in these rows MonoFont is absent, empty, names a missing
    // file or names a file that is no font, and the configured name must not be returned.
    const char* settings[] = {
        "",
        "[lister]\nMonoFontName=Liberation Mono\n",
        "[lister]\nMonoFont=missing.ttf\nMonoFontName=Liberation Mono\n",
        "[lister]\nMonoFont= ; nothing\nMonoFontName=Liberation Mono\n",
        "[lister]\nMonoFont=broken.ttf\nMonoFontName=Liberation Mono\n",
    };
    ASSERT_TRUE(dir.writeText(L"broken.ttf", std::string("not a font at all")));
    for (const char* s : settings) {
        // Without this the empty result of the first row would be kept, and the other rows would
        // pass without being examined.
        resetEditorFontForTesting();
        write(s);
        EXPECT_EQ(loadEditorFont(path()), L"") << s;
    }
}

TEST_F(EditorFont, RelativeFontFileLoadsAndGivesItsName) {
    if (!copyRealFont()) GTEST_SKIP() << "no TrueType font installed on this machine";
    write("[lister]\nMonoFont=fonts\\mono.ttf ; shipped\nMonoFontName= Liberation Mono ; face\n");
    EXPECT_EQ(loadEditorFont(path()), L"Liberation Mono");

    // Kept for the process: a later call reads nothing.
    write("");
    EXPECT_EQ(loadEditorFont(path()), L"Liberation Mono");
    // Not even another settings path leads to a new read; the file named here was never written.
    EXPECT_EQ(loadEditorFont(dir.file(L"elsewhere.ini")), L"Liberation Mono");
}

TEST_F(EditorFont, LoadedFontWithoutNameGivesEmpty) {
    if (!copyRealFont()) GTEST_SKIP() << "no TrueType font installed on this machine";
    write("[lister]\nMonoFont=fonts\\mono.ttf\n");
    // The name comes only from MonoFontName; it is not taken from the font file, even when that
    // loads.
    EXPECT_EQ(loadEditorFont(path()), L"");
}

TEST_F(EditorFont, FirstResultIsKeptEvenWhenEmpty) {
    if (!copyRealFont()) GTEST_SKIP() << "no TrueType font installed on this machine";
    write("[lister]\nMonoFontName=Liberation Mono\n");
    // This failed attempt already fixes the result. The valid settings written next take effect
    // only after the reset.
    EXPECT_EQ(loadEditorFont(path()), L"");
    write("[lister]\nMonoFont=" + toUtf8(addedFont) + "\nMonoFontName=Liberation Mono\n");
    EXPECT_EQ(loadEditorFont(path()), L"");
    resetEditorFontForTesting();
    EXPECT_EQ(loadEditorFont(path()), L"Liberation Mono");  // absolute path loads
}
