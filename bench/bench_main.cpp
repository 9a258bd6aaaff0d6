// The benchmark program: runs every registered measurement and prints its
// details, then one line per figure: BENCH <name> ratio=<measured> target=<target>.
#include "bench.h"

#include "shared/win_handles.h"
#include "support/temp_folder.h"

#include <cstring>
#include <functional>
#include <map>

namespace {
// Built on first call because the registrations are static objects in other source files, whose
// construction order relative to this one is unspecified. A name registered twice keeps only the
// later function.
std::map<std::string, std::function<std::vector<BenchResult>()>>& registry() {
    static std::map<std::string, std::function<std::vector<BenchResult>()>> functions;
    return functions;
}

}  // namespace

BenchRegistration::BenchRegistration(const char* name, BenchFunction function) {
    // Wraps the single figure in a one-element vector, so that main handles both kinds of
    // measurement alike.
    registry()[name] = [function] { return std::vector<BenchResult>{function()}; };
}

BenchRegistration::BenchRegistration(const char* name, BenchFiguresFunction function) {
    registry()[name] = function;
}

double benchSeconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

double median(std::vector<double>& samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    size_t n = samples.size();
    // An even count averages the two middle samples: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5.
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

std::wstring benchSampleText(int seed, size_t length) {
    std::wstring text;
    text.reserve(length);
    unsigned state = 2166136261u ^ static_cast<unsigned>(seed);
    while (text.size() < length) {
        state = state * 1103515245u + 12345u;
        // Takes the high bits because the low bits of such a generator repeat after short periods.
        unsigned r = (state >> 16) % 40;
        // Of the 40 values, 0 to 5 give a blank, 6 a line break and the rest letters: 7 gives h,
        // 26 wraps round to a.
        text += r < 6 ? L' ' : r == 6 ? L'\n' : static_cast<wchar_t>(L'a' + r % 26);
    }
    return text;
}

bool benchCopyToClipboard(HWND owner, UINT format, const void* bytes, size_t size) {
    if (!OpenClipboard(owner)) return false;
    // Makes `owner` the clipboard's owner, so it must come before SetClipboardData.
    EmptyClipboard();
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, size));
    bool ok = false;
    if (memory) {
        {
            LockedGlobal locked(memory.get());
            if (locked.data()) std::memcpy(locked.data(), bytes, size);
        }
        ok = SetClipboardData(format, memory.get()) != nullptr;
        // After success the system owns the block, so it must not be freed here; after a failure
        // `memory` still frees it.
        if (ok) memory.release();
    }
    CloseClipboard();
    return ok;
}

std::wstring benchFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"tindral_bench_" + name + L"_" +
                          std::to_wstring(GetCurrentProcessId()) + L"\\";
    // Clears what an earlier process with the same id may have left.
    removeRecursively(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

void removeBenchFolder(const std::wstring& folder) {
    removeRecursively(folder);
}

int main(int argc, char** argv) {
    std::vector<BenchResult> results;
    for (const auto& [name, function] : registry()) {
        // An optional first argument selects by substring: "edit" runs edit_distance_live and
        // edit_distance_save.
        if (argc > 1 && name.find(argv[1]) == std::string::npos) continue;
        std::printf("%s\n", name.c_str());
        std::fflush(stdout);
        for (BenchResult& result : function()) results.push_back(std::move(result));
    }
    for (const auto& r : results) std::printf("BENCH %s ratio=%.2f target=%.2f\n", r.name.c_str(), r.ratio, r.target);
    return 0;
}
