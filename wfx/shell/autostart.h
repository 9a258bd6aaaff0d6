// Starting the plug-in before the file manager initialises it: the
// TindralAutostart export may be called at any time from any thread of the
// file manager's process, while everything of the plug-in lives on the file
// manager's main thread. A call on that thread starts at once; any other
// call starts a worker that waits for the main window and carries the
// start-up over with a message hook.
#pragma once
#include <windows.h>

constexpr wchar_t autostartMessageName[] = L"Tindral_AutostartOnMainThread_v1";

// The steps the autostart path depends on (see wfx/core/seam.h).
struct AutostartCalls {
    void (*startUp)();  // the once-only start-up sequence
    // Starts the worker thread; false when it cannot be started.
    bool (*launchWorker)(LPTHREAD_START_ROUTINE worker);
    // The thread that owns the window and, in `process`, its process; 0 for
    // both when the window is gone.
    DWORD (*windowThread)(HWND window, DWORD* process);
    // Installs the message-retrieval hook on one thread; null on failure.
    HHOOK (*installHook)(HOOKPROC procedure, HINSTANCE module, DWORD thread);
};
AutostartCalls& autostartCalls();

// What TindralAutostart does: pins the module for the life of the process,
// then, on the first call only and unless the plug-in has started or been
// initialised by the file manager, runs the start-up at once when called on
// the main window's thread, or else launches the worker. Never waits.
void requestAutostart();

// The worker: looks for the main window for about 30 seconds, hooks its
// thread's message retrieval and posts the autostart message every 250 ms
// (for about 60 seconds) until the start-up has run. A hook that has not
// fired when it gives up is removed again. Only a thread of this process is
// ever hooked: when the window's thread cannot be had, the worker ends.
DWORD WINAPI autostartWorker(void*);

// What FsInitW does after its start-up: removes the hook if it is still
// installed, which also ends the worker's posting.
void endAutostartWaiting();

// Whether the hook is installed now.
bool autostartHookInstalled();

// Forgets that an autostart was requested (tests).
void resetAutostartForTesting();
