// The commands of the stand-in's script language. Each prints its results as
// lines (see host/README.md for the language).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "host/plugin.h"

using Arguments = std::vector<std::wstring>;

struct HostContext {
    Plugin plugin;
    bool quit = false;  // set by the quit command and by a wait that ran out of time
    int exitCode = 0;   // the stand-in's exit code when quit is set
};

// The exit code of a script ended by a wait whose condition never came.
constexpr int kWaitFailedExitCode = 4;

struct CommandInfo {
    const char* name;
    size_t minArguments;
    size_t maxArguments;
    const char* usage;
    void (*run)(HostContext&, const Arguments&);
};

constexpr size_t kAnyCount = static_cast<size_t>(-1);

// The commands that call the plug-in's exports.
const std::vector<CommandInfo>& pluginCommands();
// The commands of the host itself: answers, records, windows, clipboard, timing.
const std::vector<CommandInfo>& hostCommands();
// The commands that drive the Lister plug-in in viewer windows.
const std::vector<CommandInfo>& listerCommands();
// The commands that wait, with a time limit, for a condition to come.
const std::vector<CommandInfo>& waitCommands();
// The commands about the desktop: keys, the popup menu, hotkeys, top-level
// windows, the foreground.
const std::vector<CommandInfo>& desktopCommands();
// Whether the thread started by menu-watch is still at work.
bool menuWatchRunning();
// Whether the process's window of the class is visible; `exists` tells
// whether there is one.
bool ownWindowVisible(const std::wstring& className, bool& exists);
// The commands that read and drive the plug-in's open dialog.
const std::vector<CommandInfo>& dialogCommands();
// The command of that name in any of the tables, or null.
const CommandInfo* findCommand(const std::wstring& name);

// Runs one script line (comments and blank lines do nothing): prints the
// line itself as "> line" and then the command's output.
void runScriptLine(HostContext& context, const std::wstring& line);

// Helpers shared by the command files.
void printError(const std::string& message);
void printResult(long long value);
void printResult(bool value, const char* label = "result");
// The export, or null after printing "ERROR missing export <name>".
template <typename Function>
Function requireExport(const HostContext& context, const char* name) {
    const Function function = context.plugin.find<Function>(name);
    if (!function) printError(std::string("missing export ") + name);
    return function;
}
// Parses the argument as an integer; prints an error and returns false if it is none.
bool integerArgument(const std::wstring& text, long long& value);
// An integer from 0 to `high`; prints "<what> out of range" or another
// error and returns false otherwise.
bool integerInRange(const std::wstring& text, long long high, const char* what, long long& value);
// A time of 0 to 600000 ms; prints an error and returns false otherwise.
bool millisecondsArgument(const std::wstring& text, DWORD& milliseconds);
