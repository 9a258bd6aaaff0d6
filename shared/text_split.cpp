/*
 * Cuts text at one separator into strings that own their characters, so the pieces may outlive the
 * input.
 */
#include "shared/text_split.h"

std::vector<std::wstring> splitText(std::wstring_view text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        pieces.emplace_back(text.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start));
        if (end == std::wstring_view::npos) return pieces;
        // After a trailing separator start equals the text's size, which substr allows: "a," gives
        // "a" and an empty piece.
        start = end + 1;
    }
}

std::vector<std::wstring> splitNonEmpty(std::wstring_view text, wchar_t separator) {
    std::vector<std::wstring> pieces = splitText(text, separator);
    std::vector<std::wstring> kept;
    kept.reserve(pieces.size());
    for (auto& piece : pieces)
        if (!piece.empty()) kept.push_back(std::move(piece));
    return kept;
}
