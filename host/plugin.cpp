/*
 * Loads the plug-in module from a folder or file path and builds the writable buffers its exports
 * take.
 */
#include "host/plugin.h"

#include <algorithm>

#include "shared/plugin_paths.h"

DWORD Plugin::load(const std::wstring& path) {
    std::wstring file = path;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (!file.empty() && file.back() != L'\\' && file.back() != L'/') file += L'\\';
        file += fileSystemPluginFileName;
    }
    module = LoadLibraryW(file.c_str());
    return module ? 0 : GetLastError();
}

// The extra character keeps a terminator even when the text is longer than the capacity.
WideBuffer::WideBuffer(const std::wstring& text, size_t capacity)
    : buffer(std::max(capacity, text.size() + 1), L'\0') {
    std::copy(text.begin(), text.end(), buffer.begin());
}
