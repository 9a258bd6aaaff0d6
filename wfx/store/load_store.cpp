#include "wfx/store/load_store.h"

#include "wfx/store/clock.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

#include <algorithm>
#include <optional>

namespace {

// A stored time, or the current time when it cannot be read.
FILETIME timeOrNow(const std::wstring& text) {
    if (auto t = parseIndexTime(text)) return *t;
    return currentTime();
}

// The edit state of a record: cleared when the edit time cannot be read.
void takeEdit(bool edited, const std::wstring& editedTimeText, bool& editedOut, FILETIME& editedTimeOut) {
    editedOut = false;
    editedTimeOut = FILETIME{};
    if (!edited) return;
    if (auto t = parseIndexTime(editedTimeText)) {
        editedOut = true;
        editedTimeOut = *t;
    }
}

// The comment files of one folder. Most entries have none, and opening a
// missing file costs a search of the folder on some file systems, so the
// folder is listed once; when it cannot be listed every file is tried.
class CommentFiles {
public:
    explicit CommentFiles(const std::wstring& folderPath)
        : folder_(folderPath), ids_(entryIdsInFolder(folderPath, L".comment")) {}

    // The comment from its file; when there is none, the one an older
    // version kept in the index, moved into the file. Returns whether it moved.
    bool take(uint32_t id, std::wstring& indexComment, std::wstring& commentOut) const {
        const std::wstring path = entryFilePath(folder_, id, L".comment");
        commentOut.clear();
        if (mayExist(id)) commentOut = readTextFile(path);
        if (!commentOut.empty() || indexComment.empty()) return false;
        commentOut = std::move(indexComment);
        writeOrDeleteTextFile(path, commentOut);
        return true;
    }

private:
    bool mayExist(uint32_t id) const { return !ids_ || std::binary_search(ids_->begin(), ids_->end(), id); }

    std::wstring folder_;
    std::optional<std::vector<uint32_t>> ids_;
};

void loadHistory(EntryStore& s) {
    std::vector<HistoryObject> objects = loadHistoryIndex();
    const std::wstring folder = storeFolderPath(StoreFolder::History);
    s.history.reserve(s.history.size() + objects.size());
    std::optional<uint32_t> largest;
    for (HistoryObject& o : objects) {
        std::wstring text = readTextFile(entryFilePath(folder, o.id, L".scrap"));
        if (text.empty()) continue;
        HistoryEntry e;
        e.text = std::move(text);
        e.time = timeOrNow(o.time);
        e.source = std::move(o.source);
        e.sourcePath = std::move(o.sourcePath);
        e.chars = o.chars;
        e.lines = o.lines;
        e.id = o.id;
        takeEdit(o.edited, o.editedTime, e.edited, e.editedTime);
        e.dist = o.dist;
        e.pathResolved = o.pathResolved;
        e.resolvedFormat = o.resolvedFormat;
        largest = std::max(largest.value_or(0), o.id);
        s.history.push_back(std::move(e));
    }
    s.nextId = largest ? *largest + 1 : 1;
}

void loadSticky(EntryStore& s) {
    std::vector<StickyObject> objects = loadStickyIndex();
    const std::wstring folder = storeFolderPath(StoreFolder::Sticky);
    const CommentFiles comments(folder);
    std::optional<std::wstring> fallbackCategory;
    bool categoryAdded = false;
    s.sticky.reserve(s.sticky.size() + objects.size());
    for (StickyObject& o : objects) {
        std::wstring text = readTextFile(entryFilePath(folder, o.id, L".scrap"));
        if (text.empty()) continue;
        StickyEntry e;
        e.text = std::move(text);
        if (o.category.empty()) {
            if (!fallbackCategory) fallbackCategory = defaultCategory();
            e.category = *fallbackCategory;
        } else {
            e.category = std::move(o.category);
        }
        if (ensureCategory(s, e.category)) categoryAdded = true;
        e.id = o.id;
        e.source = std::move(o.source);
        e.sourcePath = std::move(o.sourcePath);
        e.time = timeOrNow(o.time);
        takeEdit(o.edited, o.editedTime, e.edited, e.editedTime);
        e.dist = o.dist;
        comments.take(o.id, o.comment, e.comment);
        noteLoadedId(s, e.id);
        s.sticky.push_back(std::move(e));
    }
    if (categoryAdded) saveCategories(s);
    saveStickyIndex(s);
}

void loadTextBlocks(EntryStore& s) {
    std::vector<TextBlockObject> objects = loadTextBlockIndex();
    const std::wstring folder = storeFolderPath(StoreFolder::TextBlock);
    const CommentFiles comments(folder);
    bool commentMoved = false;
    s.textbaustein.reserve(s.textbaustein.size() + objects.size());
    for (TextBlockObject& o : objects) {
        std::wstring text = readTextFile(entryFilePath(folder, o.id, L".scrap"));
        if (text.empty()) continue;
        TextBlock b;
        b.name = std::move(o.name);
        b.text = std::move(text);
        b.id = o.id;
        b.fragments = o.fragments;
        b.entwurf = o.entwurf;
        b.appendStart = o.appendStart;
        b.appendEnd = o.appendEnd;
        b.time = timeOrNow(o.time);
        if (comments.take(o.id, o.comment, b.comment)) commentMoved = true;
        noteLoadedId(s, b.id);
        s.textbaustein.push_back(std::move(b));
    }
    if (commentMoved) saveTextBlockIndex(s);
}

void loadScreenshots(EntryStore& s) {
    std::vector<ScreenshotObject> objects = loadScreenshotIndex();
    const std::wstring folder = storeFolderPath(StoreFolder::Screenshots);
    s.screenshots.reserve(s.screenshots.size() + objects.size());
    for (ScreenshotObject& o : objects) {
        if (GetFileAttributesW(entryFilePath(folder, o.id, L".bmp").c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        ScreenshotEntry shot;
        shot.id = o.id;
        shot.time = timeOrNow(o.time);
        shot.source = std::move(o.source);
        shot.sourcePath = std::move(o.sourcePath);
        shot.size = o.size;
        shot.category = std::move(o.category);
        noteLoadedId(s, shot.id);
        s.screenshots.push_back(std::move(shot));
    }
}

// The highest identifier, 4294967295 (what a larger number in a hand-edited
// index reads as), leaves no identifier above it: the counter would wrap to
// 0 and hand out 0, 1, 2, ... again, overwriting the files of loaded entries.
// The counter then continues above the largest other loaded identifier.
void keepCounterFromWrapping(EntryStore& s) {
    bool highestUsed = false;
    uint32_t largestBelow = 0;
    auto note = [&](const auto& records) {
        for (const auto& r : records) {
            if (r.id == UINT32_MAX) {
                highestUsed = true;
            } else {
                largestBelow = std::max(largestBelow, r.id);
            }
        }
    };
    note(s.history);
    note(s.sticky);
    note(s.textbaustein);
    note(s.screenshots);
    if (highestUsed) s.nextId = largestBelow + 1;
}

}  // namespace

void loadStore(EntryStore& s) {
    if (persistHistory()) loadHistory(s);
    s.categories = loadCategories();
    loadSticky(s);
    loadTextBlocks(s);
    loadScreenshots(s);
    keepCounterFromWrapping(s);
    s.access.loaded = true;
}

void loadStore() {
    loadStore(store());
}
