// Small helpers around the rich-edit control the dialogs use.
#pragma once
#include <windows.h>

// Loads "Msftedit.dll" (the "RICHEDIT50W" class) once for the process; it is
// never freed. False when it cannot be loaded.
bool loadRichEdit();

// The caret at the start of the text, scrolled into view.
void caretToStart(HWND control);
