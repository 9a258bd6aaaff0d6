// Start-up load of a full store against reading the same files, and the
// memory the loaded store holds against the size of its texts.
#include "bench.h"

#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/store/index_files.h"
#include "wfx/store/load_store.h"
#include "wfx/store/storage.h"

#include <psapi.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

// Live heap bytes of the program, counted by its own operator new/delete.
namespace {
// Atomic because operator new and delete may run on more than one thread. The constant initial
// value is in place before any dynamic initialiser allocates.
std::atomic<long long> liveHeapBytes{0};
}  // namespace

// Counts the size _msize reports, not the size asked for, so that delete can subtract the same
// figure from the pointer alone. A request for zero bytes becomes one byte, since malloc(0) may
// return null while operator new must not.
void* operator new(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    liveHeapBytes += static_cast<long long>(_msize(p));
    return p;
}
// The size has to be read before the block is freed. Null leaves the count alone.
void operator delete(void* p) noexcept {
    if (!p) return;
    liveHeapBytes -= static_cast<long long>(_msize(p));
    std::free(p);
}
// Ignores the size passed in, so that both forms subtract the _msize figure that operator new
// added.
void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}

namespace {

constexpr int historyCount = 1000;
constexpr int pinnedCount = 1000;
constexpr int blockCount = 200;

// A text of the given length that differs from entry to entry.
std::wstring sampleText(int seed, size_t length) {
    return benchSampleText(seed, length);
}

// FILETIME counts in steps of 100 ns, so 10,000,000 is one second: entry 3 is dated three seconds
// after entry 0.
FILETIME sampleTime(int i) {
    ULARGE_INTEGER t;
    t.QuadPart = 133500000000000000ull + static_cast<unsigned long long>(i) * 10000000ull;
    return FILETIME{t.LowPart, t.HighPart};
}

// Writes a store of 1,000 history entries, 1,000 pinned entries in 20
// categories and 200 text blocks, texts of 200 to 1,800 characters.
void writeFullStore() {
    EntryStore s;
    // One counter serves all three kinds, so no id occurs twice: history takes 1 to 1000, pinned
    // entries 1001 to 2000, blocks 2001 to 2200.
    uint32_t id = 1;
    for (int i = 0; i < historyCount; ++i) {
        HistoryEntry e;
        e.id = id++;
        // Lengths vary but are the same in each run: i = 1 gives 237 characters, i = 44 gives 200
        // + 1628 % 1600 = 228.
        e.text = sampleText(i, 200 + (i * 37) % 1600);
        e.chars = textChars(e.text);
        e.lines = textLines(e.text);
        e.time = sampleTime(i);
        e.source = L"notepad.exe";
        e.sourcePath = L"C:\\Windows\\System32\\notepad.exe";
        // Has to come before the move below, which takes the text out of e.
        writeTextFile(historyTextPath(e.id), e.text);
        s.history.push_back(std::move(e));
    }
    for (int i = 0; i < pinnedCount; ++i) {
        StickyEntry e;
        e.id = id++;
        // The seed offset keeps pinned texts apart from the history seeds 0 to 999; the blocks
        // start at 20000.
        e.text = sampleText(10000 + i, 200 + (i * 53) % 1600);
        e.category = L"Work/Project " + std::to_wstring(i % 20);
        e.time = sampleTime(i);
        e.source = L"winword.exe";
        if (i % 10 == 0) {
            e.comment = L"about the meeting";
            writeTextFile(stickyCommentPath(e.id), e.comment);
        }
        writeTextFile(stickyTextPath(e.id), e.text);
        s.categories.push_back(e.category);
        s.sticky.push_back(std::move(e));
    }
    // Each pinned entry added its category, so the list holds 1,000 names. unique drops only
    // neighbouring duplicates, hence the sort first; 20 names remain.
    std::sort(s.categories.begin(), s.categories.end());
    s.categories.erase(std::unique(s.categories.begin(), s.categories.end()), s.categories.end());
    for (int i = 0; i < blockCount; ++i) {
        TextBlock b;
        b.id = id++;
        b.name = L"Block " + std::to_wstring(i);
        b.text = sampleText(20000 + i, 400 + (i * 71) % 1600);
        b.time = sampleTime(i);
        b.fragments = 2;
        b.entwurf = i % 2 == 0;
        writeTextFile(textBlockTextPath(b.id), b.text);
        s.textbaustein.push_back(std::move(b));
    }
    // The indexes are saved from the finished store, after the loops have added the entries and
    // written their text files.
    saveHistoryIndex(s);
    saveStickyIndex(s);
    saveTextBlockIndex(s);
    saveScreenshotIndex(s);
    saveCategories(s);
}

// The files the load reads: every index and entry file below the folder.
std::vector<std::wstring> storeFiles(const std::wstring& folder) {
    std::vector<std::wstring> files;
    // Names are appended without a separator, so the folder must end in a backslash.
    for (const wchar_t* name : {L"Tindral_history.json", L"Tindral_sticky.json", L"Tindral_textbaustein.json",
                                L"Tindral_screenshots.json", L"Tindral_sticky_categories.txt"})
        files.push_back(folder + name);
    for (const wchar_t* sub : {L"history\\", L"sticky\\", L"textbaustein\\"}) {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((folder + sub + L"*.*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            // The pattern also matches "." and "..", which the directory test leaves out.
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + sub + data.cFileName);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    return files;
}

// The floor: open, size and read each file whole, as any load must.
size_t readAll(const std::vector<std::wstring>& files) {
    size_t total = 0;
    // One buffer serves all files, so the floor is not charged with a fresh allocation for each.
    std::vector<char> buffer;
    for (const auto& path : files) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // A file that cannot be opened is passed over and adds nothing to the total.
        if (h == INVALID_HANDLE_VALUE) continue;
        LARGE_INTEGER size{};
        GetFileSizeEx(h, &size);
        buffer.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (!buffer.empty()) ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr);
        total += read;
        CloseHandle(h);
    }
    return total;
}

// The divisor of the memory ratios. Only texts and comments count; names, categories, source paths
// and the entries' own structure therefore show up as overhead.
size_t textBytes(const EntryStore& s) {
    size_t units = 0;
    for (const auto& e : s.history) units += e.text.size();
    for (const auto& e : s.sticky) units += e.text.size() + e.comment.size();
    for (const auto& b : s.textbaustein) units += b.text.size() + b.comment.size();
    return units * sizeof(wchar_t);
}

// PrivateUsage exists only in the extended structure. The size passed tells the call which one it
// gets, and the cast is needed because the parameter has the base type.
SIZE_T privateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters.PrivateUsage;
}

// Keeps a full store on disk for the length of one benchmark. The folder is set before the store
// is written because the entry paths are built from an id alone; the destructor removes the folder
// on leaving the benchmark.
struct StoreFolder {
    std::wstring path = benchFolder(L"store");
    StoreFolder() {
        setPluginFolderForTesting(path);
        resetSettingsCache();
        writeFullStore();
    }
    ~StoreFolder() { removeBenchFolder(path); }
};

BenchResult startUpLoad() {
    StoreFolder folder;
    const auto files = storeFiles(folder.path);
    size_t bytes = readAll(files);  // warm the file cache for both sides
    std::vector<double> loads, floors;
    for (int round = 0; round < 9; ++round) {
        // The inner block ends before t1 is taken, so the time includes destroying the loaded
        // store as well as filling it.
        double t0 = benchSeconds();
        {
            EntryStore s;
            loadStore(s);
        }
        double t1 = benchSeconds();
        readAll(files);
        double t2 = benchSeconds();
        loads.push_back(t1 - t0);
        floors.push_back(t2 - t1);
    }
    double load = median(loads), floor = median(floors);
    benchDetail("%zu files, %zu bytes; load %.1f ms, reading the files %.1f ms (medians of 9)", files.size(), bytes,
                load * 1000, floor * 1000);
    // A load of 30 ms against 20 ms of plain reading gives 1.5, just at the target.
    return {"startup_load", load / floor, 1.5};
}
TINDRAL_BENCH("startup_load", startUpLoad);

BenchResult storeMemory() {
    StoreFolder folder;
    // Allocated before the two baselines are taken, so the empty store object is not counted, only
    // what loading adds.
    auto* s = new EntryStore;
    long long heapBefore = liveHeapBytes;
    SIZE_T privateBefore = privateBytes();
    loadStore(*s);
    // Both differences are taken before anything else runs, so later allocations do not enter
    // them.
    long long heap = liveHeapBytes - heapBefore;
    long long priv = static_cast<long long>(privateBytes()) - static_cast<long long>(privateBefore);
    size_t texts = textBytes(*s);
    benchDetail("%zu history, %zu pinned, %zu text blocks; texts %zu bytes in UTF-16", s->history.size(),
                s->sticky.size(), s->textbaustein.size(), texts);
    benchDetail("heap bytes held by the store %lld (%.2fx); private bytes added %lld (%.2fx)", heap,
                double(heap) / double(texts), priv, double(priv) / double(texts));
    delete s;
    // Private bytes under Wine move in large steps of the heap's own growth;
    // the ratio is taken from the larger of the two figures.
    double ratio = double(std::max(heap, priv)) / double(texts);
    return {"store_memory", ratio, 2.0};
}
TINDRAL_BENCH("store_memory", storeMemory);

}  // namespace
