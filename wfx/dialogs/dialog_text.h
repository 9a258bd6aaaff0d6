// The Win32 side of the entry dialog's text: writing runs into its rich-text
// control and fitting the dialog around the text.
#pragma once
#include <windows.h>

#include "shared/theme.h"
#include "wfx/dialogs/text_runs.h"

// Appends each run at the end of the control's text in its colour and
// boldness.
void appendTextRuns(HWND control, const TextRuns& runs, const ThemeColors& colours);

// What the dialog procedure keeps of the control's answer to
// EM_REQUESTRESIZE (the EN_REQUESTRESIZE notification).
struct RequestedTextSize {
    bool arrived = false;
    RECT size{};
};

// Sizes the dialog around its text (which wraps at most at 85 % of the
// owner's monitor's work area width and scrolls beyond 80 % of its height),
// centres it on that monitor and lays out the button row. `requested` is
// filled by the dialog procedure while the text is measured.
void fitDialogToText(HWND dialog, bool buttonRow, bool editShown, bool uploadShown, RequestedTextSize& requested);
