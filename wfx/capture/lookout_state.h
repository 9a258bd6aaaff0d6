// Lookout's process-wide state: the background window, the own-write
// bookkeeping, when Lookout started and whether it is paused. Main thread
// only; created empty when the module is loaded.
#pragma once
#include <windows.h>

struct LookoutState {
    HWND window = nullptr;       // the BackgroundWindow; never destroyed once made
    UINT ownWriteMessage = 0;    // 0: registration failed, no marker is recognised
    UINT ownWriteAheadMessage = 0;  // the viewer's announcement before its write; 0: not recognised
    DWORD ownWriteSequence = 0;  // clipboard sequence of the last own write or marker; 0 = none
    DWORD lastSeenSequence = 0;  // sequence of the last clipboard change looked at or read; 0 = none
    FILETIME lookoutStart{};     // when the window's creation was entered
    bool paused = false;         // set at start-up from [Settings] StartPaused, switched by the pause row
};
LookoutState& lookout();

// The BackgroundWindow, or null before it was created (or when creation failed).
HWND backgroundWindow();
