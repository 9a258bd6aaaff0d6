// Writing entries in (FsPutFileW): a local file copied onto the drive becomes
// a new pinned entry or pinned screenshot in a category, or a fragment of a
// draft text block (appendFragment, wfx/store/text_block_ops.h).
#pragma once
#include "wfx/frame/frame_state.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/text_block_ops.h"

#include <cstdint>
#include <memory>
#include <string>

// Stores the local file according to the folder of remoteName. Returns
// FS_FILE_NOTSUPPORTED for an unknown folder, for the folders that store
// nothing (root, paths, menu, screenshots: a move must not make the host
// delete the user's file) and for an empty text that would start a new
// pinned entry or draft; FS_FILE_READERROR when the file is missing or
// unreadable, a text above 64 MiB, or an image that cannot be held in memory
// or whose size does not fit 32 bits; FS_FILE_WRITEERROR when the new
// entry's files or index cannot be written (nothing is kept) or the store
// may not be changed (the user is told why); FS_FILE_OK otherwise. Nothing
// existing is overwritten; the copy flags do not matter.
int putFile(EntryStore& s, const FrameState& f, const std::wstring& localName, const std::wstring& remoteName);

// The name of the block a file copied to remoteName feeds: its file name cut
// before the last '.'.
std::wstring blockNameOf(const std::wstring& remoteName);

// The first two bytes of the file are "BM". False when the file cannot be
// opened or holds fewer than two bytes.
bool hasBmpSignature(const std::wstring& path);

// A whole file held in memory.
struct FileBytes {
    std::unique_ptr<unsigned char[]> bytes;
    uint32_t size = 0;
};
// Reads the whole file. Fails (ok false) when it cannot be opened or read
// completely, when it is larger than maxBytes, or when no memory can be had
// for it; never throws for a large file.
bool readWholeImageFile(const std::wstring& path, FileBytes& out, uint64_t maxBytes = 0xFFFFFFFFull);
