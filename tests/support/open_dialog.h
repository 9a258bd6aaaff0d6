// Modal dialogs that the code under test opens in the test's own thread:
// the test acts on them from a timer of that thread, inside the dialog's
// message loop.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

// The visible, enabled dialog of this thread, or null.
HWND openDialogOfThisThread();

// Runs `open`, which shows a modal dialog, and calls `tick` with the dialog
// every 20 ms while it is shown until `tick` returns false; then the dialog
// is closed. A dialog still open after `limitMs` is closed too. Returns
// whether the dialog was seen.
bool whileDialogOpen(const std::function<void()>& open, std::function<bool(HWND)> tick, DWORD limitMs = 10000);

// `whileOpen` once, on the dialog as soon as it is shown.
bool withOpenDialog(const std::function<void()>& open, std::function<void(HWND)> whileOpen);

// The text of the dialog's item (its first 511 characters).
std::wstring dialogItemText(HWND dialog, int id);
