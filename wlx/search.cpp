/*
 * Runs text searches in a rich-edit control. The flags and current selection are first turned into
 * a start, an end and find flags, without touching the window; the control then searches, and a
 * match becomes the new selection. That selection is the only state kept between calls, so a
 * repeated search resumes from wherever the caret is now.
 */
#include "wlx/search.h"

#include <commdlg.h>
#include <richedit.h>

#include "wlx/editor.h"
#include "wlx/lister_window.h"

SearchRange searchRange(int flags, LONG selectionStart, LONG selectionEnd, LONG textLength) {
    const bool first = (flags & lcs_findfirst) != 0;
    SearchRange range{};
    if (flags & lcs_backwards) {
        range.from = first ? textLength : selectionStart;
        range.to = 0;
    } else {
        // With 5 to 8 selected, a repeated search runs forward from 8 or backwards from 5 to 0, so
        // it does not find the selected match again. The end -1 means the end of the text.
        range.from = first ? 0 : selectionEnd;
        range.to = -1;
        range.findFlags |= FR_DOWN;
    }
    if (flags & lcs_matchcase) range.findFlags |= FR_MATCHCASE;
    if (flags & lcs_wholewords) range.findFlags |= FR_WHOLEWORD;
    return range;
}

namespace {
LONG editorTextLength(HWND editor) {
    GETTEXTLENGTHEX request{GTL_PRECISE | GTL_NUMCHARS, 1200};
    return static_cast<LONG>(SendMessageW(editor, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&request), 0));
}
}  // namespace

bool findInEditor(HWND editor, const std::wstring& text, int flags) {
    CHARRANGE selection{};
    SendMessageW(editor, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    // Only a new backwards search starts from the text length; otherwise the 0 passed instead is
    // not used.
    const bool needsLength = (flags & lcs_backwards) && (flags & lcs_findfirst);
    const SearchRange range = searchRange(flags, selection.cpMin, selection.cpMax, needsLength ? editorTextLength(editor) : 0);
    FINDTEXTEXW find{};
    find.chrg.cpMin = range.from;
    find.chrg.cpMax = range.to;
    find.lpstrText = text.c_str();
    const LRESULT found = SendMessageW(editor, EM_FINDTEXTEXW, range.findFlags, reinterpret_cast<LPARAM>(&find));
    if (found < 0) return false;
    // The control fills chrgText with the bounds of the match; chrg still holds the range
    // searched.
    SendMessageW(editor, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&find.chrgText));
    SendMessageW(editor, EM_SCROLLCARET, 0, 0);
    return true;
}

bool searchListerWindow(HWND container, const std::wstring& text, int flags) {
    ListerWindow* record = listerWindowOf(container);
    if (!record || !record->editor || !findInEditor(record->editor, text, flags)) return false;
    updateStatusBar(*record);
    return true;
}
