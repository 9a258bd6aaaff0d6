// Selecting the fragment last appended to a text block, named by the range
// file the file-system plug-in leaves in the temporary folder.
#pragma once
#include <cstdint>
#include <string>

#include "wlx/lister_window.h"

// Selects the range of the record's entry, or puts the caret at the start.
// The range counts UTF-16 units of `storedText`, the entry's text as the
// file holds it; the editor shows it as textForEditor made it. The range
// file is read once and deleted, whatever it holds.
void applyRangeHighlight(ListerWindow& record, const std::wstring& storedText);
