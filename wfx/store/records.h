// The four kinds of stored records. All strings UTF-16, all times UTC FILETIME
// (0 = not set), counts and identifiers unsigned 32-bit.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

struct HistoryEntry {
    std::wstring text;
    FILETIME time{};
    std::wstring source;
    std::wstring sourcePath;
    uint32_t chars = 0;
    uint32_t lines = 1;
    uint32_t id = 0;
    bool edited = false;
    FILETIME editedTime{};
    uint32_t dist = 0;
    bool pathResolved = false;
    uint32_t resolvedFormat = 0;
    // Display-only: filled when another kind of entry is shown through the
    // properties dialog; never stored, always default inside the history.
    std::wstring viewLabel;
    uint32_t viewKind = 0;
    std::wstring viewComment;
    bool viewIsScreenshot = false;
    uint32_t viewSize = 0;
};

struct StickyEntry {
    std::wstring text;
    std::wstring category;
    uint32_t id = 0;
    FILETIME time{};
    std::wstring source;
    std::wstring sourcePath;
    bool edited = false;
    FILETIME editedTime{};
    uint32_t dist = 0;
    std::wstring comment;
};

struct TextBlock {
    std::wstring name;
    std::wstring text;
    uint32_t id = 0;
    FILETIME time{};
    uint32_t fragments = 0;
    bool entwurf = true;
    uint32_t appendStart = 0;
    uint32_t appendEnd = 0;
    std::wstring comment;
};

struct ScreenshotEntry {
    uint32_t id = 0;
    FILETIME time{};
    std::wstring source;
    std::wstring sourcePath;
    uint32_t size = 0;
    uint64_t contentHash = 0;  // 0 = not computed yet; never stored
    std::wstring category;     // empty = not pinned
};

// Length of a text in UTF-16 code units, and its line count: 0 for an empty
// text, otherwise 1 + the number of LF characters.
uint32_t textChars(const std::wstring& text);
uint32_t textLines(const std::wstring& text);

// A fresh display record for the properties dialog.
HistoryEntry viewOf(const StickyEntry& entry);
HistoryEntry viewOf(const TextBlock& block);
HistoryEntry viewOf(const ScreenshotEntry& shot);

