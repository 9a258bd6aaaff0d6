/*
 * Rewrites category names into a form that works as a path. normaliseCategoryName cleans one name
 * level by level; normaliseCategoryList runs it over a list in order and uses the outcome for each
 * name to decide which repeats to drop. Both work on their arguments alone and keep no state
 * between calls.
 */
#include "wfx/store/category_name.h"

#include <algorithm>

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Characters a file name cannot hold, '/' aside (it separates the levels).
bool isUnaddressable(wchar_t c) {
    if (c < 0x20 || c == 0x7F) return true;
    switch (c) {
        case L'\\': case L':': case L'*': case L'?': case L'"': case L'<': case L'>': case L'|': return true;
        default: return false;
    }
}

std::wstring_view trimmed(std::wstring_view level) {
    while (!level.empty() && isBlank(level.front())) level.remove_prefix(1);
    while (!level.empty() && isBlank(level.back())) level.remove_suffix(1);
    return level;
}

}  // namespace

std::wstring normaliseCategoryName(std::wstring_view name) {
    if (!name.empty() && name.front() == L'\xFEFF') name.remove_prefix(1);
    std::wstring out;
    out.reserve(name.size());
    size_t start = 0;
    // The comparison includes size() so that an empty last level takes its turn too and is
    // dropped; the final round sets start to size + 1, which ends the loop. For "a/ /b:c" the
    // levels are "a", " " and "b:c", and the result is "a/b_c".
    while (start <= name.size()) {
        size_t end = name.find(L'/', start);
        if (end == std::wstring_view::npos) end = name.size();
        const std::wstring_view level = trimmed(name.substr(start, end - start));
        if (!level.empty()) {
            if (!out.empty()) out += L'/';
            for (wchar_t c : level) out += isUnaddressable(c) ? L'_' : c;
        }
        start = end + 1;
    }
    return out;
}

std::vector<std::wstring> normaliseCategoryList(const std::vector<std::wstring>& names, bool& changed) {
    std::vector<std::wstring> result;
    std::vector<bool> resultChanged;  // per element of result: normalisation changed it
    changed = false;
    for (const std::wstring& name : names) {
        std::wstring normal = normaliseCategoryName(name);
        const bool differs = normal != name;
        if (differs) changed = true;
        if (normal.empty()) continue;
        const auto same = std::find(result.begin(), result.end(), normal);
        // {"a", "a/"} gives a single "a", because the second was changed; {"a", "a"} keeps both.
        if (same != result.end() && (differs || resultChanged[static_cast<size_t>(same - result.begin())])) {
            changed = true;
            continue;
        }
        result.push_back(std::move(normal));
        resultChanged.push_back(differs);
    }
    return result;
}
