// Running the host stand-in (tindral_host.exe) and Linux programs from a test.
#pragma once
#include <string>
#include <thread>
#include <vector>

#include "shared/win_handles.h"
#include "store_files.h"
#include "temp_folder.h"

struct HostRun {
    unsigned long exitCode = 0;
    bool timedOut = false;  // the stand-in was killed after the timeout
    std::string output;     // everything it wrote to standard output (UTF-8)

    // The output split into lines (CR LF or LF), without the line ends.
    std::vector<std::string> lines() const;
    // The lines one command printed: those after the echo "> <commandLine>"
    // up to the next echo. The first command with that exact line is taken;
    // empty when it is not in the output.
    std::vector<std::string> outputOf(const std::string& commandLine) const;
    // Same, for the n-th (0-based) command with that exact line.
    std::vector<std::string> outputOf(const std::string& commandLine, size_t occurrence) const;
};

// The stand-in as a Windows path.
std::wstring hostProgramPath();

// The time a stand-in's whole run may take before it is killed.
constexpr unsigned long hostRunLimitMs = 60000;

// Runs the stand-in on the plug-in folder with the script (UTF-8, one command
// a line) and waits for it to end. After timeoutMs the stand-in is killed,
// timedOut is set and a test failure is recorded.
HostRun runHost(const TempFolder& folder, const std::string& script, unsigned long timeoutMs = hostRunLimitMs);
// The same for a plug-in folder given by its Windows path.
HostRun runHost(const std::wstring& pluginFolder, const std::string& script, unsigned long timeoutMs = hostRunLimitMs);

// The stand-in running on a thread of the test, so that the test can act as
// another program, or run a second stand-in, while it serves its message loop.
class HostInBackground {
public:
    HostInBackground(const TempFolder& folder, std::string script, unsigned long timeoutMs = hostRunLimitMs)
        : thread_([this, &folder, script, timeoutMs] { run_ = runHost(folder, script, timeoutMs); }) {}
    ~HostInBackground() {
        if (thread_.joinable()) thread_.join();
    }
    HostInBackground(const HostInBackground&) = delete;
    HostInBackground& operator=(const HostInBackground&) = delete;
    // Waits for the stand-in to end.
    HostRun finish() {
        if (thread_.joinable()) thread_.join();
        return run_;
    }

private:
    HostRun run_;
    std::thread thread_;
};

// A named manual-reset event that the stand-ins' `signal` and `await`
// commands meet: the test waits for a stand-in to reach a point of its
// script, or lets one go on. The name carries the test process's id, so
// runs side by side do not meet.
class SharedSignal {
public:
    explicit SharedSignal(const std::string& name);
    // The name as the stand-ins' scripts write it.
    const std::string& name() const { return name_; }
    void set() const;
    // Waits until it is set; false after timeoutMs.
    bool wait(unsigned long timeoutMs) const;

private:
    std::string name_;
    UniqueHandle event_;
};

struct LinuxCommandResult {
    int exitCode = -1;   // the shell's exit status; -1 when it could not be started
    std::string output;  // standard output and error together
};

// Runs a shell command line on the Linux side, e.g.
//   runLinuxCommand("xclip -selection clipboard -i", "text to copy");
// `input` becomes its standard input. Wine cannot start Unix programs with
// CreateProcessW (it returns a process handle that can be neither waited for
// nor asked for an exit code); this goes through ntdll's
// __wine_unix_spawnvp, which forks and execs /bin/sh and waits for it. The
// command runs with the test's Unix environment (DISPLAY included), its
// standard streams redirected to files, under `timeout` (killed after
// timeoutSeconds, exit code 124 then). Programs that stay in the background,
// like xclip serving a selection, keep running after the call returns.
LinuxCommandResult runLinuxCommand(const std::string& shellCommand, const std::string& input = "",
                                   int timeoutSeconds = 30);

// The names a `list` command printed (or its ERROR line when the listing
// failed), without the closing count line; the n-th command with that line.
std::vector<std::string> listedNames(const HostRun& run, const std::string& command, size_t occurrence = 0);

// The commands as a script, one a line.
std::string scriptText(const std::vector<std::string>& commands);

// Records a test failure when the stand-in timed out, crashed or ended with a
// non-zero exit code (4: a wait ran out of time).
void expectCleanRun(const HostRun& run);

// Runs the stand-in with "init" and then the commands; records a test
// failure when it timed out, crashed or ended with a non-zero exit code.
HostRun runInitialised(const TempFolder& folder, const std::vector<std::string>& commands);

// The time the tests give a stand-in's wait-* command: far above what the
// awaited thing takes, so it runs out only on a fault (and then ends the
// script with the stand-in's message).
constexpr unsigned long waitLimitMs = 15000;

// A drive path or a name as one argument of a script line: quoted when it
// holds a blank. A bare "\" (the root) stays bare.
std::string scriptArgument(const std::string& text);

// Script lines: the listing of `path` holds exactly `count` entries (rows and
// folders, whose names start with "!", do not count); it lists `name`.
std::string waitEntries(const std::string& path, size_t count);
std::string waitListed(const std::string& path, const std::string& name);
