// The viewer's editor: colours, the two modes, keys, saving and the status bar.
#pragma once
#include <windows.h>

#include <string>

#include "shared/theme.h"
#include "wlx/lister_window.h"

// The viewer's colours for a mode (light while editing), read afresh.
ThemeColors listerColours(bool editMode);

// Background and text colour of the whole editor.
void applyEditorColours(HWND editor, const ThemeColors& colours);

// Puts the text into the editor with the viewer's font and the colours.
void setEditorText(HWND editor, const std::wstring& text, const ThemeColors& colours);

void setEditMode(ListerWindow& record, bool on);

// Hands a changed text to the file-system plug-in through the clipboard and
// returns to read mode; a clipboard failure beeps and keeps editing.
void saveEdits(ListerWindow& record);

// Sets the record's distanceText for its mode and texts.
void updateDistanceText(ListerWindow& record);

// Refreshes the five status bar parts; needs both status bar and editor.
void updateStatusBar(ListerWindow& record);

// What a key press in the editor does.
enum class EditorKeyAction { PassOn, EnterEditMode, Save, CloseViewer, Discard };

// The decision for WM_KEYDOWN: `hostMainWindowIsRoot` is true when the
// viewer sits in the file manager's main window (its quick view), where
// closing the root window would close the file manager itself.
EditorKeyAction editorKeyAction(WPARAM key, bool ctrl, bool editMode, bool hostMainWindowIsRoot);

// The editor's subclass procedure; `previousProc` is the control's own.
LRESULT CALLBACK editorSubclassProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam);
void setEditorPreviousProc(WNDPROC proc);
