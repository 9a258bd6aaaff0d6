// The popup menu of the hotkey: the hidden window that owns it and its paste
// timer, the real menu made from the model, and what a choice does: the text
// goes on the clipboard as the plug-in's own write and, with [hotkey]
// AutoPaste, is pasted into the window that was in front, by giving it the
// focus back and sending Ctrl+V 80 ms later. Main thread only.
#pragma once
#include "shared/win_handles.h"
#include "wfx/shell/popup_model.h"

#include <windows.h>

#include <string>

constexpr wchar_t popupHostWindowClass[] = L"TC_Tindral_PopupHost_v1";
constexpr UINT_PTR pasteTimerId = 23554;
constexpr UINT pasteDelayMs = 80;

struct PopupState {
    HWND hostWindow = nullptr;  // owner of the menu and the paste timer; created at the first hotkey
    HWND pasteTarget = nullptr; // the window in front at the last hotkey
    std::wstring pasteText;     // the text of the last choice
    bool menuOpen = false;      // a hotkey while the menu is open does nothing
};
PopupState& popup();

// The popup host window, created when there is none; null when it cannot be.
HWND ensurePopupHostWindow();

// The menu as Windows shows it, made from the model; null on failure.
UniqueMenu createPopupMenu(const PopupMenuModel& model);

// The hotkey's action: the menu at the mouse pointer, then the choice.
void showPopupMenu();

// What a choice does after the menu closed: nothing but giving the window in
// front its focus back when nothing was chosen; else the text written to the
// clipboard and, when that worked and auto-paste is on and the target is
// still a window, the target brought to the front and the paste timer
// started.
void takePopupChoice(const std::wstring* chosen, bool autoPaste);

// The paste timer's action: fires once; pastes only when the target is still
// the window in front. Modifiers still held are released first.
void runAutoPaste();
