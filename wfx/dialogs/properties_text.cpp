/*
 * Describes one entry as labelled lines followed by its content. The content comes last because
 * the space left for it depends on the length of the runs before it; when it does not fit, it is
 * cut and a note with the number of characters left out is added. Screenshots get a file size and
 * no content.
 */
#include "wfx/dialogs/properties_text.h"

#include <cwchar>

#include "shared/language.h"
#include "wfx/capture/time_texts.h"

namespace {

std::wstring sizeText(const HistoryEntry& entry) {
    return std::to_wstring(entry.chars) + L" " + translate(L"PropChars", L"characters") + L", " +
           std::to_wstring(entry.lines) + L" " + translate(L"PropLines", L"lines");
}

std::wstring editedText(const HistoryEntry& entry) {
    return formatLocalTime(entry.editedTime) + L" (" + ageText(entry.editedTime) + L"), lev(a,b): " +
           std::to_wstring(entry.dist);
}

std::wstring continuationNote(size_t leftOut) {
    return fillNumber(translate(L"PropContentContinues",
                                L"\r\n[... {n} more characters: the viewer shows the whole text]"),
                      L"{n}", leftOut);
}

// Where a text may be cut at or before `limit` without splitting a
// surrogate pair or a CR LF.
size_t safeCut(const std::wstring& text, size_t limit) {
    size_t cut = limit;
    // At 0 or at the end of the text there is nothing to split, and the test keeps both indexes in
    // range. With "ab\r\ncd" and a limit of 3, the cut would fall between CR and LF and moves back
    // to 2.
    if (cut > 0 && cut < text.size()) {
        const wchar_t before = text[cut - 1];
        if ((before >= 0xD800 && before <= 0xDBFF) || (before == L'\r' && text[cut] == L'\n')) --cut;
    }
    return cut;
}

// The content run, and the note when it had to be cut to fit `room`.
void addContent(TextRuns& runs, const std::wstring& text, size_t room) {
    const size_t before = runsLength(runs);
    if (before + text.size() <= room) {
        addRun(runs, text);
        return;
    }
    // The note's digits can only shrink as more of the text fits, so the
    // note for the whole text is long enough to reserve.
    const size_t reserved = continuationNote(text.size()).size();
    // Compared before subtracting, since size_t would wrap round below zero. With a room of 1000,
    // 200 characters used and a note of 60, 740 characters fit; when not even the note has space,
    // the content is dropped and only the note is added.
    const size_t fits = room > before + reserved ? room - before - reserved : 0;
    const size_t cut = safeCut(text, fits);
    addRun(runs, text.substr(0, cut));
    // Counted from the actual cut, so a character given up by safeCut is included: 1000 characters
    // cut at 740 leave 260.
    addRun(runs, continuationNote(text.size() - cut), RunLabel);
}

}  // namespace

TextRuns buildPropertiesText(const HistoryEntry* entry, size_t room) {
    TextRuns runs;
    if (!entry) {
        addRun(runs, translate(L"NoEntry", L"No entry selected.\r\n"));
        return runs;
    }
    const HistoryEntry& e = *entry;
    addLabel(runs, translate(L"PropSource", L"Source"));
    addRun(runs, e.source.empty() ? translate(L"PropUnknown", L"unknown") : e.source);
    addLineEnd(runs);
    // A non-empty viewLabel adds this line and also changes the label of the time below from
    // "Captured" to "Pinned".
    if (!e.viewLabel.empty()) {
        addLabel(runs, translate(L"PropCategory", L"Category"));
        addRun(runs, e.viewLabel);
        addLineEnd(runs);
    }
    if (e.viewKind != 0) {
        addLabel(runs, translate(L"PropComment", L"Comment"));
        if (e.viewComment.empty()) addRun(runs, translate(L"PropNoComment", L"(no comment)"), RunLabel);
        else addRun(runs, e.viewComment);
        addLineEnd(runs);
    }
    addLabel(runs, e.viewLabel.empty() ? translate(L"PropCaptured", L"Captured") : translate(L"PropPinned", L"Pinned"));
    addRun(runs, formatLocalTime(e.time), RunTime);
    addRun(runs, L"  (" + ageText(e.time) + L")", RunLabel);
    addLineEnd(runs);
    if (e.viewIsScreenshot) {
        addLabel(runs, translate(L"PropFileSize", L"File size"));
        addRun(runs, kilobytesText(e.viewSize), RunValue);
    } else {
        addLabel(runs, translate(L"PropSize", L"Size"));
        addRun(runs, sizeText(e), RunValue);
    }
    addLineEnd(runs);
    addLabel(runs, translate(L"PropEdited", L"Edited"));
    if (e.edited) addRun(runs, editedText(e), RunValue);
    else addRun(runs, translate(L"PropNotEdited", L"not yet"));
    addLineEnd(runs);
    if (e.viewIsScreenshot) return runs;
    addRun(runs, translate(L"PropContentHeading", L"Content:"), RunHeading);
    addLineEnd(runs);
    addContent(runs, e.text, room);
    return runs;
}
