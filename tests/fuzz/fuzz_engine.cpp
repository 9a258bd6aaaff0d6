/*
 * Turns corpus files into mutated inputs, lays inputs beside no-access pages, and keeps the
 * evidence when one brings the process down. The driver puts the input into the process-wide
 * InFlight record and brackets the run with watchdogEnter and watchdogLeave. The fault filter, the
 * abort handler and the watchdog thread share one exit path that reads this record, so it must be
 * filled before the run starts and its target cleared afterwards.
 */
#include "fuzz_engine.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

size_t pageSize() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize;
}

// With 4096-byte pages, 1 gives 4096, 4096 stays 4096 and 4097 gives 8192.
size_t roundUpToPages(size_t bytes) {
    const size_t page = pageSize();
    return (bytes + page - 1) / page * page;
}

// Committed memory of `capacity` bytes with a no-access page at one end.
uint8_t* guardedRegion(size_t capacity, bool guardAfter) {
    const size_t page = pageSize();
    auto* region = static_cast<uint8_t*>(VirtualAlloc(nullptr, capacity + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!region) return nullptr;
    DWORD old = 0;
    // Protection covers whole pages, so the capacity must be a multiple of the page size for the
    // guard to begin exactly where the usable bytes end.
    VirtualProtect(guardAfter ? region + capacity : region, page, PAGE_NOACCESS, &old);
    return region;
}

const char* faultName(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "access-violation";
    case EXCEPTION_STACK_OVERFLOW: return "stack-overflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "divide-by-zero";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal-instruction";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "bounds";
    case EXCEPTION_IN_PAGE_ERROR: return "in-page";
    default: return "fault";
    }
}

// Runs on whichever thread noticed the failure. A null target means that no input was running, so
// there is nothing to save.
void reportAndEnd(const char* kind, UINT exitCode) {
    const InFlight& now = inFlight();
    if (now.target) {
        std::wstring path = saveFailingInput(now.crashFolder, now.target->name, kind, now.data, now.size);
        std::fprintf(stderr, "FAULT %s in target %s (%zu bytes), input saved as %ls\n", kind,
                     now.target->name.c_str(), now.size, path.c_str());
    } else {
        std::fprintf(stderr, "FAULT %s outside any input\n", kind);
    }
    // TerminateProcess skips the normal shutdown that would write out the stdio buffers, so the
    // report would be lost without these flushes.
    std::fflush(stderr);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), exitCode);
}

LONG WINAPI onUnhandledFault(EXCEPTION_POINTERS* info) {
    reportAndEnd(faultName(info->ExceptionRecord->ExceptionCode), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

void onAbort(int) { reportAndEnd("abort", 3); }

std::atomic<ULONGLONG> inputStartTick{0};  // 0: no input running

// The limit travels inside the pointer parameter itself, so no memory has to outlive
// startWatchdog.
DWORD WINAPI watchdogThread(void* parameter) {
    const DWORD hangMilliseconds = static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter));
    for (;;) {
        // Polling makes the detection coarse: a hang is noticed roughly 100 ms or more after the
        // limit has passed.
        Sleep(100);
        const ULONGLONG started = inputStartTick.load();
        if (started != 0 && GetTickCount64() - started > hangMilliseconds) reportAndEnd("hang", 4);
    }
}

}  // namespace

// A capacity of 0 is raised to 1, so that each region has at least one usable page.
GuardedArena::GuardedArena(size_t capacity) : capacity_(roundUpToPages(std::max<size_t>(capacity, 1))) {
    tailRegion_ = guardedRegion(capacity_, true);
    headRegion_ = guardedRegion(capacity_, false);
}

GuardedArena::~GuardedArena() {
    // MEM_RELEASE takes size 0 and the base address from VirtualAlloc, which is why the members
    // keep the region's start and not the first usable byte.
    if (tailRegion_) VirtualFree(tailRegion_, 0, MEM_RELEASE);
    if (headRegion_) VirtualFree(headRegion_, 0, MEM_RELEASE);
}

uint8_t* GuardedArena::room(size_t size, Placement placement) {
    if (size > capacity_ || !tailRegion_ || !headRegion_) return nullptr;
    // With capacity 4096 and size 10, AtEnd starts at offset 4086, so byte 9 is the last before
    // the guard. Size 0 gives the guard's own address, where any read faults. AtStart skips the
    // leading guard page.
    return placement == Placement::AtEnd ? tailRegion_ + capacity_ - size : headRegion_ + pageSize();
}

const uint8_t* GuardedArena::place(const void* bytes, size_t size, Placement placement) {
    uint8_t* at = room(size, placement);
    // An empty input may come with a null pointer, which memcpy must not be given.
    if (at && size != 0) std::memcpy(at, bytes, size);
    return at;
}

const std::string& Mutator::next() {
    // Mostly a fresh seed, sometimes the previous input again, so that a
    // few changes can build on each other.
    if (current_.empty() || current_.size() > maxSize_ / 2 || !random_.chance(4)) {
        // A previous input above half the maximum is dropped too, which leaves the changes room to
        // grow.
        current_ = corpus_.empty() ? std::string() : corpus_[random_.below(corpus_.size())];
    }
    // Usually 1 to 4 changes; one time in eight the range widens to 1 to 16.
    const size_t rounds = 1 + random_.below(random_.chance(8) ? 16 : 4);
    for (size_t i = 0; i < rounds; ++i) mutateOnce(current_);
    // Single mutations may overshoot the maximum, so the limit is enforced once, after the last
    // round.
    if (current_.size() > maxSize_) current_.resize(maxSize_);
    return current_;
}

// Without a dictionary, one random byte stands in, so the token cases still work.
std::string Mutator::token() {
    if (dictionary_.empty()) return std::string(1, static_cast<char>(random_.next()));
    return dictionary_[random_.below(dictionary_.size())];
}

void Mutator::mutateOnce(std::string& s) {
    const size_t size = s.size();
    // The range includes the size itself, so insertions can also land at the end and an empty
    // string is valid.
    const size_t at = random_.below(size + 1);
    switch (random_.below(11)) {
    case 0:  // one bit
        if (size) s[random_.below(size)] ^= static_cast<char>(1u << random_.below(8));
        break;
    case 1:  // one byte, any value
        if (size) s[random_.below(size)] = static_cast<char>(random_.next());
        break;
    case 2:  // bytes inserted
        s.insert(at, 1 + random_.below(4), static_cast<char>(random_.next()));
        break;
    case 3:  // a piece deleted
        if (size) s.erase(random_.below(size), 1 + random_.below(std::min<size_t>(size, 16)));
        break;
    case 4:  // a token inserted
    case 5:
        s.insert(at, token());
        break;
    case 6: {  // a token written over the bytes there
        const std::string t = token();
        // Only the bytes up to the end are replaced, so a token longer than the remainder makes
        // the string grow.
        s.replace(at, std::min(t.size(), size - at), t);
        break;
    }
    case 7: {  // a piece of this input copied elsewhere in it
        if (!size) break;
        const size_t from = random_.below(size);
        const size_t length = 1 + random_.below(std::min<size_t>(size - from, 64));
        // substr makes a copy first, so the insertion does not read from the string it is
        // shifting.
        s.insert(random_.below(size + 1), s.substr(from, length));
        break;
    }
    case 8: {  // spliced with another input of the corpus
        if (corpus_.empty()) break;
        const std::string& other = corpus_[random_.below(corpus_.size())];
        const size_t from = random_.below(other.size() + 1);
        s = s.substr(0, at) + other.substr(from);
        break;
    }
    case 9: {  // a piece repeated many times: long lines, many objects, deep runs
        if (!size) break;
        const size_t from = random_.below(size);
        const std::string piece = s.substr(from, 1 + random_.below(std::min<size_t>(size - from, 48)));
        // Limits the run to about half the maximum: with 65536 and a piece of 48 bytes, at most
        // 682 copies, or 32736 bytes.
        const size_t times = 1 + random_.below(std::max<size_t>(1, maxSize_ / (piece.size() * 2)));
        std::string run;
        run.reserve(piece.size() * times);
        for (size_t i = 0; i < times && run.size() + piece.size() <= maxSize_; ++i) run += piece;
        s.insert(random_.below(size + 1), run);
        break;
    }
    default:  // cut short, as a power cut leaves a file
        s.resize(at);
        break;
    }
}

// The product wraps modulo 2^64 by design, and an empty input returns the starting value.
uint64_t fnv1a(const uint8_t* data, size_t size) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
    return h;
}

InFlight& inFlight() {
    static InFlight now;
    return now;
}

std::wstring saveFailingInput(const std::wstring& folder, const std::string& target, const char* kind,
                              const uint8_t* data, size_t size) {
    // The result is ignored because the folder often exists already; if it is really absent,
    // opening the file fails below.
    CreateDirectoryW(folder.c_str(), nullptr);
    wchar_t name[256];
    // The hash makes the name depend on the content, so saving the same bytes again for the same
    // target and kind overwrites one file.
    _snwprintf(name, 255, L"%hs-%hs-%016llx.bin", target.c_str(), kind,
               static_cast<unsigned long long>(fnv1a(data, size)));
    // _snwprintf writes no terminator when the text fills its limit.
    name[255] = L'\0';
    std::wstring path = folder + L"\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return L"";
    DWORD written = 0;
    const bool ok = size == 0 || (WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size);
    CloseHandle(file);
    return ok ? path : L"";
}

void installFaultHandlers() {
    SetUnhandledExceptionFilter(onUnhandledFault);
    // Keeps Windows from opening an error dialog, which would leave an unattended run waiting.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // abort() does not pass through the exception filter, so it needs its own handler.
    std::signal(SIGABRT, onAbort);
}

void startWatchdog(DWORD hangMilliseconds) {
    HANDLE thread = CreateThread(nullptr, 0, watchdogThread, reinterpret_cast<void*>(uintptr_t{hangMilliseconds}), 0,
                                 nullptr);
    // Closing the handle does not stop the thread; it runs until the process ends.
    if (thread) CloseHandle(thread);
}

// Zero is reserved for "no input running", so the stored tick is at least 1.
void watchdogEnter() { inputStartTick.store(std::max<ULONGLONG>(GetTickCount64(), 1)); }
void watchdogLeave() { inputStartTick.store(0); }

std::vector<std::string> readCorpus(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // The search order depends on the file system, while the mutator picks seeds by index; sorting
    // keeps a seeded run repeatable.
    std::sort(names.begin(), names.end());
    std::vector<std::string> corpus;
    for (const std::wstring& name : names) {
        HANDLE file = CreateFileW((folder + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        LARGE_INTEGER size{};
        std::string bytes;
        // A file of 16 MiB or more is not read but still adds an empty entry, unlike one that
        // cannot be opened, which is left out.
        if (GetFileSizeEx(file, &size) && size.QuadPart < (1 << 24)) {
            bytes.resize(static_cast<size_t>(size.QuadPart));
            DWORD read = 0;
            if (!bytes.empty() && ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
                bytes.resize(read);
        }
        CloseHandle(file);
        corpus.push_back(std::move(bytes));
    }
    return corpus;
}
