// Keys as the stand-in's scripts name them, and the modifiers a key press
// holds in the thread's keyboard state while the plug-in handles it.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>

struct Key {
    UINT virtualKey = 0;
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool extended = false;
};

// "ctrl+e", "shift+end", "escape", "a", "f3", "altgr+e": modifiers ctrl,
// shift and alt (altgr is ctrl+alt, as Windows reports that key), then one
// key name or a single letter or digit. Prints an error and returns false
// for anything else.
bool parseKey(const std::wstring& text, Key& key);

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
