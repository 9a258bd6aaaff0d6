/*
 * Turns the entry store and a snapshot of live facts into the runs of the overview and of the
 * comments view. The overview is put together by one helper per section, all appending to the same
 * list, so the order of the calls is the order on screen. Sections close with their own blank
 * line, which is why one that is skipped leaves no gap. The comments view walks the text blocks
 * first and the pinned entries after them.
 */
#include "wfx/dialogs/overview_text.h"

#include <algorithm>
#include <cwchar>

#include "shared/language.h"
#include "shared/version.h"
#include "wfx/frame/virtual_tree.h"

namespace {

constexpr size_t rankedSourcesShown = 5;
constexpr uint32_t pathFormatCount = 5;
// Indexed by an entry's resolvedFormat, so the order of the words must match those numbers: 0 is
// "local", 4 is "wsl". Raise pathFormatCount with each word added.
const wchar_t* const pathFormatWords[pathFormatCount] = {L"local", L"forwardslash", L"unc", L"fileuri", L"wsl"};

// The first CR LF ends the current line, the second leaves an empty one. Sections that have
// already ended their last line add a single addLineEnd instead.
void addBlankLine(TextRuns& runs) { addRun(runs, L"\r\n\r\n"); }

// Leaves the line open, because the caller decides whether a plain line end or a blank line
// follows.
void addCountLine(TextRuns& runs, const wchar_t* key, const wchar_t* defaultText, unsigned long long count) {
    addLabel(runs, translate(key, defaultText));
    addRun(runs, std::to_wstring(count), RunValue);
}

void addTitleAndFolder(TextRuns& runs, const OverviewFacts& facts) {
    // The two literals are joined at compile time, so the macro has to expand to a string literal.
    addRun(runs, L"Tindral " TINDRAL_VERSION_TEXT, RunHeading);
    addLineEnd(runs);
    addRun(runs, std::to_wstring(facts.bits) + L"-Bit \u00B7 " + translate(L"OvBuildPublic", L"public build"),
           RunLabel);
    addLineEnd(runs);
    addLabel(runs, translate(L"OvPluginFolder", L"Folder"));
    addRun(runs, facts.pluginFolder);
    addBlankLine(runs);
}

void addRuntime(TextRuns& runs, const EntryStore& s, const OverviewFacts& facts) {
    addHeading(runs, L"OvRuntimeHeading", L"Runtime");
    addLabel(runs, translate(L"OvSinceStart", L"Since Lookout start"));
    addRun(runs, facts.lookoutDuration, RunTime);
    addLineEnd(runs);
    // front() needs a non-empty history. The history runs from newest to oldest, so its first
    // entry is the last scrap.
    if (!s.history.empty()) {
        addLabel(runs, translate(L"OvLastScrap", L"Last scrap"));
        addRun(runs, formatLocalTime(s.history.front().time), RunTime);
        addLineEnd(runs);
    }
    addLineEnd(runs);
}

void addSession(TextRuns& runs, const EntryStore& s, const OverviewFacts& facts) {
    addHeading(runs, L"OvSessionHeading", L"This session");
    addCountLine(runs, L"OvClipsThisSession", L"Clips copied", facts.capturesThisSession);
    addLineEnd(runs);
    addCountLine(runs, L"OvClipsInHistory", L"Clips in history", s.history.size());
    addLineEnd(runs);
    addLabel(runs, translate(L"OvHotkey", L"Popup hotkey"));
    addRun(runs, facts.hotkeyStatus.empty() ? translate(L"HotkeyOff", L"off") : facts.hotkeyStatus);
    addBlankLine(runs);
}

void addSourceRanking(TextRuns& runs, const EntryStore& s) {
    // Besides leaving out an empty section, this keeps the total below from being zero when it is
    // divided by.
    if (s.history.empty()) return;
    addHeading(runs, L"OvSourceHeading", L"Source ranking");
    const std::vector<SourceCount> ranking = rankSources(s.history);
    const unsigned long long total = s.history.size();
    for (size_t i = 0; i < ranking.size() && i < rankedSourcesShown; ++i) {
        // A whole per cent, rounded down, of the entire history and not just of the sources
        // listed: 2 of 3 entries give 200 / 3 = 66. The shares shown therefore need not add up to
        // 100. Multiplying comes first, since 2 / 3 in integers would already be 0.
        const unsigned long long share = ranking[i].count * 100ull / total;
        addRun(runs, ranking[i].name + L": " + std::to_wstring(ranking[i].count) + L" (" + std::to_wstring(share) +
                         L"%)");
        addLineEnd(runs);
    }
    addLineEnd(runs);
}

void addDiskUsage(TextRuns& runs, const OverviewFacts& facts) {
    addHeading(runs, L"OvStorageHeading", L"Disk usage");
    addLabel(runs, translate(L"OvHistorySize", L"History on disk"));
    addRun(runs,
           facts.persistHistory ? kilobytesText(facts.historyBytes)
                                : translate(L"OvPersistOff", L"disabled (memory only)"),
           RunValue);
    addLineEnd(runs);
    addLabel(runs, translate(L"OvPinnedSize", L"StickyScraps + text blocks"));
    addRun(runs, kilobytesText(facts.pinnedBytes), RunValue);
    addLineEnd(runs);
    addLabel(runs, translate(L"OvScreenshotsSize", L"Screenshots"));
    addRun(runs, kilobytesText(facts.screenshotBytes), RunValue);
    addLineEnd(runs);
    addLabel(runs, translate(L"OvStorageLocation", L"Location"));
    addRun(runs, translate(L"OvPluginRoot", L"plugin folder"));
    addBlankLine(runs);
}

void addPinned(TextRuns& runs, const EntryStore& s) {
    addHeading(runs, L"OvStickyHeading", L"StickyScraps");
    addCountLine(runs, L"OvStickyCount", L"Pinned scraps", s.sticky.size());
    addLineEnd(runs);
    addCountLine(runs, L"OvStickyCategories", L"Categories", s.categories.size());
    addBlankLine(runs);
}

// History and pinned entries count; text blocks and screenshots carry no edits.
void addEdits(TextRuns& runs, const EntryStore& s) {
    unsigned long long edited = 0;
    unsigned long long distances = 0;
    for (const HistoryEntry& entry : s.history) {
        // The comma keeps both additions under the one condition, so distances sums edited entries
        // only and matches the count it is divided by.
        if (entry.edited) ++edited, distances += entry.dist;
    }
    for (const StickyEntry& entry : s.sticky) {
        if (entry.edited) ++edited, distances += entry.dist;
    }
    addHeading(runs, L"OvEditHeading", L"Edits");
    addCountLine(runs, L"OvEditedCount", L"Edited entries", edited);
    addLineEnd(runs);
    // Without edits there is no average line, which also avoids dividing by zero. Two edited
    // entries with distances 3 and 4 give 7 / 2, shown as "3.5".
    if (edited > 0) {
        wchar_t average[48];
        swprintf(average, 48, L"%.1f", static_cast<double>(distances) / static_cast<double>(edited));
        addLabel(runs, translate(L"OvAvgDistance", L"Avg. lev(a,b)"));
        addRun(runs, average, RunValue);
        addLineEnd(runs);
    }
    addLineEnd(runs);
}

// Counts first and writes afterwards, because the heading appears only if at least one entry is
// resolved; otherwise a single muted line takes the place of the section. Formats are listed in
// table order, not by count, and those without entries are skipped.
void addPathResolution(TextRuns& runs, const EntryStore& s) {
    unsigned long long resolved = 0;
    unsigned long long perFormat[pathFormatCount] = {};
    for (const HistoryEntry& entry : s.history) {
        if (!entry.pathResolved) continue;
        ++resolved;
        // The bound keeps the index inside perFormat. An entry with a format number of 5 or more
        // still counts as resolved but gets no line of its own.
        if (entry.resolvedFormat < pathFormatCount) ++perFormat[entry.resolvedFormat];
    }
    if (resolved == 0) {
        addRun(runs, translate(L"OvPathNone", L"Path resolution: no entries under \"! Paths\" yet."), RunLabel);
        addLineEnd(runs);
        return;
    }
    addHeading(runs, L"OvPathHeading", L"Path resolution");
    for (uint32_t format = 0; format < pathFormatCount; ++format) {
        if (perFormat[format] == 0) continue;
        addRun(runs, std::wstring(L"  ") + pathFormatWords[format] + L": ", RunLabel);
        addRun(runs, std::to_wstring(perFormat[format]), RunValue);
        addLineEnd(runs);
    }
    addLineEnd(runs);
}

void addComment(TextRuns& runs, const std::wstring& heading, const std::wstring& comment) {
    addRun(runs, heading + L":", RunValue);
    addLineEnd(runs);
    addRun(runs, comment);
    addBlankLine(runs);
}

}  // namespace

std::vector<SourceCount> rankSources(const std::vector<HistoryEntry>& history) {
    std::vector<SourceCount> groups;
    for (const HistoryEntry& entry : history) {
        // If the conditional makes a temporary string, binding it to this reference keeps it alive
        // to the end of the loop body. An entry whose source is literally the translated "unknown"
        // lands in the same group as those without one.
        const std::wstring& name = entry.source.empty() ? translate(L"PropUnknown", L"unknown") : entry.source;
        // A linear search over a vector, not a map, keeps the groups in the order in which their
        // names first occur, which the sort below relies on.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const SourceCount& g) { return g.name == name; });
        if (group == groups.end()) groups.push_back({name, 1});
        else ++group->count;
    }
    // Must be a stable sort, or groups of equal count could change places. The sources B, A, A, C
    // form the groups B 1, A 2, C 1 and come out as A, B, C.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const SourceCount& a, const SourceCount& b) { return a.count > b.count; });
    return groups;
}

TextRuns buildOverviewText(const EntryStore& s, const OverviewFacts& facts) {
    TextRuns runs;
    addTitleAndFolder(runs, facts);
    addRuntime(runs, s, facts);
    addSession(runs, s, facts);
    addSourceRanking(runs, s);
    addDiskUsage(runs, facts);
    addPinned(runs, s);
    addEdits(runs, s);
    addPathResolution(runs, s);
    return runs;
}

TextRuns buildCommentsText(const EntryStore& s) {
    TextRuns runs;
    addRun(runs, translate(L"CommentsOverviewTitle", L"Tindral - Comments"), RunHeading);
    addLineEnd(runs);
    addRun(runs,
           translate(L"CommentsOverviewHint",
                     L"Add/change a comment: Alt+Enter on a pinned scrap or text block, then \"edit\"."),
           RunLabel);
    addBlankLine(runs);
    // Shared by both loops, so the closing line appears only when neither the text blocks nor the
    // pinned entries have a comment.
    bool any = false;
    for (const TextBlock& block : s.textbaustein) {
        if (block.comment.empty()) continue;
        addComment(runs, block.name, block.comment);
        any = true;
    }
    for (const StickyEntry& entry : s.sticky) {
        if (entry.comment.empty()) continue;
        // The heading joins the category with the name entryFileName makes from the entry's text
        // and id.
        addComment(runs, entry.category + L" / " + entryFileName(entry.text, entry.id), entry.comment);
        any = true;
    }
    if (!any) addRun(runs, translate(L"CommentsOverviewNone", L"No text block or StickyScrap has a comment yet."), RunLabel);
    return runs;
}
