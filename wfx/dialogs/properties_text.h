// The text of the properties view: the lines that describe one entry, as
// runs for the dialog's rich-text control.
#pragma once
#include <cstddef>

#include "wfx/dialogs/text_runs.h"
#include "wfx/store/records.h"

// The most characters the dialog's text control holds.
constexpr size_t dialogTextLimit = 65536;

// The source, category, comment, time, size and edit lines of the entry and
// its content; the single "No entry selected." line without one. A content
// that would take the whole text past `room` characters is cut there and
// ends in a note that it continues and how many characters are left out, so
// the dialog never drops the end of a text silently.
TextRuns buildPropertiesText(const HistoryEntry* entry, size_t room = dialogTextLimit);
