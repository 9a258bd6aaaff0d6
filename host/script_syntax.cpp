/*
 * Converts between script text, UTF-16 strings and UTF-8 output. Splitting a line and expanding
 * its brace escapes are separate steps, so an escape can put a line break or tab into an argument
 * without affecting the split. On the way out, escapeForOutput and utf8FromWide share one walk
 * over the code points and differ in what they do with control characters and unpaired surrogates.
 * The functions keep no state between calls.
 */
#include "host/script_syntax.h"

#include <cstdio>
#include <cwchar>

std::vector<std::wstring> splitArguments(const std::wstring& line, bool* unterminated) {
    std::vector<std::wstring> arguments;
    std::wstring current;
    // Kept apart from current.empty() so that "" still yields an argument. Quotes do not end an
    // argument: a"b c"d gives the single argument ab cd.
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const wchar_t c = line[i];
        if (quoted) {
            // A backslash is special only inside quotes and directly before a quote, so "C:\a b"
            // keeps its backslash.
            if (c == L'\\' && i + 1 < line.size() && line[i + 1] == L'"') {
                current += L'"';
                ++i;
            } else if (c == L'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == L' ' || c == L'\t') {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else if (c == L'"') {
            quoted = true;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The end of the line closes the last argument just as a blank would.
    if (inArgument) arguments.push_back(current);
    if (unterminated) *unterminated = quoted;
    return arguments;
}

namespace {

// The character count of a brace escape at `start` and its expansion; 0 when
// the text there is no escape.
size_t matchEscape(const std::wstring& text, size_t start, std::wstring& expansion) {
    static const struct {
        const wchar_t* name;
        const wchar_t* value;
    } named[] = {{L"{CRLF}", L"\r\n"}, {L"{CR}", L"\r"}, {L"{LF}", L"\n"}, {L"{TAB}", L"\t"}};
    // The closing brace is part of each name, so {CR} cannot match the start of {CRLF} and the
    // order of the table does not matter.
    for (const auto& escape : named) {
        if (text.compare(start, wcslen(escape.name), escape.name) == 0) {
            expansion = escape.value;
            return wcslen(escape.name);
        }
    }
    if (text.compare(start, 3, L"{U+") != 0) return 0;
    size_t end = start + 3;
    unsigned long code = 0;
    // Six digits at most keep the code within 0xFFFFFF, so it cannot overflow; a seventh digit
    // then stands where the closing brace is required and the text is no escape.
    while (end < text.size() && end - start - 3 < 6 && iswxdigit(text[end])) {
        code = code * 16 + (iswdigit(text[end]) ? text[end] - L'0' : (towupper(text[end]) - L'A' + 10));
        ++end;
    }
    if (end == start + 3 || end >= text.size() || text[end] != L'}' || code > 0x10FFFF) return 0;
    if (code > 0xFFFF) {
        // For 1F600 this leaves F600; its upper bits 3D give D83D and its lower ten bits 200 give
        // DE00.
        code -= 0x10000;
        expansion = {static_cast<wchar_t>(0xD800 + (code >> 10)), static_cast<wchar_t>(0xDC00 + (code & 0x3FF))};
    } else {
        expansion = std::wstring(1, static_cast<wchar_t>(code));
    }
    // Counts the closing brace too: {U+41} returns 6.
    return end + 1 - start;
}

// Encodes whatever it is given, surrogate values included, so callers must replace those first. E9
// takes the two-byte branch and becomes C3 A9.
void appendCodePoint(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string codeEscape(unsigned code) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "{U+%04X}", code);
    return buffer;
}

bool isHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Walks UTF-16 code points; unpaired surrogates are handed over as they are
// with `paired` false.
template <typename Visit>
void forEachCodePoint(const std::wstring& text, Visit visit) {
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // A high surrogate without a low one after it is visited alone, and the unit that follows
        // gets its own visit.
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            visit(0x10000 + ((static_cast<unsigned long>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00), true);
            ++i;
        } else {
            visit(static_cast<unsigned long>(c), !isHighSurrogate(c) && !isLowSurrogate(c));
        }
    }
}

}  // namespace

std::wstring expandEscapes(const std::wstring& text) {
    std::wstring result;
    for (size_t i = 0; i < text.size();) {
        std::wstring expansion;
        const size_t length = text[i] == L'{' ? matchEscape(text, i, expansion) : 0;
        if (length) {
            result += expansion;
            // Moves past the whole escape in the source, so an expansion is not scanned again:
            // {U+7B}CR} becomes the literal text {CR}.
            i += length;
        } else {
            result += text[i++];
        }
    }
    return result;
}

std::string escapeForOutput(const std::wstring& text) {
    std::string out;
    forEachCodePoint(text, [&](unsigned long code, bool paired) {
        if (code == L'\r') out += "{CR}";
        else if (code == L'\n') out += "{LF}";
        else if (code == L'\t') out += "{TAB}";
        else if (code < 0x20 || code == 0x7F || !paired) out += codeEscape(code);
        else appendCodePoint(out, code);
    });
    return out;
}

std::string utf8FromWide(const std::wstring& text) {
    std::string out;
    // The replacement character stands in for an unpaired surrogate, which keeps the output valid
    // UTF-8.
    forEachCodePoint(text, [&](unsigned long code, bool paired) { appendCodePoint(out, paired ? code : 0xFFFD); });
    return out;
}

std::wstring wideFromUtf8(const std::string& text) {
    std::wstring out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the sequence length; 0 marks a byte that cannot
        // start one, such as a continuation byte.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        unsigned long code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code each length may hold, indexed by length. It rejects overlong forms: C0
        // 80 decodes to 0, below the 0x80 that two bytes require.
        static const unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= smallest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            out += static_cast<wchar_t>(0xFFFD);
            // Skips one byte only, so that a valid character right after a broken sequence
            // survives: E2 82 41 gives two replacement characters and then A.
            ++i;
            continue;
        }
        if (code > 0xFFFF) {
            code -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (code >> 10));
            out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<wchar_t>(code);
        }
        i += length;
    }
    return out;
}

bool parseInteger(const std::wstring& text, long long& value) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    const bool hex = text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
    // Hex is read as unsigned so that all 64 bits can be given: 0xFFFFFFFFFFFFFFFF becomes -1.
    value = hex ? static_cast<long long>(wcstoull(text.c_str() + 2, &end, 16)) : wcstoll(text.c_str(), &end, 10);
    // Requires at least one digit and nothing after the number. A bare 0x is too short for the hex
    // path, so the decimal one stops at the x and fails; `value` has been overwritten even then.
    return end && *end == L'\0' && end != text.c_str() + (hex ? 2 : 0);
}
