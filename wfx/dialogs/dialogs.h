// Entry points of the plug-in's dialogs: the properties of one entry, the
// overview of the whole store and the overview of all comments, all three
// views of one modal dialog. Each returns when its dialog closes.
#pragma once
#include "wfx/store/records.h"

#include <windows.h>

enum DialogView : int { PropertiesView = 0, OverviewView = 1, CommentsView = 2 };

// Shows the properties of the entry; other kinds of entries come as their
// display record (viewOf). An owner that is no window (any more) gives a
// dialog without owner.
void showPropertiesDialog(HWND owner, const HistoryEntry& entry);
void showOverviewDialog(HWND owner);
void showCommentsOverview(HWND owner);
