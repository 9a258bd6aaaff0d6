/*
 * Builds the bytes of store files in memory, so tests control the exact encoding and layout.
 */
#include "store_files.h"

std::string utf16le(const std::wstring& text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    // Low byte first: U+20AC becomes AC 20.
    for (const wchar_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return bytes;
}

std::string utf16EntryFile(const std::wstring& text) { return "\xFF\xFE" + utf16le(text); }

std::string framedIndex(const std::vector<std::string>& objects) {
    std::string text = "{\n\"entries\": [\n";
    // The separator precedes each object but the first, so no comma trails.
    for (size_t i = 0; i < objects.size(); ++i) text += (i ? ",\n" : "") + objects[i];
    return text + "\n]\n}\n";
}
