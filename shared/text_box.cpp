/*
 * Reads and colours a text box through calls to the control, which holds all the state.
 */
#include "shared/text_box.h"

#include <richedit.h>

std::wstring controlText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    if (length <= 0) return std::wstring();
    // One extra character makes room for the terminator that GetWindowTextW writes.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), length + 1);
    // The reported length can exceed the real one, so the copied count decides.
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

void applyTextBoxColours(HWND control, const ThemeColors& colours) {
    SendMessageW(control, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(colours.Background));
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_COLOR;
    format.crTextColor = colours.Foreground;
    SendMessageW(control, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
}
