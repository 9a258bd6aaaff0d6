// A fixture for tests of the drive's file operations: a store of the test's
// own with its files in the test's plug-in folder, records added the way the
// plug-in keeps them on disk, and the store as the next start-up would load it.
#pragma once
#include "unit/plugin_folder_fixture.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/index_files.h"
#include "wfx/store/load_store.h"
#include "wfx/store/storage.h"

#include <algorithm>
#include <string>
#include <vector>

class DriveStoreFixture : public PluginFolderFixture {
protected:
    // A UTC moment in whole seconds.
    static FILETIME utcTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
        SYSTEMTIME t{year, month, 0, day, hour, minute, second, 0};
        FILETIME time{};
        SystemTimeToFileTime(&t, &time);
        return time;
    }
    // The time stamped on prepared records.
    static FILETIME preparedTime() { return utcTime(2024, 5, 1, 10, 20, 30); }

    void addHistory(uint32_t id, const std::wstring& text, const std::wstring& source = L"notepad.exe") {
        HistoryEntry e;
        e.id = id;
        e.text = text;
        e.time = preparedTime();
        e.source = source;
        e.sourcePath = L"C:\\Windows\\" + source;
        e.chars = textChars(text);
        e.lines = textLines(text);
        writeTextFile(historyTextPath(id), text);
        s.history.push_back(e);
        saveHistoryIndex(s);
        noteLoadedId(s, id);
    }
    void addPinned(uint32_t id, const std::wstring& text, const std::wstring& category,
                   const std::wstring& comment = L"") {
        StickyEntry e;
        e.id = id;
        e.text = text;
        e.category = category;
        e.time = preparedTime();
        e.source = L"winword.exe";
        e.comment = comment;
        writeTextFile(stickyTextPath(id), text);
        writeOrDeleteTextFile(stickyCommentPath(id), comment);
        s.sticky.push_back(e);
        saveStickyIndex(s);
        addCategory(category);
        noteLoadedId(s, id);
    }
    void addBlock(uint32_t id, const std::wstring& name, const std::wstring& text, bool draft,
                  const std::wstring& comment = L"") {
        TextBlock b;
        b.id = id;
        b.name = name;
        b.text = text;
        b.time = preparedTime();
        b.fragments = 1;
        b.entwurf = draft;
        b.appendEnd = textChars(text);
        b.comment = comment;
        writeTextFile(textBlockTextPath(id), text);
        writeOrDeleteTextFile(textBlockCommentPath(id), comment);
        s.textbaustein.push_back(b);
        saveTextBlockIndex(s);
        noteLoadedId(s, id);
    }
    void addScreenshot(uint32_t id, const std::wstring& category, const std::wstring& source = L"mspaint.exe") {
        const std::string bmp = "BM fake image bytes";
        ScreenshotEntry shot;
        shot.id = id;
        shot.time = preparedTime();
        shot.source = source;
        shot.size = static_cast<uint32_t>(bmp.size());
        shot.category = category;
        writeFileAtomic(screenshotPath(id), bmp.data(), bmp.size());
        s.screenshots.push_back(shot);
        saveScreenshotIndex(s);
        addCategory(category);
        noteLoadedId(s, id);
    }

    // A category of the list, in memory and in the categories file.
    void addCategory(const std::wstring& name) {
        if (ensureCategory(s, name)) saveCategories(s);
    }

    // The store as a restart would find it on disk.
    EntryStore reloaded() {
        EntryStore fresh;
        loadStore(fresh);
        return fresh;
    }
    bool onDisk(const std::wstring& relative) const {
        return GetFileAttributesW((folder() + relative).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    template <typename Record>
    static std::vector<uint32_t> idsOf(const std::vector<Record>& records) {
        std::vector<uint32_t> ids;
        for (const Record& r : records) ids.push_back(r.id);
        return ids;
    }
    static bool hasCategory(const EntryStore& store, const std::wstring& name) {
        return std::find(store.categories.begin(), store.categories.end(), name) != store.categories.end();
    }

    EntryStore s;
};
