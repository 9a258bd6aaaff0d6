// Lookout's hidden window: the message-only window that hears clipboard
// changes and own-write markers, and the capture chain it runs on each
// change: the captures find what the clipboard holds, the capture rules
// decide what is kept.
#pragma once
#include "shared/clipboard_protocol.h"
#include "shared/settings_table.h"

#include <windows.h>
#include <cstdint>
#include <optional>

// Creates the window once per process, starts listening to the clipboard,
// registers the marker message and, last, the popup hotkey. Failures leave
// Lookout off, silently.
void createBackgroundWindow();

// The capture chain of one clipboard notification: nothing for the
// plug-in's own writes, a change already seen, or while paused; else
// capturePicture, and when it did not deal with the change,
// captureTextOrFiles, both with one view of the settings.
void runCaptureChain();

// The chain's steps. The picture on the clipboard, kept (keepPicture); true
// when the change is dealt with (a screenshot stored, or a repeat of the
// newest one dropped).
bool capturePicture(const TindralSettings& options);
// The text on the clipboard or, without one, the copied files when path
// capture is on, through the history's decision chain (addHistoryEntry).
void captureTextOrFiles(const TindralSettings& options);

// The own-write marker: records the current clipboard sequence as own, and
// marks the entry the parameters name and saves its index (the history
// index only while persisted; markEntryEdited). When another instance writes
// the store folder, the mark is passed on to it (relayEntryEdited); a store
// that may not be changed is otherwise left as it is.
void noteOwnWriteMarker(WPARAM wParam, LPARAM lParam);
