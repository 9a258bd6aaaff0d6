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

// The floor of one capture: the same entry file as a new file, the same
// index bytes over the old index, and one entry file deleted.
struct FloorTimes {
    double writes;
    double total;
};
FloorTimes timeFloor(const std::wstring& text, int round) {
    const std::string entryBytes = entryFileBytes(text);
    const std::string indexBytes = utf8Of(historyIndexText(store().history)).value_or("");
    const std::wstring entry = historyTextPath(1000000 + round);
    const std::wstring evicted = historyTextPath(2000000 + round);
    const std::wstring index = historyIndexPath();
    writeTextFile(evicted, text);
    const double t0 = benchSeconds();
    writeFileAtomic(entry, entryBytes.data(), entryBytes.size());
    writeFileAtomic(index, indexBytes.data(), indexBytes.size());
    const double t1 = benchSeconds();
    DeleteFileW(evicted.c_str());
    const double t2 = benchSeconds();
    DeleteFileW(entry.c_str());
    return {t1 - t0, t2 - t0};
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

BenchResult captureWithFullHistory() {
    const std::wstring folder = benchFolder(L"capture");
    setPluginFolderForTesting(folder);
    writeSettings(folder, "[history]\r\nmax_entries=1000\r\n");
    fillHistory();

    std::vector<double> captures, floors, writes, inMemory;
    size_t indexBytes = 0;
    IndexSaveTimes indexSave{};
    {
        Lookout lookout;
        for (int round = 0; round < rounds; ++round) {
            const std::wstring text = copiedText(round);
            const double capture = lookout.timeCapture(text);
            if (capture < 0 || store().history.size() != fullHistory) continue;
            const FloorTimes floor = timeFloor(text, round);
            captures.push_back(capture);
            floors.push_back(floor.total);
            writes.push_back(floor.writes);
        }
        indexBytes = utf8Of(historyIndexText(store().history)).value_or("").size();
        indexSave = timeIndexSave();

        writeSettings(folder, "[history]\r\nmax_entries=1000\r\npersist_history=0\r\n");
        for (int round = 0; round < sideRounds; ++round) {
            const double capture = lookout.timeCapture(copiedText(rounds + round));
            if (capture >= 0) inMemory.push_back(capture);
        }
    }
    const size_t captured = captures.size();
    const double capture = median(captures), floor = median(floors), write = median(writes);
    benchDetail("%zu of %d copies captured; history of %d entries, index file of %zu bytes", captured, rounds,
                fullHistory, indexBytes);
    benchDetail("capture %.3f ms; floor %.3f ms: entry and index files %.3f ms, one deletion %.3f ms (medians)",
                capture * 1000, floor * 1000, write * 1000, (floor - write) * 1000);
    benchDetail("saving the history index %.3f ms, writing its bytes alone %.3f ms", indexSave.save * 1000,
                indexSave.write * 1000);
    benchDetail("the same chain with the history in memory only %.3f ms; one Wine server round trip %.3f ms",
                median(inMemory) * 1000, serverRoundTrip() * 1000);

    store() = EntryStore{};
    removeBenchFolder(folder);
    if (captured != static_cast<size_t>(rounds) || floor <= 0) return {"capture_text_full_history", std::nan(""), 1.3};
    return {"capture_text_full_history", capture / floor, 1.3};
}
TINDRAL_BENCH("capture_text_full_history", captureWithFullHistory);

}  // namespace
