#include "wfx/dialogs/dialogs.h"

// Placeholders: the dialogs themselves arrive later. Until then these entry
// points return at once without showing anything.
void showPropertiesDialog(HWND, const HistoryEntry&) {}
void showOverviewDialog(HWND) {}
void showCommentsOverview(HWND) {}
