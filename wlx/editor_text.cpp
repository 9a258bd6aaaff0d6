/*
 * Copies a stored text unit by unit into the form that the rich-edit control takes.
 */
#include "wlx/editor_text.h"

std::wstring textForEditor(const std::wstring& stored) {
    std::wstring text;
    text.reserve(stored.size() + stored.size() / 16);
    for (size_t i = 0; i < stored.size(); ++i) {
        const wchar_t unit = stored[i];
        if (unit == L'\r' || unit == L'\n') {
            text += L"\r\n";
            // Skips the LF of a CR LF pair, which would otherwise add a second break.
            if (unit == L'\r' && i + 1 < stored.size() && stored[i + 1] == L'\n') ++i;
        } else {
            text += unit == L'\0' ? L'\xFFFD' : unit;
        }
    }
    return text;
}
