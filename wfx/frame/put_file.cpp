/*
 * Routes a local file by the remote folder: text-block folders take it as a fragment, pinned
 * folders as a screenshot or as text. The file's first bytes, not its extension, decide between
 * those two. The content is read completely before the store is called, so a failed read returns
 * FS_FILE_READERROR with the store untouched. What the store reports passes through fileResultOf.
 */
#include "wfx/frame/put_file.h"

#include "shared/text_files.h"
#include "shared/win_handles.h"
#include "wfx/frame/change_results.h"
#include "wfx/frame/file_results.h"
#include "wfx/frame/virtual_tree.h"
#include "wfx/store/clock.h"
#include "wfx/store/pinned_ops.h"
#include "wfx/store/screenshot_ops.h"

#include <algorithm>
#include <new>

namespace {

constexpr DWORD readPieceBytes = 1 << 24;

// Sharing for writing lets the open succeed while another program holds the file open for writing.
UniqueFile openForReading(const std::wstring& path) {
    return UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

int putScreenshot(EntryStore& s, const FrameState& f, const std::wstring& localName, const std::wstring& category) {
    FileBytes image;
    if (!readWholeImageFile(localName, image)) return FS_FILE_READERROR;
    ScreenshotEntry shot;
    shot.category = category;
    shot.size = image.size;
    shot.time = currentTime();
    // The image object keeps ownership of the bytes, so the pointer passed here is valid only
    // until this function returns.
    return fileResultOf(f, addScreenshot(s, std::move(shot), image.bytes.get(), image.size, nullptr));
}

int putPinned(EntryStore& s, const FrameState& f, const std::wstring& localName, const VirtualPath& folder) {
    const std::wstring category = folder.kind == FolderKind::PinnedRoot ? defaultCategory() : folder.category;
    // A file that cannot be opened counts as having no signature and goes on to the text reader,
    // whose failure gives the read error.
    if (hasBmpSignature(localName)) return putScreenshot(s, f, localName, category);
    LocalTextFile file = readLocalTextFile(localName);
    if (!file.ok) return FS_FILE_READERROR;
    return fileResultOf(f, addPinnedText(s, category, std::move(file.text), currentTime()));
}

int putFragment(EntryStore& s, const FrameState& f, const std::wstring& localName, const std::wstring& remoteName) {
    LocalTextFile file = readLocalTextFile(localName);
    if (!file.ok) return FS_FILE_READERROR;
    return fileResultOf(f, appendFragment(s, blockNameOf(remoteName), file.text));
}

}  // namespace

std::wstring blockNameOf(const std::wstring& remoteName) {
    std::wstring name = fileNameOf(remoteName);
    const size_t dot = name.rfind(L'.');
    // "Letter.v2.txt" becomes "Letter.v2", a name without a dot stays whole, and ".txt" becomes
    // empty.
    if (dot != std::wstring::npos) name.erase(dot);
    return name;
}

bool hasBmpSignature(const std::wstring& path) {
    UniqueFile file = openForReading(path);
    if (!file) return false;
    char start[2] = {};
    DWORD read = 0;
    // ReadFile succeeds at the end of a file with fewer bytes than asked for, so the count is
    // tested as well.
    return ReadFile(file.get(), start, 2, &read, nullptr) && read == 2 && start[0] == 'B' && start[1] == 'M';
}

bool readWholeImageFile(const std::wstring& path, FileBytes& out, uint64_t maxBytes) {
    // Emptied first, so after a failure the caller finds no bytes from an earlier read.
    out = FileBytes{};
    UniqueFile file = openForReading(path);
    if (!file) return false;
    LARGE_INTEGER size{};
    // A maxBytes above 32 bits is clamped, which guarantees that the cast to uint32_t below loses
    // nothing.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
        static_cast<uint64_t>(size.QuadPart) > std::min<uint64_t>(maxBytes, 0xFFFFFFFFull)) {
        return false;
    }
    const uint32_t total = static_cast<uint32_t>(size.QuadPart);
    // An empty file still gets one byte of storage, so bytes is non-null after every success. The
    // nothrow form turns a failed allocation into a false return.
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[total == 0 ? 1 : total]);
    if (!bytes) return false;
    uint32_t done = 0;
    while (done < total) {
        // A 40 MiB file is read in pieces of 16, 16 and 8 MiB.
        const DWORD want = std::min<DWORD>(total - done, readPieceBytes);
        DWORD read = 0;
        // A short read means the file ended before the size measured above, and counts as a
        // failure rather than as a shorter image.
        if (!ReadFile(file.get(), bytes.get() + done, want, &read, nullptr) || read != want) return false;
        done += read;
    }
    out.bytes = std::move(bytes);
    out.size = total;
    return true;
}

int putFile(EntryStore& s, const FrameState& f, const std::wstring& localName, const std::wstring& remoteName) {
    // Only the folder part is resolved here; the file name in remoteName matters later for
    // fragments, where it names the block, while the pinned route ignores it.
    const VirtualPath folder = resolveFolder(folderPartOfPath(remoteName));
    if (!folder.valid) return FS_FILE_NOTSUPPORTED;
    switch (folder.kind) {
    case FolderKind::TextBlocksFolder:
    case FolderKind::DraftsFolder:
        return putFragment(s, f, localName, remoteName);
    case FolderKind::PinnedRoot:
    case FolderKind::PinnedCategory:
        return putPinned(s, f, localName, folder);
    case FolderKind::Root:
    case FolderKind::PathsFolder:
    case FolderKind::MenuFolder:
    case FolderKind::ScreenshotsFolder:
        break;
    }
    return FS_FILE_NOTSUPPORTED;
}
