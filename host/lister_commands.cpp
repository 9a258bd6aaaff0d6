// Commands that drive the Lister plug-in as the file manager's viewer does:
// opening files in viewer windows, keys and typing sent to its editor,
// search, next file, closing, and reading back what it shows.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/commands.h"
#include "host/crash_guard.h"
#include "host/host_window.h"
#include "host/keys.h"
#include "host/lister_viewers.h"
#include "host/output.h"
#include "host/requests.h"
#include "host/script_syntax.h"
#include "host/window_capture.h"
#include "shared/plugin_paths.h"
#include "shared/utf8_text.h"
#include "shared/win_handles.h"

namespace {

// Fill byte for the buffer in listerDetect: a byte that no longer holds it has been written by the
// plug-in.
constexpr char kSentinel = 0x7F;

// The export of the Lister plug-in, loaded on first use; null after printing why not.
template <typename Function>
Function listerFunction(const HostContext& context, const char* name) {
    DWORD error = 0;
    if (!loadListerModule(context.plugin.module, error)) {
        printError("cannot load the Lister plug-in " + utf8Of(listerPluginFileName).value_or("") + ": " + std::to_string(error));
        return nullptr;
    }
    // The cast checks nothing: Function must be the exact type of the export called name, or the
    // call goes wrong. Callers need only return on null, since the error has been printed by then.
    const auto function = reinterpret_cast<Function>(listerExport(name));
    if (!function) printError(std::string("missing export ") + name);
    return function;
}

// What a viewer command acts on: a viewer by number, or with "main" the
// stand-in's main window standing in for a window the plug-in never made.
struct Target {
    // Stays null for "main". Commands that need a real viewer test this field and refuse; search
    // and loadNext work without it and use only the two handles below.
    Viewer* viewer = nullptr;
    HWND parent = nullptr;
    HWND window = nullptr;
};

// Fills the target from a command's first argument. A viewer that was closed can still be found by
// its number but has no plug-in window any more, so it is refused here; a caller that gets true
// for a number has both a viewer and its plug-in window.
bool targetArgument(const std::wstring& text, Target& target) {
    if (text == L"main") {
        target.parent = target.window = hostWindow();
        return true;
    }
    long long number = 0;
    if (!integerArgument(text, number)) return false;
    target.viewer = findViewer(static_cast<int>(number));
    if (!target.viewer) return printError("no viewer " + utf8FromWide(text)), false;
    if (!target.viewer->plugin) return printError("viewer " + utf8FromWide(text) + " is closed"), false;
    target.parent = target.viewer->parent;
    target.window = target.viewer->plugin;
    return true;
}

// The plug-in window's children: its rich edit, its status bar and its
// preview (the child that is neither).
struct ListerChildren {
    HWND editor = nullptr;
    HWND statusBar = nullptr;
    HWND preview = nullptr;
};

ListerChildren childrenOf(HWND container) {
    ListerChildren children;
    // Only direct children are visited, from the top of the z-order down. A later match replaces
    // an earlier one, so with two children of other classes the lower one counts as the preview.
    // Kinds that are not found stay null.
    for (HWND child = GetWindow(container, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Class names compare without case: Wine registers "RichEdit50W".
        const std::wstring name = windowClassName(child);
        if (_wcsicmp(name.c_str(), L"RICHEDIT50W") == 0) children.editor = child;
        else if (_wcsicmp(name.c_str(), STATUSCLASSNAMEW) == 0) children.statusBar = child;
        else children.preview = child;
    }
    return children;
}

// Shared start of the commands that act on the text: resolves the viewer, then looks up its rich
// edit afresh, so no editor handle is kept from one command to the next. Null means the command
// must stop.
HWND editorArgument(const Arguments& arguments, Target& target) {
    if (!targetArgument(arguments[0], target)) return nullptr;
    const HWND editor = childrenOf(target.window).editor;
    if (!editor) printError("the viewer has no RICHEDIT50W child");
    return editor;
}

// Serves what the plug-in's handling of a message left in the queue.
void pumpPending() { pumpMessages(0); }

CHARRANGE selectionOf(HWND editor) {
    CHARRANGE range{};
    // EM_EXGETSEL fills a structure with 32-bit positions; the return value of EM_GETSEL has just
    // 16 bits for each end. Equal ends mean a caret without a selection.
    SendMessageW(editor, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
}

void printSelection(HWND editor) {
    const CHARRANGE range = selectionOf(editor);
    writeLine("selection " + std::to_string(range.cpMin) + " " + std::to_string(range.cpMax));
}

std::string colourText(COLORREF colour) {
    if (colour == CLR_INVALID) return "unknown";
    char text[8];
    // A COLORREF keeps red in its lowest byte, so the value 0x0000FF is printed as "#FF0000".
    snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

// ---- opening and closing ---------------------------------------------------------

void openViewer(HostContext& context, const Arguments& arguments, bool ansi) {
    const bool quickView = arguments.size() > 1;
    if (quickView && arguments[1] != L"quickview") return printError("expected quickview: " + utf8FromWide(arguments[1]));
    // Only the export for the chosen variant is looked up, so a plug-in lacking the other one can
    // still be tested and at most one error is printed. The test below stops when the wanted
    // pointer is null.
    const auto loadWide = ansi ? nullptr : listerFunction<ListLoadWFunction>(context, "ListLoadW");
    const auto loadAnsi = ansi ? listerFunction<ListLoadFunction>(context, "ListLoad") : nullptr;
    if (!loadWide && !loadAnsi) return;
    // The parent must exist before the load call, because the plug-in receives it as the window to
    // create its own in.
    const HWND parent = createViewerParent(arguments[0], quickView);
    if (!parent) return printError("cannot create the viewer window: " + std::to_string(GetLastError()));
    HWND window;
    if (ansi) {
        // The export takes a non-const pointer, so it gets a copy of the path in a local buffer,
        // which lives until the call has returned. The CallScope is declared just before the call
        // and ends with the block.
        std::string path = ansiFromWide(arguments[0]);
        CallScope scope("ListLoad");
        window = loadAnsi(parent, path.data(), 0);
    } else {
        WideBuffer path(arguments[0]);
        CallScope scope("ListLoadW");
        window = loadWide(parent, path.data(), 0);
    }
    // The plug-in did not take the file. No Viewer has been recorded yet, so the parent has to be
    // destroyed here: no later command could reach it by number.
    if (!window) {
        DestroyWindow(parent);
        return writeLine("null");
    }
    Viewer viewer;
    viewer.parent = parent;
    viewer.plugin = window;
    viewer.quickView = quickView;
    // The number printed here is the one the other commands take as their viewer argument. The
    // line is written before the queue is served, so it comes ahead of any output from handling
    // those messages.
    writeLine("viewer " + std::to_string(addViewer(viewer)));
    pumpPending();
}

void listerOpen(HostContext& context, const Arguments& arguments) { openViewer(context, arguments, false); }
void listerOpenAnsi(HostContext& context, const Arguments& arguments) { openViewer(context, arguments, true); }

// Hands another file to a plug-in window that already exists, through the wide or the ANSI export.
// With "main" both handles are the main window, which shows how the plug-in answers for a window
// it did not create. The plug-in's return value is printed as it is; neither window is replaced or
// destroyed here.
void loadNext(HostContext& context, const Arguments& arguments, bool ansi) {
    Target target;
    if (!targetArgument(arguments[0], target)) return;
    int result;
    if (ansi) {
        const auto function = listerFunction<ListLoadNextFunction>(context, "ListLoadNext");
        if (!function) return;
        std::string path = ansiFromWide(arguments[1]);
        CallScope scope("ListLoadNext");
        result = function(target.parent, target.window, path.data(), 0);
    } else {
        const auto function = listerFunction<ListLoadNextWFunction>(context, "ListLoadNextW");
        if (!function) return;
        WideBuffer path(arguments[1]);
        CallScope scope("ListLoadNextW");
        result = function(target.parent, target.window, path.data(), 0);
    }
    printResult(static_cast<long long>(result));
    pumpPending();
}

void listerNext(HostContext& context, const Arguments& arguments) { loadNext(context, arguments, false); }
void listerNextAnsi(HostContext& context, const Arguments& arguments) { loadNext(context, arguments, true); }

void listerClose(HostContext& context, const Arguments& arguments) {
    Target target;
    if (!targetArgument(arguments[0], target)) return;
    if (!target.viewer) return printError("the main window is no viewer");
    // The pointer itself is not used: the lookup makes the command stop with an error when the
    // export is missing, before closeViewer changes anything.
    if (!listerFunction<ListCloseWindowFunction>(context, "ListCloseWindow")) return;
    // A true result from closeViewer means that the plug-in's window outlived the close.
    writeLine(closeViewer(*target.viewer) ? "plugin-window still there" : "plugin-window destroyed");
    pumpPending();
}

void listerResize(HostContext&, const Arguments& arguments) {
    Target target;
    long long width = 0, height = 0;
    if (!targetArgument(arguments[0], target) || !integerArgument(arguments[1], width) ||
        !integerArgument(arguments[2], height)) {
        return;
    }
    if (!target.viewer) return printError("the main window is no viewer");
    // Checked while the values are still long long, so the casts to int below cannot cut off
    // digits of a huge number.
    if (width < 0 || height < 0 || width > 4000 || height > 4000) return printError("size out of range (0 to 4000)");
    // The size printed is the one resizeViewerParent returns, not the one asked for, so a script
    // can see when the two differ.
    const SIZE reached = resizeViewerParent(*target.viewer, static_cast<int>(width), static_cast<int>(height));
    writeLine("client " + std::to_string(reached.cx) + "x" + std::to_string(reached.cy));
    pumpPending();
}

// ---- detect string and search -----------------------------------------------------

// Prints the detect string and checks that nothing was written beyond maxlen.
void listerDetect(HostContext& context, const Arguments& arguments) {
    long long maxLength = 0;
    if (!integerArgument(arguments[0], maxLength)) return;
    if (maxLength < 0 || maxLength > 65536) return printError("maxlen out of range");
    const auto function = listerFunction<ListGetDetectStringFunction>(context, "ListGetDetectString");
    if (!function) return;
    const size_t limit = static_cast<size_t>(maxLength);
    // The 64 extra bytes are a guard zone. With maxlen 10 the buffer has 74 bytes: 0 to 9 belong
    // to the plug-in, 10 to 73 must keep the fill byte. A write slightly too long thus lands in
    // memory of our own and can be reported.
    std::string buffer(limit + 64, kSentinel);
    {
        CallScope scope("ListGetDetectString");
        function(buffer.data(), static_cast<int>(maxLength));
    }
    // The search starts at the first guard byte. This test comes before the others, so an overrun
    // is reported even when the text itself looks complete.
    if (buffer.find_first_not_of(kSentinel, limit) != std::string::npos) return printError("written beyond maxlen");
    // With maxlen 0 the whole buffer is guard zone and has just been checked. Without this exit
    // the next test would report a missing terminator, though there was no room for one.
    if (limit == 0) return writeLine("untouched");
    // When there is no terminator at all, find returns npos, the largest size_t, so the one
    // comparison covers both cases.
    if (buffer.find('\0') >= limit) return printError("no terminator within maxlen");
    writeLine("detect " + escapeForOutput(wideFromAnsi(buffer.c_str())));
}

// Search flags as a number or words joined by "+": findfirst (1),
// matchcase (2), wholewords (4), backwards (8).
bool searchFlags(const std::wstring& text, int& flags) {
    long long number = 0;
    // A number is taken unchanged, including bits that no word stands for. "3" and
    // "findfirst+matchcase" both give 3, the latter as 1 | 2.
    if (parseInteger(text, number)) return flags = static_cast<int>(number), true;
    static const struct {
        const wchar_t* word;
        int flag;
    } words[] = {{L"findfirst", 1}, {L"matchcase", 2}, {L"wholewords", 4}, {L"backwards", 8}, {L"none", 0}};
    flags = 0;
    size_t start = 0;
    while (start <= text.size()) {
        // Without a further "+" find returns npos, and the minimum makes the word run to the end
        // of the text.
        const size_t end = std::min(text.find(L'+', start), text.size());
        const std::wstring word = text.substr(start, end - start);
        bool known = false;
        for (const auto& entry : words) {
            if (word == entry.word) flags |= entry.flag, known = true;
        }
        // An empty word is unknown too, so "findfirst+" fails: its second round starts at 10, the
        // length of the text, which the loop condition still lets in. The flags may be partly set
        // by then; the caller drops them.
        if (!known) return printError("unknown search flag " + escapeForOutput(word)), false;
        start = end + 1;
    }
    return true;
}

void search(HostContext& context, const Arguments& arguments, bool ansi) {
    Target target;
    int flags = 0;
    if (!targetArgument(arguments[0], target) || !searchFlags(arguments[1], flags)) return;
    int result;
    if (ansi) {
        const auto function = listerFunction<ListSearchTextFunction>(context, "ListSearchText");
        if (!function) return;
        std::string text = ansiFromWide(arguments[2]);
        CallScope scope("ListSearchText");
        result = function(target.window, text.data(), flags);
    } else {
        const auto function = listerFunction<ListSearchTextWFunction>(context, "ListSearchTextW");
        if (!function) return;
        WideBuffer text(arguments[2]);
        CallScope scope("ListSearchTextW");
        result = function(target.window, text.data(), flags);
    }
    printResult(static_cast<long long>(result));
    pumpPending();
    // The selection shows where the match was found, so it is read after the queue has been
    // served. For "main" nothing is read, as that window is not the plug-in's. The editor is
    // looked up only now because the search or the pumping may have changed the children.
    if (target.viewer) {
        if (const HWND editor = childrenOf(target.window).editor) printSelection(editor);
    }
}

void listerSearch(HostContext& context, const Arguments& arguments) { search(context, arguments, false); }
void listerSearchAnsi(HostContext& context, const Arguments& arguments) { search(context, arguments, true); }

// ---- keys, typing, selection, clicks ----------------------------------------------

void listerKey(HostContext&, const Arguments& arguments) {
    Target target;
    Key key;
    const HWND editor = editorArgument(arguments, target);
    if (!editor || !parseKey(arguments[1], key)) return;
    const LPARAM down = keyDownParameter(key);
    const LPARAM up = keyUpParameter(key);
    {
        // The messages are sent straight to the editor, so no real key is down and GetKeyState
        // would report no modifiers. The held state ends with this block, before pumpPending, so
        // queued messages are served with the former keyboard state.
        HeldModifiers held(key);
        CallScope scope("the Lister's key handling");
        // A sent message bypasses the message loop and its TranslateMessage, so the loop makes no
        // WM_CHAR from it; text is entered with lister-type instead.
        SendMessageW(editor, WM_KEYDOWN, key.virtualKey, down);
        // Handling the key down may have destroyed the editor, for instance when the key closes
        // the viewer; the key up is then left out.
        if (IsWindow(editor)) SendMessageW(editor, WM_KEYUP, key.virtualKey, up);
    }
    writeLine("sent");
    pumpPending();
}

void listerType(HostContext&, const Arguments& arguments) {
    Target target;
    const HWND editor = editorArgument(arguments, target);
    if (!editor) return;
    {
        CallScope scope("the Lister's editor");
        // One WM_CHAR goes out for each UTF-16 unit, so a character outside the basic plane
        // arrives as two messages, high surrogate first. The window is tested before each unit
        // because handling the one before may have destroyed it.
        for (const wchar_t unit : arguments[1]) {
            if (!IsWindow(editor)) break;
            SendMessageW(editor, WM_CHAR, unit, 1);
        }
    }
    // Counts the UTF-16 units of the argument, not what the editor accepted; lister-state shows
    // the resulting text.
    writeLine("typed " + std::to_string(arguments[1].size()));
    pumpPending();
}

void listerSelect(HostContext&, const Arguments& arguments) {
    Target target;
    long long start = 0, end = 0;
    const HWND editor = editorArgument(arguments, target);
    if (!editor || !integerArgument(arguments[1], start) || !integerArgument(arguments[2], end)) return;
    {
        CallScope scope("the Lister's editor");
        // The control interprets the positions: 0 and -1 select the whole text, for example, and
        // an end beyond the text is cut back. The selection is therefore read back below rather
        // than echoing the arguments.
        SendMessageW(editor, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    }
    pumpPending();
    printSelection(editor);
}

void listerClickPreview(HostContext&, const Arguments& arguments) {
    Target target;
    if (!targetArgument(arguments[0], target)) return;
    const HWND preview = childrenOf(target.window).preview;
    if (!preview) return printError("the viewer has no preview window");
    RECT area{};
    GetClientRect(preview, &area);
    {
        CallScope scope("the Lister's preview");
        // Only the release of the button is sent, without a press before it, so this reaches a
        // preview that acts on WM_LBUTTONUP. A client area starts at 0, 0, so half of right and
        // bottom is its middle: 300 x 200 gives 150, 100.
        SendMessageW(preview, WM_LBUTTONUP, 0, MAKELPARAM(area.right / 2, area.bottom / 2));
    }
    writeLine("clicked");
    pumpPending();
}

// ---- what the viewer shows ---------------------------------------------------------

std::string rectangleIn(HWND container, HWND child) {
    RECT box{};
    GetWindowRect(child, &box);
    // A RECT has the layout of two POINTs, so both corners are converted from screen to client
    // coordinates in one call. With the container's client area at 100, 50 on the screen, a child
    // from 100, 80 to 500, 350 gives "0 30 400 270": left, top, width, height.
    MapWindowPoints(HWND_DESKTOP, container, reinterpret_cast<POINT*>(&box), 2);
    // IsWindowVisible also looks at the ancestors, so a child of a hidden viewer is reported as
    // hidden whatever its own style says.
    return std::to_string(box.left) + " " + std::to_string(box.top) + " " + std::to_string(box.right - box.left) +
           " " + std::to_string(box.bottom - box.top) + (IsWindowVisible(child) ? " visible" : " hidden");
}

std::wstring windowText(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    // The reported length may exceed the real one, so the string is cut to the number of
    // characters copied. The extra character allocated above is room for the terminator.
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void printStatusParts(HWND statusBar) {
    const int parts = static_cast<int>(SendMessageW(statusBar, SB_GETPARTS, 0, 0));
    writeLine("parts " + std::to_string(parts));
    for (int part = 0; part < parts; ++part) {
        // The low word of the answer is the length, the high word the way the part is drawn. One
        // character is added for the terminator, and c_str() below drops it again from the output.
        std::wstring text(LOWORD(SendMessageW(statusBar, SB_GETTEXTLENGTHW, part, 0)) + 1, L'\0');
        SendMessageW(statusBar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data()));
        writeLine("part " + std::to_string(part) + " " + escapeForOutput(text.c_str()));
    }
}

std::string focusName(const Viewer& viewer, const ListerChildren& children) {
    const HWND focus = GetFocus();
    // Must come first: windows that do not exist are null in children and viewer, so a null focus
    // would otherwise match the editor of a closed viewer. GetFocus is also null when the focus
    // belongs to another thread's window.
    if (!focus) return "none";
    if (focus == children.editor) return "editor";
    if (focus == children.preview) return "preview";
    if (focus == children.statusBar) return "statusbar";
    if (focus == viewer.plugin) return "container";
    if (focus == viewer.parent) return "parent";
    if (focus == hostWindow()) return "main-window";
    return "other " + escapeForOutput(windowClassName(focus));
}

void printEditorState(HWND container, HWND editor) {
    writeLine("text " + escapeForOutput(windowText(editor)));
    printSelection(editor);
    writeLine(std::string("readonly ") + ((GetWindowLongW(editor, GWL_STYLE) & ES_READONLY) ? "yes" : "no"));
    writeLine("editor " + rectangleIn(container, editor));
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    // Asks for the format of the current selection, so an earlier lister-select decides which text
    // the reported colour belongs to. cbSize must be set first, as it tells the control which
    // version of the structure it gets.
    SendMessageW(editor, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    // With CFE_AUTOCOLOR the text follows the system's window text colour and crTextColor does not
    // count, hence the word instead of a value.
    writeLine("text-colour " + ((format.dwEffects & CFE_AUTOCOLOR) ? std::string("auto") : colourText(format.crTextColor)));
    // The background is measured from a picture of the editor rather than asked for: the commonest
    // colour is taken as the ground, which holds as long as the text covers less of the area.
    writeLine("background " + colourText(mostFrequentColour(captureClientArea(editor))));
}

void listerState(HostContext&, const Arguments& arguments) {
    long long number = 0;
    if (!integerArgument(arguments[0], number)) return;
    // Looks the viewer up directly instead of through targetArgument, which refuses closed
    // viewers: this command has to report on them as well.
    const Viewer* viewer = findViewer(static_cast<int>(number));
    if (!viewer) return printError("no viewer " + utf8FromWide(arguments[0]));
    // Stays all null for a closed viewer; focusName below accepts that.
    ListerChildren children;
    if (viewer->plugin) {
        children = childrenOf(viewer->plugin);
        RECT area{};
        GetClientRect(viewer->plugin, &area);
        writeLine("container " + std::to_string(area.right) + "x" + std::to_string(area.bottom));
        if (children.editor) printEditorState(viewer->plugin, children.editor);
        else writeLine("editor none");
        writeLine(children.preview ? "preview " + rectangleIn(viewer->plugin, children.preview) : "preview none");
        if (children.statusBar) {
            writeLine("statusbar " + rectangleIn(viewer->plugin, children.statusBar));
            printStatusParts(children.statusBar);
        } else {
            writeLine("statusbar none");
        }
    } else {
        writeLine("viewer closed");
    }
    // These lines are printed for open and closed viewers alike, so a script can check after
    // closing whether the parent and the main window survived and how many close messages each of
    // them got.
    writeLine(std::string("parent ") + (viewer->parent ? "present" : "gone"));
    writeLine("parent-close-messages " + std::to_string(viewer->closeMessages));
    writeLine(std::string("main-window ") + (IsWindow(hostWindow()) ? "present" : "gone"));
    writeLine("main-window-close-messages " + std::to_string(mainWindowCloseMessages()));
    writeLine("focus " + focusName(*viewer, children));
}

void listerScreenshot(HostContext&, const Arguments& arguments) {
    Target target;
    if (!targetArgument(arguments[0], target)) return;
    if (!target.viewer) return printError("the main window is no viewer");
    // Captures the client area of the parent, not just the plug-in's window, so any part the
    // plug-in leaves uncovered is in the picture too.
    const Capture capture = captureClientArea(target.parent);
    if (capture.empty()) return printError("cannot capture the viewer window");
    saveCapture(capture, arguments[1]);
}

}  // namespace

void listerPlugin(HostContext&, const Arguments& arguments) {
    // The path can be set only until the module is loaded, which the first listerFunction call
    // does, so this command has to precede any command that needs an export.
    if (!setListerModulePath(arguments[0])) {
        printError("the Lister plug-in is already loaded");
        return;
    }
    writeLine("lister-plugin " + escapeForOutput(arguments[0]));
}

const std::vector<CommandInfo>& listerCommands() {
    // The two numbers are the least and the most arguments. Most handlers index their arguments
    // without testing the count, so a handler that reads a further argument needs its numbers
    // raised here. The usage text names "main" where a command is meant to work without a viewer.
    // The table is built on the first call and lives on, so the returned reference stays valid.
    static const std::vector<CommandInfo> commands = {
        {"lister-plugin", 1, 1, "<file>", listerPlugin},
        {"lister-detect", 1, 1, "<maxlen>", listerDetect},
        {"lister-open", 1, 2, "<file> [quickview]", listerOpen},
        {"lister-open-ansi", 1, 2, "<file> [quickview]", listerOpenAnsi},
        {"lister-key", 2, 2, "<viewer> <key>", listerKey},
        {"lister-type", 2, 2, "<viewer> <text>", listerType},
        {"lister-select", 3, 3, "<viewer> <start> <end>", listerSelect},
        {"lister-search", 3, 3, "<viewer|main> <flags> <text>", listerSearch},
        {"lister-search-ansi", 3, 3, "<viewer|main> <flags> <text>", listerSearchAnsi},
        {"lister-resize", 3, 3, "<viewer> <width> <height>", listerResize},
        {"lister-next", 2, 2, "<viewer|main> <file>", listerNext},
        {"lister-next-ansi", 2, 2, "<viewer|main> <file>", listerNextAnsi},
        {"lister-close", 1, 1, "<viewer>", listerClose},
        {"lister-state", 1, 1, "<viewer>", listerState},
        {"lister-click-preview", 1, 1, "<viewer>", listerClickPreview},
        {"lister-screenshot", 2, 2, "<viewer> <file.png>", listerScreenshot},
    };
    return commands;
}
