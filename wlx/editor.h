// The viewer's editor: colours, the two modes, keys, saving and the status bar.
#pragma once
#include <windows.h>

#include <string>

#include "shared/theme.h"
#include "wlx/clipboard_handover.h"
#include "wlx/lister_window.h"

// The viewer's colours for a mode (light while editing), read afresh.
ThemeColors listerColours(bool editMode);

// Background and text colour of the whole editor.
void applyEditorColours(HWND editor, const ThemeColors& colours);

// Puts a stored text into the editor (as textForEditor writes it) with the
// viewer's font and the colours, and returns the text the editor then holds.
std::wstring showInEditor(HWND editor, const std::wstring& stored, const ThemeColors& colours);

// The editor's whole text, as the control gives it back.
std::wstring editorText(HWND editor);

void setEditMode(ListerWindow& record, bool on);

// What a save calls that tests replace: the clipboard's failure points and
// the warning beep.
struct SaveCalls {
    ClipboardCalls clipboard;
    BOOL(WINAPI* messageBeep)(UINT) = ::MessageBeep;
};
const SaveCalls& realSaveCalls();

// Hands a changed text to the file-system plug-in through the clipboard and
// returns to read mode. A save that fails (the clipboard, or memory) beeps
// and keeps editing; an unchanged text only returns to read mode.
void saveEdits(ListerWindow& record, const SaveCalls& calls = realSaveCalls());

// Sets the record's distanceText for its mode and texts.
void updateDistanceText(ListerWindow& record);

// Refreshes the five status bar parts; needs both status bar and editor.
void updateStatusBar(ListerWindow& record);

// What a key press in the editor does.
enum class EditorKeyAction { PassOn, EnterEditMode, Save, CloseViewer, Discard };

// The keys held with a key press.
struct KeyModifiers {
    bool ctrl = false;
    bool alt = false;
};

// The decision for WM_KEYDOWN. The shortcuts act only with Ctrl held and Alt
// not: Windows reports AltGr as Ctrl+Alt, and AltGr+E types a character on
// many keyboards (the euro sign, the Polish e with ogonek). Escape acts
// whatever is held. `hostMainWindowIsRoot` is true when the viewer sits in
// the file manager's main window (its quick view), where closing the root
// window would close the file manager itself.
EditorKeyAction editorKeyAction(WPARAM key, KeyModifiers held, bool editMode, bool hostMainWindowIsRoot);

// The editor's subclass procedure; `previousProc` is the control's own.
LRESULT CALLBACK editorSubclassProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam);
void setEditorPreviousProc(WNDPROC proc);
