// The keyboard input of one auto-paste: the modifiers the user still holds
// released first, so that the target sees Ctrl+V and not Ctrl+Shift+V or a
// Windows-key chord, then Ctrl+V.
#pragma once
#include <windows.h>

#include <vector>

// The modifiers released before the paste, in the order they are released.
constexpr int modifiersReleasedBeforePaste[] = {VK_LWIN, VK_RWIN, VK_MENU, VK_SHIFT};

// A key-up for each of modifiersReleasedBeforePaste that `isHeld` reports
// held, then Ctrl down, V down, V up, Ctrl up; keyboard events with scan code
// 0, time 0 and no extra information.
template <typename IsHeld>
std::vector<INPUT> pasteKeySequence(IsHeld isHeld);

// --- implementation ---

inline INPUT keyEvent(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

template <typename IsHeld>
std::vector<INPUT> pasteKeySequence(IsHeld isHeld) {
    std::vector<INPUT> inputs;
    for (int key : modifiersReleasedBeforePaste)
        if (isHeld(key)) inputs.push_back(keyEvent(static_cast<WORD>(key), true));
    inputs.push_back(keyEvent(VK_CONTROL, false));
    inputs.push_back(keyEvent('V', false));
    inputs.push_back(keyEvent('V', true));
    inputs.push_back(keyEvent(VK_CONTROL, true));
    return inputs;
}
