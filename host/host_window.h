// The stand-in's main window: class "TTOTAL_CMD", answering the file
// manager's query for the active panel's path window and recording the
// command messages it receives; and the message loop that serves it.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

constexpr UINT kQueryMessage = WM_USER + 50;    // wParam 13: path window of the active panel
constexpr UINT kCommandMessage = WM_USER + 51;  // wParam: the command number
constexpr UINT kSelfTestCrashMessage = WM_APP + 13;  // the window crashes on purpose

// Creates and shows the window with its panel-path child; null on failure.
HWND createHostWindow(HINSTANCE instance);
HWND hostWindow();
void setPanelPath(const std::wstring& path);
// The wParam of every command message received, in order of arrival.
const std::vector<WPARAM>& recordedCommands();
void clearRecordedCommands();
// How many WM_CLOSE messages the main window received (and ignored): the
// file manager would have ended at the first.
unsigned mainWindowCloseMessages();
// How many clipboard notifications (WM_CLIPBOARDUPDATE) the main window, a
// clipboard format listener like the plug-in's window, has received.
unsigned clipboardUpdateMessages();
// How many messages of each registered number (0xC000 and above) the message
// loop took from the queue without a window: posted to the thread.
const std::map<UINT, unsigned>& registeredThreadMessages();

// Runs the message loop for `milliseconds`. Returns false when WM_QUIT came.
bool pumpMessages(DWORD milliseconds);
enum class PumpEnd { TimedOut, Signalled, Quit };
// Runs the message loop until the event is signalled (null: never) or
// `milliseconds` have passed, whichever comes first, or WM_QUIT comes.
PumpEnd pumpMessagesUntil(HANDLE event, DWORD milliseconds);
// Waits for one of the handles, serving only messages sent by other threads
// and processes meanwhile (nothing posted is taken from the queue). Returns
// the index of the signalled handle, or -1 on timeout or failure.
int waitServingSentMessages(const HANDLE* handles, DWORD count, DWORD milliseconds);

// Dialog boxes (class "#32770") of this process that stay open `milliseconds`
// are cancelled by a watchdog thread (IDCANCEL, and WM_CLOSE after as long
// again for a dialog that stays); 0 switches it off. The titles of the
// cancelled ones are kept for closedDialogTitles().
void setDialogTimeout(DWORD milliseconds);
std::vector<std::wstring> closedDialogTitles();

// The class name and the title (its first 511 characters) of any window.
std::wstring windowClassName(HWND window);
std::wstring windowTitle(HWND window);

struct WindowInfo {
    std::wstring className;
    std::wstring title;
    bool visible = false;
    bool messageOnly = false;
};
// Top-level and message-only windows of this process.
std::vector<WindowInfo> processWindows();
