// What the host hands over: the paths and file names of the virtual drive,
// resolved against a small store, and the names the drive gives its entries,
// which must lead back to their identifiers.
#include "fuzz_target.h"

#include "shared/file_name_id.h"
#include "wfx/frame/content_fields.h"
#include "wfx/frame/virtual_tree.h"

namespace {

EntryStore& sampleStore() {
    static EntryStore s = [] {
        EntryStore store;
        for (uint32_t id : {1u, 7u, 4294967295u}) {
            HistoryEntry h;
            h.id = id;
            h.text = L"clip " + std::to_wstring(id);
            h.source = L"notepad.exe";
            store.history.push_back(h);
        }
        StickyEntry pinned;
        pinned.id = 12;
        pinned.category = L"Work/Projects";
        pinned.text = L"pinned";
        store.sticky.push_back(pinned);
        TextBlock block;
        block.id = 20;
        block.name = L"Greeting";
        block.text = L"Hello";
        store.textbaustein.push_back(block);
        ScreenshotEntry shot;
        shot.id = 30;
        shot.source = L"mspaint.exe";
        shot.category = L"Work";
        store.screenshots.push_back(shot);
        store.categories = {L"Allgemein", L"Work", L"Work/Projects"};
        store.nextId = 31;
        return store;
    }();
    return s;
}

void runHostPath(const uint8_t* data, size_t size) {
    const std::wstring path = unitsOf(data, size);
    resolveFolder(path);
    resolveEntry(sampleStore(), path);
    const std::wstring name = fileNameOf(path);
    fuzzCheck(name.size() <= path.size(), "a file name longer than its path");
    fuzzCheck(folderPartOfPath(path).size() <= path.size(), "a folder part longer than its path");
    idFromFileName(name);
}

// The names the drive makes for any source text lead back to the identifier.
void runEntryNames(const uint8_t* data, size_t size) {
    uint32_t id = 0;
    for (size_t i = 0; i < 4 && i < size; ++i) id = id << 8 | data[i];
    if (id == 0) id = 1;
    const std::wstring source = unitsOf(data + std::min<size_t>(size, 4), size - std::min<size_t>(size, 4));
    fuzzCheck(idFromFileName(entryFileName(source, id)) == id, "an entry name does not lead back to its identifier");
    fuzzCheck(idFromFileName(screenshotFileName(source, id)) == id, "a screenshot name does not lead back to its identifier");
    const int preview = size > 4 ? data[4] % 80 : 20;
    fuzzCheck(idFromFileName(entryFileNameWithPreview(source, id, preview)) == id,
              "a name with its preview does not lead back to its identifier");
}

// The host's buffers for the content columns, of the size the host names
// (the first two bytes) and not a byte more: the field list, each value of
// the entry the rest of the input names, and a text value of that rest.
void runHostBuffers(const uint8_t* data, size_t size) {
    const int maxlen = size >= 2 ? (data[0] | (data[1] & 0x7F) << 8) - 2 : 0;
    const std::wstring rest = unitsOf(data + std::min<size_t>(size, 2), size - std::min<size_t>(size, 2));
    const size_t room = maxlen > 0 ? static_cast<size_t>(maxlen) : 0;
    for (int index = -1; index <= contentFieldCount; ++index) {
        char* name = reinterpret_cast<char*>(guardedRoom(room));
        supportedField(index, room ? name : nullptr, nullptr, maxlen);
        contentValue(sampleStore(), rest, index, room ? guardedRoom(room) : nullptr, maxlen);
    }
    FieldValue text;
    text.type = ftStringW;
    text.text = rest;
    const int type = copyFieldValue(text, room ? guardedRoom(room) : nullptr, maxlen);
    fuzzCheck(type == ftStringW || type == ftFieldEmpty, "a text value of another type");
}

std::vector<std::string> pathTokens() {
    std::vector<std::string> t;
    for (const char* word : {"\\", "\\\\", "_", ".scrap", ".bmp", ".txt", "_7", "_4294967295", "_4294967296", "..", "/",
                             "StickyScraps", "Allgemein", "Work", "Projects", "! Pause Lookout", ":", "*", "?"}) {
        std::string units;
        for (const char* p = word; *p; ++p) units += std::string{*p, '\0'};
        t.push_back(units);
    }
    t.push_back(std::string("\0\xD8", 2));
    t.push_back(std::string("\0\0", 2));
    return t;
}

}  // namespace

void addHostTargets(std::vector<FuzzTarget>& targets) {
    targets.push_back({"host-path", pathTokens(), runHostPath});
    targets.push_back({"entry-names", pathTokens(), runEntryNames});
    targets.push_back({"host-buffers", pathTokens(), runHostBuffers});
}
