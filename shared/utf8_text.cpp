/*
 * Each conversion asks the Win32 converter for the length first, sizes the string to it and
 * converts again into place, treating a different count the second time as failure.
 */
#include "shared/utf8_text.h"

#include <climits>

bool appendUtf8(std::string& out, const wchar_t* text, size_t count) {
    // The converter rejects a zero length, so empty text has to succeed before the call; its
    // pointer may then be null.
    if (count == 0) return true;
    if (count > static_cast<size_t>(INT_MAX)) return false;
    const int units = static_cast<int>(count);
    // Passing the length explicitly keeps a terminating null out of the count.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(n));
    if (WideCharToMultiByte(CP_UTF8, 0, text, units, out.data() + start, n, nullptr, nullptr) != n) {
        out.resize(start);
        return false;
    }
    return true;
}

std::optional<std::string> utf8Of(std::wstring_view text) {
    std::string bytes;
    if (!appendUtf8(bytes, text.data(), text.size())) return std::nullopt;
    return bytes;
}

bool wideFromCodePage(UINT codePage, DWORD flags, const char* bytes, size_t size, std::wstring& out) {
    out.clear();
    if (size == 0) return true;
    if (size > static_cast<size_t>(INT_MAX)) return false;
    const int length = static_cast<int>(size);
    const int n = MultiByteToWideChar(codePage, flags, bytes, length, nullptr, 0);
    if (n <= 0) return false;
    out.resize(static_cast<size_t>(n));
    if (MultiByteToWideChar(codePage, flags, bytes, length, out.data(), n) == n) return true;
    out.clear();
    return false;
}
