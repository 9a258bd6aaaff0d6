// Keys as the stand-in's commands name them ("ctrl+shift+v", "escape", "f3"),
// and the modifiers a key press holds in the thread's keyboard state while
// the plug-in handles it.
#pragma once
#include <windows.h>

#include <cstring>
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

// The lParam of the key's WM_KEYDOWN and WM_KEYUP.
LPARAM keyDownParameter(const Key& key);
LPARAM keyUpParameter(const Key& key);

// Holds the modifiers in the thread's keyboard state, which GetKeyState
// reads, while it lives.
class HeldModifiers {
public:
    explicit HeldModifiers(const Key& key) {
        GetKeyboardState(saved_);
        BYTE state[256];
        memcpy(state, saved_, sizeof state);
        state[VK_CONTROL] = state[VK_LCONTROL] = key.control ? 0x80 : 0;
        state[VK_SHIFT] = state[VK_LSHIFT] = key.shift ? 0x80 : 0;
        state[VK_MENU] = state[VK_RMENU] = key.alt ? 0x80 : 0;
        SetKeyboardState(state);
    }
    ~HeldModifiers() { SetKeyboardState(saved_); }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
    BYTE saved_[256] = {};
};
