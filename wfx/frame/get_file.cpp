/*
 * Writes a store entry out to a local path the caller chooses. getFile resolves the name, refuses
 * an occupied target unless overwriting is allowed, then either copies a screenshot's image or
 * writes the entry's text as UTF-8 behind a signature. Side files are attempted only after the
 * main file is complete and closed, and their outcome does not change the result. The main text
 * goes through the supplied FileWriteCalls, side files through the real ones.
 */
#include "wfx/frame/get_file.h"

#include "shared/win_handles.h"
#include "shared/utf8_text.h"
#include "wfx/capture/recent_images.h"
#include "wfx/core/crc32.h"
#include "wfx/frame/export_guard.h"
#include "wfx/frame/file_results.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/frame/virtual_tree.h"

#include <algorithm>
#include <vector>

namespace {

// Counted in UTF-16 units. One unit becomes at most three UTF-8 bytes, so a full piece needs at
// most 49152 bytes.
constexpr size_t utf8PieceChars = 16384;
constexpr char utf8Signature[] = "\xEF\xBB\xBF";

bool writeAll(HANDLE file, const void* bytes, DWORD size, const FileWriteCalls& calls) {
    DWORD written = 0;
    return calls.writeFile(file, bytes, size, &written, nullptr) && written == size;
}

// CREATE_ALWAYS empties an existing file, so callers must settle the overwrite question first.
// Share mode 0 keeps others from opening the file until the handle closes.
UniqueFile createLocalFile(const std::wstring& path, const FileWriteCalls& calls) {
    return UniqueFile(
        calls.createFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Creates the file anew with the bytes; false when it cannot be created or written.
bool writeSmallFile(const std::wstring& path, const std::string& bytes) {
    UniqueFile file = createLocalFile(path, realFileWriteCalls());
    return file && writeAll(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), realFileWriteCalls());
}

// The pointer refers to the text inside the store's entry, so it must not outlive a change to that
// entry. A screenshot has no text and gives null.
const std::wstring* textOf(const EntryRef& ref) {
    if (ref.history) return &ref.history->text;
    if (ref.sticky) return &ref.sticky->text;
    if (ref.textBlock) return &ref.textBlock->text;
    return nullptr;
}

int handOutScreenshot(const ScreenshotEntry& shot, const std::wstring& localName) {
    const std::wstring imagePath = screenshotPath(shot.id);
    if (!CopyFileW(imagePath.c_str(), localName.c_str(), FALSE)) return FS_FILE_READERROR;
    // The announcement is a courtesy to the image capture: whatever goes wrong
    // there, the copy itself succeeded.
    guardedVoid([&] {
        if (std::optional<uint32_t> crc = crc32OfFile(imagePath)) rememberImageWrite(*crc);
    });
    return FS_FILE_OK;
}

void leaveRangeFile(const TextBlock& block) {
    if (!wantsRangeFile(block, settings().highlightLastAppend != 0)) return;
    const std::wstring path = rangeFilePath(block.id);
    if (!path.empty()) writeSmallFile(path, rangeFileText(block.appendStart, block.appendEnd));
}

// Copies the linked screenshot beside the local copy and names it in the
// ".image" file; without the ".image" file the copy is removed again.
void leaveLinkedImagePair(const EntryStore& s, const StickyEntry& entry, const std::wstring& localName) {
    // The pair is left only for copies going to the temporary folder; a copy elsewhere gets none.
    if (!isInsideFolder(localName, temporaryFolder())) return;
    const ScreenshotEntry* shot = linkedScreenshot(s, entry.category);
    if (!shot) return;
    const std::wstring imageCopy = localName + L".linkedimage.bmp";
    if (!CopyFileW(screenshotPath(shot->id).c_str(), imageCopy.c_str(), FALSE)) return;
    // The image is copied first, so the pointer file is not created for a picture that could not
    // be copied.
    UniqueFile pointer = createLocalFile(localName + L".image", realFileWriteCalls());
    if (!pointer) {
        DeleteFileW(imageCopy.c_str());
        return;
    }
    writeUtf8(pointer.get(), imageCopy);
}

}  // namespace

bool writeUtf8(HANDLE file, const std::wstring& text, const FileWriteCalls& calls) {
    std::string piece;
    piece.reserve(utf8PieceChars * 3);
    size_t start = 0;
    while (start < text.size()) {
        // Example: with 20000 units and a high surrogate at index 16383, the first piece shrinks
        // to 16383 units and the second, 3617 units long, starts with the whole pair.
        size_t count = std::min(utf8PieceChars, text.size() - start);
        // Keep a surrogate pair in one piece, so the pieces convert exactly as the whole text would.
        if (start + count < text.size() && IS_HIGH_SURROGATE(text[start + count - 1]) && count > 1) --count;
        piece.clear();
        if (!appendUtf8(piece, text.data() + start, count)) return false;
        if (!writeAll(file, piece.data(), static_cast<DWORD>(piece.size()), calls)) return false;
        start += count;
    }
    return true;
}

std::string rangeFileText(uint32_t appendStart, uint32_t appendEnd) {
    return std::to_string(appendStart) + "," + std::to_string(appendEnd);
}

bool wantsRangeFile(const TextBlock& block, bool highlightLastAppend) {
    return highlightLastAppend && (block.appendStart != 0 || block.appendEnd != 0);
}

bool isInsideFolder(const std::wstring& localName, const std::wstring& folder) {
    if (folder.empty() || localName.size() < folder.size() || folder.size() > INT_MAX) return false;
    // The checks above come first because the comparison reads folder.size() units of both strings
    // and the length must fit an int.
    const int length = static_cast<int>(folder.size());
    return CompareStringOrdinal(localName.data(), length, folder.data(), length, TRUE) == CSTR_EQUAL;
}

const ScreenshotEntry* linkedScreenshot(const EntryStore& s, const std::wstring& category) {
    if (category.empty()) return nullptr;
    auto it = std::find_if(s.screenshots.begin(), s.screenshots.end(),
                           [&](const ScreenshotEntry& shot) { return shot.category == category; });
    return it == s.screenshots.end() ? nullptr : &*it;
}

int getFile(EntryStore& s, const std::wstring& remoteName, const std::wstring& localName, int copyFlags,
            const FileWriteCalls& calls) {
    const EntryRef ref = resolveEntry(s, remoteName);
    // The target is tested before the resolved entry is, so an occupied path gives FS_FILE_EXISTS
    // even for a name that is no entry.
    if (!(copyFlags & FS_COPYFLAGS_OVERWRITE) && GetFileAttributesW(localName.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return FS_FILE_EXISTS;
    }
    if (ref.screenshot) return handOutScreenshot(*ref.screenshot, localName);
    const std::wstring* text = textOf(ref);
    if (!text) return FS_FILE_NOTFOUND;

    {
        UniqueFile file = createLocalFile(localName, calls);
        if (!file) return FS_FILE_WRITEERROR;
        if (!writeAll(file.get(), utf8Signature, 3, calls) || !writeUtf8(file.get(), *text, calls)) {
            // The handle must be closed first: the file was opened without delete sharing, so
            // DeleteFileW would fail while it is open.
            file.reset();
            DeleteFileW(localName.c_str());
            return FS_FILE_WRITEERROR;
        }
    }
    // The side files only help the viewer; the hand-out has succeeded.
    guardedVoid([&] {
        if (ref.textBlock) leaveRangeFile(*ref.textBlock);
        if (ref.sticky) leaveLinkedImagePair(s, *ref.sticky, localName);
    });
    return FS_FILE_OK;
}
