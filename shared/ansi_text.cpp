/*
 * Converts in two calls: the first measures, the second fills, and the terminator counted because
 * of the -1 length is cut off.
 */
#include "shared/ansi_text.h"

#include <windows.h>

std::wstring wideFromAnsi(const char* text) {
    if (!text) return L"";
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return L"";
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}
