// Commands about the desktop the plug-in's windows live on: keys pressed as
// a user would, the popup menu read while it is open, hotkeys, the position
// and picture of top-level windows, the foreground, and the text of another
// program's edit control.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "host/commands.h"
#include "host/host_window.h"
#include "host/keys.h"
#include "host/output.h"
#include "host/script_syntax.h"
#include "host/window_capture.h"
#include "shared/win_handles.h"

namespace {

constexpr UINT kGetMenuHandle = 0x01E1;  // MN_GETHMENU
constexpr DWORD kKeyGapMs = 30;
constexpr DWORD kMenuCloseWaitMs = 5000;
constexpr DWORD kMenuLookMs = 10;
constexpr DWORD kHotkeyReleaseWaitMs = 3000;

struct ClassSearch {
    const wchar_t* className;
    bool visibleOnly;
    HWND found;
};

BOOL CALLBACK matchOwnWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<ClassSearch*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || windowClassName(window) != search->className) return TRUE;
    if (search->visibleOnly && !IsWindowVisible(window)) return TRUE;
    search->found = window;
    return FALSE;
}

// The first top-level window of this process with the class, or else the
// first such message-only window; null when there is none.
HWND ownWindowOfClass(const std::wstring& className, bool visibleOnly = false) {
    ClassSearch search{className.c_str(), visibleOnly, nullptr};
    EnumWindows(matchOwnWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found || visibleOnly) return search.found;
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, className.c_str(), nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, className.c_str(), nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) return window;
    }
    return nullptr;
}

// "hold:<key>" and "release:<key>" press or let go of one key; anything else
// is a key pressed and released (parseKey).
bool keyInputs(const std::wstring& token, std::vector<INPUT>& inputs) {
    for (const auto& [prefix, up] : {std::pair<std::wstring, bool>{L"hold:", false}, {L"release:", true}}) {
        if (token.rfind(prefix, 0) != 0) continue;
        Key key;
        if (!parseKey(token.substr(prefix.size()), key)) return false;
        inputs = {keyboardInput(key.virtualKey, up, key.extended)};
        return true;
    }
    Key key;
    if (!parseKey(token, key)) return false;
    inputs = keyPressInputs(key);
    return true;
}

bool parseKeyTokens(const Arguments& tokens, std::vector<std::vector<INPUT>>& presses) {
    presses.clear();
    for (const std::wstring& token : tokens) {
        std::vector<INPUT> inputs;
        if (!keyInputs(token, inputs)) return false;
        presses.push_back(inputs);
    }
    return true;
}

// Sends each press as one SendInput call, a moment apart. The number of
// events the system took.
UINT sendPresses(std::vector<std::vector<INPUT>> presses) {
    UINT sent = 0;
    for (size_t i = 0; i < presses.size(); ++i) {
        if (i > 0) Sleep(kKeyGapMs);
        sent += SendInput(static_cast<UINT>(presses[i].size()), presses[i].data(), sizeof(INPUT));
    }
    return sent;
}

// ---- the popup menu, read from a thread of its own while it is open ---------------

struct MenuWatch {
    std::mutex lock;
    std::vector<std::string> lines;  // the menu as read, then what happened
    std::atomic<bool> running{false};
};

MenuWatch& menuWatch() {
    static MenuWatch watch;
    return watch;
}

void addWatchLine(const std::string& line) {
    MenuWatch& watch = menuWatch();
    std::lock_guard<std::mutex> guard(watch.lock);
    watch.lines.push_back(line);
}

// One line per item: "<depth> item <id> enabled|grayed <label>",
// "<depth> separator", "<depth> submenu <label>", then the submenu's items.
void readMenu(HMENU menu, int depth, std::vector<std::string>& lines) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t label[512] = {};
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
        item.dwTypeData = label;
        item.cch = 512;
        const std::string prefix = std::to_string(depth) + " ";
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item)) {
            lines.push_back(prefix + "unreadable");
        } else if (item.fType & MFT_SEPARATOR) {
            lines.push_back(prefix + "separator");
        } else if (item.hSubMenu) {
            lines.push_back(prefix + "submenu " + escapeForOutput(label));
            readMenu(item.hSubMenu, depth + 1, lines);
        } else {
            const bool grayed = (item.fState & (MF_GRAYED | MF_DISABLED)) != 0;
            lines.push_back(prefix + "item " + std::to_string(item.wID) + (grayed ? " grayed " : " enabled ") +
                            escapeForOutput(label));
        }
    }
}

HWND openMenuWindow() {
    return ownWindowOfClass(L"#32768", true);
}

bool keyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// A user picks from the menu after letting go of the hotkey's Ctrl, Alt and
// Win (Shift may stay down); a key-up still on its way from X must not reach
// the menu after the keys pressed here. Gives up after a while.
void waitForHotkeyRelease() {
    const ULONGLONG deadline = GetTickCount64() + kHotkeyReleaseWaitMs;
    while ((keyDown(VK_CONTROL) || keyDown(VK_MENU) || keyDown(VK_LWIN) || keyDown(VK_RWIN)) &&
           GetTickCount64() < deadline) {
        Sleep(kMenuLookMs);
    }
}

void watchMenu(DWORD milliseconds, std::vector<std::vector<INPUT>> presses) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    HWND menuWindow = nullptr;
    while (!(menuWindow = openMenuWindow()) && GetTickCount64() < deadline) Sleep(kMenuLookMs);
    if (!menuWindow) {
        addWatchLine("no menu within " + std::to_string(milliseconds) + " ms");
    } else {
        DWORD_PTR handle = 0;
        SendMessageTimeoutW(menuWindow, kGetMenuHandle, 0, 0, SMTO_ABORTIFHUNG, 5000, &handle);
        std::vector<std::string> lines;
        if (handle) readMenu(reinterpret_cast<HMENU>(handle), 0, lines);
        else lines.push_back("menu unreadable");
        for (const std::string& line : lines) addWatchLine(line);
        waitForHotkeyRelease();
        sendPresses(presses);
        const ULONGLONG closeBy = GetTickCount64() + kMenuCloseWaitMs;
        while (openMenuWindow() && GetTickCount64() < closeBy) Sleep(kMenuLookMs);
        if (openMenuWindow()) {
            // Whatever was pressed, the menu must not keep the script waiting.
            sendPresses({{keyboardInput(VK_ESCAPE, false), keyboardInput(VK_ESCAPE, true)},
                         {keyboardInput(VK_ESCAPE, false), keyboardInput(VK_ESCAPE, true)},
                         {keyboardInput(VK_ESCAPE, false), keyboardInput(VK_ESCAPE, true)}});
            addWatchLine("menu still open after the keys: closed with escape");
        } else {
            addWatchLine("menu closed");
        }
    }
    menuWatch().running = false;
}

// <ms> [keys...]: a thread waits up to <ms> for a popup menu of this
// process, reads it, presses the keys, and sees the menu close.
void menuWatchCommand(HostContext&, const Arguments& arguments) {
    DWORD milliseconds = 0;
    if (!millisecondsArgument(arguments[0], milliseconds)) return;
    std::vector<std::vector<INPUT>> presses;
    if (!parseKeyTokens(Arguments(arguments.begin() + 1, arguments.end()), presses)) return;
    MenuWatch& watch = menuWatch();
    if (watch.running) return printError("a menu watch is running");
    {
        std::lock_guard<std::mutex> guard(watch.lock);
        watch.lines.clear();
    }
    watch.running = true;
    std::thread(watchMenu, milliseconds, presses).detach();
    writeLine("watching");
}

void menuShow(HostContext&, const Arguments&) {
    MenuWatch& watch = menuWatch();
    if (watch.running) return printError("the menu watch is still running");
    std::lock_guard<std::mutex> guard(watch.lock);
    for (const std::string& line : watch.lines) writeLine(line);
}

// ---- keys and hotkeys ---------------------------------------------------------------

void press(HostContext&, const Arguments& arguments) {
    std::vector<std::vector<INPUT>> presses;
    if (!parseKeyTokens(arguments, presses)) return;
    writeLine("pressed " + std::to_string(sendPresses(presses)) + " events");
}

// <key>: registers the chord as a hotkey of the main window, as any program
// may; it stays registered until the stand-in ends.
void hotkeyHold(HostContext&, const Arguments& arguments) {
    static int nextId = 1;
    Key key;
    if (!parseKey(arguments[0], key)) return;
    const UINT modifiers = (key.control ? MOD_CONTROL : 0) | (key.shift ? MOD_SHIFT : 0) | (key.alt ? MOD_ALT : 0) |
                           (key.win ? MOD_WIN : 0);
    if (!RegisterHotKey(hostWindow(), nextId++, modifiers | MOD_NOREPEAT, key.virtualKey))
        return printError("cannot register the hotkey: " + std::to_string(GetLastError()));
    writeLine("hotkey held");
}

// ---- windows ------------------------------------------------------------------------

void foreground(HostContext&, const Arguments&) {
    const HWND window = GetForegroundWindow();
    if (!window) return writeLine("foreground none");
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    const std::string who = process == GetCurrentProcessId() ? "self" : "other";
    writeLine("foreground " + who + " " + escapeForOutput(windowClassName(window)) + " " + escapeForOutput(windowTitle(window)));
}

void workArea(HostContext&, const Arguments&) {
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return printError("no work area");
    writeLine("workarea " + std::to_string(area.left) + " " + std::to_string(area.top) + " " +
              std::to_string(area.right) + " " + std::to_string(area.bottom));
}

// <class>: "rect <x> <y> <width> <height> visible|hidden topmost|normal" of
// the process's window of that class.
void windowRect(HostContext&, const Arguments& arguments) {
    const HWND window = ownWindowOfClass(arguments[0]);
    if (!window) return printError("no window of class " + escapeForOutput(arguments[0]));
    RECT rect{};
    GetWindowRect(window, &rect);
    const bool topmost = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    writeLine("rect " + std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
              std::to_string(rect.right - rect.left) + " " + std::to_string(rect.bottom - rect.top) +
              (IsWindowVisible(window) ? " visible" : " hidden") + (topmost ? " topmost" : " normal"));
}

// <class> <file.png>: the client area of the process's window of that class.
void windowScreenshot(HostContext&, const Arguments& arguments) {
    const HWND window = ownWindowOfClass(arguments[0]);
    if (!window) return printError("no window of class " + escapeForOutput(arguments[0]));
    const Capture capture = captureClientArea(window);
    if (capture.empty()) return printError("cannot capture the window");
    const std::string saved = saveCaptureAsPng(capture, arguments[1]);
    if (saved.empty()) return printError("cannot write " + utf8FromWide(arguments[1]));
    writeLine(saved);
}

// <class> <RRGGBB>: how many pixels of the client area of the process's
// window of that class have the colour, and the box around them:
// "colour <n> pixels in <x> <y> <width> <height>" (client coordinates).
void windowFindColour(HostContext&, const Arguments& arguments) {
    const HWND window = ownWindowOfClass(arguments[0]);
    if (!window) return printError("no window of class " + escapeForOutput(arguments[0]));
    long long rgb = 0;
    if (arguments[1].size() != 6 || !parseInteger(L"0x" + arguments[1], rgb))
        return printError("colour must be RRGGBB in hex: " + escapeForOutput(arguments[1]));
    const COLORREF colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    const Capture capture = captureClientArea(window);
    if (capture.empty()) return printError("cannot capture the window");
    size_t count = 0;
    int left = capture.width, top = capture.height, right = -1, bottom = -1;
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x) {
            if (capture.pixel(x, y) != colour) continue;
            ++count;
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        }
    if (count == 0) return writeLine("colour 0 pixels");
    writeLine("colour " + std::to_string(count) + " pixels in " + std::to_string(left) + " " + std::to_string(top) +
              " " + std::to_string(right - left + 1) + " " + std::to_string(bottom - top + 1));
}

// <class>: whether the process's window of that class belongs to the thread
// that runs the script (the file manager's main thread).
void windowThread(HostContext&, const Arguments& arguments) {
    const HWND window = ownWindowOfClass(arguments[0]);
    if (!window) return printError("no window of class " + escapeForOutput(arguments[0]));
    writeLine(GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() ? "thread main" : "thread other");
}

// <title>: the text of the edit control of another program's top-level
// window with that title (or of the window itself when it has none).
void windowText(HostContext&, const Arguments& arguments) {
    const HWND window = FindWindowW(nullptr, arguments[0].c_str());
    if (!window) return printError("no window titled " + escapeForOutput(arguments[0]));
    HWND edit = FindWindowExW(window, nullptr, L"Edit", nullptr);
    if (!edit) edit = window;
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return printError("the window does not answer");
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                        &copied);
    text.resize(copied);
    writeLine("text " + escapeForOutput(text));
}

// The registered messages posted to the main thread that its message loop
// took as they were: "thread-message <name> <count>", then "count <n>".
void threadMessagesCommand(HostContext&, const Arguments&) {
    for (const auto& [number, count] : registeredThreadMessages()) {
        wchar_t name[256] = {};
        GetClipboardFormatNameW(number, name, 256);  // registered messages share the format names' table
        writeLine("thread-message " + escapeForOutput(name) + " " + std::to_string(count));
    }
    writeLine("count " + std::to_string(registeredThreadMessages().size()));
}

// Frees the plug-in as a file manager that unloads it would; the module
// stays when something pinned it.
void unload(HostContext& context, const Arguments&) {
    if (!context.plugin.module) return printError("no plug-in loaded");
    const HMODULE module = context.plugin.module;
    FreeLibrary(module);
    context.plugin.module = nullptr;
    wchar_t name[MAX_PATH] = {};
    writeLine(GetModuleFileNameW(module, name, MAX_PATH) ? "module still loaded" : "module unloaded");
}

}  // namespace

bool menuWatchRunning() {
    return menuWatch().running;
}

bool ownWindowVisible(const std::wstring& className, bool& exists) {
    const HWND window = ownWindowOfClass(className);
    exists = window != nullptr;
    return window && IsWindowVisible(window);
}

const std::vector<CommandInfo>& desktopCommands() {
    static const std::vector<CommandInfo> commands = {
        {"press", 1, kAnyCount, "<key>...", press},
        {"menu-watch", 1, kAnyCount, "<ms> [<key>...]", menuWatchCommand},
        {"menu-show", 0, 0, "", menuShow},
        {"hotkey-hold", 1, 1, "<key>", hotkeyHold},
        {"foreground", 0, 0, "", foreground},
        {"workarea", 0, 0, "", workArea},
        {"window-rect", 1, 1, "<class>", windowRect},
        {"window-screenshot", 2, 2, "<class> <file.png>", windowScreenshot},
        {"window-find-colour", 2, 2, "<class> <RRGGBB>", windowFindColour},
        {"window-thread", 1, 1, "<class>", windowThread},
        {"window-text", 1, 1, "<title>", windowText},
        {"thread-messages", 0, 0, "", threadMessagesCommand},
        {"unload", 0, 0, "", unload},
    };
    return commands;
}
