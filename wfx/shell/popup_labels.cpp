/*
 * Makes the strings a Windows menu shows out of clip texts, categories and group names. A menu
 * takes a single '&' as the mark of an accelerator key, so an '&' that belongs to the text is
 * doubled. pinnedGroupName leaves its result undoubled; it has to pass through menuLabelOfName
 * before a menu shows it.
 */
#include "wfx/shell/popup_labels.h"

namespace {
constexpr size_t labelLimit = 70;
constexpr wchar_t ellipsis = L'\u2026';
constexpr int accelerated = 10;  // items 1...10 get the digits 1...9 and 0

bool isBlankLike(wchar_t unit) {
    return unit == L'\t' || unit == L'\n' || unit == L'\r' || unit == L' ';
}
}  // namespace

bool isHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::wstring popupItemText(const std::wstring& text, int number) {
    std::wstring label;
    bool afterBlank = true;  // drops leading blanks
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t unit = text[i];
        if (isBlankLike(unit)) {
            if (!afterBlank) label += L' ';
            afterBlank = true;
            continue;
        }
        if (unit == L'&') {
            label += L"&&";
        } else {
            label += unit;
            if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) label += text[++i];
        }
        afterBlank = false;
        // Tested only after a whole "&&" or surrogate pair has gone in, so neither is cut in half:
        // 69 units followed by '&' give 71, then the ellipsis.
        if (label.size() >= labelLimit) {
            label += ellipsis;
            break;
        }
    }
    if (!label.empty() && label.back() == L' ') label.pop_back();
    if (label.empty()) label = std::wstring(1, ellipsis);

    std::wstring prefix = L"    ";
    // The remainder keeps 1 to 9 as they are and turns 10 into '0'.
    if (number >= 1 && number <= accelerated) prefix = std::wstring(L"&") + wchar_t(L'0' + number % 10) + L"  ";
    return prefix + label;
}

std::wstring pinnedGroupName(const std::wstring& category) {
    const std::wstring first = category.substr(0, category.find(L'/'));
    return first.empty() ? L"-" : first;
}

std::wstring menuLabelOfName(const std::wstring& name) {
    std::wstring label;
    for (wchar_t unit : name) {
        label += unit;
        if (unit == L'&') label += L'&';
    }
    return label;
}
