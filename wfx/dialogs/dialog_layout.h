// The arithmetic of the entry dialog's size: how large its text may grow on
// the owner's monitor, and where the window, the text and the button row go
// once the text is measured. Plain values in pixels, no windows.
#pragma once
#include <windows.h>

// The dialog's template converted to pixels, and where it is shown.
struct DialogGeometry {
    RECT client{};        // the template's client area
    RECT text{};          // the text control in the template
    RECT okButton{};      // the OK button in the template
    SIZE minimumText{};   // the smallest text area (120 x 45 dialog units)
    int uploadWidth = 0;  // the Upload button's width (55 dialog units)
    SIZE frame{};         // window size minus client size of the dialog
    SIZE textFrame{};     // window size minus client size of the text control (border, scroll bar)
    RECT workArea{};      // of the owner's monitor
    bool buttonRow = true;  // false in the comments view: no buttons below the text
};

// The most the text control may take: 85 % of the work area's width and 80 %
// of its height, less the frame and the space below the text, but never less
// than the template's text control.
SIZE textControlLimit(const DialogGeometry& g);

// The width in twips (1/1440 inch) of a width in pixels at `pixelsPerInch`,
// as the rich-edit control reads the line width of its target device.
int twipsOfPixels(int pixels, int pixelsPerInch);

struct DialogLayout {
    RECT window{};  // screen coordinates
    RECT text{};    // client coordinates, as are the buttons
    RECT okButton{};
    RECT editButton{};
    RECT uploadButton{};
    RECT statusLine{};
};

// The layout for a measured text of `measured` pixels (the text itself,
// without the control's frame); a measure that failed passes the template's
// text control less its frame. The text control gets the text's size plus
// its frame, at least minimumText and at most textControlLimit; the window is
// centred on the work area; the buttons sit in one row below the text: OK on
// the right, "edit" on the left, Upload after "edit" (or in its place) and
// the status line after Upload up to the OK button.
DialogLayout layoutDialog(const DialogGeometry& g, SIZE measured, bool editShown);
