// The arithmetic of the viewer window: where editor, preview and status bar
// go, the status bar's part edges, and where the preview draws its picture.
#pragma once
#include <windows.h>

#include <array>

constexpr int statusBarHeight = 22;

struct ListerLayout {
    RECT editor;     // always placed
    RECT preview;    // empty when the preview is hidden
    RECT statusBar;
    bool previewShown;
};

// Layout of a container with a client area of width x height. The preview is
// shown when the entry has a picture and the window is in read mode.
ListerLayout computeListerLayout(int width, int height, bool previewShown);

// Right edges of the five status bar parts; the last one runs to the border (-1).
std::array<int, 5> statusPartEdges(int width);

// Where a bitmapWidth x bitmapHeight picture is drawn in a width x height
// preview: scaled to fit with its aspect ratio kept, centred; the whole area
// when any of the sizes is 0 or less.
RECT previewTarget(int width, int height, int bitmapWidth, int bitmapHeight);
