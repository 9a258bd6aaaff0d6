#include "host_session.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "shared/win_handles.h"

#ifndef TINDRAL_HOST_UNIX
#error "TINDRAL_HOST_UNIX must name the built host stand-in"
#endif

namespace {

// Only wraps the argument, so it must hold no quote and not end in a backslash, which would escape
// the closing one.
std::wstring quoted(const std::wstring& argument) {
    return L"\"" + argument + L"\"";
}

// Moves whatever the pipe holds right now into `output`; never blocks.
void drainPipe(HANDLE pipe, std::string& output) {
    for (;;) {
        DWORD available = 0;
        // ReadFile on an empty pipe would wait for the child, so only bytes already there are
        // requested. The peek also fails once the write end is closed and the pipe is empty, which
        // ends the loop too.
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
        std::string chunk(available, '\0');
        DWORD read = 0;
        if (!ReadFile(pipe, chunk.data(), available, &read, nullptr) || read == 0) return;
        output.append(chunk.data(), read);
    }
}

}  // namespace

std::vector<std::string> HostRun::lines() const {
    std::vector<std::string> result;
    size_t start = 0;
    // Empty lines are kept, but a final line break adds none: "a\n\nb\n" gives "a", "" and "b".
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.push_back(line);
        start = end + 1;
    }
    return result;
}

std::vector<std::string> HostRun::outputOf(const std::string& commandLine) const {
    return outputOf(commandLine, 0);
}

std::vector<std::string> HostRun::outputOf(const std::string& commandLine, size_t occurrence) const {
    const std::vector<std::string> all = lines();
    const std::string echo = "> " + commandLine;
    std::vector<std::string> result;
    size_t seen = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        // The counter moves only on a matching echo, as the left side is tested first. With
        // occurrence 1 the first match is skipped and the second one used.
        if (all[i] != echo || seen++ != occurrence) continue;
        // The block reaches to the next echoed command or the end of the output.
        for (size_t j = i + 1; j < all.size() && all[j].rfind("> ", 0) != 0; ++j) result.push_back(all[j]);
        break;
    }
    return result;
}

std::wstring hostProgramPath() {
    return linuxToWine(TINDRAL_HOST_UNIX);
}

HostRun runHost(const TempFolder& folder, const std::string& script, unsigned long timeoutMs) {
    return runHost(folder.path(), script, timeoutMs);
}

HostRun runHost(const std::wstring& pluginFolder, const std::string& script, unsigned long timeoutMs) {
    HostRun run;
    TempFolder scriptFolder;
    const std::wstring scriptPath = scriptFolder.file(L"script.txt");
    if (!scriptFolder.writeText(L"script.txt", script)) {
        ADD_FAILURE() << "could not write the host script";
        // A value other than 0, so expectCleanRun fails on a run that never started.
        run.exitCode = ~0ul;
        return run;
    }

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
        run.exitCode = ~0ul;
        return run;
    }
    UniqueHandle pipeRead(readEnd);
    UniqueHandle pipeWrite(writeEnd);
    // CreateProcessW below passes on every inheritable handle; the child needs the write end only.
    SetHandleInformation(pipeRead.get(), HANDLE_FLAG_INHERIT, 0);
    // Reading standard input ends at once instead of waiting for the test's console.
    UniqueFile nothing(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                   OPEN_EXISTING, 0, nullptr));

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing.get();
    startup.hStdOutput = pipeWrite.get();
    startup.hStdError = pipeWrite.get();
    // Kept in a variable because CreateProcessW needs a buffer it may modify.
    std::wstring commandLine = quoted(hostProgramPath()) + L" " + quoted(pluginFolder) + L" " + quoted(scriptPath);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, pluginFolder.c_str(),
                        &startup, &process)) {
        ADD_FAILURE() << "could not start " << toUtf8(hostProgramPath()) << ": " << GetLastError();
        run.exitCode = ~0ul;
        return run;
    }
    UniqueHandle processHandle(process.hProcess);
    UniqueHandle threadHandle(process.hThread);
    pipeWrite.reset();  // the child holds the only write end now: the pipe ends with it

    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // Draining and waiting alternate because the pipe's buffer is limited: a child that prints
    // more than fits would block for good if its end were awaited first.
    for (;;) {
        drainPipe(pipeRead.get(), run.output);
        if (WaitForSingleObject(processHandle.get(), 20) == WAIT_OBJECT_0) break;
        if (GetTickCount64() >= deadline) {
            TerminateProcess(processHandle.get(), 124);
            // TerminateProcess does not wait for the end, and the exit code and the last output
            // are read just below.
            WaitForSingleObject(processHandle.get(), 5000);
            run.timedOut = true;
            ADD_FAILURE() << "the host stand-in did not finish within " << timeoutMs << " ms; output so far:\n"
                          << run.output;
            break;
        }
    }
    // Fetches what the child wrote between the last drain and its end.
    drainPipe(pipeRead.get(), run.output);
    DWORD exitCode = 0;
    GetExitCodeProcess(processHandle.get(), &exitCode);
    run.exitCode = exitCode;
    return run;
}

// The process identifier keeps test programs running side by side from sharing an event. The event
// is manual-reset and starts unset: once set it stays so, and a wait that begins later still
// succeeds. Since event_ is created from name_, name_ must be declared first in the class.
SharedSignal::SharedSignal(const std::string& name)
    : name_("TindralTest_" + std::to_string(GetCurrentProcessId()) + "_" + name),
      event_(CreateEventW(nullptr, TRUE, FALSE, fromUtf8(name_).c_str())) {
    if (!event_) ADD_FAILURE() << "CreateEventW failed for " << name_ << ": " << GetLastError();
}

void SharedSignal::set() const {
    if (event_) SetEvent(event_.get());
}

bool SharedSignal::wait(unsigned long timeoutMs) const {
    return event_ && WaitForSingleObject(event_.get(), timeoutMs) == WAIT_OBJECT_0;
}

LinuxCommandResult runLinuxCommand(const std::string& shellCommand, const std::string& input, int timeoutSeconds) {
    LinuxCommandResult result;
    using SpawnFunction = LONG(__cdecl*)(char* const argv[], int wait);
    // Looked up at run time, because Windows' own ntdll.dll does not export it.
    const auto spawn =
        reinterpret_cast<SpawnFunction>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp"));
    if (!spawn) {
        ADD_FAILURE() << "not running under Wine: __wine_unix_spawnvp is missing";
        return result;
    }
    // With files for input and output, no pipe has to be drained while the spawn call blocks.
    TempFolder work;
    if (!work.writeText(L"command.sh", shellCommand + "\n") || !work.writeBytes(L"input", input) ||
        !work.writeBytes(L"output", "")) {
        ADD_FAILURE() << "could not prepare the files of the Linux command";
        return result;
    }
    std::string script = wineToLinux(work.file(L"command.sh"));
    std::string in = wineToLinux(work.file(L"input"));
    std::string out = wineToLinux(work.file(L"output"));
    // Becomes the limit of `timeout`, which ends the command then and kills it 5 seconds later if
    // it still runs. As exec replaces the shell, the status of `timeout` is the one returned: 124
    // when the limit ran out.
    std::string seconds = std::to_string(timeoutSeconds);
    // The paths travel as positional parameters, so nothing needs quoting.
    std::string wrapper = "cd / && exec timeout -k 5 \"$1\" /bin/sh \"$2\" <\"$3\" >\"$4\" 2>&1";
    std::string shell = "/bin/sh";
    std::string name = "sh";
    // The argument after the wrapper becomes $0, so seconds, script, input and output are $1 to
    // $4. The pointers lead into the strings above, which must live until spawn returns.
    char* argv[] = {shell.data(), const_cast<char*>("-c"), wrapper.data(), name.data(),
                    seconds.data(), script.data(), in.data(), out.data(), nullptr};
    // The 1 makes the call wait for the command's end, so the output file is complete when it is
    // read.
    const LONG status = spawn(argv, 1);
    // The shell's exit status comes back as the result; a failure to start
    // comes back as an NTSTATUS, which is far above any exit status.
    result.exitCode = (status >= 0 && status < 256) ? static_cast<int>(status) : -1;
    result.output = work.readBytes(L"output").value_or("");
    return result;
}

std::vector<std::string> listedNames(const HostRun& run, const std::string& command, size_t occurrence) {
    std::vector<std::string> names;
    for (const std::string& line : run.outputOf(command, occurrence))
        if (line.rfind("count ", 0) != 0) names.push_back(line.substr(0, line.find('\t')));
    return names;
}

std::string scriptText(const std::vector<std::string>& commands) {
    std::string script;
    for (const std::string& c : commands) script += c + "\n";
    return script;
}

void expectCleanRun(const HostRun& run) {
    EXPECT_FALSE(run.timedOut);
    // The output is the failure message, as it shows how far the script got.
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output.find("CRASH"), std::string::npos) << run.output;
}

HostRun runInitialised(const TempFolder& folder, const std::vector<std::string>& commands) {
    // "init" has an echo and block of its own, so the occurrence counts of the other commands
    // start at 0 as usual.
    HostRun run = runHost(folder, "init\n" + scriptText(commands));
    expectCleanRun(run);
    return run;
}

std::string scriptArgument(const std::string& text) {
    // Empty text needs the quotes as well, or the argument would vanish from the line.
    if (!text.empty() && text.find_first_of(" \t\"") == std::string::npos) return text;
    std::string quoted = "\"";
    // Inner quotes get a backslash: say "hi" becomes "say \"hi\"".
    for (const char c : text) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    // A backslash before the closing quote would escape it.
    if (!text.empty() && text.back() == '\\') quoted.replace(quoted.size() - 1, 1, "{U+005C}");
    return quoted + "\"";
}

// The limit is part of the command, so the host does the waiting, and that time counts towards the
// timeout of runHost.
std::string waitEntries(const std::string& path, size_t count) {
    return "wait-entries " + scriptArgument(path) + " " + std::to_string(count) + " " + std::to_string(waitLimitMs);
}

std::string waitListed(const std::string& path, const std::string& name) {
    return "wait-listed " + scriptArgument(path) + " " + scriptArgument(name) + " " + std::to_string(waitLimitMs);
}
