// Handing an edited text to the file-system plug-in: the clipboard write
// (shared/clipboard_protocol.h) and the own-write marker sent to its
// background window.
#pragma once
#include <windows.h>

#include <cstdint>

#include "shared/clipboard_protocol.h"

// The background window of the file-system plug-in loaded in this process,
// or null. Other processes (other file manager instances) have windows of
// the same class; they are not this viewer's business.
HWND ownBackgroundWindow();

// Tells the file-system plug-in's background window in this process that
// the viewer is about to write the clipboard, before it does: when another
// instance writes the store folder, Lookout passes the news on. Does nothing
// when the window is not there; waits as notifyOwnClipboardWrite.
void announceOwnClipboardWrite();
// After announceOwnClipboardWrite, when the write failed: no change is coming.
void withdrawOwnClipboardWrite();

// Tells the file-system plug-in's background window in this process,
// synchronously, that the clipboard now holds the edited text of entry `id`
// (0: none) at `distance` from the shown text. Does nothing when the window
// is not there; gives up after backgroundWindowTimeoutMs, or at once when the
// window's thread is hung.
void notifyOwnClipboardWrite(uint32_t id, uint32_t distance);
