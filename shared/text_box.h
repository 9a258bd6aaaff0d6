// What both plug-ins do with their rich-edit text boxes: read the whole text
// and colour the whole box.
#pragma once
#include <windows.h>

#include <string>

#include "shared/theme.h"

// The control's whole text, line breaks as CR LF; empty when it has none.
std::wstring controlText(HWND control);

// The theme's Background behind the whole text and its Foreground for all of it.
void applyTextBoxColours(HWND control, const ThemeColors& colours);
