// The index files of the four collections and the categories file on disk:
// the savers that rewrite them from the store, and the loaders that read
// them back and tell a missing file from one that exists but cannot be read.
// Their text is index_format.h.
#pragma once
#include "shared/text_files.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/index_format.h"

#include <string>
#include <vector>

// Rewrite the whole file from the store. Returns false when the file could
// not be written; the old file then stays. The history index is not written
// while the history is not persisted (which counts as success).
bool saveHistoryIndex(const EntryStore& s);
bool saveStickyIndex(const EntryStore& s);
bool saveTextBlockIndex(const EntryStore& s);
bool saveScreenshotIndex(const EntryStore& s);
bool saveCategories(const EntryStore& s);

// An index file as the load finds it. Unreadable also covers a file that was
// read but holds no readable object and is not the framing of an empty
// collection (a file saved in UTF-16 by an editor, zeros after a power cut):
// whatever it held is unknown, so it must not be overwritten.
template <typename Object>
struct IndexFileRead {
    FileReadState state = FileReadState::Missing;
    std::vector<Object> objects;  // empty unless Read
};
IndexFileRead<HistoryObject> readHistoryIndexFile();
IndexFileRead<StickyObject> readStickyIndexFile();
IndexFileRead<TextBlockObject> readTextBlockIndexFile();
IndexFileRead<ScreenshotObject> readScreenshotIndexFile();

// The categories file as the load finds it; an empty file is an empty list.
// Unreadable also covers a text holding NUL characters (a file in UTF-16, or
// zeros after a power cut), which no name the writer writes contains.
struct CategoriesFileRead {
    FileReadState state = FileReadState::Missing;
    std::vector<std::wstring> names;  // as read; empty unless Read
};
CategoriesFileRead readCategoriesFile();

// The objects alone: a missing or unreadable file gives an empty result.
std::vector<HistoryObject> loadHistoryIndex();
std::vector<StickyObject> loadStickyIndex();
std::vector<TextBlockObject> loadTextBlockIndex();
std::vector<ScreenshotObject> loadScreenshotIndex();
std::vector<std::wstring> loadCategories();
