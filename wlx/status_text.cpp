/*
 * Builds status bar texts by filling numbers into templates, one placeholder after another.
 */
#include "wlx/status_text.h"

#include "shared/language.h"

std::wstring encodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return L"UTF-8";
    case TextEncoding::Utf16Le:
        return L"UTF-16LE";
    default:
        return L"ANSI";
    }
}

std::wstring fillSignedNumber(const std::wstring& text, const std::wstring& placeholder, long long number) {
    return fillPlaceholder(text, placeholder, std::to_wstring(number));
}

std::wstring positionText(const std::wstring& format, long long line, long long column) {
    return fillSignedNumber(fillSignedNumber(format, L"{l}", line + 1), L"{c}", column + 1);
}

std::wstring countsText(const std::wstring& format, long long characters, long long lines) {
    return fillSignedNumber(fillSignedNumber(format, L"{c}", characters), L"{l}", lines);
}
