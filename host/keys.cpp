/*
 * Turns key names from commands into a Key and builds from it what a simulated press needs.
 * parseKey strips the modifier prefixes and looks up the rest; keyPressInputs then gives a list of
 * input events, while keyDownParameter and keyUpParameter give the lParam for key messages.
 * Nothing here sends a key itself.
 */
#include "host/keys.h"

#include <cwctype>

#include "host/commands.h"
#include "host/output.h"
#include "host/script_syntax.h"

bool parseKey(const std::wstring& text, Key& key) {
    static const struct {
        const wchar_t* name;
        UINT virtualKey;
        bool extended;
    } names[] = {{L"escape", VK_ESCAPE, false}, {L"esc", VK_ESCAPE, false},   {L"enter", VK_RETURN, false},
                 {L"return", VK_RETURN, false}, {L"tab", VK_TAB, false},       {L"space", VK_SPACE, false},
                 {L"backspace", VK_BACK, false}, {L"delete", VK_DELETE, true}, {L"insert", VK_INSERT, true},
                 {L"home", VK_HOME, true},       {L"end", VK_END, true},       {L"left", VK_LEFT, true},
                 {L"right", VK_RIGHT, true},     {L"up", VK_UP, true},         {L"down", VK_DOWN, true},
                 {L"pageup", VK_PRIOR, true},    {L"pagedown", VK_NEXT, true}, {L"pause", VK_PAUSE, false},
                 {L"shift", VK_SHIFT, false},    {L"ctrl", VK_CONTROL, false}, {L"alt", VK_MENU, false}};
    std::wstring rest = text;
    for (;;) {
        // Prefixes may come in any order and are cut off one by one: "ctrl+shift+v" becomes
        // "shift+v", then "v". Flags are set but not cleared, so the caller must pass a fresh Key;
        // after a failure it may hold some modifiers.
        if (rest.rfind(L"ctrl+", 0) == 0) key.control = true, rest.erase(0, 5);
        else if (rest.rfind(L"shift+", 0) == 0) key.shift = true, rest.erase(0, 6);
        else if (rest.rfind(L"alt+", 0) == 0) key.alt = true, rest.erase(0, 4);
        else if (rest.rfind(L"altgr+", 0) == 0) key.control = key.alt = true, rest.erase(0, 6);
        else if (rest.rfind(L"win+", 0) == 0) key.win = true, rest.erase(0, 4);
        else break;
    }
    for (const auto& entry : names) {
        if (rest == entry.name) {
            key.virtualKey = entry.virtualKey;
            key.extended = entry.extended;
            return true;
        }
    }
    // The virtual key codes of letters and digits are their ASCII codes, letters as capitals: "v"
    // gives 0x56.
    if (rest.size() == 1 && iswalnum(rest[0]) && rest[0] < 128) {
        key.virtualKey = towupper(rest[0]);
        return true;
    }
    if (rest.size() >= 2 && rest[0] == L'f') {
        long long number = 0;
        if (parseInteger(rest.substr(1), number) && number >= 1 && number <= 24) {
            // VK_F1 is 0x70, so "f3" gives 0x72. A lone "f" was already taken as the letter above.
            key.virtualKey = VK_F1 + static_cast<UINT>(number) - 1;
            return true;
        }
    }
    printError("unknown key " + escapeForOutput(text));
    return false;
}

INPUT keyboardInput(UINT virtualKey, bool up, bool extended) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(virtualKey);
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

std::vector<INPUT> keyPressInputs(const Key& key) {
    std::vector<UINT> modifiers;
    if (key.control) modifiers.push_back(VK_CONTROL);
    if (key.shift) modifiers.push_back(VK_SHIFT);
    if (key.alt) modifiers.push_back(VK_MENU);
    if (key.win) modifiers.push_back(VK_LWIN);
    std::vector<INPUT> inputs;
    // For ctrl+shift+v the list is ctrl down, shift down, v down, v up, shift up, ctrl up.
    for (UINT modifier : modifiers) inputs.push_back(keyboardInput(modifier, false));
    inputs.push_back(keyboardInput(key.virtualKey, false, key.extended));
    inputs.push_back(keyboardInput(key.virtualKey, true, key.extended));
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) inputs.push_back(keyboardInput(*it, true));
    return inputs;
}

LPARAM keyDownParameter(const Key& key) {
    const UINT scanCode = MapVirtualKeyW(key.virtualKey, MAPVK_VK_TO_VSC);
    // Bits 0 to 15 are the repeat count, 16 to 23 the scan code, 24 the extended flag: escape,
    // scan code 1, gives 0x00010001.
    return 1 | (static_cast<LPARAM>(scanCode) << 16) | (key.extended ? (1 << 24) : 0);
}

LPARAM keyUpParameter(const Key& key) {
    // Bit 30 says the key was down before, bit 31 that it is being released: escape gives
    // 0xC0010001.
    return keyDownParameter(key) | (1 << 30) | (static_cast<LPARAM>(1) << 31);
}
