#include "wfx/store/index_files.h"

#include "shared/utf8_text.h"
#include "wfx/store/storage.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// The text as UTF-8 into `bytes` (its memory reused); false when it cannot
// be converted.
bool encodeUtf8(const std::wstring& text, std::string& bytes) {
    bytes.clear();
    return appendUtf8(bytes, text.data(), text.size());
}

// The text and bytes of the index being saved. Kept for the life of the
// process: the history index is rebuilt at every capture, and fresh memory
// of its size costs more to touch than the file costs to write.
struct IndexBuffers {
    std::wstring text;
    std::string bytes;
};
IndexBuffers& indexBuffers() {
    static IndexBuffers buffers;
    return buffers;
}

// What writeUtf8File does, through the kept buffers: the index as UTF-8
// without signature, written atomically. False when it was not written.
template <typename Record>
bool saveIndex(const std::wstring& path, const std::vector<Record>& records) {
    IndexBuffers& buffers = indexBuffers();
    buildIndexText(buffers.text, records);
    if (!encodeUtf8(buffers.text, buffers.bytes)) return false;
    return writeFileAtomic(path, buffers.bytes.data(), buffers.bytes.size());
}

// ---- The kept lines of the history index ----
//
// The history index is saved at every capture, and all its objects but the
// new one are the same as at the save before. Every object is written anew
// at each save (that is cheap); what is kept is its UTF-8 line, taken over
// when the object's fresh text equals the text it was encoded from. So a
// record changed in any way, a field the writer starts to write, or another
// zone offset gives a new line without anything having to be announced.

struct KeptHistoryLine {
    uint32_t id = 0;
    std::wstring object;  // the object text the line was encoded from
    std::string utf8;
    bool taken = false;  // handed over to the save in progress
};

struct KeptHistoryLines {
    std::vector<KeptHistoryLine> lines;  // of the last save, in its order
    std::vector<KeptHistoryLine> next;   // the save in progress
    std::vector<std::pair<uint32_t, size_t>> byId;  // (id, position in lines), sorted
    bool byIdBuilt = false;
    uint32_t largestId = 0;  // of lines
};
KeptHistoryLines& keptHistoryLines() {
    static KeptHistoryLines kept;
    return kept;
}

// A kept line of the identifier not taken yet in this save; null when there
// is none. Tries the line after the last one found first: a capture keeps
// the order of the lines.
KeptHistoryLine* findKeptLine(KeptHistoryLines& kept, uint32_t id, size_t& hint) {
    std::vector<KeptHistoryLine>& lines = kept.lines;
    if (hint < lines.size() && !lines[hint].taken && lines[hint].id == id) return &lines[hint++];
    if (lines.empty() || id > kept.largestId) return nullptr;  // a new capture
    if (!kept.byIdBuilt) {
        kept.byId.clear();
        for (size_t i = 0; i < lines.size(); ++i) kept.byId.emplace_back(lines[i].id, i);
        std::sort(kept.byId.begin(), kept.byId.end());
        kept.byIdBuilt = true;
    }
    auto it = std::lower_bound(kept.byId.begin(), kept.byId.end(), std::make_pair(id, size_t{0}));
    for (; it != kept.byId.end() && it->first == id; ++it) {
        if (lines[it->second].taken) continue;
        hint = it->second + 1;
        return &lines[it->second];
    }
    return nullptr;
}

// The history index bytes into `bytes`, the same as the UTF-8 of
// historyIndexText: no object holds half of a surrogate pair of another, so
// encoding object by object gives the same bytes. False when a line cannot
// be encoded; the kept lines are then dropped.
bool buildHistoryIndexBytes(const std::vector<HistoryEntry>& history, std::string& bytes) {
    KeptHistoryLines& kept = keptHistoryLines();
    const LocalShift shift = LocalShift::now();
    kept.byIdBuilt = false;
    kept.next.resize(history.size());  // the lines of the save before last lend their memory
    size_t hint = 0;
    bool encoded = true;
    for (size_t i = 0; i < history.size() && encoded; ++i) {
        KeptHistoryLine& line = kept.next[i];
        line.id = history[i].id;
        line.taken = false;
        line.object.clear();
        appendIndexObject(line.object, history[i], shift);
        KeptHistoryLine* old = findKeptLine(kept, line.id, hint);
        if (old && old->object == line.object) {
            old->taken = true;
            std::swap(line.utf8, old->utf8);
        } else {
            encoded = encodeUtf8(line.object, line.utf8);
        }
    }
    kept.lines.swap(kept.next);
    if (!encoded) {
        kept.lines.clear();
        return false;
    }
    kept.largestId = 0;
    for (const KeptHistoryLine& line : kept.lines) kept.largestId = std::max(kept.largestId, line.id);
    size_t total = indexFramingHead.size() + indexFramingTail.size() + kept.lines.size() * indexObjectSeparator.size();
    for (const KeptHistoryLine& line : kept.lines) total += line.utf8.size();
    bytes.clear();
    bytes.reserve(total);
    bytes.append(indexFramingHead.begin(), indexFramingHead.end());
    for (size_t i = 0; i < kept.lines.size(); ++i) {
        if (i > 0) bytes.append(indexObjectSeparator.begin(), indexObjectSeparator.end());
        bytes += kept.lines[i].utf8;
    }
    bytes.append(indexFramingTail.begin(), indexFramingTail.end());
    return true;
}

// An index file read and parsed; unreadable when it exists and yields
// nothing without being the framing of an empty collection.
template <typename Object>
IndexFileRead<Object> readIndexFile(const std::wstring& path, std::vector<Object> (*parse)(std::wstring_view)) {
    IndexFileRead<Object> result;
    Utf8FileRead file = readUtf8FileState(path);
    result.state = file.state;
    if (file.state != FileReadState::Read) return result;
    result.objects = parse(file.text);
    if (result.objects.empty() && !isEmptyIndexText(file.text)) result.state = FileReadState::Unreadable;
    return result;
}

}  // namespace

bool saveHistoryIndex(const EntryStore& s) {
    if (!persistHistory()) return true;
    std::string& bytes = indexBuffers().bytes;
    if (!buildHistoryIndexBytes(s.history, bytes)) return false;
    return writeFileAtomic(historyIndexPath(), bytes.data(), bytes.size());
}
bool saveStickyIndex(const EntryStore& s) { return saveIndex(stickyIndexPath(), s.sticky); }
bool saveTextBlockIndex(const EntryStore& s) { return saveIndex(textBlockIndexPath(), s.textbaustein); }
bool saveScreenshotIndex(const EntryStore& s) { return saveIndex(screenshotIndexPath(), s.screenshots); }
bool saveCategories(const EntryStore& s) { return writeUtf8File(categoriesPath(), categoriesText(s.categories)); }

IndexFileRead<HistoryObject> readHistoryIndexFile() { return readIndexFile(historyIndexPath(), parseHistoryIndex); }
IndexFileRead<StickyObject> readStickyIndexFile() { return readIndexFile(stickyIndexPath(), parseStickyIndex); }
IndexFileRead<TextBlockObject> readTextBlockIndexFile() {
    return readIndexFile(textBlockIndexPath(), parseTextBlockIndex);
}
IndexFileRead<ScreenshotObject> readScreenshotIndexFile() {
    return readIndexFile(screenshotIndexPath(), parseScreenshotIndex);
}

CategoriesFileRead readCategoriesFile() {
    CategoriesFileRead result;
    Utf8FileRead file = readUtf8FileState(categoriesPath());
    result.state = file.state;
    if (file.state != FileReadState::Read) return result;
    if (file.text.find(L'\0') != std::wstring::npos) {
        result.state = FileReadState::Unreadable;
        return result;
    }
    result.names = parseCategories(file.text);
    return result;
}

std::vector<HistoryObject> loadHistoryIndex() { return readHistoryIndexFile().objects; }
std::vector<StickyObject> loadStickyIndex() { return readStickyIndexFile().objects; }
std::vector<TextBlockObject> loadTextBlockIndex() { return readTextBlockIndexFile().objects; }
std::vector<ScreenshotObject> loadScreenshotIndex() { return readScreenshotIndexFile().objects; }
std::vector<std::wstring> loadCategories() { return readCategoriesFile().names; }
