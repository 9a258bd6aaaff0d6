// Conversions between the UTF-16 text inside the plug-ins and the bytes of
// files: UTF-8 out, UTF-8 or another code page in. One place for the Win32
// converters and their two-call size dance.
#pragma once
#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Appends the UTF-8 form of `count` UTF-16 units to `out`. False, with `out`
// as it was, when the converter refuses them or they are too many for it.
// Unpaired surrogates become U+FFFD, as the converter makes them.
bool appendUtf8(std::string& out, const wchar_t* text, size_t count);

// The UTF-8 form of a text; nothing when appendUtf8 fails.
std::optional<std::string> utf8Of(std::wstring_view text);

// Converts `size` bytes in the code page (CP_UTF8, CP_ACP, ...) with the
// converter's flags into `out`. False, with `out` empty, when the conversion
// fails; with MB_ERR_INVALID_CHARS that is when the bytes are not valid in
// the code page. No bytes give an empty text and true.
bool wideFromCodePage(UINT codePage, DWORD flags, const char* bytes, size_t size, std::wstring& out);
