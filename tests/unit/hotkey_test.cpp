// The popup hotkey: the grammar of the setting, and the registration with
// its status line against the real hotkeys of the session.
#include "wfx/shell/hotkey.h"

#include "unit/plugin_folder_fixture.h"
#include "shared/win_handles.h"
#include "support/scoped_fake.h"
#include "wfx/shell/hotkey_grammar.h"
#include "wfx/shell/toast.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr UINT ctrlShift = MOD_CONTROL | MOD_SHIFT;

TEST(CleanHotkeySetting, CutsTheCommentAndTrailingWhiteSpace) {
    // The value is cut at the first semicolon and then trimmed at the end, in that order:
    // "SHIFT+CTRL+v ; my key" first leaves a trailing space, which the trimming removes. Spaces
    // inside, as in "Ctrl + V", stay.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"Ctrl+Shift+V", L"Ctrl+Shift+V"},
        {L"SHIFT+CTRL+v ; my key", L"SHIFT+CTRL+v"},
        {L"Ctrl+V\t\r\n\v\f ", L"Ctrl+V"},
        {L"; only a comment", L""},
        {L"", L""},
        {L"Ctrl + V;x;y", L"Ctrl + V"},
    };
    for (const auto& [value, cleaned] : cases) EXPECT_EQ(cleanHotkeySetting(value), cleaned) << toUtf8(value);
}

TEST(ParseHotkey, EnglishAndGermanWordsModifiersInAnyOrderAndTheKeys) {
    struct Case {
        const wchar_t* text;
        std::optional<HotkeyChord> chord;
    };
    const auto chord = [](UINT modifiers, UINT key) { return std::optional<HotkeyChord>(HotkeyChord{modifiers, key}); };
    // A chord is one or more modifiers followed by exactly one key. Repeated modifiers simply
    // merge. After an F the leading digits count and what follows them is ignored, so "F1X" is F1
    // and "F09" is F9, while a lone "F" is the letter. Numbers outside 1 to 24 fail, and the very
    // long one must not wrap around into that range.
    const Case cases[] = {
        {L"Ctrl+Shift+V", chord(ctrlShift, 'V')},
        {L"strg + umschalt + v", chord(ctrlShift, 'V')},
        {L"SHIFT+CTRL+v", chord(ctrlShift, 'V')},
        {L"Control+Ctrl+Strg+Alt+Win+Shift+Umschalt+0", chord(MOD_CONTROL | MOD_ALT | MOD_WIN | MOD_SHIFT, '0')},
        {L"ctrl\t+\tz", chord(MOD_CONTROL, 'Z')},
        {L"Alt+F1X", chord(MOD_ALT, VK_F1)},
        {L"Alt+F24", chord(MOD_ALT, VK_F24)},
        {L"Alt+F09", chord(MOD_ALT, VK_F9)},
        {L"Alt+F", chord(MOD_ALT, 'F')},
        {L"Win+Pause", chord(MOD_WIN, VK_PAUSE)},
        {L"Ctrl+Insert", chord(MOD_CONTROL, VK_INSERT)},
        {L"Ctrl+Ins", chord(MOD_CONTROL, VK_INSERT)},
        {L"Strg+Einfg", chord(MOD_CONTROL, VK_INSERT)},
        {L"Ctrl+Space", chord(MOD_CONTROL, VK_SPACE)},
        {L"Strg+Leertaste", chord(MOD_CONTROL, VK_SPACE)},
        {L"Ctrl+Home", chord(MOD_CONTROL, VK_HOME)},
        {L"Strg+Pos1", chord(MOD_CONTROL, VK_HOME)},
        {L"Ctrl+End", chord(MOD_CONTROL, VK_END)},
        {L"Strg+Ende", chord(MOD_CONTROL, VK_END)},
        // not understood
        {L"V", std::nullopt},
        {L"Ctrl+", std::nullopt},
        {L"Ctrl++V", std::nullopt},
        {L"+V", std::nullopt},
        {L"Ctrl+Alt+F25", std::nullopt},
        {L"Ctrl+F0", std::nullopt},
        {L"Ctrl+F99999999999999999999", std::nullopt},
        {L"Ctrl+\u00C4", std::nullopt},
        {L"Ctrl+\u00E4", std::nullopt},
        {L"Ctrl+Esc", std::nullopt},
        {L"Ctrl+Foo", std::nullopt},
        {L"Ctrl+VV", std::nullopt},
        {L"Meta+V", std::nullopt},
        {L"V+Ctrl", std::nullopt},
        {L"off", std::nullopt},
        {L"Pause", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<HotkeyChord> parsed = parseHotkey(c.text);
        // This has to be fatal: the lines below read both chords, which is only allowed when both
        // hold a value.
        ASSERT_EQ(parsed.has_value(), c.chord.has_value()) << toUtf8(c.text);
        if (!parsed) continue;
        EXPECT_EQ(parsed->modifiers, c.chord->modifiers) << toUtf8(c.text);
        EXPECT_EQ(parsed->key, c.chord->key) << toUtf8(c.text);
    }
}

// A hotkey window of the test's own on which setUpPopupHotkey registers;
// whatever it registered goes again at the end of the test.
class PopupHotkeyTest : public PluginFolderFixture {
protected:
    void SetUp() override {
        PluginFolderFixture::SetUp();
        // A message-only window is never shown but can own a hotkey and receive its WM_HOTKEY
        // messages in this thread's queue.
        owner.reset(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
        ASSERT_TRUE(owner);
    }
    void TearDown() override {
        // The window still exists here, because owner is destroyed after TearDown. If nothing was
        // registered, the call just fails without effect.
        UnregisterHotKey(owner.get(), popupHotkeyId);
        PluginFolderFixture::TearDown();
    }
    // Whether the chord is free: this thread can register it for a moment.
    static bool chordIsFree(UINT modifiers, UINT key) {
        // Windows refuses a chord that is already registered, also when this process holds it.
        // That is how the tests see whether setUpPopupHotkey really took it.
        if (!RegisterHotKey(nullptr, 0x7001, modifiers, key)) return false;
        UnregisterHotKey(nullptr, 0x7001);
        return true;
    }
    UniqueWindow owner;
};

TEST_F(PopupHotkeyTest, StatusOfEachSettingAndWhatItRegisters) {
    struct Case {
        const char* setting;  // the [hotkey] section's Popup line, or nothing
        HotkeyState state;
        std::wstring text;
        std::wstring status;
        bool registers;  // Ctrl+Shift+F13 is taken afterwards
    };
    // An empty value, or one holding only a comment, means Off. The word "off" has no special
    // meaning: it is parsed as a chord and fails, as does F13 without a modifier. The text keeps
    // the user's spelling after cleaning, and the status line is built from it.
    const Case cases[] = {
        {"", HotkeyState::Off, L"", L"off", false},
        {"Popup=", HotkeyState::Off, L"", L"off", false},
        {"Popup=; switched off for now", HotkeyState::Off, L"", L"off", false},
        {"Popup=off", HotkeyState::Invalid, L"off", L"off - not understood", false},
        {"Popup=F13", HotkeyState::Invalid, L"F13", L"F13 - not understood", false},
        {"Popup=Ctrl+Shift+F13", HotkeyState::Active, L"Ctrl+Shift+F13", L"Ctrl+Shift+F13 - active", true},
        {"Popup=umschalt+STRG + f13 ; my key", HotkeyState::Active, L"umschalt+STRG + f13",
         L"umschalt+STRG + f13 - active", true},
    };
    for (const Case& c : cases) {
        writeSettings(std::string("[hotkey]\r\n") + c.setting + "\r\n");
        // If some other program held the chord beforehand, the check after the set-up could not
        // tell who had taken it.
        ASSERT_TRUE(chordIsFree(ctrlShift, VK_F13)) << c.setting;
        setUpPopupHotkey(owner.get());
        const PopupHotkey& hotkey = popupHotkey();
        EXPECT_EQ(hotkey.state, c.state) << c.setting;
        EXPECT_EQ(hotkey.text, c.text) << c.setting;
        EXPECT_EQ(hotkey.status, c.status) << c.setting;
        EXPECT_EQ(!chordIsFree(ctrlShift, VK_F13), c.registers) << c.setting;
        // The chord is given back before the next row, whose first assertion needs it to be free.
        UnregisterHotKey(owner.get(), popupHotkeyId);
    }
}

TEST_F(PopupHotkeyTest, TheRegisteredHotkeyReachesTheWindowOncePerPress) {
    writeSettings("[hotkey]\r\nPopup=Ctrl+Shift+F14\r\n");
    setUpPopupHotkey(owner.get());
    ASSERT_EQ(popupHotkey().state, HotkeyState::Active);
    INPUT keys[6] = {};
    const WORD order[] = {VK_CONTROL, VK_SHIFT, VK_F14};
    // The array is filled from both ends: i = 0 sets Ctrl down at 0 and Ctrl up at 5, i = 2 sets
    // F14 down at 2 and F14 up at 3. The keys are thus released in reverse order and no modifier
    // stays pressed in the session.
    for (int i = 0; i < 3; ++i) {
        keys[i].type = keys[5 - i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = keys[5 - i].ki.wVk = order[i];
        keys[5 - i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    ASSERT_EQ(SendInput(6, keys, sizeof(INPUT)), 6u);
    MSG message{};
    int hotkeys = 0;
    // The injected keys arrive with a delay, so the loop polls for up to three seconds and stops
    // at the first message.
    const ULONGLONG end = GetTickCount64() + 3000;
    while (GetTickCount64() < end && hotkeys == 0) {
        // Emptying the queue instead of taking one message lets a second one that is already
        // waiting raise the count above 1.
        while (PeekMessageW(&message, owner.get(), WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) {
            EXPECT_EQ(message.wParam, static_cast<WPARAM>(popupHotkeyId));
            // The high word of lParam carries the virtual key and the low word the modifiers; the
            // mask below looks only at Ctrl and Shift.
            EXPECT_EQ(HIWORD(message.lParam), VK_F14);
            EXPECT_EQ(LOWORD(message.lParam) & ctrlShift, ctrlShift);
            ++hotkeys;
        }
        Sleep(10);
    }
    EXPECT_EQ(hotkeys, 1);
}

TEST_F(PopupHotkeyTest, AChordHeldByAnotherProgramIsBusyAndAnnouncedOnlyWithNotificationsOn) {
    // This thread holds the chord as some other program would; no Lookout
    // window of another process exists.
    ASSERT_TRUE(RegisterHotKey(nullptr, 0x7002, ctrlShift, VK_F15));
    // Declared after the registration succeeded, this frees the chord even when a later fatal
    // assertion ends the test early.
    const ScopeExit release([] { UnregisterHotKey(nullptr, 0x7002); });
    const ScopeExit hideToast([] {
        if (toast().window) ShowWindow(toast().window, SW_HIDE);
    });

    writeSettings("[hotkey]\r\nPopup=Ctrl+Shift+F15\r\n");
    setUpPopupHotkey(owner.get());
    EXPECT_EQ(popupHotkey().state, HotkeyState::Busy);
    EXPECT_EQ(popupHotkey().status, L"Ctrl+Shift+F15 - already used by another program");
    EXPECT_EQ(toast().window, nullptr) << "notifications are off by default: no toast window at all";

    writeSettings("[hotkey]\r\nPopup=Ctrl+Shift+F15\r\n[notifications]\r\nEnabled=1\r\n");
    // The first call found the chord busy and registered nothing, so a second call needs no
    // clean-up in between.
    setUpPopupHotkey(owner.get());
    EXPECT_EQ(popupHotkey().state, HotkeyState::Busy);
    ASSERT_NE(toast().window, nullptr);
    EXPECT_TRUE(IsWindowVisible(toast().window));
    EXPECT_EQ(toast().text, L"Ctrl+Shift+F15 - already used by another program");
    EXPECT_EQ(toast().source, L"Tindral");
    EXPECT_FALSE(toast().showsImage);
}

TEST_F(PopupHotkeyTest, StatusTextsFollowTheLanguageFile) {
    // The placeholder stands twice in the text, to show that each occurrence is replaced.
    // HotkeyBusy is left out for the fallback check at the end.
    writeFile(L"Tindral.lng", L"[deu]\nHotkeyActive=Taste {k} aktiv ({k})\n");
    writeSettings("[Settings]\r\nLanguage=deu\r\n[hotkey]\r\nPopup=Strg+Umschalt+F16\r\n");
    // The table has to be loaded before the set-up, because the status text is composed during
    // that call.
    languageTable() = readLanguageTable(folder(), L"Tindral", settingsFilePath(), KeptSections::All);
    setUpPopupHotkey(owner.get());
    EXPECT_EQ(popupHotkey().status, L"Taste Strg+Umschalt+F16 aktiv (Strg+Umschalt+F16)");
    EXPECT_EQ(hotkeyStatusText(HotkeyState::Busy, L"X"), L"X - already used by another program")
        << "a key missing from the language file falls back to English";
}

}  // namespace
