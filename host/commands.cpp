/*
 * Takes a script line from raw text to a finished command: it is trimmed, echoed, split into
 * arguments and matched against the command tables, and the entry found is run. A malformed line,
 * or an exception thrown by a command, ends as an ERROR line. The argument helpers follow the same
 * pattern: they print the error themselves and return false, so the calling command only has to
 * return.
 */
#include "host/commands.h"

#include <exception>

#include "host/crash_guard.h"
#include "host/dialog_script.h"
#include "host/output.h"
#include "host/script_syntax.h"

namespace {

std::wstring trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos) return {};
    const size_t last = text.find_last_not_of(L" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

const CommandInfo* findCommand(const std::wstring& name) {
    // The tables are searched in this order, so a name present in two of them runs the earlier
    // entry. The pointer returned leads into the table itself, not to a copy.
    for (const auto* table : {&pluginCommands(), &hostCommands(), &listerCommands(), &waitCommands(),
                              &desktopCommands(), &dialogCommands()}) {
        for (const CommandInfo& command : *table) {
            if (wideFromUtf8(command.name) == name) return &command;
        }
    }
    return nullptr;
}

void printError(const std::string& message) { writeLine("ERROR " + message); }

void printResult(long long value) { writeLine("result " + std::to_string(value)); }

void printResult(bool value, const char* label) { writeLine(std::string(label) + (value ? " true" : " false")); }

bool integerArgument(const std::wstring& text, long long& value) {
    if (parseInteger(text, value)) return true;
    printError("not a number: " + escapeForOutput(text));
    return false;
}

bool integerInRange(const std::wstring& text, long long high, const char* what, long long& value) {
    if (!integerArgument(text, value)) return false;
    if (value >= 0 && value <= high) return true;
    printError(std::string(what) + " out of range (0 to " + std::to_string(high) + ")");
    return false;
}

bool millisecondsArgument(const std::wstring& text, DWORD& milliseconds) {
    long long value = 0;
    if (!integerInRange(text, 600000, "milliseconds", value)) return false;
    milliseconds = static_cast<DWORD>(value);
    return true;
}

void runScriptLine(HostContext& context, const std::wstring& rawLine) {
    const std::wstring line = trimmed(rawLine);
    if (line.empty() || line[0] == L'#') return;
    RunningLine running;
    writeLine("> " + escapeForOutput(line));
    bool unterminated = false;
    Arguments arguments = splitArguments(line, &unterminated);
    if (unterminated) {
        printError("unterminated quote (inside quotes \\\" is a quote; write a final backslash as {U+005C})");
        return;
    }
    const std::wstring name = arguments.front();
    arguments.erase(arguments.begin());
    // Escapes are expanded only after the split, so a space or quote that comes from one stays
    // inside its argument. The command name is already taken off and is not expanded.
    for (std::wstring& argument : arguments) argument = expandEscapes(argument);
    const CommandInfo* command = findCommand(name);
    if (!command) {
        printError("unknown command " + escapeForOutput(name));
        return;
    }
    // kAnyCount is the largest size_t, so the second test cannot fail for such a command: press,
    // with 1 and kAnyCount, is refused only without arguments.
    if (arguments.size() < command->minArguments || arguments.size() > command->maxArguments) {
        printError(std::string("usage: ") + command->name + (command->usage[0] ? " " : "") + command->usage);
        return;
    }
    try {
        // The scope ends before a catch block runs, so the outer call's name is back by the time
        // the error is printed.
        CallScope scope(command->name);
        command->run(context, arguments);
    } catch (const std::exception& failure) {
        printError(std::string("exception in the stand-in: ") + failure.what());
    } catch (...) {
        printError("exception in the stand-in");
    }
}
