// A small frame for the benchmark program: named measurements that each
// compare the system's cost with a floor measured side by side in the same
// run, and report one ratio against its target.
#pragma once
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

struct BenchResult {
    std::string name;
    double ratio = 0;
    double target = 0;
};

using BenchFunction = BenchResult (*)();
// A measurement whose rounds give several figures at once.
using BenchFiguresFunction = std::vector<BenchResult> (*)();

// Registers a measurement; the program runs them in name order.
struct BenchRegistration {
    BenchRegistration(const char* name, BenchFunction function);
    BenchRegistration(const char* name, BenchFiguresFunction function);
};
#define TINDRAL_BENCH(name, function) static BenchRegistration benchRegistration_##function(name, function)

// Seconds since an arbitrary start, from the performance counter.
double benchSeconds();

// The median of the samples (the samples are reordered).
double median(std::vector<double>& samples);

// Prints a detail line of a measurement (before its BENCH line).
template <typename... Args>
void benchDetail(const char* format, Args... args) {
    std::printf("  ");
    std::printf(format, args...);
    std::printf("\n");
    std::fflush(stdout);
}

// A text of `length` characters (letters, blanks and line breaks) that
// differs with the seed.
std::wstring benchSampleText(int seed, size_t length);

// Replaces the clipboard's content with `size` bytes as `format`, owned by
// `owner` (a window that is not Lookout's: another program's copy). False
// when the clipboard cannot be opened or the data is not taken.
bool benchCopyToClipboard(HWND owner, UINT format, const void* bytes, size_t size);

// A fresh empty folder under the temporary folder, with its trailing '\'.
std::wstring benchFolder(const wchar_t* name);
// Removes a folder tree made by benchFolder.
void removeBenchFolder(const std::wstring& folder);
