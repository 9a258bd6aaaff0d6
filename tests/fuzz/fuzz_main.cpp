// The fuzz driver: runs every target (or the named ones) over its seed
// corpus and then over mutated inputs, each placed against a no-access page,
// and stops a target at its first fault. A fault is a hardware fault, an
// abort, an exception leaving the target, a broken invariant, or an input
// that takes longer than its time limit (50 ms for each started 64 KiB);
// its input is saved (made smaller first, where the process survives it)
// into the crash folder.
//
//   tindral_fuzz [--iterations N] [--seed S] [--max-size BYTES] [--corpus DIR]
//                [--crashes DIR] [--replay FILE] [--minimize FILE] [--list] [target ...]
//
// --replay runs one saved input in both placements; --minimize makes a saved
// input that ends the process (a hardware fault, an abort, a hang) smaller
// by replaying shorter copies of it in child processes.
//
// The first half of a target's inputs lies flush against the end of its
// memory, the second half flush against the start. Exit code 0 when no
// target faulted, 1 when one did, 2 for a bad command line, 3 for a
// hardware fault or abort and 4 for a hang (the process ends there).
#include "fuzz_engine.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>

namespace {

Placement placementNow = Placement::AtEnd;

GuardedArena& inputArena(size_t capacity = 0) {
    static GuardedArena arena(capacity);
    return arena;
}

GuardedArena& copyArena() {
    static GuardedArena arena(4u << 20);
    return arena;
}

constexpr double millisecondsPer64KiB = 50.0;
constexpr DWORD hangMilliseconds = 20000;

double timeLimitMilliseconds(size_t size) { return millisecondsPer64KiB * static_cast<double>(1 + size / 65536); }

double nowMilliseconds() {
    static const double frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t{};
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / frequency;
}

// Time this thread ran, in milliseconds: what an input costs, whatever else
// the machine's cores are busy with (steps of the system's clock tick).
double threadMilliseconds() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    auto ticks = [](const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

struct Outcome {
    const char* kind = nullptr;  // nothing: the input passed
    std::string detail;
    double milliseconds = 0;
};

Outcome runOnce(const FuzzTarget& target, const std::string& input) {
    const uint8_t* placed = inputArena().place(input.data(), input.size(), placementNow);
    InFlight& now = inFlight();
    now.target = &target;
    now.data = placed;
    now.size = input.size();
    Outcome outcome;
    watchdogEnter();
    const double start = nowMilliseconds();
    try {
        target.run(placed, input.size());
    } catch (const InvariantBroken& broken) {
        outcome.kind = "invariant";
        outcome.detail = broken.what();
    } catch (const std::exception& e) {
        outcome.kind = "exception";
        outcome.detail = e.what();
    } catch (...) {
        outcome.kind = "exception";
        outcome.detail = "not a std::exception";
    }
    outcome.milliseconds = nowMilliseconds() - start;
    watchdogLeave();
    now.target = nullptr;
    return outcome;
}

// One input judged: a run over the time limit is tried three times more,
// timed by the clock and by the time the thread ran, and only the fastest
// measure counts, so that a busy machine does not make a fault.
Outcome judge(const FuzzTarget& target, const std::string& input) {
    Outcome outcome = runOnce(target, input);
    if (outcome.kind) return outcome;
    const double limit = timeLimitMilliseconds(input.size());
    double fastest = outcome.milliseconds;
    for (int retry = 0; retry < 3 && fastest > limit; ++retry) {
        const double ranBefore = threadMilliseconds();
        const double clock = runOnce(target, input).milliseconds;
        fastest = std::min({fastest, clock, threadMilliseconds() - ranBefore});
    }
    if (fastest > limit) {
        outcome.kind = "slow";
        outcome.detail = std::to_string(fastest) + " ms, limit " + std::to_string(limit) + " ms";
    }
    outcome.milliseconds = fastest;
    return outcome;
}

// The input made smaller while it still fails the same way: pieces of
// halving length cut out, front to back. Slow inputs stay whole (their size
// is what makes them slow).
std::string minimized(const FuzzTarget& target, std::string input, const char* kind) {
    if (std::string(kind) == "slow") return input;
    int budget = 4000;
    for (size_t piece = std::max<size_t>(input.size() / 2, 1); piece >= 1 && budget > 0; piece /= 2) {
        for (size_t at = 0; at + piece <= input.size() && budget > 0; --budget) {
            std::string shorter = input;
            shorter.erase(at, piece);
            Outcome o = runOnce(target, shorter);
            if (o.kind && std::string(o.kind) == kind) {
                input = std::move(shorter);
            } else {
                at += piece;
            }
        }
        if (piece == 1) break;
    }
    return input;
}

uint64_t nameSeed(const std::string& name) { return fnv1a(reinterpret_cast<const uint8_t*>(name.data()), name.size()); }

struct Options {
    unsigned long long iterations = 1000000;
    uint64_t seed = 20261216;
    size_t maxSize = 65536;
    std::wstring corpus = L"corpus";
    std::wstring crashes = L"crashes";
    std::wstring replay;
    std::wstring minimize;
    bool list = false;
    std::vector<std::string> targets;
};

std::optional<Options> parseOptions(int argc, wchar_t** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == L"--iterations" && hasValue) o.iterations = std::wcstoull(argv[++i], nullptr, 10);
        else if (a == L"--seed" && hasValue) o.seed = std::wcstoull(argv[++i], nullptr, 10);
        else if (a == L"--max-size" && hasValue) o.maxSize = std::max<size_t>(std::wcstoull(argv[++i], nullptr, 10), 16);
        else if (a == L"--corpus" && hasValue) o.corpus = argv[++i];
        else if (a == L"--crashes" && hasValue) o.crashes = argv[++i];
        else if (a == L"--replay" && hasValue) o.replay = argv[++i];
        else if (a == L"--minimize" && hasValue) o.minimize = argv[++i];
        else if (a == L"--list") o.list = true;
        else if (!a.empty() && a[0] != L'-') o.targets.emplace_back(a.begin(), a.end());
        else return std::nullopt;
    }
    return o;
}

// Runs one target; returns whether it stayed free of faults.
bool fuzzTarget(const FuzzTarget& target, const Options& options) {
    std::vector<std::string> corpus = readCorpus(options.corpus + L"\\" + std::wstring(target.name.begin(), target.name.end()));
    if (corpus.empty()) corpus.emplace_back();
    Mutator mutator(options.seed ^ nameSeed(target.name), corpus, target.dictionary, options.maxSize);
    const double start = nowMilliseconds();
    unsigned long long run = 0;
    bool clean = true;
    for (; run < options.iterations; ++run) {
        placementNow = run < options.iterations / 2 ? Placement::AtEnd : Placement::AtStart;
        const std::string& input = run < corpus.size() ? corpus[run] : mutator.next();
        Outcome outcome = judge(target, input);
        if (!outcome.kind) continue;
        const std::string kept = minimized(target, input, outcome.kind);
        const std::wstring path = saveFailingInput(options.crashes, target.name, outcome.kind,
                                                   reinterpret_cast<const uint8_t*>(kept.data()), kept.size());
        std::printf("FAULT %s in target %s after %llu inputs: %s (%zu bytes, %zu after minimizing), saved as %ls\n",
                    outcome.kind, target.name.c_str(), run + 1, outcome.detail.c_str(), input.size(), kept.size(),
                    path.c_str());
        clean = false;
        ++run;
        break;
    }
    std::printf("%-24s %10llu inputs %9.1f s  %s\n", target.name.c_str(), run, (nowMilliseconds() - start) / 1000.0,
                clean ? "no fault" : "1 fault");
    std::fflush(stdout);
    return clean;
}

std::optional<std::string> readInputFile(const std::wstring& file) {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::printf("cannot read %ls\n", file.c_str());
        return std::nullopt;
    }
    std::string bytes(GetFileSize(h, nullptr), '\0');
    DWORD read = 0;
    const bool ok = ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(h);
    if (!ok) return std::nullopt;
    bytes.resize(read);
    return bytes;
}

bool replayInput(const FuzzTarget& target, const std::wstring& file) {
    const std::optional<std::string> input = readInputFile(file);
    if (!input) return false;
    const std::string& bytes = *input;
    bool clean = true;
    for (Placement p : {Placement::AtEnd, Placement::AtStart}) {
        placementNow = p;
        Outcome outcome = judge(target, bytes);
        std::printf("%s %s: %s %s (%.2f ms)\n", target.name.c_str(), p == Placement::AtEnd ? "at end" : "at start",
                    outcome.kind ? outcome.kind : "passed", outcome.detail.c_str(), outcome.milliseconds);
        clean = clean && !outcome.kind;
    }
    return clean;
}

// The exit code of this program replaying `input` for the target in a child
// process (the child saves nothing of its own: its crash folder is a
// scratch folder).
DWORD replayExitCode(const FuzzTarget& target, const std::string& input, const std::wstring& scratch) {
    const std::wstring file = scratch + L"\\candidate.bin";
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    DWORD written = 0;
    WriteFile(h, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    CloseHandle(h);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --crashes \"" + scratch + L"\" --replay \"" + file + L"\" " +
                           std::wstring(target.name.begin(), target.name.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    PROCESS_INFORMATION process{};
    DWORD code = 0;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    return code;
}

// Pieces of halving length cut out of a saved input while a child replaying
// it still ends the same way; the result is saved beside the others.
bool minimizeInFreshProcesses(const FuzzTarget& target, const std::wstring& file, const std::wstring& crashes) {
    std::optional<std::string> input = readInputFile(file);
    if (!input) return false;
    const std::wstring scratch = crashes + L"\\minimizing";
    CreateDirectoryW(crashes.c_str(), nullptr);
    CreateDirectoryW(scratch.c_str(), nullptr);
    const DWORD expected = replayExitCode(target, *input, scratch);
    if (expected == 0) {
        std::printf("the input passes: nothing to make smaller\n");
        return false;
    }
    std::string kept = *input;
    for (size_t piece = std::max<size_t>(kept.size() / 2, 1);; piece /= 2) {
        for (size_t at = 0; at + piece <= kept.size();) {
            std::string shorter = kept;
            shorter.erase(at, piece);
            if (replayExitCode(target, shorter, scratch) == expected) kept = std::move(shorter);
            else at += piece;
        }
        if (piece == 1) break;
    }
    const std::wstring path = saveFailingInput(crashes, target.name, "minimized",
                                               reinterpret_cast<const uint8_t*>(kept.data()), kept.size());
    std::printf("%zu bytes -> %zu bytes, exit code %lu, saved as %ls\n", input->size(), kept.size(), expected, path.c_str());
    return true;
}

}  // namespace

Placement currentPlacement() { return placementNow; }

std::wstring_view guardedWide(std::wstring_view text) {
    const uint8_t* at = copyArena().place(text.data(), text.size() * sizeof(wchar_t), placementNow);
    if (!at) return text;  // larger than the arena: unguarded
    return std::wstring_view(reinterpret_cast<const wchar_t*>(at), text.size());
}

const uint8_t* guardedBytes(const void* bytes, size_t size) {
    const uint8_t* at = copyArena().place(bytes, size, placementNow);
    return at ? at : static_cast<const uint8_t*>(bytes);
}

uint8_t* guardedRoom(size_t size) { return copyArena().room(size, placementNow); }

std::vector<std::string> commonTokens() {
    return {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "\xF0\x9F\x98\x80", "\xED\xA0\x80", "\xED\xB0\x80",
            std::string("\x00\xD8", 2), std::string("\x00\xDC", 2), std::string("\0", 1), "\r\n", "\n", "\r",
            "0", "-1", "4294967295", "4294967296", "2147483647", "2147483648", "18446744073709551616",
            "99999999999999999999999999", "\xC3\xA4", "\xE2\x82\xAC", "\xFF", "\x80", "\t", " "};
}

int wmain(int argc, wchar_t** argv) {
    std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::printf("usage: tindral_fuzz [--iterations N] [--seed S] [--max-size BYTES] [--corpus DIR] [--crashes DIR]\n"
                    "                    [--replay FILE] [--minimize FILE] [--list] [target ...]\n");
        return 2;
    }
    std::vector<FuzzTarget> targets;
    addStoreTargets(targets);
    addTextTargets(targets);
    addImageTargets(targets);
    addShellTargets(targets);
    addHostTargets(targets);
    addRoundTripTargets(targets);
    addProbeTargets(targets);
    if (options->list) {
        for (const FuzzTarget& t : targets) std::printf("%s%s\n", t.name.c_str(), t.probe ? " (probe)" : "");
        return 0;
    }
    std::vector<const FuzzTarget*> chosen;
    for (const FuzzTarget& t : targets) {
        if ((options->targets.empty() && !t.probe) || std::find(options->targets.begin(), options->targets.end(), t.name) != options->targets.end())
            chosen.push_back(&t);
    }
    if (chosen.size() < std::max<size_t>(options->targets.size(), 1)) {
        std::printf("unknown target among the names given (--list shows them)\n");
        return 2;
    }
    inputArena(std::max(options->maxSize, size_t{1} << 20));
    inFlight().crashFolder = options->crashes;
    installFaultHandlers();
    startWatchdog(hangMilliseconds);
    if (!options->minimize.empty()) {
        if (chosen.size() != 1) {
            std::printf("--minimize takes one target\n");
            return 2;
        }
        return minimizeInFreshProcesses(*chosen[0], options->minimize, options->crashes) ? 0 : 1;
    }
    if (!options->replay.empty()) {
        bool clean = true;
        for (const FuzzTarget* t : chosen) clean = replayInput(*t, options->replay) && clean;
        return clean ? 0 : 1;
    }
    std::printf("seed %llu, %llu inputs per target, inputs up to %zu bytes, time limit %.0f ms per started 64 KiB\n",
                static_cast<unsigned long long>(options->seed), options->iterations, options->maxSize,
                millisecondsPer64KiB);
    bool clean = true;
    for (const FuzzTarget* t : chosen) clean = fuzzTarget(*t, *options) && clean;
    return clean ? 0 : 1;
}
