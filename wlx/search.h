// Searching the viewer's text with the file manager's search flags.
#pragma once
#include <windows.h>

#include <string>

constexpr int lcs_findfirst = 1;
constexpr int lcs_matchcase = 2;
constexpr int lcs_wholewords = 4;
constexpr int lcs_backwards = 8;

// The range a search runs over, in the order the rich-edit control reads it
// (from > to when searching backwards), and the control's find flags.
struct SearchRange {
    LONG from;
    LONG to;
    DWORD findFlags;
};

// A new search (lcs_findfirst) starts at the beginning, or at the end when
// searching backwards; a repeated one continues after the current selection,
// or before it when searching backwards.
SearchRange searchRange(int flags, LONG selectionStart, LONG selectionEnd, LONG textLength);

// Finds the text in the rich-edit control and selects and shows the match.
// Returns false, leaving the selection alone, when there is none.
bool findInEditor(HWND editor, const std::wstring& text, int flags);

// ListSearchTextW for a viewer window: searches its editor and refreshes the
// status bar after a match. False when there is no match, or when the window
// carries no viewer record or has no editor.
bool searchListerWindow(HWND container, const std::wstring& text, int flags);
