// Commands that wait for a condition instead of for a fixed time: a listing
// of the plug-in's drive, a folder on disk, the clipboard, the windows of the
// process, what a viewer shows. Each looks, serves the message loop for a
// moment and looks again; when the condition comes it serves what is queued
// at that moment and goes on, and when the time is up it prints what it saw
// last and ends the script (exit code kWaitFailedExitCode), since what
// follows in the script would only report the same fault again.
#include <algorithm>
#include <functional>

#include "host/commands.h"
#include "host/crash_guard.h"
#include "host/host_window.h"
#include "host/output.h"
#include "host/script_syntax.h"

namespace {

constexpr DWORD kLookIntervalMs = 20;
constexpr size_t kNamesShownOnFailure = 12;

// Whether the condition holds now; `seen` describes what was found, for the
// message when the time runs out.
using Condition = std::function<bool(std::string& seen)>;

// Looks until `reached` holds or `milliseconds` have passed. On success
// prints `success`; on failure prints "ERROR <goal> not reached within <ms>
// ms; <seen>" and ends the script.
void waitFor(HostContext& context, DWORD milliseconds, const std::string& goal, const Condition& reached,
             const std::string& success) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    std::string seen;
    for (;;) {
        if (reached(seen)) {
            if (!pumpMessages(0)) return writeLine("WM_QUIT received");
            return writeLine(success);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) break;
        if (!pumpMessages(static_cast<DWORD>(std::min<ULONGLONG>(kLookIntervalMs, deadline - now)))) {
            return writeLine("WM_QUIT received");
        }
    }
    printError(goal + " not reached within " + std::to_string(milliseconds) + " ms; " + seen);
    context.quit = true;
    context.exitCode = kWaitFailedExitCode;
}

std::string namesText(const std::vector<std::wstring>& names) {
    std::string text;
    for (size_t i = 0; i < names.size() && i < kNamesShownOnFailure; ++i)
        text += (i ? ", " : "") + escapeForOutput(names[i]);
    if (names.size() > kNamesShownOnFailure) text += ", ...";
    return "[" + text + "]";
}

// The names the plug-in lists in `path`, through FsFindFirstW / FsFindNextW /
// FsFindClose as the `list` command calls them (the caller has checked that
// they exist). An empty folder or a failed listing gives no names and says so
// in `problem`.
void pluginListing(const HostContext& context, const std::wstring& path, std::vector<std::wstring>& names,
                   std::string& problem) {
    const auto first = context.plugin.find<FsFindFirstWFunction>("FsFindFirstW");
    const auto next = context.plugin.find<FsFindNextWFunction>("FsFindNextW");
    const auto close = context.plugin.find<FsFindCloseFunction>("FsFindClose");
    names.clear();
    problem.clear();
    WideBuffer buffer(path);
    WIN32_FIND_DATAW record{};
    HANDLE handle;
    {
        CallScope scope("FsFindFirstW");
        SetLastError(0);
        handle = first(buffer.data(), &record);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        problem = " (listing error " + std::to_string(GetLastError()) + ")";
        return;
    }
    for (bool more = true; more && names.size() < 100000;) {
        names.emplace_back(record.cFileName, wcsnlen(record.cFileName, MAX_PATH));
        record = WIN32_FIND_DATAW{};
        CallScope scope("FsFindNextW");
        more = next(handle, &record) != FALSE;
    }
    CallScope scope("FsFindClose");
    close(handle);
}

// The plug-in's rows and folders ("! menu", "! Paths") start with "!".
std::vector<std::wstring> entriesOnly(const std::vector<std::wstring>& names) {
    std::vector<std::wstring> entries;
    for (const std::wstring& name : names)
        if (name.empty() || name[0] != L'!') entries.push_back(name);
    return entries;
}

bool countArgument(const std::wstring& text, size_t& count) {
    long long value = 0;
    if (!integerInRange(text, 100000, "count", value)) return false;
    count = static_cast<size_t>(value);
    return true;
}

bool requireListingExports(const HostContext& context) {
    for (const char* name : {"FsFindFirstW", "FsFindNextW", "FsFindClose"})
        if (!requireExport<FARPROC>(context, name)) return false;
    return true;
}

// <path> <n> <ms>: the listing of <path> holds exactly n entries.
void waitEntries(HostContext& context, const Arguments& arguments) {
    size_t wanted = 0;
    DWORD milliseconds = 0;
    if (!countArgument(arguments[1], wanted) || !millisecondsArgument(arguments[2], milliseconds)) return;
    if (!requireListingExports(context)) return;
    const std::wstring path = arguments[0];
    waitFor(
        context, milliseconds, escapeForOutput(path) + " holding " + std::to_string(wanted) + " entries",
        [&](std::string& seen) {
            std::vector<std::wstring> names;
            std::string problem;
            pluginListing(context, path, names, problem);
            const std::vector<std::wstring> entries = entriesOnly(names);
            seen = "it held " + std::to_string(entries.size()) + " " + namesText(entries) + problem;
            return entries.size() == wanted;
        },
        "entries " + std::to_string(wanted));
}

// <path> <name> <ms>: the listing of <path> has a record of that name.
void waitListed(HostContext& context, const Arguments& arguments) {
    DWORD milliseconds = 0;
    if (!millisecondsArgument(arguments[2], milliseconds) || !requireListingExports(context)) return;
    const std::wstring path = arguments[0];
    const std::wstring name = arguments[1];
    waitFor(
        context, milliseconds, escapeForOutput(name) + " listed in " + escapeForOutput(path),
        [&](std::string& seen) {
            std::vector<std::wstring> names;
            std::string problem;
            pluginListing(context, path, names, problem);
            seen = "it listed " + namesText(names) + problem;
            return std::find(names.begin(), names.end(), name) != names.end();
        },
        "listed " + escapeForOutput(name));
}

// The files (not folders) directly in a folder of the disk.
std::vector<std::wstring> filesIn(const std::wstring& folder) {
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW record{};
    const HANDLE handle = FindFirstFileW((folder + L"\\*").c_str(), &record);
    if (handle == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(record.cFileName);
    } while (FindNextFileW(handle, &record));
    FindClose(handle);
    std::sort(files.begin(), files.end());
    return files;
}

// <folder> <n> <ms>: the folder on disk holds exactly n files.
void waitFiles(HostContext& context, const Arguments& arguments) {
    size_t wanted = 0;
    DWORD milliseconds = 0;
    if (!countArgument(arguments[1], wanted) || !millisecondsArgument(arguments[2], milliseconds)) return;
    std::wstring folder = arguments[0];
    while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    waitFor(
        context, milliseconds, escapeForOutput(folder) + " holding " + std::to_string(wanted) + " files",
        [&](std::string& seen) {
            const std::vector<std::wstring> files = filesIn(folder);
            seen = "it held " + std::to_string(files.size()) + " " + namesText(files);
            return files.size() == wanted;
        },
        "files " + std::to_string(wanted));
}

DWORD markedSequence = 0;
unsigned markedUpdates = 0;

// Notes the clipboard's sequence number and the main window's count of
// clipboard notifications, for the two waits below.
void clipNote(HostContext&, const Arguments&) {
    markedSequence = GetClipboardSequenceNumber();
    markedUpdates = clipboardUpdateMessages();
    writeLine("marked");
}

// <ms>: the clipboard's sequence number has moved past the mark.
void waitClipChange(HostContext& context, const Arguments& arguments) {
    DWORD milliseconds = 0;
    if (!millisecondsArgument(arguments[0], milliseconds)) return;
    waitFor(
        context, milliseconds, "a clipboard change",
        [](std::string& seen) {
            const DWORD now = GetClipboardSequenceNumber();
            seen = "the sequence number stayed " + std::to_string(now);
            return now != markedSequence;
        },
        "clipboard changed");
}

// <n> <ms>: the main window got n clipboard notifications since the mark.
// The plug-in's window gets each in the same queue, so it has been handed
// them too when this ends.
void waitClipUpdates(HostContext& context, const Arguments& arguments) {
    size_t wanted = 0;
    DWORD milliseconds = 0;
    if (!countArgument(arguments[0], wanted) || !millisecondsArgument(arguments[1], milliseconds)) return;
    waitFor(
        context, milliseconds, std::to_string(wanted) + " clipboard notifications",
        [&](std::string& seen) {
            const unsigned count = clipboardUpdateMessages() - markedUpdates;
            seen = std::to_string(count) + " came";
            return count >= wanted;
        },
        "clipboard notifications " + std::to_string(wanted));
}

// <ms>: no other program holds the clipboard open (the stand-in can open it).
void waitClipFree(HostContext& context, const Arguments& arguments) {
    DWORD milliseconds = 0;
    if (!millisecondsArgument(arguments[0], milliseconds)) return;
    waitFor(
        context, milliseconds, "a free clipboard",
        [](std::string& seen) {
            if (!OpenClipboard(hostWindow())) return seen = "another program kept it open", false;
            CloseClipboard();
            return true;
        },
        "clipboard free");
}

// <class> <n> <ms>: the process has exactly n top-level or message-only
// windows of that class.
void waitWindows(HostContext& context, const Arguments& arguments) {
    size_t wanted = 0;
    DWORD milliseconds = 0;
    if (!countArgument(arguments[1], wanted) || !millisecondsArgument(arguments[2], milliseconds)) return;
    const std::wstring className = arguments[0];
    waitFor(
        context, milliseconds, std::to_string(wanted) + " windows of class " + escapeForOutput(className),
        [&](std::string& seen) {
            const std::vector<WindowInfo> windows = processWindows();
            const size_t count = static_cast<size_t>(std::count_if(
                windows.begin(), windows.end(), [&](const WindowInfo& w) { return w.className == className; }));
            seen = std::to_string(count) + " were there";
            return count == wanted;
        },
        "windows " + std::to_string(wanted));
}

// <viewer> <line> <ms>: `lister-state <viewer>` prints that line.
void waitLister(HostContext& context, const Arguments& arguments) {
    DWORD milliseconds = 0;
    if (!millisecondsArgument(arguments[2], milliseconds)) return;
    const CommandInfo* state = findCommand(L"lister-state");
    const std::string line = escapeForOutput(arguments[1]);  // as lister-state prints it
    waitFor(
        context, milliseconds, "viewer " + escapeForOutput(arguments[0]) + " showing \"" + line + "\"",
        [&](std::string& seen) {
            CapturedOutput output;
            state->run(context, {arguments[0]});
            seen = "it showed";
            for (const std::string& shown : output.lines()) seen += " | " + shown;
            return std::find(output.lines().begin(), output.lines().end(), line) != output.lines().end();
        },
        "shown " + line);
}

// <ms>: the thread of menu-watch has read the menu, pressed its keys and
// seen the menu close (or given up).
void waitMenu(HostContext& context, const Arguments& arguments) {
    DWORD milliseconds = 0;
    if (!millisecondsArgument(arguments[0], milliseconds)) return;
    waitFor(
        context, milliseconds, "the menu watch ending",
        [](std::string& seen) {
            seen = "it is still running";
            return !menuWatchRunning();
        },
        "menu watch ended");
}

// <class> visible|hidden <ms>: the process's window of the class is shown,
// or hidden (a window that does not exist counts as hidden).
void waitWindow(HostContext& context, const Arguments& arguments) {
    DWORD milliseconds = 0;
    const std::wstring& state = arguments[1];
    if (state != L"visible" && state != L"hidden") return printError("expected visible or hidden");
    if (!millisecondsArgument(arguments[2], milliseconds)) return;
    const bool wantVisible = state == L"visible";
    const std::wstring className = arguments[0];
    waitFor(
        context, milliseconds, escapeForOutput(className) + " " + utf8FromWide(state),
        [&](std::string& seen) {
            bool exists = false;
            const bool visible = ownWindowVisible(className, exists);
            seen = !exists ? "there is no such window" : visible ? "it is visible" : "it is hidden";
            return visible == wantVisible;
        },
        "window " + utf8FromWide(state));
}

}  // namespace

const std::vector<CommandInfo>& waitCommands() {
    static const std::vector<CommandInfo> commands = {
        {"wait-entries", 3, 3, "<path> <n> <ms>", waitEntries},
        {"wait-listed", 3, 3, "<path> <name> <ms>", waitListed},
        {"wait-files", 3, 3, "<folder> <n> <ms>", waitFiles},
        {"clip-note", 0, 0, "", clipNote},
        {"wait-clip-change", 1, 1, "<ms>", waitClipChange},
        {"wait-clip-updates", 2, 2, "<n> <ms>", waitClipUpdates},
        {"wait-clip-free", 1, 1, "<ms>", waitClipFree},
        {"wait-windows", 3, 3, "<class> <n> <ms>", waitWindows},
        {"wait-lister", 3, 3, "<viewer> <line> <ms>", waitLister},
        {"wait-menu", 1, 1, "<ms>", waitMenu},
        {"wait-window", 3, 3, "<class> visible|hidden <ms>", waitWindow},
    };
    return commands;
}
