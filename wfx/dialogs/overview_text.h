// The texts of the overview and the comments overview: the plug-in and its
// store at a glance, and every comment of the text blocks and pinned
// entries, as runs for the dialog's rich-text control. Built once when the
// dialog opens; nothing here changes the store.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wfx/dialogs/text_runs.h"
#include "wfx/store/entry_store.h"

// What the overview shows besides the store itself.
struct OverviewFacts {
    unsigned bits = 0;               // the pointer width of the build
    std::wstring pluginFolder;       // with its trailing separator
    std::wstring lookoutDuration;    // the time since Lookout started, as text
    uint32_t capturesThisSession = 0;
    std::wstring hotkeyStatus;       // empty: no status, shown as "off"
    bool persistHistory = true;
    uint64_t historyBytes = 0;
    uint64_t pinnedBytes = 0;
    uint64_t screenshotBytes = 0;
};

// The facts as the plug-in has them now.
OverviewFacts currentOverviewFacts();

struct SourceCount {
    std::wstring name;
    size_t count = 0;

    bool operator==(const SourceCount& other) const { return name == other.name && count == other.count; }
};

// The history's entries grouped by their source (compared exactly; an empty
// source under the translated "unknown"), highest count first. Groups of
// equal count keep the order in which their names first occur in the
// history (newest first), however many groups there are.
std::vector<SourceCount> rankSources(const std::vector<HistoryEntry>& history);

TextRuns buildOverviewText(const EntryStore& s, const OverviewFacts& facts);
TextRuns buildCommentsText(const EntryStore& s);
