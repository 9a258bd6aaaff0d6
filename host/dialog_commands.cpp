// Commands that read and drive the plug-in's open dialog: the dialog the
// user would be working in (the visible, enabled dialog box on top). They
// run inside the dialog's message loop (see host/dialog_script.h).
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/crash_guard.h"
#include "host/dialog_script.h"
#include "host/host_window.h"
#include "host/keys.h"
#include "host/output.h"
#include "host/script_syntax.h"
#include "host/window_capture.h"

namespace {

// The active dialog, given the activation back when a window of another
// program took it (as a click on the dialog would): the dialog manager then
// puts the focus back where the dialog had it, and keys reach it again.
// Null after an error when no dialog is open.
HWND requireDialog() {
    const HWND dialog = activeDialog();
    if (!dialog) {
        printError("no dialog is open");
        return nullptr;
    }
    // The two tests differ: the foreground window is one for the whole desktop, while the active
    // window belongs to the calling thread. Either can be wrong on its own, so both are set.
    if (GetForegroundWindow() != dialog || GetActiveWindow() != dialog) {
        SetForegroundWindow(dialog);
        SetActiveWindow(dialog);
    }
    return dialog;
}

// Window class names are not case-sensitive, so callers compare this result with lower-case
// literals such as richedit50w.
std::wstring lowerClassName(HWND window) {
    std::wstring text = windowClassName(window);
    for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

std::wstring textOf(HWND window) {
    // The extra character is room for the terminating null. The reported length may exceed the
    // real one, so the string is then cut to what was copied: for "Close" the buffer has 6
    // characters and the result 5.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Position and size, not two corners: left 10, top 20, right 110, bottom 50 gives "10 20 100 30".
std::string boxText(const RECT& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
           std::to_string(r.bottom - r.top);
}

std::string colourText(COLORREF colour) {
    if (colour == CLR_INVALID) return "unknown";
    // Eight characters hold the # sign, six hex digits and the terminating null. A COLORREF keeps
    // red in its lowest byte, so 0x000000FF becomes #FF0000.
    char text[8];
    snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

std::vector<HWND> childrenOf(HWND dialog) {
    std::vector<HWND> children;
    // Lists direct children only, in Z order, which is also the order in which the dialog manager
    // tabs through them.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

HWND richEditOf(HWND dialog) {
    for (HWND child : childrenOf(dialog)) {
        if (lowerClassName(child) == L"richedit50w") return child;
    }
    return nullptr;
}

// ---- dialog-state ------------------------------------------------------------------

std::string ownerText(HWND dialog) {
    const HWND owner = GetWindow(dialog, GW_OWNER);
    if (!owner) return "none";
    if (owner == hostWindow()) return "main-window";
    // #32770 is the system's class for dialog boxes. The main window is tested first, so it is
    // reported as such whatever its class.
    if (lowerClassName(owner) == L"#32770") return "dialog " + escapeForOutput(textOf(owner));
    return "other " + escapeForOutput(lowerClassName(owner));
}

std::string focusText(HWND dialog) {
    const HWND focus = GetFocus();
    if (!focus) return "none";
    if (focus == dialog) return "dialog";
    // IsChild also accepts deeper descendants, so the id printed is that of the window holding the
    // focus, which may be a control inside another control.
    if (IsChild(dialog, focus)) return "item " + std::to_string(GetDlgCtrlID(focus));
    return "other " + escapeForOutput(lowerClassName(focus));
}

void printItems(HWND dialog) {
    for (HWND child : childrenOf(dialog)) {
        RECT r{};
        GetWindowRect(child, &r);
        // A RECT is laid out as two POINTs, so this one call turns both corners from screen into
        // dialog client coordinates.
        MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
        const std::wstring className = lowerClassName(child);
        writeLine("item " + std::to_string(GetDlgCtrlID(child)) + " " + escapeForOutput(className) + " " +
                  boxText(r) + (IsWindowVisible(child) ? " visible" : " hidden") +
                  (IsWindowEnabled(child) ? " enabled" : " disabled") +
                  (className == L"richedit50w" ? std::string() : " " + escapeForOutput(textOf(child))));
    }
}

// Tooltips are top-level windows owned by the dialog, not its children, so childrenOf cannot find
// them. The pair carries the owner in and the matches out; returning TRUE keeps the enumeration
// going past the first match.
BOOL CALLBACK collectOwnedTooltip(HWND window, LPARAM state) {
    auto* found = reinterpret_cast<std::pair<HWND, std::vector<HWND>>*>(state);
    if (GetWindow(window, GW_OWNER) == found->first && lowerClassName(window) == L"tooltips_class32")
        found->second.push_back(window);
    return TRUE;
}

void printTooltips(HWND dialog) {
    std::pair<HWND, std::vector<HWND>> found{dialog, {}};
    EnumWindows(collectOwnedTooltip, reinterpret_cast<LPARAM>(&found));
    for (HWND tooltip : found.second) {
        const int count = static_cast<int>(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            std::vector<wchar_t> text(4096, L'\0');
            TTTOOLINFOW tool{};
            // This size leaves out the structure's last field, lpReserved, so that older versions
            // of the common controls accept it too.
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            tool.lpszText = text.data();
            if (!SendMessageW(tooltip, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tool))) continue;
            // With TTF_IDISHWND set, uId holds the control's window handle, so the control id has
            // to be asked for; otherwise uId is printed as the id itself.
            const int id = (tool.uFlags & TTF_IDISHWND) ? GetDlgCtrlID(reinterpret_cast<HWND>(tool.uId))
                                                       : static_cast<int>(tool.uId);
            // The buffer counts as the tool's text only while lpszText still points to it. If the
            // control put another pointer there, the line says <no text>.
            const bool hasText = tool.lpszText == text.data();
            writeLine("tooltip " + std::to_string(id) + " " + (hasText ? escapeForOutput(text.data()) : "<no text>"));
        }
    }
}

void printTextState(HWND text) {
    writeLine("text " + escapeForOutput(textOf(text)));
    writeLine(std::string("readonly ") + ((GetWindowLongW(text, GWL_STYLE) & ES_READONLY) ? "yes" : "no"));
    // Positions are character indexes, and the end is exclusive: equal numbers mean a bare caret
    // with nothing selected.
    CHARRANGE selection{};
    SendMessageW(text, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    writeLine("selection " + std::to_string(selection.cpMin) + " " + std::to_string(selection.cpMax));
    writeLine("first-line " + std::to_string(SendMessageW(text, EM_GETFIRSTVISIBLELINE, 0, 0)));
    writeLine(std::string("scrollbar ") + ((GetWindowLongW(text, GWL_STYLE) & WS_VSCROLL) ? "yes" : "no"));
    // The background is judged from the pixels on screen, as the colour that occurs most often in
    // the control's client area.
    writeLine("background " + colourText(mostFrequentColour(captureClientArea(text))));
}

void dialogState(HostContext&, const Arguments&) {
    const HWND dialog = requireDialog();
    if (!dialog) return;
    RECT window{}, client{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    const HWND owner = GetWindow(dialog, GW_OWNER);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The monitor is the one the owner is on, or the dialog's own when it has no owner. The
    // nearest-monitor flag yields a monitor even for a window that lies off every screen.
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    // Dialog units are a quarter of the average character width and an eighth of the character
    // height, so mapping 4 by 8 gives the dialog font's base size in pixels: a 7 by 15 font prints
    // "units 7 15".
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    writeLine("title " + escapeForOutput(textOf(dialog)));
    writeLine("window " + boxText(window));
    writeLine("client " + std::to_string(client.right) + "x" + std::to_string(client.bottom));
    writeLine("work-area " + boxText(monitor.rcWork));
    writeLine("owner " + ownerText(dialog));
    writeLine("units " + std::to_string(units.right) + " " + std::to_string(units.bottom));
    printItems(dialog);
    printTooltips(dialog);
    if (const HWND text = richEditOf(dialog)) printTextState(text);
    writeLine("focus " + focusText(dialog));
}

// ---- dialog-runs -------------------------------------------------------------------

struct CharacterLook {
    std::string colour;
    bool bold = false;
    bool operator!=(const CharacterLook& other) const { return colour != other.colour || bold != other.bold; }
};

// Moves the selection to the single character at the position, because the format can only be
// asked for a selection. The caller must save the selection before and restore it afterwards, as
// dialogRuns does.
CharacterLook lookAt(HWND text, LONG position) {
    SendMessageW(text, EM_SETSEL, position, position + 1);
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR | CFM_BOLD;
    SendMessageW(text, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    CharacterLook look;
    // With CFE_AUTOCOLOR the text follows the system's text colour and crTextColor does not apply,
    // so "auto" is reported instead of a number.
    look.colour = (format.dwEffects & CFE_AUTOCOLOR) ? "auto" : colourText(format.crTextColor);
    look.bold = (format.dwEffects & CFE_BOLD) != 0;
    return look;
}

void printRun(const std::wstring& text, const CharacterLook& look) {
    writeLine("run " + look.colour + (look.bold ? " bold " : " plain ") + escapeForOutput(text));
}

// The rich text as runs of characters that share colour and boldness. The
// selection and the scroll position are put back afterwards.
void dialogRuns(HostContext&, const Arguments&) {
    const HWND dialog = requireDialog();
    if (!dialog) return;
    const HWND text = richEditOf(dialog);
    if (!text) return printError("the dialog has no RICHEDIT50W control");
    // Asks for an exact count in characters, not bytes. Without GTL_USECRLF a paragraph end counts
    // as one character, which keeps the count in step with the positions used by EM_GETTEXTRANGE
    // and EM_SETSEL.
    GETTEXTLENGTHEX query{GTL_PRECISE | GTL_NUMCHARS, 1200};
    const LONG length = static_cast<LONG>(SendMessageW(text, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0));
    std::wstring characters(static_cast<size_t>(length) + 1, L'\0');
    TEXTRANGEW range{{0, length}, characters.data()};
    characters.resize(static_cast<size_t>(SendMessageW(text, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range))));

    CHARRANGE selection{};
    POINT scroll{};
    SendMessageW(text, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    SendMessageW(text, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    // Drawing is off while lookAt selects one character after another, so the user sees none of
    // it. It must be switched on again below, and the control invalidated to be painted afresh.
    SendMessageW(text, WM_SETREDRAW, FALSE, 0);
    size_t runs = 0;
    std::wstring pending;
    CharacterLook pendingLook;
    for (size_t i = 0; i < characters.size(); ++i) {
        const CharacterLook look = lookAt(text, static_cast<LONG>(i));
        // A run is printed when the look changes. For plain "ab" followed by bold "cd", "ab" is
        // printed at i = 2 and "cd" after the loop, giving "runs 2". The empty test keeps the
        // first character from being compared with a default look and printing an empty run.
        if (!pending.empty() && look != pendingLook) {
            printRun(pending, pendingLook);
            ++runs;
            pending.clear();
        }
        pending += characters[i];
        pendingLook = look;
    }
    if (!pending.empty()) printRun(pending, pendingLook), ++runs;
    // The scroll position is restored after the selection, so that it has the last word on what is
    // in view.
    SendMessageW(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    SendMessageW(text, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    SendMessageW(text, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(text, nullptr, TRUE);
    writeLine("runs " + std::to_string(runs));
}

// ---- keys, typing, buttons ---------------------------------------------------------

HWND focusedItem(HWND dialog) {
    const HWND focus = GetFocus();
    // Falls back to the dialog itself when the focus is nowhere or outside it, so callers always
    // have a window to send to.
    return focus && IsChild(dialog, focus) ? focus : dialog;
}

// Serves the queue as the dialog's own loop does (the dialog manager sees
// every message first), but leaves the timer that runs script lines alone.
void serveAsDialog(HWND dialog) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // PeekMessageW has taken the quit message off the queue, so it is posted again for the
            // outer message loop. Returning at once matters: another turn of this loop would fetch
            // it again.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (message.message == WM_TIMER && !message.hwnd && isDialogScriptTimer(message.wParam)) continue;
        // A message served earlier may have destroyed the dialog, so it is tested each time;
        // whatever is left in the queue is then dispatched the ordinary way.
        if (IsWindow(dialog) && IsDialogMessageW(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The key goes to the focused item through the queue, with the modifiers
// held, so the dialog manager sees it first, as it sees a real key press.
void dialogKey(HostContext&, const Arguments& arguments) {
    const HWND dialog = requireDialog();
    Key key;
    if (!dialog || !parseKey(arguments[0], key)) return;
    const HWND target = focusedItem(dialog);
    {
        BlockingCall mayOpenDialog;
        HeldModifiers held(key);
        CallScope scope("the dialog's key handling");
        // Only the key-down and key-up are posted. A character key's WM_CHAR comes from
        // translating the key-down while serveAsDialog empties the queue, before the modifiers are
        // let go at the end of this block.
        PostMessageW(target, WM_KEYDOWN, key.virtualKey, keyDownParameter(key));
        PostMessageW(target, WM_KEYUP, key.virtualKey, keyUpParameter(key));
        serveAsDialog(dialog);
    }
    writeLine("sent");
}

void dialogType(HostContext&, const Arguments& arguments) {
    const HWND dialog = requireDialog();
    if (!dialog) return;
    const HWND target = focusedItem(dialog);
    {
        CallScope scope("the dialog's typing");
        // Each character goes straight to the control without passing the dialog manager, so a tab
        // reaches the control instead of moving the focus. The target is fixed before the loop,
        // and a character beyond 16 bits goes as two messages.
        for (const wchar_t unit : arguments[0]) {
            // A typed character may make the dialog close; the rest is then dropped.
            if (!IsWindow(target)) break;
            SendMessageW(target, WM_CHAR, unit, 1);
        }
    }
    writeLine("typed " + std::to_string(arguments[0].size()));
}

// Clicks a visible, enabled button as the user would; a dialog it opens runs
// the following lines inside it.
void dialogPress(HostContext&, const Arguments& arguments) {
    const HWND dialog = requireDialog();
    long long id = 0;
    // Control ids travel in 16 bits of WM_COMMAND, hence the upper limit. The null test comes
    // first, so a missing dialog prints one error and not a second about the id.
    if (!dialog || !integerInRange(arguments[0], 0xFFFF, "item id", id)) return;
    const HWND button = GetDlgItem(dialog, static_cast<int>(id));
    if (!button) return printError("no item " + std::to_string(id));
    if (!IsWindowVisible(button)) return printError("item " + std::to_string(id) + " is hidden");
    if (!IsWindowEnabled(button)) return printError("item " + std::to_string(id) + " is disabled");
    {
        BlockingCall mayOpenDialog;
        CallScope scope("the dialog's button");
        // The click is sent, not posted, so this returns only once it has been handled. When the
        // button opens a modal dialog, "pressed" therefore appears after the output of the lines
        // run inside it.
        SendMessageW(button, BM_CLICK, 0, 0);
    }
    writeLine("pressed " + std::to_string(id));
}

void dialogScreenshot(HostContext&, const Arguments& arguments) {
    const HWND dialog = requireDialog();
    if (dialog) saveCapture(captureWindow(dialog), arguments[0]);
}

}  // namespace

const std::vector<CommandInfo>& dialogCommands() {
    // Built on the first call and kept until the process ends, so the pointers findCommand returns
    // into it stay valid. runScriptLine checks the argument counts given here before it calls a
    // function, which is why dialogKey and others read arguments[0] without testing the size.
    static const std::vector<CommandInfo> commands = {
        {"dialog-state", 0, 0, "", dialogState},
        {"dialog-runs", 0, 0, "", dialogRuns},
        {"dialog-key", 1, 1, "<key>", dialogKey},
        {"dialog-type", 1, 1, "<text>", dialogType},
        {"dialog-press", 1, 1, "<item-id>", dialogPress},
        {"dialog-screenshot", 1, 1, "<file.png>", dialogScreenshot},
    };
    return commands;
}
