// One viewer window: its record, creation, loading a file into it, layout,
// and the container window that holds editor, preview and status bar.
#pragma once
#include <windows.h>

#include <array>
#include <string>

#include "shared/text_files.h"
#include "shared/win_handles.h"

// The record of one viewer window, attached to its container window, which
// owns it: it is freed when the container is destroyed, however that comes.
struct ListerWindow {
    std::wstring filePath;
    TextEncoding encoding = TextEncoding::Utf8;
    // The text as the editor held it after the last load or save (what the
    // control gives back, not the file's own line breaks).
    std::wstring baseline;
    bool editMode = false;
    HWND editor = nullptr;
    HWND statusBar = nullptr;
    std::wstring distanceText;  // empty: computed at the next status update
    HWND preview = nullptr;
    UniqueBitmap previewBitmap;
    std::wstring imagePath;  // opened on a click on the preview; empty when none may be
};

constexpr UINT_PTR distanceTimer = 1;

// The record of a container window, or null for any other window.
ListerWindow* listerWindowOf(HWND container);

// Creates the viewer window for the file as a child of `parent`. Returns the
// container, or null when it could not be created. When anything throws
// after the container was made, the container is destroyed (with its
// record) before the exception goes on: no half-built window stays behind.
HWND createListerWindow(HWND parent, const std::wstring& path);

// Shows another file in an existing viewer window, in read mode. Returns
// false when the window carries no record.
bool loadNextIntoWindow(HWND container, const std::wstring& path);

// Stops the window's timer and destroys it; the record goes with it.
void closeListerWindow(HWND container);

// Unregisters the window classes this module registered (at unload).
void unregisterListerClasses();

// Reads the file into the record and the editor, in read mode.
void loadEntryIntoWindow(ListerWindow& record, const std::wstring& path);

// Places editor, preview and status bar in the container; does nothing without a record.
void layoutListerWindow(HWND container, ListerWindow* record);

// The layout, then a repaint of the whole container with erasing, so that
// the gaps between the children take the colours of the record's mode.
void layoutAndRepaint(HWND container, ListerWindow& record);
