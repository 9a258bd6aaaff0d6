// Keys as the stand-in's commands name them ("ctrl+shift+v", "escape", "f3").
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct Key {
    UINT virtualKey = 0;
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool win = false;
    bool extended = false;
};

// "ctrl+e", "shift+end", "escape", "a", "f3", "altgr+e": modifiers ctrl,
// shift, alt and win (altgr is ctrl+alt, as Windows reports that key), then
// one key name, f1...f24, or a single letter or digit. Prints an error and
// returns false for anything else.
bool parseKey(const std::wstring& text, Key& key);

// The key pressed and released as input events: the modifiers down, the key
// down and up, the modifiers up in reverse order.
std::vector<INPUT> keyPressInputs(const Key& key);

// One key-down or key-up event of the keyboard.
INPUT keyboardInput(UINT virtualKey, bool up, bool extended = false);
