// Working with the file manager's main window: finding it, telling whether
// its active panel shows this plug-in's drive, and asking it to reread the
// panel after a capture so that the new entry shows at once.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

constexpr UINT hostQueryMessage = WM_USER + 50;    // wParam 13: the window holding the active panel's path
constexpr UINT hostCommandMessage = WM_USER + 51;  // wParam: a command number
constexpr WPARAM hostPathWindowQuery = 13;
constexpr WPARAM hostRereadPanelCommand = 540;

// The file manager's main window in this process (the top-level window of
// class "TTOTAL_CMD"), found once and kept while it exists; null when there
// is none. Any thread.
HWND findHostMainWindow();

// The names under which the file manager lists this plug-in, from the lines
// ("name=path") of its FileSystemPlugins sections: every name whose path ends
// in `ownFileName` (compared without regard to case), in order, duplicates
// included.
std::vector<std::wstring> rootNamesInSection(const std::vector<std::wstring>& lines, const std::wstring& ownFileName);

// The plug-in's names from the file named by %COMMANDER_INI% (sections
// FileSystemPlugins, then FileSystemPlugins64), or the single name "Tindral"
// when none is found. Read once per process.
const std::vector<std::wstring>& pluginRootNames();

// Whether a panel path is on one of the drives: "\\\name" (any case) at its
// first occurrence followed by the end of the path or a backslash.
bool pathShowsPluginRoot(const std::wstring& panelPath, const std::vector<std::wstring>& names);

// Whether the active panel of the main window shows the plug-in's drive.
bool panelShowsPlugin(HWND mainWindow);

// After a capture: posts the reread command to the main window when its
// active panel shows the drive and [Settings] LiveRefreshAfterCapture is on.
void refreshHostPanel();
