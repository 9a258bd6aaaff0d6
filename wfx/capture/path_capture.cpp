#include "wfx/capture/path_capture.h"

#include "shared/settings.h"
#include "shared/text_split.h"
#include "shared/win_handles.h"
#include "wfx/capture/background_window.h"
#include "wfx/capture/source.h"
#include "wfx/capture/text_capture.h"
#include "wfx/core/plugin_settings.h"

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
constexpr DWORD universalNameBufferBytes = 512;
constexpr UINT dropFileCountQuery = 0xFFFFFFFF;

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

UniversalNameLookup& installedLookup() {
    static UniversalNameLookup lookup = nullptr;
    return lookup;
}

// The length of a zero-terminated run of `unit`-byte characters starting at
// `offset`, or nothing when no terminator comes before `size`.
std::optional<size_t> terminatedLength(const unsigned char* bytes, size_t size, size_t offset, size_t unit) {
    for (size_t length = 0; offset + unit <= size; ++length, offset += unit) {
        bool zero = true;
        for (size_t i = 0; i < unit; ++i) zero = zero && bytes[offset + i] == 0;
        if (zero) return length;
    }
    return std::nullopt;
}
}  // namespace

PathFormat pathFormatOfValue(const std::wstring& value) {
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

bool pathAllowedBy(const std::wstring& path, const std::vector<std::wstring>& extensions,
                   const std::vector<std::wstring>& folders) {
    if (!extensions.empty()) {
        const size_t dot = path.rfind(L'.');
        const std::wstring extension = dot == std::wstring::npos ? L"" : lowerCaseText(path.substr(dot));
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) return false;
    }
    if (folders.empty()) return true;
    const std::wstring lowered = lowerCaseText(path);
    return std::any_of(folders.begin(), folders.end(), [&](const std::wstring& item) {
        const std::wstring folder = (!item.empty() && item.back() == L'\\') ? item : item + L'\\';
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
        if (path.size() < 2 || path[1] != L':') return path;
        return L"/mnt/" + std::wstring(1, static_cast<wchar_t>(towlower(path[0]))) +
               withForwardSlashes(path.substr(2));
    case PathFormat::Local:
    case PathFormat::Unc:
        break;
    }
    return path;
}

std::wstring joinPathLines(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += L"\r\n";
        text += lines[i];
    }
    return text;
}

bool dropListFitsBlock(const void* block, size_t size) {
    if (!block || size < sizeof(DROPFILES)) return false;
    DROPFILES header;
    std::memcpy(&header, block, sizeof header);
    const auto* bytes = static_cast<const unsigned char*>(block);
    const size_t unit = header.fWide ? sizeof(wchar_t) : 1;
    size_t offset = header.pFiles;
    while (offset <= size) {
        const std::optional<size_t> length = terminatedLength(bytes, size, offset, unit);
        if (!length) return false;
        if (*length == 0) return true;  // the empty name that ends the list
        offset += (*length + 1) * unit;
    }
    return false;
}

PathFormat pathFormat() {
    return pathFormatOfValue(getString(L"path_resolve", L"Format", L"local"));
}

std::vector<std::wstring> allowedExtensions() {
    return allowListOfValue(getString(L"path_resolve", L"AllowExtensions", L""), extensionsValueLimit);
}

std::vector<std::wstring> allowedFolders() {
    return allowListOfValue(getString(L"path_resolve", L"AllowFolders", L""), foldersValueLimit);
}

bool pathAllowed(const std::wstring& path) {
    return pathAllowedBy(path, allowedExtensions(), allowedFolders());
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
    if (length == capacity) return std::nullopt;
    return std::wstring(text, length);
}

void setUniversalNameLookupForTesting(UniversalNameLookup lookup) {
    installedLookup() = lookup;
}

std::wstring convertPath(const std::wstring& path, PathFormat format) {
    if (format != PathFormat::Unc) return convertPathText(path, format);
    const UniversalNameLookup lookup = installedLookup() ? installedLookup() : systemUniversalName;
    return lookup(path).value_or(path);
}

void captureFileList() {
    std::vector<std::wstring> lines;
    PathFormat format = PathFormat::Local;
    {
        OpenClipboardScope clipboard(openClipboardWithRetry(backgroundWindow()));
        if (!clipboard.opened()) return;
        HANDLE data = GetClipboardData(CF_HDROP);
        if (!data) return;
        {
            LockedGlobal locked(data);
            if (!dropListFitsBlock(locked.data(), locked.size())) return;
        }
        const auto drop = static_cast<HDROP>(data);
        const UINT count = DragQueryFileW(drop, dropFileCountQuery, nullptr, 0);
        format = pathFormat();
        const std::vector<std::wstring> extensions = allowedExtensions();
        const std::vector<std::wstring> folders = allowedFolders();
        for (UINT i = 0; i < count; ++i) {
            const UINT length = DragQueryFileW(drop, i, nullptr, 0);
            if (length == 0) continue;
            std::wstring path(static_cast<size_t>(length) + 1, L'\0');
            const UINT fetched = DragQueryFileW(drop, i, path.data(), length + 1);
            if (fetched == 0) continue;
            path.resize(std::min<size_t>(fetched, length));
            if (pathAllowedBy(path, extensions, folders)) lines.push_back(convertPath(path, format));
        }
    }
    if (lines.empty()) return;
    const std::wstring sourcePath = clipboardOwnerPath();
    const std::wstring source = clipboardOwnerName();
    addHistoryEntry(joinPathLines(lines), source, sourcePath, true, static_cast<uint32_t>(format));
}
