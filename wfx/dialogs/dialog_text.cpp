#include "wfx/dialogs/dialog_text.h"

#include <richedit.h>

#include "shared/win_handles.h"
#include "wfx/dialogs/dialog_ids.h"
#include "wfx/dialogs/dialog_layout.h"

namespace {

LRESULT textLength(HWND control) {
    GETTEXTLENGTHEX query{GTL_PRECISE | GTL_NUMCHARS, 1200};
    return SendMessageW(control, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0);
}

RECT dialogUnits(HWND dialog, int left, int top, int right, int bottom) {
    RECT r{left, top, right, bottom};
    MapDialogRect(dialog, &r);
    return r;
}

SIZE nonClientSize(HWND window) {
    RECT outer{}, inner{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    return SIZE{(outer.right - outer.left) - inner.right, (outer.bottom - outer.top) - inner.bottom};
}

// Border, scroll bar and the inset of the formatting rectangle: what the
// control needs around its text, and one pixel each way that its measure
// leaves out (a text given exactly its measured width wraps its longest
// line). The vertical scroll bar is always counted, so a text measured
// without one still fits when it turns out to need one.
SIZE textFrameOf(HWND control) {
    SIZE frame = nonClientSize(control);
    // The control drops WS_VSCROLL while its scroll bar is hidden.
    if (!(GetWindowLongW(control, GWL_STYLE) & WS_VSCROLL)) frame.cx += GetSystemMetrics(SM_CXVSCROLL);
    RECT client{}, format{};
    GetClientRect(control, &client);
    SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    if (format.right > format.left && format.bottom > format.top) {
        frame.cx += client.right - (format.right - format.left);
        frame.cy += client.bottom - (format.bottom - format.top);
    }
    frame.cx += 1;
    frame.cy += 1;
    return frame;
}

RECT workAreaOf(HWND dialog) {
    const HWND owner = GetWindow(dialog, GW_OWNER);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTONEAREST), &info)) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
    }
    return info.rcWork;
}

// The size of the text when it wraps at `lineWidth` pixels, as the control
// reports it; `fallback` when it does not answer.
SIZE measureText(HWND control, int lineWidth, SIZE fallback, RequestedTextSize& requested) {
    SIZE measured = fallback;
    {
        WindowDc dc(control);
        // The control reads the line width of its target device in twips.
        SendMessageW(control, EM_SETTARGETDEVICE, reinterpret_cast<WPARAM>(dc.dc()),
                     twipsOfPixels(lineWidth, dc.dc() ? GetDeviceCaps(dc.dc(), LOGPIXELSX) : 96));
        const LRESULT oldMask = SendMessageW(control, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
        requested.arrived = false;
        SendMessageW(control, EM_REQUESTRESIZE, 0, 0);
        SendMessageW(control, EM_SETEVENTMASK, 0, oldMask);
        if (requested.arrived) {
            measured.cx = requested.size.right - requested.size.left;
            measured.cy = requested.size.bottom - requested.size.top;
        }
    }
    SendMessageW(control, EM_SETTARGETDEVICE, 0, 0);  // wrap at the window again
    return measured;
}

void place(HWND window, const RECT& r) {
    if (window) MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

}  // namespace

void appendTextRuns(HWND control, const TextRuns& runs, const ThemeColors& colours) {
    for (const TextRun& run : runs) {
        const LRESULT start = textLength(control);
        SendMessageW(control, EM_SETSEL, start, start);
        SendMessageW(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(run.text.c_str()));
        const LRESULT end = textLength(control);
        SendMessageW(control, EM_SETSEL, start, end);
        CHARFORMAT2W format{};
        format.cbSize = sizeof(format);
        format.dwMask = CFM_COLOR | CFM_BOLD;
        format.dwEffects = runIsBold(run.style) ? CFE_BOLD : 0;
        format.crTextColor = runColour(run.style, colours);
        SendMessageW(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        SendMessageW(control, EM_SETSEL, end, end);
    }
}

void fitDialogToText(HWND dialog, bool buttonRow, bool editShown, bool uploadShown, RequestedTextSize& requested) {
    const HWND text = GetDlgItem(dialog, IDC_DIALOG_TEXT);
    DialogGeometry g;
    g.client = dialogUnits(dialog, 0, 0, 320, 220);
    g.text = dialogUnits(dialog, 7, 7, 313, 187);
    g.okButton = dialogUnits(dialog, 263, 195, 313, 209);
    const RECT minimum = dialogUnits(dialog, 0, 0, 120, 45);
    g.minimumText = SIZE{minimum.right, minimum.bottom};
    g.uploadWidth = dialogUnits(dialog, 0, 0, 55, 0).right;
    g.frame = nonClientSize(dialog);
    g.textFrame = textFrameOf(text);
    g.workArea = workAreaOf(dialog);
    g.buttonRow = buttonRow;

    const SIZE limit = textControlLimit(g);
    const SIZE templateText{g.text.right - g.text.left - g.textFrame.cx, g.text.bottom - g.text.top - g.textFrame.cy};
    const SIZE measured = measureText(text, limit.cx - g.textFrame.cx, templateText, requested);
    const DialogLayout layout = layoutDialog(g, measured, editShown);

    SetWindowPos(dialog, nullptr, layout.window.left, layout.window.top, layout.window.right - layout.window.left,
                 layout.window.bottom - layout.window.top, SWP_NOZORDER | SWP_NOACTIVATE);
    place(text, layout.text);
    if (buttonRow) place(GetDlgItem(dialog, IDOK), layout.okButton);
    if (editShown) place(GetDlgItem(dialog, IDC_EDIT_COMMENT), layout.editButton);
    if (uploadShown) {
        place(GetDlgItem(dialog, IDC_UPLOAD), layout.uploadButton);
        place(GetDlgItem(dialog, IDC_UPLOAD_STATUS), layout.statusLine);
    }
}
