#include "wfx/frame/put_file.h"

#include "shared/text_files.h"
#include "shared/win_handles.h"
#include "wfx/frame/file_results.h"
#include "wfx/frame/plugin_settings.h"
#include "wfx/frame/virtual_tree.h"
#include "wfx/store/clock.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

#include <algorithm>
#include <new>

namespace {

constexpr DWORD readPieceBytes = 1 << 24;

UniqueFile openForReading(const std::wstring& path) {
    return UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::wstring folderPartOf(const std::wstring& remoteName) {
    const size_t separator = remoteName.rfind(L'\\');
    return separator == std::wstring::npos ? L"" : remoteName.substr(0, separator);
}

int putScreenshot(EntryStore& s, const std::wstring& localName, const std::wstring& category) {
    FileBytes image;
    if (!readWholeImageFile(localName, image)) return FS_FILE_READERROR;
    ScreenshotEntry shot;
    const std::optional<uint32_t> id = allocateId(s);
    if (!id) return FS_FILE_WRITEERROR;
    shot.id = *id;
    shot.category = category;
    shot.size = image.size;
    shot.time = currentTime();
    if (!writeFileAtomic(screenshotPath(shot.id), image.bytes.get(), image.size)) return FS_FILE_WRITEERROR;
    image.bytes.reset();
    s.screenshots.insert(s.screenshots.begin(), std::move(shot));
    saveScreenshotIndex(s);
    ensureCategory(s, category);
    return FS_FILE_OK;
}

int putPinnedText(EntryStore& s, const std::wstring& localName, const std::wstring& category) {
    LocalTextFile file = readLocalTextFile(localName);
    if (!file.ok) return FS_FILE_READERROR;
    StickyEntry entry;
    entry.text = std::move(file.text);
    entry.category = category;
    const std::optional<uint32_t> id = allocateId(s);
    if (!id) return FS_FILE_WRITEERROR;
    entry.id = *id;
    entry.time = currentTime();
    writeTextFile(stickyTextPath(entry.id), entry.text);
    s.sticky.push_back(std::move(entry));
    ensureCategory(s, category);
    saveStickyIndex(s);
    return FS_FILE_OK;
}

int putPinned(EntryStore& s, const std::wstring& localName, const VirtualPath& folder) {
    std::wstring category = folder.category;
    if (folder.kind == FolderKind::PinnedRoot) {
        category = defaultCategory();
        ensureCategory(s, category);
    }
    if (hasBmpSignature(localName)) return putScreenshot(s, localName, category);
    return putPinnedText(s, localName, category);
}

int putFragment(EntryStore& s, const std::wstring& localName, const std::wstring& remoteName) {
    LocalTextFile file = readLocalTextFile(localName);
    if (!file.ok) return FS_FILE_READERROR;
    appendFragment(s, blockNameOf(remoteName), file.text);
    return FS_FILE_OK;
}

}  // namespace

std::wstring fragmentSeparator(int blankLines) {
    std::wstring separator;
    for (int i = 0; i <= std::clamp(blankLines, 0, 3); ++i) separator += L"\r\n";
    return separator;
}

std::wstring blockNameOf(const std::wstring& remoteName) {
    std::wstring name = fileNameOf(remoteName);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.erase(dot);
    return name;
}

bool hasBmpSignature(const std::wstring& path) {
    UniqueFile file = openForReading(path);
    if (!file) return false;
    char start[2] = {};
    DWORD read = 0;
    return ReadFile(file.get(), start, 2, &read, nullptr) && read == 2 && start[0] == 'B' && start[1] == 'M';
}

bool readWholeImageFile(const std::wstring& path, FileBytes& out, uint64_t maxBytes) {
    out = FileBytes{};
    UniqueFile file = openForReading(path);
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
        static_cast<uint64_t>(size.QuadPart) > std::min<uint64_t>(maxBytes, 0xFFFFFFFFull)) {
        return false;
    }
    const uint32_t total = static_cast<uint32_t>(size.QuadPart);
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[total == 0 ? 1 : total]);
    if (!bytes) return false;
    uint32_t done = 0;
    while (done < total) {
        const DWORD want = std::min<DWORD>(total - done, readPieceBytes);
        DWORD read = 0;
        if (!ReadFile(file.get(), bytes.get() + done, want, &read, nullptr) || read != want) return false;
        done += read;
    }
    out.bytes = std::move(bytes);
    out.size = total;
    return true;
}

void appendFragment(EntryStore& s, const std::wstring& blockName, const std::wstring& text) {
    auto draft = std::find_if(s.textbaustein.begin(), s.textbaustein.end(),
                              [&](const TextBlock& b) { return b.entwurf && b.name == blockName; });
    if (draft != s.textbaustein.end()) {
        const std::wstring separator = fragmentSeparator(getInt(L"textbaustein", L"separator_blank_lines", 1));
        draft->text.reserve(draft->text.size() + separator.size() + text.size());
        draft->appendStart = static_cast<uint32_t>(draft->text.size() + separator.size());
        draft->text += separator;
        draft->text += text;
        draft->appendEnd = static_cast<uint32_t>(draft->text.size());
        draft->fragments += 1;
        draft->time = currentTime();
        writeTextFile(textBlockTextPath(draft->id), draft->text);
    } else {
        TextBlock block;
        block.name = blockName;
        block.text = text;
        const std::optional<uint32_t> id = allocateId(s);
        if (!id) return;
        block.id = *id;
        block.time = currentTime();
        block.fragments = 1;
        block.entwurf = true;
        block.appendStart = 0;
        block.appendEnd = static_cast<uint32_t>(text.size());
        s.textbaustein.push_back(std::move(block));
        writeTextFile(textBlockTextPath(s.textbaustein.back().id), s.textbaustein.back().text);
    }
    saveTextBlockIndex(s);
}

int putFile(EntryStore& s, const std::wstring& localName, const std::wstring& remoteName) {
    const VirtualPath folder = resolveFolder(folderPartOf(remoteName));
    if (!folder.valid) return FS_FILE_NOTSUPPORTED;
    switch (folder.kind) {
        case FolderKind::TextBlocksFolder:
        case FolderKind::DraftsFolder:
            return putFragment(s, localName, remoteName);
        case FolderKind::PinnedRoot:
        case FolderKind::PinnedCategory:
            return putPinned(s, localName, folder);
        case FolderKind::Root:
        case FolderKind::PathsFolder:
        case FolderKind::MenuFolder:
        case FolderKind::ScreenshotsFolder:
            return FS_FILE_OK;
    }
    return FS_FILE_OK;
}
