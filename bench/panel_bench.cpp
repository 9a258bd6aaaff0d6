// Painting a panel of the drive: the host lists the root of 1,000 history
// entries, then asks for each row its icon and the five column values. The
// figure is that whole round against the listing alone, in the same run;
// target at most 2.
#include "bench.h"

#include "shared/language.h"
#include "shared/text_files.h"
#include "support/temp_folder.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/frame/content_fields.h"
#include "wfx/frame/icons.h"
#include "wfx/frame/listing.h"

namespace {

constexpr int entryCount = 1000;

FILETIME sampleTime(int i) {
    ULARGE_INTEGER t;
    t.QuadPart = 133500000000000000ull + static_cast<unsigned long long>(i) * 10000000ull;
    return FILETIME{t.LowPart, t.HighPart};
}

// 1,000 history entries copied from a handful of programs, one in ten of
// them edited since.
EntryStore panelStore() {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring programs[] = {L"notepad.exe", L"regedit.exe", L"explorer.exe", L"winhlp32.exe",
                                     L"hh.exe",      L"Gone.exe"};
    EntryStore s;
    for (int i = 0; i < entryCount; ++i) {
        HistoryEntry e;
        e.id = static_cast<uint32_t>(entryCount - i);
        e.text = benchSampleText(i, 80 + (i * 37) % 400);
        e.chars = textChars(e.text);
        e.time = sampleTime(i);
        e.source = programs[i % 6];
        e.sourcePath = std::wstring(windows) + L"\\" + e.source;
        if (i % 10 == 0) {
            e.edited = true;
            e.editedTime = sampleTime(i + 5);
            e.dist = static_cast<uint32_t>(i);
        }
        s.history.push_back(std::move(e));
    }
    return s;
}

// The host's listing of the root: FsFindFirstW, FsFindNextW until false, FsFindClose.
std::vector<std::wstring> listRoot(EntryStore& s) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW record;
    ListingHandle* handle = listFirst(s, L"\\", &record);
    if (!handle) return names;
    do names.push_back(record.cFileName);
    while (listNext(handle, &record));
    listClose(handle);
    return names;
}

// The listing, then the icon and the five columns of every row; returns
// how many answers carried a value, so nothing is left out.
size_t paintPanel(EntryStore& s) {
    size_t answered = 0;
    for (const std::wstring& name : listRoot(s)) {
        const std::wstring path = L"\\" + name;
        if (iconFor(iconPlanFor(s, path))) ++answered;
        for (int field = 0; field < contentFieldCount; ++field) {
            unsigned char value[1024];
            if (contentValue(s, path, field, value, sizeof value) > 0) ++answered;
        }
    }
    return answered;
}

BenchResult panelPaint() {
    const std::wstring folder = benchFolder(L"panel");
    setPluginFolderForTesting(folder);
    resetSettingsCache();
    const std::wstring languageFile = repositoryRoot() + L"\\Tindral.lng";
    languageTable() = buildLanguageTable(L"deu", parseLanguageText(readUtf8File(languageFile)), KeptSections::All);
    EntryStore s = panelStore();
    const size_t answered = paintPanel(s);  // the first paint asks the shell for each program's icon once
    std::vector<double> paints, listings;
    for (int round = 0; round < 15; ++round) {
        const double t0 = benchSeconds();
        paintPanel(s);
        const double t1 = benchSeconds();
        listRoot(s);
        const double t2 = benchSeconds();
        paints.push_back(t1 - t0);
        listings.push_back(t2 - t1);
    }
    const double paint = median(paints), listing = median(listings);
    benchDetail("root of %d history entries (%zu answers with a value per paint); listing %.2f ms, listing with "
                "icons and five columns %.2f ms (medians of 15)",
                entryCount, answered, listing * 1000, paint * 1000);
    benchDetail("ratio paint/listing, target at most 2");
    languageTable() = LanguageTable{};
    forgetIconsForTesting();
    removeBenchFolder(folder);
    return {"panel_paint", paint / listing, 2};
}
TINDRAL_BENCH("panel_paint", panelPaint);

}  // namespace
