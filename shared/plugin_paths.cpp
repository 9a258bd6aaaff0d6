/*
 * Derives folder and file paths as text; rangeFilePath builds on temporaryFolder and passes on its
 * empty result.
 */
#include "shared/plugin_paths.h"

#include <windows.h>

std::wstring folderOfModulePath(const std::wstring& moduleFileName) {
    const size_t cut = moduleFileName.find_last_of(L"\\/");
    return cut == std::wstring::npos ? moduleFileName : moduleFileName.substr(0, cut + 1);
}

std::wstring temporaryFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    // A result above MAX_PATH is the size the call would have needed, not a length of text in the
    // buffer.
    if (n == 0 || n > MAX_PATH) return L"";
    return std::wstring(buffer, n);
}

std::wstring rangeFilePath(uint32_t id) {
    const std::wstring temp = temporaryFolder();
    if (temp.empty()) return L"";
    return temp + L"Tindral_range_" + std::to_wstring(id) + L".txt";
}
