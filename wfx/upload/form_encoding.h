// The encodings of the upload requests: form values (UTF-8, then percent-
// encoding of everything outside RFC 3986's unreserved set) and base64 of
// pictures.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 of the text with every byte that is not an ASCII letter or digit or
// one of - . _ ~ written as % and two upper-case hex digits (a blank is %20,
// never +). Unpaired surrogates become U+FFFD as the UTF-8 converter makes
// them; a text the converter refuses gives an empty value.
std::string formEncode(std::wstring_view text);

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::wstring base64Encode(const unsigned char* bytes, size_t size);

// formEncode(base64Encode(bytes)) without the two texts in between, for the
// form value of a picture: its length, and the value written to
// `destination`, which has room for exactly that length (a white picture's
// value is four times as long as the picture).
size_t formEncodedBase64Size(const unsigned char* bytes, size_t size);
void writeFormEncodedBase64(char* destination, const unsigned char* bytes, size_t size);
