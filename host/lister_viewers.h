// The stand-in's viewer: the Lister plug-in module and the windows the file
// manager gives it. A viewer is a parent window (a top-level "TLister"
// window, or for quick view a child of the main window) with the plug-in's
// window inside, kept at the size of the parent's client area.
#pragma once
#include <windows.h>

#include <string>

// The Lister plug-in's exports as the file manager calls them (stdcall).
using ListLoadWFunction = HWND(WINAPI*)(HWND, WCHAR*, int);
using ListLoadFunction = HWND(WINAPI*)(HWND, char*, int);
using ListLoadNextWFunction = int(WINAPI*)(HWND, HWND, WCHAR*, int);
using ListLoadNextFunction = int(WINAPI*)(HWND, HWND, char*, int);
using ListCloseWindowFunction = void(WINAPI*)(HWND);
using ListGetDetectStringFunction = void(WINAPI*)(char*, int);
using ListSearchTextWFunction = int(WINAPI*)(HWND, WCHAR*, int);
using ListSearchTextFunction = int(WINAPI*)(HWND, char*, int);

struct ListDefaultParam {
    int size;
    DWORD pluginInterfaceVersionLow;
    DWORD pluginInterfaceVersionHi;
    char defaultIniName[MAX_PATH];
};
using ListSetDefaultParamsFunction = void(WINAPI*)(ListDefaultParam*);

// Loads "TindralLister.wlx64" from the folder of the file-system plug-in
// `beside` once (never freed) and, as the file manager does, hands it the
// default parameters (interface 2.12, "lsplugin.ini" in that folder) when it
// exports ListSetDefaultParams. Null when it cannot be loaded; `error` then
// holds the Windows error code.
HMODULE loadListerModule(HMODULE beside, DWORD& error);
// Loads the Lister plug-in from this file instead, as the file manager does
// when the plug-in is installed in a folder of its own. False when it is
// already loaded.
bool setListerModulePath(const std::wstring& file);
// The export of the loaded Lister module, or null.
FARPROC listerExport(const char* name);

struct Viewer {
    HWND parent = nullptr;  // the file manager's window the plug-in lives in
    HWND plugin = nullptr;  // what ListLoadW returned; null once closed
    bool quickView = false;
    unsigned closeMessages = 0;  // WM_CLOSE messages the parent received
};

// A new parent window: a visible top-level "TLister" window of about
// 700 x 500 titled after the file, or a child of the main window filling it
// below its panel-path line. Null on failure.
HWND createViewerParent(const std::wstring& file, bool quickView);
// Records a viewer whose parent and plug-in window exist; returns its number (1, 2, ...).
int addViewer(const Viewer& viewer);
// The viewer with that number, or null.
Viewer* findViewer(int number);

// ListCloseWindow on the plug-in's window (when there is one), then destroys
// the parent, as the file manager closes its viewer. Returns whether the
// plug-in's window still existed after ListCloseWindow.
bool closeViewer(Viewer& viewer);

// Gives the parent a client area of that size (the plug-in's window follows
// through WM_SIZE). Returns the client size reached.
SIZE resizeViewerParent(const Viewer& viewer, int width, int height);
