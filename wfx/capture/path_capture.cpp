/*
 * Turns the clipboard's copied-file list into lines of text. findClipboardFileList prepares the
 * rules from the settings, opens the clipboard and has pathLinesOfDropList fill one shared buffer;
 * that function passes walkDropList a callback which filters, converts and joins the names. The
 * walk bounds each name by the block's size, because the offset and the names come from whichever
 * program filled the clipboard. The result refers to the shared buffer instead of copying it, so
 * it must be used up before the next capture or releaseLargePathBuffer clears that buffer.
 */
#include "wfx/capture/path_capture.h"

#include "shared/settings.h"
#include "shared/text_split.h"
#include "shared/utf8_text.h"
#include "shared/win_handles.h"
#include "wfx/capture/clipboard_access.h"
#include "wfx/capture/source.h"
#include "wfx/store/storage.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winnetwk.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {
constexpr size_t formatValueLimit = 15;
constexpr size_t extensionsValueLimit = 511;
constexpr size_t foldersValueLimit = 1023;
// The buffer holds the UNIVERSAL_NAME_INFOW structure as well as the name: with 8-byte pointers,
// 504 bytes remain, which is 251 characters and the closing zero.
constexpr DWORD universalNameBufferBytes = 512;
// Counted in characters, not bytes: 16,777,216 of them, or 32 MB at two bytes each.
constexpr size_t keptBufferChars = 16u << 20;

// The process-wide buffer the path lines are made in (see releaseLargePathBuffer).
std::wstring& pathTextBuffer() {
    static std::wstring text;
    return text;
}

struct FormatWord {
    const wchar_t* word;
    PathFormat format;
};
constexpr FormatWord formatWords[] = {
    {L"local", PathFormat::Local}, {L"forwardslash", PathFormat::ForwardSlash}, {L"unc", PathFormat::Unc},
    {L"fileuri", PathFormat::FileUri}, {L"wsl", PathFormat::Wsl},
};

std::wstring withForwardSlashes(std::wstring path) {
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

// The number of characters before the zero that ends the name at `offset`,
// or nothing when no zero comes before the block's end.
std::optional<size_t> wideNameLength(const unsigned char* bytes, size_t size, size_t offset) {
    const size_t units = (size - offset) / sizeof(wchar_t);
    // The list's offset is read from the block and may be odd, and a wchar_t may only be read
    // through a pointer at an aligned address. Misaligned names are therefore scanned byte by byte
    // in the second loop.
    if (reinterpret_cast<uintptr_t>(bytes + offset) % alignof(wchar_t) == 0) {
        const auto* name = reinterpret_cast<const wchar_t*>(bytes + offset);
        for (size_t length = 0; length < units; ++length)
            if (name[length] == L'\0') return length;
        return std::nullopt;
    }
    for (size_t length = 0; length < units; ++length) {
        const size_t at = offset + length * sizeof(wchar_t);
        if (bytes[at] == 0 && bytes[at + 1] == 0) return length;
    }
    return std::nullopt;
}

std::optional<size_t> narrowNameLength(const unsigned char* bytes, size_t size, size_t offset) {
    const void* end = std::memchr(bytes + offset, 0, size - offset);
    if (!end) return std::nullopt;
    return static_cast<size_t>(static_cast<const unsigned char*>(end) - (bytes + offset));
}

// The name at `offset`, its length found already: a view into the block
// where it can be read in place, else converted or copied into `scratch`.
std::optional<std::wstring_view> nameAt(const unsigned char* bytes, size_t offset, size_t length, bool wide,
                                        std::wstring& scratch) {
    if (!wide) {
        // A single-byte name has to be widened in any case, so the view always points into scratch
        // here and lasts only until the next name overwrites it.
        if (!wideFromCodePage(CP_ACP, 0, reinterpret_cast<const char*>(bytes + offset), length, scratch))
            return std::nullopt;
        return std::wstring_view(scratch);
    }
    if (reinterpret_cast<uintptr_t>(bytes + offset) % alignof(wchar_t) == 0)
        return std::wstring_view(reinterpret_cast<const wchar_t*>(bytes + offset), length);
    scratch.resize(length);
    std::memcpy(scratch.data(), bytes + offset, length * sizeof(wchar_t));
    return std::wstring_view(scratch);
}

// Local paths are by far the cheapest case: they go straight from the block into the text, without
// the temporary strings a conversion needs.
void appendConverted(std::wstring& text, std::wstring_view path, PathFormat format) {
    if (format == PathFormat::Local)
        text.append(path);
    else
        text += convertPath(std::wstring(path), format);
}
}  // namespace

PathFormat pathFormatOfValue(const std::wstring& value) {
    // The cut comes before the cleaning, so leading blanks use up part of the 15 characters. With
    // four blanks before "forwardslash" the last letter is lost, the word matches nothing and the
    // result is Local.
    const std::wstring word = lowerCaseText(cleanValue(value.substr(0, formatValueLimit)));
    for (const FormatWord& entry : formatWords) {
        if (word == entry.word) return entry.format;
    }
    return PathFormat::Local;
}

std::vector<std::wstring> allowListOfValue(const std::wstring& value, size_t limit) {
    const std::wstring list = trimCharacters(value.substr(0, limit), L" \t");
    std::vector<std::wstring> items = splitNonEmpty(list, L';');
    for (auto& item : items) item = lowerCaseText(item);
    return items;
}

bool pathAllowedBy(std::wstring_view path, const std::vector<std::wstring>& extensions,
                   const std::vector<std::wstring>& folders) {
    if (!extensions.empty()) {
        // The search covers the whole path, not just the file name: "C:\a.b\readme" yields
        // ".b\readme". A path without any dot yields an empty extension, which is never in a list
        // from allowListOfValue, since that drops empty items.
        const size_t dot = path.rfind(L'.');
        const std::wstring extension = dot == std::wstring::npos ? L"" : lowerCaseText(std::wstring(path.substr(dot)));
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) return false;
    }
    if (folders.empty()) return true;
    const std::wstring lowered = lowerCaseText(std::wstring(path));
    return std::any_of(folders.begin(), folders.end(), [&](const std::wstring& item) {
        // The closing backslash makes the match end at a folder boundary: "c:\docs" becomes
        // "c:\docs\" and so does not let "c:\docs2\a.txt" through.
        const std::wstring folder = (!item.empty() && item.back() == L'\\') ? item : item + L'\\';
        // A path shorter than the folder is compared at its own length and comes out unequal, so
        // no length check is needed.
        return lowered.compare(0, folder.size(), folder) == 0;
    });
}

std::wstring convertPathText(const std::wstring& path, PathFormat format) {
    switch (format) {
    case PathFormat::ForwardSlash:
        return withForwardSlashes(path);
    case PathFormat::FileUri:
        return L"file:///" + withForwardSlashes(path);
    case PathFormat::Wsl:
        // Only paths with a drive letter have a place under /mnt; others, such as
        // "\\server\share", stay as they are. "C:\Work\a.txt" becomes "/mnt/c/Work/a.txt", the
        // slash after the "c" coming from the path's own backslash.
        if (path.size() < 2 || path[1] != L':') return path;
        return L"/mnt/" + std::wstring(1, static_cast<wchar_t>(towlower(path[0]))) +
               withForwardSlashes(path.substr(2));
    case PathFormat::Local:
    case PathFormat::Unc:
        break;
    }
    return path;
}

DropWalk walkDropList(const void* block, size_t size, const std::function<bool(std::wstring_view name)>& take) {
    if (!block || size < sizeof(DROPFILES)) return DropWalk::Broken;
    DROPFILES header;
    // Copied out rather than read in place, so the block needs no particular alignment.
    std::memcpy(&header, block, sizeof header);
    const auto* bytes = static_cast<const unsigned char*>(block);
    const bool wide = header.fWide != FALSE;
    const size_t unit = wide ? sizeof(wchar_t) : 1;
    std::wstring scratch;
    // A start offset at or past the end skips the loop and gives Broken. Inside it, each name's
    // zero was found within the block, so the offset never passes the size. A wide "C:\a" at
    // offset 20 moves it to 20 + (4 + 1) * 2 = 30.
    for (size_t offset = header.pFiles; offset < size;) {
        const std::optional<size_t> length =
            wide ? wideNameLength(bytes, size, offset) : narrowNameLength(bytes, size, offset);
        if (!length) return DropWalk::Broken;
        if (*length == 0) return DropWalk::Whole;  // the empty name that ends the list
        const std::optional<std::wstring_view> name = nameAt(bytes, offset, *length, wide, scratch);
        if (!name) return DropWalk::Broken;
        if (!take(*name)) return DropWalk::Stopped;
        offset += (*length + 1) * unit;
    }
    return DropWalk::Broken;
}

bool dropListFitsBlock(const void* block, size_t size) {
    // The callback never stops the walk, so anything other than Whole means a broken list.
    return walkDropList(block, size, [](std::wstring_view) { return true; }) == DropWalk::Whole;
}

PathRules pathRulesOf(const TindralSettings& options) {
    PathRules rules;
    rules.format = pathFormatOfValue(options.pathFormat);
    rules.extensions = allowListOfValue(options.allowExtensions, extensionsValueLimit);
    rules.folders = allowListOfValue(options.allowFolders, foldersValueLimit);
    return rules;
}

PathLinesStatus pathLinesOfDropList(const void* block, size_t size, const PathRules& rules, size_t limit,
                                    std::wstring& text) {
    text.clear();
    const DropWalk walked = walkDropList(block, size, [&](std::wstring_view path) {
        // Returning true skips this path but goes on with the walk; false would end it and turn
        // the whole list into TooLong.
        if (!pathAllowedBy(path, rules.extensions, rules.folders)) return true;
        // Testing the text rather than counting names keeps filtered-out paths from leaving blank
        // lines, at the start or in between.
        if (!text.empty()) {
            text.push_back(L'\r');
            text.push_back(L'\n');
        }
        appendConverted(text, path, rules.format);
        // Checked after appending, so the text can overshoot by one path before the walk stops.
        // With a limit of 10, "C:\a.txt" fits with 8 units; a second such path makes 8 + 2 + 8 =
        // 18 and gives TooLong.
        return text.size() <= limit;
    });
    if (walked == DropWalk::Whole) return PathLinesStatus::Taken;
    // Lines gathered before the stop or the fault are thrown away, so a caller never sees part of
    // a list.
    text.clear();
    return walked == DropWalk::Stopped ? PathLinesStatus::TooLong : PathLinesStatus::Broken;
}

size_t pathTextLimit(int maxChars) {
    return maxChars > 0 ? std::min(static_cast<size_t>(maxChars), maxEntryTextChars) : maxEntryTextChars;
}

std::optional<std::wstring> systemUniversalName(const std::wstring& path) {
    alignas(UNIVERSAL_NAME_INFOW) unsigned char buffer[universalNameBufferBytes] = {};
    DWORD size = sizeof buffer;
    if (WNetGetUniversalNameW(path.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer, &size) != NO_ERROR) return std::nullopt;
    const auto* info = reinterpret_cast<const UNIVERSAL_NAME_INFOW*>(buffer);
    const auto* name = reinterpret_cast<const unsigned char*>(info->lpUniversalName);
    // The name lies inside the buffer; never read past its end.
    if (!name || name < buffer + sizeof(UNIVERSAL_NAME_INFOW) || name >= buffer + sizeof buffer) return std::nullopt;
    const size_t capacity = static_cast<size_t>(buffer + sizeof buffer - name) / sizeof(wchar_t);
    const auto* text = reinterpret_cast<const wchar_t*>(name);
    const size_t length = wcsnlen(text, capacity);
    // No zero was found in the space left, so the name has no proven end and is refused.
    if (length == capacity) return std::nullopt;
    return std::wstring(text, length);
}

// Handed out by reference and looked up on each conversion, so a replaced function takes effect
// from the next Unc path on.
PathCalls& pathCalls() {
    static PathCalls calls{systemUniversalName};
    return calls;
}

std::wstring convertPath(const std::wstring& path, PathFormat format) {
    if (format != PathFormat::Unc) return convertPathText(path, format);
    return pathCalls().universalName(path).value_or(path);
}

std::optional<FoundPaths> findClipboardFileList(const TindralSettings& options) {
    std::wstring& text = pathTextBuffer();
    const PathRules rules = pathRulesOf(options);
    {
        // The braces end the lock first and the clipboard scope after it, before the owner's
        // process is queried, so other programs need not wait for that query.
        OpenClipboardScope clipboard(openClipboardWithRetry(backgroundWindow()));
        if (!clipboard.opened()) return std::nullopt;
        if (!claimClipboardContent()) return std::nullopt;
        // Asked before GetClipboardData, so content that is to stay private is never fetched.
        if (clipboardContentPrivate(options.respectClipboardExclude)) return std::nullopt;
        // The handle still belongs to the clipboard: it is locked and read here, but must not be
        // freed.
        HANDLE data = GetClipboardData(CF_HDROP);
        if (!data) return std::nullopt;
        LockedGlobal locked(data);
        const PathLinesStatus status =
            pathLinesOfDropList(locked.data(), locked.size(), rules, pathTextLimit(options.maxChars), text);
        if (status != PathLinesStatus::Taken || text.empty()) return std::nullopt;
    }
    // The owner is asked once: its name is the file name of its path.
    std::wstring sourcePath = sourceCalls().ownerPath();
    std::wstring source = fileNameOfPath(sourcePath);
    // The text member binds to the static buffer, so megabytes of lines are not copied; sourcePath
    // may be moved from because the file name was taken from it already.
    return FoundPaths{text, rules.format, std::move(source), std::move(sourcePath)};
}

void releaseLargePathBuffer() {
    std::wstring& text = pathTextBuffer();
    text.clear();
    // Clearing alone keeps the memory; swapping with a fresh string hands it to a temporary that
    // frees it at once. A FoundPaths still in use would see its text emptied in either case.
    if (text.capacity() > keptBufferChars) std::wstring().swap(text);
}
