/*
 * Finds the program behind the clipboard's owner window and matches program names against an
 * exclusion list. The path is found by going from window to process id to process handle to image
 * path, and any failed step gives an empty string. Empty names count as not listed, so an unknown
 * program is not excluded.
 */
#include "wfx/capture/source.h"

#include "shared/win_handles.h"
#include "wfx/core/plugin_settings.h"

#include <windows.h>
#include <cwchar>

namespace {
constexpr DWORD ownerPathCapacity = 260;
constexpr size_t excludeListLimit = 1023;

std::wstring trimBlanks(const std::wstring& text) {
    size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return L"";
    size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}
}  // namespace

SourceCalls& sourceCalls() {
    static SourceCalls calls{clipboardOwnerName, clipboardOwnerPath, Sleep};
    return calls;
}

std::wstring clipboardOwnerPath() {
    HWND owner = GetClipboardOwner();
    if (!owner) return L"";
    DWORD processId = 0;
    GetWindowThreadProcessId(owner, &processId);
    if (processId == 0) return L"";
    // The limited query right is all QueryFullProcessImageNameW needs, and Windows grants it for
    // more processes than the full one.
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return L"";
    wchar_t buffer[ownerPathCapacity] = {};
    DWORD length = ownerPathCapacity;
    if (!QueryFullProcessImageNameW(process.get(), 0, buffer, &length)) return L"";
    if (length >= ownerPathCapacity) return L"";
    return std::wstring(buffer, length);
}

std::wstring clipboardOwnerName() {
    return fileNameOfPath(clipboardOwnerPath());
}

std::wstring fileNameOfPath(const std::wstring& path) {
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

bool sourceListed(const std::wstring& list, const std::wstring& source) {
    if (source.empty()) return false;
    size_t start = 0;
    // Start may equal the size after a trailing comma; find and substr accept that position and
    // yield an empty item, which is skipped.
    while (start <= list.size()) {
        size_t comma = list.find(L',', start);
        size_t end = comma == std::wstring::npos ? list.size() : comma;
        // Blanks go first, then the folder: " C:\Tools\Paint.exe " is compared as "Paint.exe".
        std::wstring item = fileNameOfPath(trimBlanks(list.substr(start, end - start)));
        if (!item.empty() && _wcsicmp(item.c_str(), source.c_str()) == 0) return true;
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    return false;
}

bool imageSourceExcluded(const std::wstring& source) {
    if (source.empty()) return false;
    return sourceListed(settings().imageExclude.substr(0, excludeListLimit), source);
}
