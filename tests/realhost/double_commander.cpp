/*
 * Drives a real Double Commander process from a test and reads back what it shows. The constructor
 * writes a configuration and a local folder, starts the program and waits until its panel answers.
 * After that, keys go in through xdotool on the X side, and panel contents come back through the
 * clipboard. Almost everything rests on press, which focuses a window first, and on panelNames,
 * which turns the copied names into a list. The waiting functions poll until a deadline, and since
 * panel and clipboard are shared state, the calls must run one after the other.
 */
#include "double_commander.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/host_session.h"
#include "support/store_files.h"
#include "support/window_helpers.h"

namespace {

// Wraps text as one shell word. A single quote can't stand inside single quotes, so each one
// closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// The text as a POSIX extended regular expression matching it literally.
std::string regexEscaped(const std::string& text) {
    // Used by focus, where a title such as "Copy file(s)" would otherwise make a group of the
    // brackets and match "Copy files" instead.
    std::string result;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) result += '\\';
        result += c;
    }
    return result;
}

// Escapes byte by byte after the conversion to UTF-8. That is sound because the bytes of a
// multi-byte character are all 0x80 or above and never equal one of the four escaped characters.
std::string xmlEscaped(const std::wstring& text) {
    std::string result;
    for (char c : toUtf8(text)) {
        switch (c) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        default: result += c;
        }
    }
    return result;
}

// A tab of one panel, on a local folder.
std::string panelTab(const std::string& side, const std::wstring& folder) {
    // The side becomes the element name, so it has to be a valid one, as "Left" and "Right" are.
    return "      <" + side +
           ">\n        <ActiveTab>0</ActiveTab>\n        <Tab>\n          <FileView Type=\"columns\">\n"
           "            <History>\n              <Entry Active=\"True\">\n"
           "                <FileSource Type=\"FileSystem\"/>\n"
           "                <Paths>\n                  <Path>" +
           xmlEscaped(folder + L"\\") +
           "</Path>\n                </Paths>\n              </Entry>\n            </History>\n"
           "          </FileView>\n        </Tab>\n      </" +
           side + ">\n";
}

// The configuration Double Commander starts with: both panels on the local
// folder, the two plug-ins, no confirmation of copies (they would add a
// dialog of the file manager's own to every F5), and the window not
// maximised (there is no window manager to maximise it).
std::string configuration(const PluginFolder& plugins, const std::wstring& localFolder, const std::string& settings) {
    // Paths are escaped here, but settings goes in as it stands, just before the root element
    // closes: it must be well-formed XML, or empty. The plug-in name written here is the one
    // driveUrl uses.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<doublecmd DCVersion=\"1.0.10\" ConfigVersion=\"13\">\n"
           "  <MainWindow>\n    <Position>\n      <Left>0</Left>\n      <Top>0</Top>\n"
           "      <Width>1200</Width>\n      <Height>900</Height>\n"
           "      <Maximized>False</Maximized>\n    </Position>\n  </MainWindow>\n"
           "  <Tabs>\n    <OpenedTabs>\n" +
           panelTab("Left", localFolder) + panelTab("Right", localFolder) +
           "    </OpenedTabs>\n  </Tabs>\n"
           "  <Plugins>\n    <WfxPlugins>\n      <WfxPlugin Enabled=\"True\">\n        <Name>Tindral</Name>\n"
           "        <Path>" +
           xmlEscaped(plugins.pluginPath()) +
           "</Path>\n      </WfxPlugin>\n    </WfxPlugins>\n"
           "    <WlxPlugins>\n      <WlxPlugin Enabled=\"True\">\n        <Name>TindralLister</Name>\n"
           "        <Path>" +
           xmlEscaped(plugins.listerPath()) +
           "</Path>\n        <DetectString>EXT=\"SCRAP\"</DetectString>\n      </WlxPlugin>\n"
           "    </WlxPlugins>\n  </Plugins>\n" +
           settings + "</doublecmd>\n";
}

// Splits at either line-end character and drops empty pieces, so CRLF, LF and a closing line end
// all give the same list. For "a\r\nb" the cut at \r yields "a", the cut at \n yields nothing, and
// the rest yields "b".
std::vector<std::wstring> splitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Carries the request into findTopWindow and the result out, since an enumeration callback gets
// just one LPARAM. With exact set, titleStart is the whole title; found stays null when no window
// matches.
struct TopWindowSearch {
    DWORD processId;
    std::wstring titleStart;
    bool exact;
    HWND found = nullptr;
};

// Returning TRUE goes on to the next window, FALSE ends the enumeration at the first match.
// Invisible windows are passed over, as they can't take keys.
BOOL CALLBACK findTopWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<TopWindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.processId || !IsWindowVisible(window)) return TRUE;
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    if (search.exact ? search.titleStart != title : std::wstring(title).rfind(search.titleStart, 0) != 0) return TRUE;
    search.found = window;
    return FALSE;
}

// Adds one line per window: class name, tab, text.
BOOL CALLBACK collectText(HWND window, LPARAM context) {
    auto& lines = *reinterpret_cast<std::vector<std::wstring>*>(context);
    wchar_t className[256] = {};
    GetClassNameW(window, className, 256);
    wchar_t text[2048] = {};
    // GetWindowTextW doesn't fetch the text of a control in another process, so the message is
    // sent directly. The two-second limit keeps a hung window from blocking the test; its text
    // then stays empty, but its class is still listed.
    SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    lines.push_back(std::wstring(className) + L"\t" + text);
    return TRUE;
}

// Looks at least once, even with a timeout of 0, and gives null once the time is up.
HWND waitForWindow(DWORD processId, const std::wstring& title, bool exact, unsigned long timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        TopWindowSearch search{processId, title, exact};
        EnumWindows(findTopWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found || GetTickCount64() >= end) return search.found;
        Sleep(50);
    }
}


}  // namespace

// The constructor puts a file of this name into the local folder, so seeing it in the panel proves
// that the panel has listed that folder and that keys and clipboard work.
const wchar_t readyMarker[] = L"Double Commander is ready.txt";

std::string driveUrl(const std::string& inside) {
    return "wfx://Tindral/" + inside;
}

// For titles whose ending isn't known, such as that of the main window.
HWND waitForTopWindow(DWORD processId, const std::wstring& titleStart, unsigned long timeoutMs) {
    return waitForWindow(processId, titleStart, false, timeoutMs);
}

// For short titles that another window's title may begin with: a message box called just "Double
// Commander" is not confused with a window whose title goes on after these words.
HWND waitForTopWindowTitled(DWORD processId, const std::wstring& title, unsigned long timeoutMs) {
    return waitForWindow(processId, title, true, timeoutMs);
}


std::vector<HWND> topWindows(DWORD processId) {
    // The lambda must be free of captures to serve as a Windows callback, so process and result
    // list travel through this struct.
    struct Search {
        DWORD processId;
        std::vector<HWND> windows;
    } search{processId, {}};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& found = *reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == found.processId && IsWindowVisible(window)) found.windows.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

// Meant for failure messages: shows which windows were open when the expected one did not come.
std::string describeTopWindows(DWORD processId) {
    std::string description;
    for (HWND window : topWindows(processId)) {
        description += "window:\n";
        for (const std::wstring& line : windowTexts(window)) description += "  " + toUtf8(line) + "\n";
    }
    return description;
}

// The window itself comes first, then its descendants at every depth, as EnumChildWindows also
// visits children of children.
std::vector<std::wstring> windowTexts(HWND window) {
    std::vector<std::wstring> lines;
    collectText(window, reinterpret_cast<LPARAM>(&lines));
    EnumChildWindows(window, collectText, reinterpret_cast<LPARAM>(&lines));
    return lines;
}

bool emptyClipboard() {
    // Only one program can hold the clipboard open at a time, so opening is retried 50 times at 20
    // ms, about a second in all.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (OpenClipboard(nullptr)) {
            const bool emptied = EmptyClipboard() != FALSE;
            CloseClipboard();
            return emptied;
        }
        Sleep(20);
    }
    return false;
}

// Call emptyClipboard before the action that copies; otherwise text from an earlier copy is
// returned at once. An empty result means that nothing arrived in time.
std::wstring waitForClipboardText(unsigned long timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
            const std::wstring text = clipboardText();
            // "<not opened>" is treated as a failed read, not as copied text, and leads to another
            // try.
            if (text != L"<not opened>" && !text.empty()) return text;
        }
        if (GetTickCount64() >= end) return L"";
        Sleep(30);
    }
}

// A constructor can't return a result, so each failure is recorded as a test failure and leaves
// mainWindow_ null. Callers have to check started() before they go on.
DoubleCommander::DoubleCommander(const PluginFolder& plugins, const std::string& settings,
                                 const std::string& shortcuts) {
    const std::wstring program = linuxToWine(DOUBLECMD_EXE_UNIX);
    if (!pathExists(program)) {
        ADD_FAILURE() << "no " << DOUBLECMD_EXE_UNIX << ": run scripts/real-host first";
        return;
    }
    // Written before the process is created, because the program reads its configuration at start.
    // Without shortcuts no shortcut file is made.
    if (!local_.writeText(readyMarker, "") ||
        !config_.writeText(L"doublecmd.xml", configuration(plugins, local_.path(), settings)) ||
        (!shortcuts.empty() && !config_.writeText(L"shortcuts.scf", shortcuts))) {
        ADD_FAILURE() << "could not write the configuration";
        return;
    }
    std::wstring commandLine = L"\"" + program + L"\" --no-splash --config-dir=\"" + config_.path() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, hence the mutable buffer from data(). The
    // program path is quoted in it because it could contain spaces.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, config_.path().c_str(),
                        &startup, &info)) {
        ADD_FAILURE() << "could not start Double Commander (error " << GetLastError() << ")";
        return;
    }
    // The thread handle is of no use here; the process handle is kept for running and the
    // destructor.
    CloseHandle(info.hThread);
    process_.reset(info.hProcess);
    processId_ = info.dwProcessId;
    mainWindow_ = waitForTopWindow(processId_, L"Double Commander", 60000);
    if (!mainWindow_) {
        ADD_FAILURE() << "Double Commander showed no main window";
        return;
    }
    // Its panel takes keys once it lists the local folder.
    if (!waitForName(readyMarker, 60000)) {
        ADD_FAILURE() << "Double Commander's panel never listed " << toUtf8(readyMarker);
        // Without a main window, focus refuses keys that name no window, and the destructor skips
        // Alt+X and waits for the process before ending it.
        mainWindow_ = nullptr;
    }
}

DoubleCommander::~DoubleCommander() {
    // Asks the program to quit with Alt+X, gives it ten seconds, then ends it by force. The wait
    // after that matters because the members are destroyed after this body, and the program has
    // config_ as its working directory.
    if (!process_) return;
    if (running() && mainWindow_) press("alt+x");
    if (WaitForSingleObject(process_.get(), 10000) != WAIT_OBJECT_0) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 5000);
    }
}

bool DoubleCommander::running() const {
    // A wait of 0 ms only polls: a timeout means the process handle is not signalled yet, so the
    // process lives.
    return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

// The keys go into the shell command unquoted, so that spaces separate several strokes, as in
// "ctrl+a ctrl+shift+x". Pass only xdotool key names; free text belongs in type.
bool DoubleCommander::press(const std::string& keys, HWND window) const {
    return focus(window) && runLinuxCommand("xdotool key --delay 60 " + keys, "", 20).exitCode == 0;
}

bool DoubleCommander::type(const std::string& text, HWND window) const {
    return focus(window) && runLinuxCommand("xdotool type --delay 40 " + quoted(text), "", 30).exitCode == 0;
}

bool DoubleCommander::focus(HWND window) const {
    // No window given means the main window.
    if (!window) window = mainWindow_;
    if (!window) return false;
    // Wine hands X keys to its own foreground window: make the window that
    // one, then give its X window the keyboard focus, as a click would.
    SetForegroundWindow(window);
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    // A window Wine has just made may not be mapped on the X side yet: wait
    // for it to show up there.
    const std::string command = "for _ in $(seq 100); do id=$(xdotool search --onlyvisible --name " +
                                quoted("^" + regexEscaped(toUtf8(title)) + "$") +
                                " | head -n 1); [ -n \"$id\" ] && break; sleep 0.1; done; "
                                "[ -n \"$id\" ] && xdotool windowfocus --sync \"$id\"";
    // The loop looks up to 100 times, 0.1 s apart, so about ten seconds. The last test on the id
    // makes the command fail if no X window with exactly this title appeared.
    return runLinuxCommand(command, "", 20).exitCode == 0;
}

// Shift+F2 moves the focus from the panel to the command line. Without it the letters would start
// the panel's quick search.
bool DoubleCommander::commandLine(const std::string& line) const {
    return press("shift+F2") && type(line) && press("Return");
}

bool DoubleCommander::openDrive() const {
    // A successful key press says nothing about the result, so the drive counts as open only once
    // its "! menu" folder is listed.
    return commandLine("cd " + driveUrl()) && waitForName(L"! menu");
}

bool DoubleCommander::enterFolder(const std::wstring& name, const std::string& typed) const {
    // The new folder is recognised by the old name being gone, so this doesn't work for a folder
    // that contains an item of its own name.
    return selectName(name, typed) && press("Return") && waitForNameGone(name);
}

std::vector<std::wstring> DoubleCommander::panelNames() const {
    // Ctrl+A marks all rows and Ctrl+Shift+X copies their names. The clipboard is emptied first so
    // that names from an earlier round can't pass for the current ones. An empty list can also
    // mean that reading failed.
    if (!emptyClipboard() || !press("ctrl+a ctrl+shift+x")) return {};
    const std::wstring names = waitForClipboardText(5000);
    // Takes the marks off again. Left in place, they would make the next F5 or F8 act on all rows
    // instead of the one under the cursor.
    press("ctrl+KP_Subtract");
    return splitLines(names);
}

bool DoubleCommander::waitForName(const std::wstring& name, unsigned long timeoutMs) const {
    return !waitForNameWhere([&name](const std::wstring& listed) { return listed == name; }, timeoutMs).empty();
}

std::wstring DoubleCommander::waitForEntryName(const std::wstring& id, unsigned long timeoutMs) const {
    // The underscore belongs to the ending so that one id can't match the tail of another: for id
    // 2, "Edited by hand_2.scrap" fits but "Note_12.scrap" does not.
    const std::wstring ending = L"_" + id + L".scrap";
    return waitForNameWhere(
        [&ending](const std::wstring& listed) {
            return listed.size() > ending.size() && listed.compare(listed.size() - ending.size(), ending.size(), ending) == 0;
        },
        timeoutMs);
}

std::wstring DoubleCommander::waitForNameWhere(const std::function<bool(const std::wstring&)>& wanted,
                                               unsigned long timeoutMs) const {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        for (const std::wstring& name : panelNames()) {
            if (wanted(name)) return name;
        }
        // The deadline is checked only between rounds, and a round can spend five seconds waiting
        // for the clipboard, so the call may outlast timeoutMs.
        if (GetTickCount64() >= end) return L"";
        // Rereads the folder, so that the next round sees changes the panel has not picked up by
        // itself.
        press("ctrl+r");
    }
}

bool DoubleCommander::waitForNameGone(const std::wstring& name, unsigned long timeoutMs) const {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        const std::vector<std::wstring> names = panelNames();
        // An empty list doesn't count as gone, since panelNames also gives one when a key or the
        // clipboard failed.
        if (!names.empty() && std::find(names.begin(), names.end(), name) == names.end()) return true;
        if (GetTickCount64() >= end) return false;
        press("ctrl+r");
    }
}

bool DoubleCommander::selectName(const std::wstring& name, const std::string& typed) const {
    // Letters typed into the panel start its quick search; Escape ends it
    // with the cursor on the match.
    if (!type(typed) || !press("Escape")) return false;
    // With no row marked, Ctrl+Shift+X copies the name under the cursor. Comparing it with the
    // full name shows whether the typed part, say "notes" for "notes.txt", landed on the right
    // row.
    if (!emptyClipboard() || !press("ctrl+shift+x")) return false;
    return waitForClipboardText(5000) == name;
}

// The panel must already show the folder that lists new entries, because the name is looked up
// there. If only that last step fails, the result has an id but an empty name.
CapturedEntry captureFromX(const DoubleCommander& commander, const PluginFolder& plugins, const std::string& text) {
    CapturedEntry entry;
    const LinuxCommandResult xclip = runLinuxCommand("xclip -selection clipboard -i", text);
    if (xclip.exitCode != 0) {
        ADD_FAILURE() << "xclip failed: " << xclip.output;
        return entry;
    }
    entry.id = waitForStoredText(plugins, fromUtf8(text));
    if (entry.id.empty()) {
        ADD_FAILURE() << "the copy of \"" << text << "\" was not captured";
        return entry;
    }
    entry.name = commander.waitForEntryName(entry.id);
    if (entry.name.empty()) ADD_FAILURE() << "the panel does not list entry " << toUtf8(entry.id);
    return entry;
}

// Leaves the cursor on the new entry, ready for a key such as F5 or F8. Any failure gives an entry
// with both id and name empty, so checking the name is enough.
CapturedEntry openDriveOnCapture(const DoubleCommander& commander, const PluginFolder& plugins, const std::string& text,
                                 const std::string& typed) {
    if (!commander.started() || !commander.openDrive()) {
        ADD_FAILURE() << "the drive did not open in Double Commander";
        return {};
    }
    CapturedEntry entry = captureFromX(commander, plugins, text);
    if (entry.name.empty()) return {};
    if (!commander.selectName(entry.name, typed)) {
        ADD_FAILURE() << "the quick search for \"" << typed << "\" did not land on " << toUtf8(entry.name);
        return {};
    }
    return entry;
}

// Finds an entry by its content, since its id isn't known beforehand. The id is the file name up
// to the first dot, "2" for "2.scrap". If several files hold the same text, the first one listed
// wins.
std::wstring waitForStoredText(const PluginFolder& plugins, const std::wstring& text, const std::wstring& folder) {
    const std::string bytes = utf16EntryFile(text);
    const ULONGLONG end = GetTickCount64() + fileManagerLimitMs;
    for (;;) {
        for (const std::wstring& file : plugins.list(folder)) {
            // Comparing the whole file means that one still being written doesn't match yet and is
            // read again in the next round.
            if (plugins.readBytes(folder + L"\\" + file) == bytes) return file.substr(0, file.find(L'.'));
        }
        if (GetTickCount64() >= end) return L"";
        Sleep(50);
    }
}

bool waitForFileContaining(const std::wstring& path, const std::string& part, unsigned long timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        // A file that can't be read counts as empty, so a missing file is simply waited for.
        if (readFileBytes(path).value_or("").find(part) != std::string::npos) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(50);
    }
}

bool waitForFileBytes(const std::wstring& path, const std::string& bytes, unsigned long timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        // Here a missing file differs from an empty one: an optional without a value never equals
        // bytes, not even an empty string.
        if (readFileBytes(path) == bytes) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(50);
    }
}
