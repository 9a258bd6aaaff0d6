// Entry points of the plug-in's dialogs: the properties of one entry, the
// overview of the whole store and the overview of all comments. Each is
// modal and returns when its dialog closes.
#pragma once
#include "wfx/store/records.h"

#include <windows.h>

// Shows the properties of the entry; other kinds of entries come as their
// display record (viewOf).
void showPropertiesDialog(HWND owner, const HistoryEntry& entry);
void showOverviewDialog(HWND owner);
void showCommentsOverview(HWND owner);
