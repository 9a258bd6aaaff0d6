/*
 * Builds the paths of the store's files and writes, reads, lists, measures and deletes them. Every
 * write goes through writeFileAtomic, which fills a temporary file beside the target and renames
 * it over the target, so a failed write leaves the old content. Entry files are named by
 * identifier: entryFilePath makes the name and idOfEntryFileName parses it back, so the two must
 * change together. Asking for an entry path through storeFolderPath may create the folder, while
 * listing, measuring and clean-up do not.
 */
#include "wfx/store/storage.h"

#include "shared/utf8_text.h"
#include "shared/win_handles.h"
#include "wfx/core/module.h"

#include <algorithm>
#include <cwchar>

namespace {

// These names are the layout on disk: changing one hides the files already stored under the old
// name.
const wchar_t* folderName(StoreFolder folder) {
    switch (folder) {
        case StoreFolder::History: return L"history";
        case StoreFolder::Sticky: return L"sticky";
        case StoreFolder::TextBlock: return L"textbaustein";
        case StoreFolder::Screenshots: return L"screenshots";
    }
    return L"history";
}

std::wstring folderWithoutSeparator(StoreFolder folder) {
    // The name is appended without a separator, so pluginFolder has to end with one.
    return pluginFolder() + folderName(folder);
}

std::wstring pathIn(StoreFolder folder, uint32_t id, const wchar_t* extension) {
    return entryFilePath(storeFolderPath(folder), id, extension);
}

// Size of one file; 0 when it cannot be examined.
uint64_t fileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. A high half of 1 and a low half of 0 give 4 GiB.
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Sum of the sizes of the files (not folders) matching the pattern in the
// folder; 0 when the folder cannot be enumerated.
uint64_t folderSize(StoreFolder folder, const wchar_t* pattern) {
    std::wstring search = folderWithoutSeparator(folder) + L"\\" + pattern;
    WIN32_FIND_DATAW found{};
    UniqueFind find(FindFirstFileW(search.c_str(), &found));
    if (!find) return 0;
    uint64_t total = 0;
    // FindFirstFileW has already delivered the first match, so the body runs before FindNextFileW
    // is asked for another.
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        total += (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    } while (FindNextFileW(find.get(), &found));
    return total;
}

// Creates the temporary file, retrying; an invalid handle after the last attempt.
UniqueFile createWithRetries(const std::wstring& tempPath, const FileWriteCalls& calls) {
    for (int attempt = 0; attempt < atomicWriteAttempts; ++attempt) {
        // CREATE_ALWAYS overwrites a temporary file left by an earlier run. The share mode of 0
        // keeps others from opening the file while it is being filled.
        UniqueFile file(calls.createFile(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) return file;
        // The pause follows each failed attempt, the last one included, so a create that never
        // succeeds takes about 250 ms.
        calls.sleep(atomicWriteRetryDelayMs);
    }
    return UniqueFile();
}

bool renameWithRetries(const std::wstring& tempPath, const std::wstring& path, Durability durability,
                       const FileWriteCalls& calls) {
    // Without MOVEFILE_REPLACE_EXISTING the rename would fail whenever the target already exists,
    // as it does on each later save of an index.
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durability == Durability::Durable ? MOVEFILE_WRITE_THROUGH : 0);
    for (int attempt = 0; attempt < atomicWriteAttempts; ++attempt) {
        if (calls.moveFile(tempPath.c_str(), path.c_str(), flags)) return true;
        calls.sleep(atomicWriteRetryDelayMs);
    }
    return false;
}

// The identifier of a file name "<id><extension>" with the identifier in
// decimal without leading zeros; nothing for any other name.
std::optional<uint32_t> idOfEntryFileName(const std::wstring& name, const wchar_t* extension) {
    const size_t extensionLength = wcslen(extension);
    // At least one character must stand before the extension, so a file named just ".scrap" is no
    // entry.
    if (name.size() <= extensionLength) return std::nullopt;
    const size_t stemLength = name.size() - extensionLength;
    if (CompareStringOrdinal(name.c_str() + stemLength, static_cast<int>(extensionLength), extension,
                             static_cast<int>(extensionLength), TRUE) != CSTR_EQUAL) {
        return std::nullopt;
    }
    // Ten digits are enough for 4294967295 and keep the sum below far from overflowing 64 bits.
    // "0.scrap" gives 0, "007.scrap" gives nothing, and "4294967296.scrap" passes here but fails
    // the range test at the end.
    if (stemLength > 10 || (stemLength > 1 && name[0] == L'0')) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 0; i < stemLength; ++i) {
        if (name[i] < L'0' || name[i] > L'9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(name[i] - L'0');
    }
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(value);
}

}  // namespace

std::optional<std::vector<uint32_t>> entryIdsInFolder(const std::wstring& folderPath, const wchar_t* extension) {
    return entryIdsInFolder(folderPath, {extension});
}

std::optional<std::vector<uint32_t>> entryIdsInFolder(const std::wstring& folderPath,
                                                      std::initializer_list<const wchar_t*> extensions) {
    std::vector<uint32_t> ids;
    WIN32_FIND_DATAW found{};
    // One extension: the pattern lets the file system skip the other files.
    const std::wstring pattern = folderPath + L"*" + (extensions.size() == 1 ? *extensions.begin() : L"");
    // The pattern only narrows the search; idOfEntryFileName decides, so "12x.scrap" matches the
    // pattern but is not listed. folderPath must end with a separator.
    UniqueFind find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
    if (!find) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return ids;
        return std::nullopt;
    }
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        for (const wchar_t* extension : extensions) {
            if (auto id = idOfEntryFileName(found.cFileName, extension)) {
                ids.push_back(*id);
                break;
            }
        }
    } while (FindNextFileW(find.get(), &found));
    // std::unique removes only neighbouring duplicates, so the sort has to come first: 7.scrap and
    // 7.comment give 7, 7 and then a single 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::wstring storeFolderPath(StoreFolder folder) {
    std::wstring path = folderWithoutSeparator(folder);
    // Creates one level only, so the plug-in folder itself must exist. When the sub-folder is
    // already there the call fails without effect.
    CreateDirectoryW(path.c_str(), nullptr);
    path += L'\\';
    return path;
}

std::wstring existingStoreFolderPath(StoreFolder folder) {
    return folderWithoutSeparator(folder) + L'\\';
}

std::wstring entryFilePath(const std::wstring& folderPath, uint32_t id, const wchar_t* extension) {
    // Holds the ten digits of the largest identifier, an extension of up to 29 characters and the
    // terminator.
    wchar_t name[40];
    swprintf(name, 40, L"%u%ls", static_cast<unsigned>(id), extension);
    return folderPath + name;
}

std::wstring historyTextPath(uint32_t id) { return pathIn(StoreFolder::History, id, L".scrap"); }
std::wstring stickyTextPath(uint32_t id) { return pathIn(StoreFolder::Sticky, id, L".scrap"); }
std::wstring stickyCommentPath(uint32_t id) { return pathIn(StoreFolder::Sticky, id, L".comment"); }
std::wstring textBlockTextPath(uint32_t id) { return pathIn(StoreFolder::TextBlock, id, L".scrap"); }
std::wstring textBlockCommentPath(uint32_t id) { return pathIn(StoreFolder::TextBlock, id, L".comment"); }
std::wstring screenshotPath(uint32_t id) { return pathIn(StoreFolder::Screenshots, id, L".bmp"); }

// deleteLeftoverTemporaryFiles finds the temporary files of these by their common name prefix; an
// index file named without it would not be covered.
std::wstring historyIndexPath() { return pluginFolder() + L"Tindral_history.json"; }
std::wstring stickyIndexPath() { return pluginFolder() + L"Tindral_sticky.json"; }
std::wstring textBlockIndexPath() { return pluginFolder() + L"Tindral_textbaustein.json"; }
std::wstring screenshotIndexPath() { return pluginFolder() + L"Tindral_screenshots.json"; }
std::wstring categoriesPath() { return pluginFolder() + L"Tindral_sticky_categories.txt"; }

const FileWriteCalls& realFileWriteCalls() {
    static const FileWriteCalls calls;
    return calls;
}

bool writeFileAtomic(const std::wstring& path, const void* bytes, size_t byteCount, Durability durability,
                     const FileWriteCalls& calls) {
    return writeFileAtomic(path, {FilePart{bytes, byteCount}}, durability, calls);
}

bool writeFileAtomic(const std::wstring& path, std::initializer_list<FilePart> parts, Durability durability,
                     const FileWriteCalls& calls) {
    // WriteFile takes a 32-bit length. All parts are tested before the temporary file is created,
    // so an oversized one leaves the disk untouched.
    for (const FilePart& part : parts)
        if (part.size > MAXDWORD) return false;
    const std::wstring tempPath = path + L".tmp";
    bool written = true;
    {
        // The handle allows no sharing, so the rename would fail while it is open; the enclosing
        // block closes it in time.
        UniqueFile file = createWithRetries(tempPath, calls);
        if (!file) return false;
        for (const FilePart& part : parts) {
            // After one failed part the rest are skipped. Empty parts are passed over, so content
            // without any bytes still yields an empty file.
            if (!written || part.size == 0) continue;
            DWORD done = 0;
            // A call can succeed and yet write fewer bytes than asked; comparing done with the
            // size turns that into a failure.
            written = calls.writeFile(file.get(), part.bytes, static_cast<DWORD>(part.size), &done, nullptr) &&
                      done == part.size;
        }
        if (written && durability == Durability::Durable) written = calls.flushFile(file.get()) != FALSE;
    }  // closed before the rename
    if (written && renameWithRetries(tempPath, path, durability, calls)) return true;
    // Reached when the content is incomplete or the rename failed; the target has not been
    // replaced in either case.
    DeleteFileW(tempPath.c_str());
    return false;
}

bool writeTextFile(const std::wstring& path, const std::wstring& text, Durability durability) {
    // At the limit, 134217727 characters take 268435454 bytes; the signature's 2 bytes make
    // exactly the 268435456 that readTextFile accepts.
    if (text.size() > maxEntryTextChars) return false;
    const wchar_t signature = L'\xFEFF';
    return writeFileAtomic(path, {FilePart{&signature, sizeof signature}, FilePart{text.data(), text.size() * sizeof(wchar_t)}},
                           durability);
}

bool writeOrDeleteTextFile(const std::wstring& path, const std::wstring& text) {
    if (text.empty()) {
        // A missing file or folder already is the wanted state. Other errors, such as a file held
        // open elsewhere, report false.
        return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
               GetLastError() == ERROR_PATH_NOT_FOUND;
    }
    return writeTextFile(path, text);
}

bool writeUtf8File(const std::wstring& path, const std::wstring& text, Durability durability) {
    std::string utf8;
    if (!appendUtf8(utf8, text.data(), text.size())) return false;
    return writeFileAtomic(path, utf8.data(), utf8.size(), durability);
}

std::wstring readTextFile(const std::wstring& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return L"";
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return L"";
    // The upper bound also keeps the byte count within the 32-bit length ReadFile takes.
    if (size.QuadPart < 2 || static_cast<unsigned long long>(size.QuadPart) > maxTextEntryFileBytes) return L"";
    // The division drops an odd last byte: a file of 7 bytes is read as 3 code units.
    std::wstring text(static_cast<size_t>(size.QuadPart / 2), L'\0');
    DWORD read = 0;
    if (!ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr)) {
        return L"";
    }
    // Cuts the text to what was really read, in case the file became shorter after its size was
    // taken.
    text.resize(read / sizeof(wchar_t));
    // The bytes FF FE 41 00 become two code units and, without the signature, the text "A". A file
    // holding only the signature gives the same empty string as a failed read.
    if (!text.empty() && text[0] == L'\xFEFF') text.erase(0, 1);
    return text;
}

namespace {
// Deletes the files (not folders) that match the pattern in the folder.
int deleteMatching(const std::wstring& folderPath, const wchar_t* pattern) {
    WIN32_FIND_DATAW found{};
    UniqueFind find(FindFirstFileW((folderPath + pattern).c_str(), &found));
    if (!find) return 0;
    // The names are collected before the first delete, so the enumeration does not run over a
    // folder that is changing. folderPath must end with a separator.
    std::vector<std::wstring> names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
    } while (FindNextFileW(find.get(), &found));
    int removed = 0;
    for (const std::wstring& name : names) {
        if (DeleteFileW((folderPath + name).c_str())) ++removed;
    }
    return removed;
}
}  // namespace

int deleteLeftoverTemporaryFiles() {
    int removed = deleteMatching(pluginFolder(), L"Tindral_*.tmp");
    for (StoreFolder folder : {StoreFolder::History, StoreFolder::Sticky, StoreFolder::TextBlock,
                               StoreFolder::Screenshots}) {
        // Uses the path that creates nothing, so cleaning up does not make a missing entry folder.
        // Here any .tmp file goes, whereas in the plug-in folder the name prefix limits the match.
        removed += deleteMatching(folderWithoutSeparator(folder) + L"\\", L"*.tmp");
    }
    return removed;
}

void deleteHistoryFile(uint32_t id) { DeleteFileW(historyTextPath(id).c_str()); }
void deleteScreenshotFile(uint32_t id) { DeleteFileW(screenshotPath(id).c_str()); }

void deleteStickyFiles(uint32_t id) {
    DeleteFileW(stickyTextPath(id).c_str());
    DeleteFileW(stickyCommentPath(id).c_str());
}

void deleteTextBlockFiles(uint32_t id) {
    DeleteFileW(textBlockTextPath(id).c_str());
    DeleteFileW(textBlockCommentPath(id).c_str());
}

uint64_t historyDiskUsage() {
    return fileSize(historyIndexPath()) + folderSize(StoreFolder::History, L"*.scrap");
}

uint64_t pinnedDiskUsage() {
    // The wide pattern takes in the comment files as well as the texts; the history and screenshot
    // figures count a single extension each.
    return fileSize(stickyIndexPath()) + fileSize(categoriesPath()) + folderSize(StoreFolder::Sticky, L"*.*") +
           fileSize(textBlockIndexPath()) + folderSize(StoreFolder::TextBlock, L"*.*");
}

uint64_t screenshotDiskUsage() {
    return fileSize(screenshotIndexPath()) + folderSize(StoreFolder::Screenshots, L"*.bmp");
}
