/*
 * Loads the rich-edit library once, retrying after a failed load, and returns a control's caret to
 * the start.
 */
#include "wfx/dialogs/rich_edit.h"

#include <richedit.h>

bool loadRichEdit() {
    static HMODULE richEdit = nullptr;
    if (!richEdit) richEdit = LoadLibraryW(L"Msftedit.dll");
    return richEdit != nullptr;
}

void caretToStart(HWND control) {
    SendMessageW(control, EM_SETSEL, 0, 0);
    SendMessageW(control, EM_SCROLLCARET, 0, 0);
}
