// Reading entries out (FsGetFileW): a text entry becomes a UTF-8 file with
// signature, a screenshot is copied as its image file; beside them the range
// file of a text block and the linked-image pair of a pinned entry are left
// for the viewer, and a screenshot handed out is announced to the image
// capture.
#pragma once
#include "shared/plugin_paths.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/storage.h"

#include <windows.h>
#include <cstdint>
#include <optional>
#include <string>

// Hands the entry named by remoteName out to the local file. Returns
// FS_FILE_EXISTS when something is at localName and FS_COPYFLAGS_OVERWRITE is
// not set, FS_FILE_NOTFOUND when the name is no entry, FS_FILE_READERROR when
// a screenshot's image cannot be copied, FS_FILE_WRITEERROR when the local
// text file cannot be created or written completely (a partial file is
// removed again); otherwise FS_FILE_OK. Side files that fail are skipped.
// The entry is never removed, whatever the flags say. `calls` creates and
// writes the local text file (tests provoke failures through it).
int getFile(EntryStore& s, const std::wstring& remoteName, const std::wstring& localName, int copyFlags,
            const FileWriteCalls& calls = realFileWriteCalls());

// Writes the text as UTF-8 (unpaired surrogates become U+FFFD), in pieces so
// that no copy of a large text is needed. False when a write failed or wrote
// less than asked.
bool writeUtf8(HANDLE file, const std::wstring& text, const FileWriteCalls& calls = realFileWriteCalls());

// "<appendStart>,<appendEnd>": no signature, no line end.
std::string rangeFileText(uint32_t appendStart, uint32_t appendEnd);
// Whether a range file is due for the block: highlighting is on and the block
// has a range (either end not 0).
bool wantsRangeFile(const TextBlock& block, bool highlightLastAppend);

// localName begins with folder, compared without regard to case over the
// folder's length. False for an empty folder.
bool isInsideFolder(const std::wstring& localName, const std::wstring& folder);
// The screenshot shown beside a pinned entry of the category: the first in
// the collection's order pinned into exactly that category; null when there
// is none or the category is empty (unpinned screenshots belong to no entry).
const ScreenshotEntry* linkedScreenshot(const EntryStore& s, const std::wstring& category);

