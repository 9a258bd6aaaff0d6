#include "wfx/store/load_store.h"

#include "wfx/store/category_name.h"
#include "wfx/store/clock.h"
#include "wfx/store/index_files.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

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

// The objects of an index without the later ones of an identifier seen
// before: two records of one identifier would share one entry file, and
// deleting either would take the other's file.
template <typename Object>
void keepFirstOfEachId(std::vector<Object>& objects) {
    std::unordered_set<uint32_t> seen;
    seen.reserve(objects.size());
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&seen](const Object& o) { return !seen.insert(o.id).second; }),
                  objects.end());
}

// What one load knows beside the store.
struct Load {
    EntryStore& s;
    const LoadCalls& calls;

    // The load may rewrite the collection's file: this process writes the
    // store and the file was readable.
    bool mayWrite(Collection c) const { return s.access.writer && !s.access.unreadable[static_cast<size_t>(c)]; }
    // The entry folder; created only when this process writes the store.
    std::wstring folder(StoreFolder f) const {
        return s.access.writer ? storeFolderPath(f) : existingStoreFolderPath(f);
    }
    // The objects of a read index file; an unreadable one marks its collection.
    template <typename Object>
    std::vector<Object> objectsOf(IndexFileRead<Object> file, Collection c) {
        if (file.state == FileReadState::Unreadable) s.access.markUnreadable(c);
        keepFirstOfEachId(file.objects);
        return std::move(file.objects);
    }
};

// The comment files of one folder. Most entries have none, and opening a
// missing file costs a search of the folder on some file systems, so the
// folder is listed once; when it cannot be listed every file is tried.
class CommentFiles {
public:
    CommentFiles(const std::wstring& folderPath, const Load& load)
        : folder_(folderPath), load_(load), ids_(entryIdsInFolder(folderPath, L".comment")) {}

    // The comment from its file; when there is none, the one an older
    // version kept in the index, moved into the file when the load may
    // write `c`. Returns whether it came from the index.
    bool take(uint32_t id, std::wstring& indexComment, std::wstring& commentOut, Collection c) const {
        const std::wstring path = entryFilePath(folder_, id, L".comment");
        commentOut.clear();
        if (mayExist(id)) commentOut = load_.calls.readEntryText(path);
        if (!commentOut.empty() || indexComment.empty()) return false;
        commentOut = std::move(indexComment);
        if (load_.mayWrite(c)) writeOrDeleteTextFile(path, commentOut);
        return true;
    }

private:
    bool mayExist(uint32_t id) const { return !ids_ || std::binary_search(ids_->begin(), ids_->end(), id); }

    std::wstring folder_;
    const Load& load_;
    std::optional<std::vector<uint32_t>> ids_;
};

// Every identifier an entry file in one of the four folders names. A folder
// that cannot be listed adds nothing.
void collectIdsOnDisk(Load& load) {
    std::vector<uint32_t>& ids = load.s.idsOnDisk;
    ids.clear();
    for (StoreFolder f : {StoreFolder::History, StoreFolder::Sticky, StoreFolder::TextBlock, StoreFolder::Screenshots}) {
        auto found = entryIdsInFolder(existingStoreFolderPath(f), {L".scrap", L".comment", L".bmp"});
        if (found) ids.insert(ids.end(), found->begin(), found->end());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

void loadHistory(Load& load) {
    EntryStore& s = load.s;
    std::vector<HistoryObject> objects = load.objectsOf(readHistoryIndexFile(), Collection::History);
    const std::wstring folder = load.folder(StoreFolder::History);
    s.history.reserve(s.history.size() + objects.size());
    s.nextId = 1;
    for (HistoryObject& o : objects) {
        std::wstring text = load.calls.readEntryText(entryFilePath(folder, o.id, L".scrap"));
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
        noteLoadedId(s, e.id);
        s.history.push_back(std::move(e));
    }
}

// The categories file's names, normalised; true when that changed the list.
bool takeCategories(Load& load) {
    CategoriesFileRead file = readCategoriesFile();
    if (file.state == FileReadState::Unreadable) load.s.access.markUnreadable(Collection::Categories);
    bool changed = false;
    load.s.categories = normaliseCategoryList(file.names, changed);
    return changed;
}

// Pinned entries; their categories join the list in memory. Returns whether
// one was new to it.
bool loadSticky(Load& load) {
    EntryStore& s = load.s;
    std::vector<StickyObject> objects = load.objectsOf(readStickyIndexFile(), Collection::Pinned);
    const std::wstring folder = load.folder(StoreFolder::Sticky);
    const CommentFiles comments(folder, load);
    std::optional<std::wstring> fallbackCategory;
    bool categoryAdded = false;
    s.sticky.reserve(s.sticky.size() + objects.size());
    for (StickyObject& o : objects) {
        std::wstring text = load.calls.readEntryText(entryFilePath(folder, o.id, L".scrap"));
        if (text.empty()) continue;
        StickyEntry e;
        e.text = std::move(text);
        e.category = normaliseCategoryName(o.category);
        if (e.category.empty()) {
            if (!fallbackCategory) fallbackCategory = defaultCategory();
            e.category = *fallbackCategory;
        }
        if (ensureCategory(s, e.category)) categoryAdded = true;
        e.id = o.id;
        e.source = std::move(o.source);
        e.sourcePath = std::move(o.sourcePath);
        e.time = timeOrNow(o.time);
        takeEdit(o.edited, o.editedTime, e.edited, e.editedTime);
        e.dist = o.dist;
        comments.take(o.id, o.comment, e.comment, Collection::Pinned);
        noteLoadedId(s, e.id);
        s.sticky.push_back(std::move(e));
    }
    return categoryAdded;
}

void loadTextBlocks(Load& load) {
    EntryStore& s = load.s;
    std::vector<TextBlockObject> objects = load.objectsOf(readTextBlockIndexFile(), Collection::TextBlocks);
    const std::wstring folder = load.folder(StoreFolder::TextBlock);
    const CommentFiles comments(folder, load);
    bool commentMoved = false;
    s.textbaustein.reserve(s.textbaustein.size() + objects.size());
    for (TextBlockObject& o : objects) {
        std::wstring text = load.calls.readEntryText(entryFilePath(folder, o.id, L".scrap"));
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
        if (comments.take(o.id, o.comment, b.comment, Collection::TextBlocks)) commentMoved = true;
        noteLoadedId(s, b.id);
        s.textbaustein.push_back(std::move(b));
    }
    if (commentMoved && load.mayWrite(Collection::TextBlocks)) saveTextBlockIndex(s);
}

void loadScreenshots(Load& load) {
    EntryStore& s = load.s;
    std::vector<ScreenshotObject> objects = load.objectsOf(readScreenshotIndexFile(), Collection::Screenshots);
    const std::wstring folder = load.folder(StoreFolder::Screenshots);
    s.screenshots.reserve(s.screenshots.size() + objects.size());
    for (ScreenshotObject& o : objects) {
        if (GetFileAttributesW(entryFilePath(folder, o.id, L".bmp").c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        ScreenshotEntry shot;
        shot.id = o.id;
        shot.time = timeOrNow(o.time);
        shot.source = std::move(o.source);
        shot.sourcePath = std::move(o.sourcePath);
        shot.size = o.size;
        shot.category = normaliseCategoryName(o.category);
        noteLoadedId(s, shot.id);
        s.screenshots.push_back(std::move(shot));
    }
}

void loadAll(Load& load) {
    if (load.s.access.writer) deleteLeftoverTemporaryFiles();
    collectIdsOnDisk(load);
    if (persistHistory()) loadHistory(load);
    bool categoriesChanged = takeCategories(load);
    if (loadSticky(load)) categoriesChanged = true;
    if (categoriesChanged && load.mayWrite(Collection::Categories)) saveCategories(load.s);
    if (load.mayWrite(Collection::Pinned)) saveStickyIndex(load.s);
    loadTextBlocks(load);
    loadScreenshots(load);
}

}  // namespace

void loadStore(EntryStore& s, const LoadCalls& calls) {
    s.access.loaded = false;
    s.access.unreadable = {};
    try {
        Load load{s, calls};
        loadAll(load);
        s.access.loaded = true;
    } catch (...) {
        // What was read so far stays, for showing; the store is not loaded,
        // so no change is saved from it.
    }
}

void loadStore() {
    loadStore(store());
}
