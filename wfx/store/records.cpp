/*
 * Computes the size figures of a text and turns pinned entries, text blocks and screenshots into
 * HistoryEntry records for display. The viewOf overloads copy what they show, so a view does not
 * follow later changes to its record, and they take the character and line counts from textChars
 * and textLines.
 */
#include "wfx/store/records.h"

#include <algorithm>
#include <limits>

uint32_t textChars(const std::wstring& text) {
    // Caps at 4294967295 instead of wrapping round to a small number.
    return static_cast<uint32_t>(std::min<size_t>(text.size(), std::numeric_limits<uint32_t>::max()));
}

uint32_t textLines(const std::wstring& text) {
    if (text.empty()) return 0;
    // A final LF opens one more line: "a\nb\n" gives 3. A CR on its own does not count.
    return 1 + static_cast<uint32_t>(std::count(text.begin(), text.end(), L'\n'));
}

HistoryEntry viewOf(const StickyEntry& entry) {
    HistoryEntry view;
    view.text = entry.text;
    view.time = entry.time;
    view.source = entry.source;
    view.edited = entry.edited;
    view.editedTime = entry.editedTime;
    view.dist = entry.dist;
    view.id = entry.id;
    view.chars = textChars(entry.text);
    view.lines = textLines(entry.text);
    view.viewLabel = entry.category;
    // The kind tells the views apart: 1 for a pinned entry, 2 for a text block. A screenshot keeps
    // 0 and sets viewIsScreenshot instead.
    view.viewKind = 1;
    view.viewComment = entry.comment;
    return view;
}

HistoryEntry viewOf(const TextBlock& block) {
    HistoryEntry view;
    view.text = block.text;
    view.time = block.time;
    view.id = block.id;
    view.chars = textChars(block.text);
    view.lines = textLines(block.text);
    view.viewLabel = block.name;
    view.viewKind = 2;
    view.viewComment = block.comment;
    return view;
}

HistoryEntry viewOf(const ScreenshotEntry& shot) {
    // A screenshot has no text, so chars and lines keep their defaults of 0 and 1.
    HistoryEntry view;
    view.time = shot.time;
    view.source = shot.source;
    view.id = shot.id;
    view.viewLabel = shot.category;
    view.viewIsScreenshot = true;
    view.viewSize = shot.size;
    return view;
}
