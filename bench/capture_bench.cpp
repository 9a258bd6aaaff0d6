// The cost of capturing one copied text with a full history, from the
// clipboard notification to the return of the capture chain, against the
// file work no capture can avoid: the new entry file and the rewritten
// history index, their bytes prepared beforehand and written with the same
// atomic replace, and the deletion of the file of the entry that the full
// history pushes out.
//
// Two side figures explain the rest: the same chain with the history kept
// in memory only (clipboard, source program and decisions, no files), and
// one round trip to the Wine server, which most clipboard and process calls
// make.
//
// Two more figures weigh how the history's files are written. The capture
// writes them Durable (flushed to the disk before the rename). Each round
// also times three variants: the chain with the history in memory, followed
// by the capture's own file work (entry file, eviction, index) written all
// Durable, with the entry file Fast and the index Durable, and all Fast.
// The variants build the index text without the saver's kept lines, so
// they cost more than the real capture by the same amount; their
// differences are what the flushes cost inside a capture. A capture written
// another way is the real capture less that difference, taken against the
// floor written the same way.
#include "bench.h"

#include "shared/utf8_text.h"
#include "wfx/capture/background_window.h"
#include "wfx/capture/capture_rules.h"
#include "wfx/capture/lookout_state.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int fullHistory = 1000;
constexpr size_t textLength = 512;  // 1 KB in UTF-16
constexpr int rounds = 301;
constexpr int sideRounds = 101;

// A 1 KB text that differs from round to round.
std::wstring copiedText(int round) {
    return benchSampleText(round, textLength);
}

std::string entryFileBytes(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
}

void writeSettings(const std::wstring& folder, const char* text) {
    HANDLE ini = CreateFileW((folder + L"Tindral.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(ini, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    CloseHandle(ini);
    resetSettingsCache();
}

// Another program's copy: a window of this process that is not Lookout's.
bool copyAsOtherProgram(HWND window, const std::wstring& text) {
    return benchCopyToClipboard(window, CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

// A history of `fullHistory` entries of 1 KB in memory and on disk.
void fillHistory() {
    EntryStore& s = store();
    s = EntryStore{};
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    for (int i = 0; i < fullHistory; ++i) {
        HistoryEntry e = makeHistoryEntry(copiedText(-1 - i), L"notepad.exe", L"C:\\Windows\\System32\\notepad.exe",
                                          false, 0, *allocateId(s), now);
        writeTextFile(historyTextPath(e.id), e.text);
        s.history.insert(s.history.begin(), std::move(e));
    }
    saveHistoryIndex(s);
}

// Lookout's window with its clipboard listener off: the notification is
// delivered by hand, timed, and the real one would run the chain a second
// time outside the measurement.
struct Lookout {
    HWND window;
    HWND otherProgram;
    Lookout() {
        createBackgroundWindow();
        window = backgroundWindow();
        RemoveClipboardFormatListener(window);
        otherProgram = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~Lookout() {
        DestroyWindow(otherProgram);
        AddClipboardFormatListener(window);
    }
    // Copies the text as another program and times the chain of its
    // notification; a negative time when it was not captured as the newest entry.
    double timeCapture(const std::wstring& text) {
        if (!copyAsOtherProgram(otherProgram, text)) return -1;
        const uint32_t expectedId = store().nextId;
        const double t0 = benchSeconds();
        SendMessageW(window, WM_CLIPBOARDUPDATE, 0, 0);
        const double t1 = benchSeconds();
        if (store().history.empty() || store().history.front().id != expectedId) return -1;
        return t1 - t0;
    }
};

// The settings of the benchmark's plug-in folder: a full history of 1,000,
// kept on disk or in memory only. Read once here, so that no timed capture
// pays for parsing them.
void writeHistorySettings(const std::wstring& folder, bool persisted) {
    writeSettings(folder, persisted ? "[history]\r\nmax_entries=1000\r\n"
                                    : "[history]\r\nmax_entries=1000\r\npersist_history=0\r\n");
    persistHistory();
}

// How a capture writes the history's files.
struct HistoryWrites {
    const char* name;
    Durability entry;
    Durability index;
};
constexpr HistoryWrites historyWrites[] = {
    {"all Durable", Durability::Durable, Durability::Durable},
    {"entry file Fast, index Durable", Durability::Fast, Durability::Durable},
    {"all Fast", Durability::Fast, Durability::Fast},
};
constexpr int writeWays = sizeof historyWrites / sizeof historyWrites[0];

// The floor of one capture: the same entry file as a new file, the same
// index bytes over the old index, and one entry file deleted.
struct FloorTimes {
    double writes;
    double total;
};
FloorTimes timeFloor(const std::wstring& text, int round, const HistoryWrites& way = historyWrites[0]) {
    const std::string entryBytes = entryFileBytes(text);
    const std::string indexBytes = utf8Of(historyIndexText(store().history)).value_or("");
    const std::wstring entry = historyTextPath(1000000 + round);
    const std::wstring evicted = historyTextPath(2000000 + round);
    const std::wstring index = historyIndexPath();
    writeTextFile(evicted, text);
    const double t0 = benchSeconds();
    writeFileAtomic(entry, entryBytes.data(), entryBytes.size(), way.entry);
    writeFileAtomic(index, indexBytes.data(), indexBytes.size(), way.index);
    const double t1 = benchSeconds();
    DeleteFileW(evicted.c_str());
    const double t2 = benchSeconds();
    DeleteFileW(entry.c_str());
    return {t1 - t0, t2 - t0};
}

// One capture with the history's files written the given way: the chain
// with the history in memory only, then the file work the chain does when
// the history is persisted (new entry file, the evicted entry's file
// deleted, the index rewritten). Negative when the copy was not captured.
double timeCaptureWrittenAs(Lookout& lookout, const std::wstring& folder, const std::wstring& text,
                            const HistoryWrites& way) {
    writeHistorySettings(folder, false);
    const uint32_t evicted = store().history.back().id;
    const double chain = lookout.timeCapture(text);
    const double t0 = benchSeconds();
    const std::wstring historyFolder = storeFolderPath(StoreFolder::History);
    writeTextFile(entryFilePath(historyFolder, store().history.front().id, L".scrap"), store().history.front().text,
                  way.entry);
    DeleteFileW(entryFilePath(historyFolder, evicted, L".scrap").c_str());
    writeUtf8File(historyIndexPath(), historyIndexText(store().history), way.index);
    const double t1 = benchSeconds();
    writeHistorySettings(folder, true);
    return chain < 0 ? -1 : chain + (t1 - t0);
}

// Saving the history index (text, encoding and file) against writing the
// same bytes: what building the index text costs.
struct IndexSaveTimes {
    double save;
    double write;
};
IndexSaveTimes timeIndexSave() {
    const std::string bytes = utf8Of(historyIndexText(store().history)).value_or("");
    const std::wstring index = historyIndexPath();
    std::vector<double> saves, writes;
    for (int i = 0; i < sideRounds; ++i) {
        const double t0 = benchSeconds();
        saveHistoryIndex(store());
        const double t1 = benchSeconds();
        writeFileAtomic(index, bytes.data(), bytes.size());
        const double t2 = benchSeconds();
        saves.push_back(t1 - t0);
        writes.push_back(t2 - t1);
    }
    return {median(saves), median(writes)};
}

double serverRoundTrip() {
    std::vector<double> samples;
    for (int i = 0; i < sideRounds; ++i) {
        const double t0 = benchSeconds();
        GetClipboardSequenceNumber();
        samples.push_back(benchSeconds() - t0);
    }
    return median(samples);
}

// The side-by-side samples of one run.
struct CaptureSamples {
    std::vector<double> captures, floors, writes;  // the real chain, Durable
    std::vector<double> variants[writeWays];       // chain + file work of each way
    std::vector<double> variantFloors[writeWays];  // their floors, taken in the same round
};

// Prints the figures of the ways of writing; returns, for each way, the
// ratio of the capture written that way to the floor written that way.
std::vector<double> reportWritingWays(CaptureSamples& s) {
    const double real = median(s.captures), realFloor = median(s.floors);
    const double allDurable = median(s.variants[0]);
    std::vector<double> ratios;
    for (int way = 0; way < writeWays; ++way) {
        const double variant = median(s.variants[way]), floor = median(s.variantFloors[way]);
        const double capture = way == 0 ? real : real - (allDurable - variant);
        const double ratio = way == 0 ? real / realFloor : capture / floor;
        benchDetail("%-31s capture %.3f ms (ratio %.2f, %.2f of all Durable); variant %.3f ms, floor %.3f ms",
                    historyWrites[way].name, capture * 1000, ratio, capture / real, variant * 1000, floor * 1000);
        ratios.push_back(ratio);
    }
    return ratios;
}

std::vector<BenchResult> captureWithFullHistory() {
    const std::wstring folder = benchFolder(L"capture");
    setPluginFolderForTesting(folder);
    writeHistorySettings(folder, true);
    fillHistory();

    CaptureSamples samples;
    std::vector<double> inMemory;
    size_t indexBytes = 0;
    IndexSaveTimes indexSave{};
    int copy = 0;
    {
        Lookout lookout;
        for (int round = 0; round < rounds; ++round) {
            const double capture = lookout.timeCapture(copiedText(copy++));
            if (capture < 0 || store().history.size() != fullHistory) continue;
            const FloorTimes floor = timeFloor(copiedText(copy), round);
            samples.captures.push_back(capture);
            samples.floors.push_back(floor.total);
            samples.writes.push_back(floor.writes);

            // The ways in an order that turns each round, so that none
            // always follows another's disk work.
            for (int k = 0; k < writeWays; ++k) {
                const int way = (round + k) % writeWays;
                const double variant = timeCaptureWrittenAs(lookout, folder, copiedText(copy++), historyWrites[way]);
                const int floorRound = round + rounds * (k + 1);
                const double variantFloor = timeFloor(copiedText(copy), floorRound, historyWrites[way]).total;
                if (variant < 0) continue;
                samples.variants[way].push_back(variant);
                samples.variantFloors[way].push_back(variantFloor);
            }
        }
        indexBytes = utf8Of(historyIndexText(store().history)).value_or("").size();
        indexSave = timeIndexSave();

        writeHistorySettings(folder, false);
        for (int round = 0; round < sideRounds; ++round) {
            const double capture = lookout.timeCapture(copiedText(copy++));
            if (capture >= 0) inMemory.push_back(capture);
        }
    }
    const size_t captured = samples.captures.size();
    const double capture = median(samples.captures), floor = median(samples.floors), write = median(samples.writes);
    benchDetail("%zu of %d copies captured; history of %d entries, index file of %zu bytes", captured, rounds,
                fullHistory, indexBytes);
    benchDetail("capture %.3f ms; floor %.3f ms: entry and index files %.3f ms, one deletion %.3f ms (medians)",
                capture * 1000, floor * 1000, write * 1000, (floor - write) * 1000);
    benchDetail("saving the history index %.3f ms, writing its bytes alone %.3f ms", indexSave.save * 1000,
                indexSave.write * 1000);
    benchDetail("the same chain with the history in memory only %.3f ms; one Wine server round trip %.3f ms",
                median(inMemory) * 1000, serverRoundTrip() * 1000);
    bool allCaptured = captured == static_cast<size_t>(rounds);
    for (const std::vector<double>& v : samples.variants) allCaptured = allCaptured && v.size() == captured;
    const std::vector<double> ratios = reportWritingWays(samples);

    store() = EntryStore{};
    removeBenchFolder(folder);
    const double nothing = std::nan("");
    return {{"capture_text_full_history", allCaptured && floor > 0 ? capture / floor : nothing, 1.3},
            {"capture_text_full_history_fast", allCaptured ? ratios[2] : nothing, 1.3},
            {"capture_text_full_history_fast_entry", allCaptured ? ratios[1] : nothing, 1.3}};
}
TINDRAL_BENCH("capture_text_full_history", captureWithFullHistory);

}  // namespace
