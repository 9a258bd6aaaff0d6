/*
 * Turns text into form values and bytes into base64, either as a plain wide string or directly as
 * a percent-encoded form value. Text goes through UTF-8 and is then escaped byte by byte, while
 * both base64 paths split their input into groups of three bytes with digitsOf. The form-encoded
 * path takes two calls over the same bytes: formEncodedBase64Size gives the room to allocate, then
 * writeFormEncodedBase64 fills it. Both take their lengths from one table and treat the last group
 * alike, so a change to one needs the same change in the other.
 */
#include "wfx/upload/form_encoding.h"

#include <array>

#include "shared/utf8_text.h"

namespace {

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char hexDigits[] = "0123456789ABCDEF";

constexpr bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void appendPercentEncoded(std::string& out, unsigned char c) {
    if (unreserved(c)) {
        out += static_cast<char>(c);
        return;
    }
    out += '%';
    // High half first: byte 0xC3 gives %C3, from 0xC3 >> 4 = 12 and 0xC3 & 15 = 3. The byte comes
    // in unsigned, so neither index can be negative.
    out += hexDigits[c >> 4];
    out += hexDigits[c & 15];
}

// The form value of each base64 digit: the digit itself, or %2B and %2F.
struct EncodedDigit {
    char text[3];
    unsigned char length;
};
using EncodedDigits = std::array<EncodedDigit, 64>;

// Only + and / need escaping: a form reader takes a bare + for a blank.
constexpr EncodedDigits encodedDigits() {
    EncodedDigits digits{};
    for (size_t i = 0; i < 64; ++i) {
        const char c = base64Alphabet[i];
        if (c == '+') {
            digits[i] = EncodedDigit{{'%', '2', 'B'}, 3};
        } else if (c == '/') {
            digits[i] = EncodedDigit{{'%', '2', 'F'}, 3};
        } else {
            digits[i] = EncodedDigit{{c, 0, 0}, 1};
        }
    }
    return digits;
}
constexpr EncodedDigits formDigits = encodedDigits();
constexpr EncodedDigit encodedPadding{{'%', '3', 'D'}, 3};

// The four digits (0..63) of the group of three bytes starting at `p`, of
// which `count` (1..3) are there.
inline void digitsOf(const unsigned char* p, size_t count, unsigned (&digits)[4]) {
    // Bytes that are not there count as 0 and are not read, so a short last group does not reach
    // past the input. The single byte 0x4D gives the digits 19, 16, 0, 0, of which the callers use
    // the first two (TQ).
    const unsigned b0 = p[0];
    const unsigned b1 = count > 1 ? p[1] : 0;
    const unsigned b2 = count > 2 ? p[2] : 0;
    digits[0] = b0 >> 2;
    digits[1] = ((b0 & 3) << 4) | (b1 >> 4);
    digits[2] = ((b1 & 15) << 2) | (b2 >> 6);
    digits[3] = b2 & 63;
}

}  // namespace

std::string formEncode(std::wstring_view text) {
    std::string utf8;
    if (!appendUtf8(utf8, text.data(), text.size())) return std::string();
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 2);
    for (const char c : utf8) appendPercentEncoded(out, static_cast<unsigned char>(c));
    return out;
}

std::wstring base64Encode(const unsigned char* bytes, size_t size) {
    // Filled with padding first, so the last group only overwrites the digits it has. Four bytes
    // give (4 + 2) / 3 * 4 = 8 characters, the last two of them left as =; no bytes give an empty
    // text.
    std::wstring out((size + 2) / 3 * 4, L'=');
    wchar_t* o = out.data();
    for (size_t i = 0; i < size; i += 3) {
        const size_t count = size - i < 3 ? size - i : 3;
        unsigned digits[4];
        digitsOf(bytes + i, count, digits);
        o[0] = static_cast<wchar_t>(base64Alphabet[digits[0]]);
        o[1] = static_cast<wchar_t>(base64Alphabet[digits[1]]);
        if (count > 1) o[2] = static_cast<wchar_t>(base64Alphabet[digits[2]]);
        if (count > 2) o[3] = static_cast<wchar_t>(base64Alphabet[digits[3]]);
        o += 4;
    }
    return out;
}

size_t formEncodedBase64Size(const unsigned char* bytes, size_t size) {
    size_t length = 0;
    const size_t whole = size - size % 3;
    for (size_t i = 0; i < whole; i += 3) {
        unsigned digits[4];
        digitsOf(bytes + i, 3, digits);
        // The length depends on the content: three 0xFF bytes make four / digits and so 12
        // characters, three zero bytes make AAAA and so 4.
        length += formDigits[digits[0]].length + formDigits[digits[1]].length + formDigits[digits[2]].length +
                  formDigits[digits[3]].length;
    }
    if (whole < size) {
        const size_t count = size - whole;
        unsigned digits[4];
        digitsOf(bytes + whole, count, digits);
        length += formDigits[digits[0]].length + formDigits[digits[1]].length;
        // One byte left over gives two digits and two paddings, two bytes give three digits and
        // one padding. The byte 0x4D becomes TQ%3D%3D, 8 characters.
        length += count > 1 ? formDigits[digits[2]].length : encodedPadding.length;
        length += encodedPadding.length;
    }
    return length;
}

void writeFormEncodedBase64(char* o, const unsigned char* bytes, size_t size) {
    // Writes just the characters that count. The zeros behind a one-character digit must not be
    // copied, since after the last digit they would land past the end of the destination. No
    // terminator is written either.
    auto put = [&o](const EncodedDigit& d) {
        o[0] = d.text[0];
        if (d.length == 3) {
            o[1] = d.text[1];
            o[2] = d.text[2];
        }
        o += d.length;
    };
    const size_t whole = size - size % 3;
    for (size_t i = 0; i < whole; i += 3) {
        unsigned digits[4];
        digitsOf(bytes + i, 3, digits);
        put(formDigits[digits[0]]);
        put(formDigits[digits[1]]);
        put(formDigits[digits[2]]);
        put(formDigits[digits[3]]);
    }
    if (whole < size) {
        const size_t count = size - whole;
        unsigned digits[4];
        digitsOf(bytes + whole, count, digits);
        put(formDigits[digits[0]]);
        put(formDigits[digits[1]]);
        put(count > 1 ? formDigits[digits[2]] : encodedPadding);
        put(encodedPadding);
    }
}
