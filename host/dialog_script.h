// The script goes on while a modal dialog is open. A call into the plug-in
// that may open one (FsExecuteFileW, a button pressed in a dialog) blocks in
// the dialog's own message loop until the dialog closes; meanwhile a timer of
// the main thread takes the next script lines and runs them there, one at a
// time, whenever a dialog of the process is visible and enabled. So a
// script reads and drives a live dialog with the lines after the command
// that opened it, and the blocked command prints its result once the dialog
// has closed, after the output of those lines.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "host/commands.h"

// Where the timer takes the next line: true with a line that is available
// now, false when none is (yet).
using AvailableLine = std::function<bool(std::wstring& line)>;
void setScriptLines(HostContext& context, AvailableLine next);

// Marks a call that may run a modal dialog's loop while it lives.
class BlockingCall {
public:
    BlockingCall();
    ~BlockingCall();
    BlockingCall(const BlockingCall&) = delete;
    BlockingCall& operator=(const BlockingCall&) = delete;
};

// Marks a script line in progress while it lives (runScriptLine holds one).
class RunningLine {
public:
    RunningLine();
    ~RunningLine();
    RunningLine(const RunningLine&) = delete;
    RunningLine& operator=(const RunningLine&) = delete;
};

// Whether a WM_TIMER of the thread is the timer that runs lines in dialogs:
// a command that serves the queue itself skips it, so no line starts in
// the middle of that command.
bool isDialogScriptTimer(UINT_PTR timer);

// The dialog the user would be working in: the active window when it is a
// visible and enabled dialog box (class "#32770") of the process, else the
// first such dialog in Z order; null when there is none. Two dialogs owned
// by the main window are both enabled; the one opened last is active.
HWND activeDialog();
