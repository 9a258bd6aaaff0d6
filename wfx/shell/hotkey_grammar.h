// The popup hotkey as the settings file writes it: the value without its
// comment, and the grammar of one or more modifier words and one key, in
// English or German words ("Ctrl+Shift+V", "Strg + Umschalt + V").
#pragma once
#include <windows.h>

#include <optional>
#include <string>

// A key with its modifiers, as RegisterHotKey takes them.
struct HotkeyChord {
    UINT modifiers = 0;  // MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN combined
    UINT key = 0;        // the virtual-key code
};

// The value as the user meant it: cut at its first ';' and without the
// white space (iswspace) at its end. This is the text the status shows.
std::wstring cleanHotkeySetting(const std::wstring& value);

// The chord a cleaned value names. Blanks and tabs are ignored and case does
// not matter; the pieces between '+' are modifier words (any order, repeats
// allowed) and the last piece is the key: one digit or letter, F1...F24 (a
// number read up to its first non-digit, so F1X is F1) or a key word.
// Nothing when the value does not follow the grammar or names no modifier.
std::optional<HotkeyChord> parseHotkey(const std::wstring& hotkeyText);
