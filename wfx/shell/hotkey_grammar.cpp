/*
 * Turns the hotkey setting into the modifier flags and key code that RegisterHotKey takes. The
 * text is brought to one comparison form, split at the plus signs, and looked up piece by piece in
 * word tables. A single piece that is not understood rejects the whole hotkey.
 */
#include "wfx/shell/hotkey_grammar.h"

#include <cwctype>
#include <vector>

namespace {

struct Word {
    const wchar_t* text;
    UINT value;
};

// The words must be in capitals, since lookUp compares exactly with upper-cased pieces.
const Word modifierWords[] = {
    {L"CTRL", MOD_CONTROL}, {L"STRG", MOD_CONTROL},  {L"CONTROL", MOD_CONTROL}, {L"ALT", MOD_ALT},
    {L"SHIFT", MOD_SHIFT},  {L"UMSCHALT", MOD_SHIFT}, {L"WIN", MOD_WIN},
};

const Word keyWords[] = {
    {L"INSERT", VK_INSERT}, {L"INS", VK_INSERT}, {L"EINFG", VK_INSERT}, {L"SPACE", VK_SPACE},
    {L"LEERTASTE", VK_SPACE}, {L"HOME", VK_HOME}, {L"POS1", VK_HOME},    {L"END", VK_END},
    {L"ENDE", VK_END},        {L"PAUSE", VK_PAUSE},
};

constexpr unsigned highestFunctionKey = 24;

template <size_t N>
std::optional<UINT> lookUp(const Word (&words)[N], const std::wstring& piece) {
    for (const Word& word : words)
        if (piece == word.text) return word.value;
    return std::nullopt;
}

bool isDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// F followed by a number 1...24, read from the second character up to the
// first non-digit.
std::optional<UINT> functionKey(const std::wstring& piece) {
    if (piece.size() < 2 || piece[0] != L'F' || !isDigit(piece[1])) return std::nullopt;
    unsigned number = 0;
    for (size_t i = 1; i < piece.size() && isDigit(piece[i]); ++i) {
        number = number * 10 + static_cast<unsigned>(piece[i] - L'0');
        if (number > highestFunctionKey) return std::nullopt;  // also keeps long digit runs from overflowing
    }
    if (number < 1) return std::nullopt;
    // The codes of the function keys are consecutive, so F5 is VK_F1 + 4.
    return VK_F1 + number - 1;
}

std::optional<UINT> keyOf(const std::wstring& piece) {
    if (piece.size() == 1) {
        const wchar_t c = piece[0];
        // For digits and capital letters the virtual-key code equals the character code. A lone
        // "F" is therefore the letter key, not a function key.
        if (isDigit(c) || (c >= L'A' && c <= L'Z')) return c;
        return std::nullopt;
    }
    if (piece.size() > 1 && piece[0] == L'F' && isDigit(piece[1])) return functionKey(piece);
    return lookUp(keyWords, piece);
}

// Without blanks and tabs, each character upper-cased.
std::wstring comparisonForm(const std::wstring& text) {
    std::wstring form;
    for (wchar_t c : text)
        if (c != L' ' && c != L'\t') form += static_cast<wchar_t>(std::towupper(c));
    return form;
}

// Empty pieces are kept and there is always at least one, so the last piece can be taken without a
// check. "Ctrl++V" gives an empty middle piece, which is no modifier and fails.
std::vector<std::wstring> splitAtPlus(const std::wstring& form) {
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (size_t plus; (plus = form.find(L'+', start)) != std::wstring::npos; start = plus + 1)
        pieces.push_back(form.substr(start, plus - start));
    pieces.push_back(form.substr(start));
    return pieces;
}

}  // namespace

std::wstring cleanHotkeySetting(const std::wstring& value) {
    // Without a semicolon, find returns npos and the whole value is kept.
    std::wstring text = value.substr(0, value.find(L';'));
    while (!text.empty() && std::iswspace(text.back())) text.pop_back();
    return text;
}

// "Strg + Umschalt + V" becomes "STRG+UMSCHALT+V", which gives MOD_CONTROL with MOD_SHIFT and the
// key V.
std::optional<HotkeyChord> parseHotkey(const std::wstring& hotkeyText) {
    const std::vector<std::wstring> pieces = splitAtPlus(comparisonForm(hotkeyText));
    HotkeyChord chord;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        const std::optional<UINT> modifier = lookUp(modifierWords, pieces[i]);
        if (!modifier) return std::nullopt;
        chord.modifiers |= *modifier;
    }
    const std::optional<UINT> key = keyOf(pieces.back());
    // A key without a modifier is refused, as it would otherwise be taken from normal typing in
    // every program.
    if (!key || chord.modifiers == 0) return std::nullopt;
    chord.key = *key;
    return chord;
}
