// The system-wide popup hotkey: read from [hotkey] Popup, registered once on
// Lookout's window at start-up, and the one-line status the overview shows.
#pragma once
#include <windows.h>

#include <string>

constexpr int popupHotkeyId = 23553;  // WM_HOTKEY with this id opens the popup

enum class HotkeyState { Off, Invalid, Active, OtherInstance, Busy };

struct PopupHotkey {
    std::wstring text;    // the setting as the user wrote it, cleaned (hotkeyText)
    std::wstring status;  // the status line (hotkeyStatus)
    HotkeyState state = HotkeyState::Off;
};
// The hotkey of this process; empty until set up.
const PopupHotkey& popupHotkey();

// The status line of a state, translated, "{k}" filled with the hotkey text.
std::wstring hotkeyStatusText(HotkeyState state, const std::wstring& hotkeyText);

// Whether a Lookout window of another process exists: another running
// instance of the file manager with the plug-in loaded.
bool otherInstanceRunning();

// Reads [hotkey] Popup, registers it on `owner` (without auto-repeat) and
// sets the status. A hotkey held by another program, not by another
// instance, is also announced by a toast (when notifications are on).
// Nothing is retried.
void setUpPopupHotkey(HWND owner);
