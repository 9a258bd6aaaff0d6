// Process-wide state of the plug-in frame.
#pragma once
#include <windows.h>
#include <atomic>

using RequestProcW = BOOL(__stdcall*)(int pluginNr, int requestType, WCHAR* customTitle, WCHAR* customText,
                                      WCHAR* returnedText, int maxlen);

struct FrameState {
    int pluginNumber = 0;
    RequestProcW requestProc = nullptr;
    HWND hostMainWindow = nullptr;
    std::atomic<bool> started{false};     // read by TindralAutostart on any thread
    std::atomic<LONG> hostInitialised{0};  // read by the autostart worker
    bool deleteBatchActive = false;
    int deleteBatchDecision = 0;  // 0 not asked, 1 yes, -1 no
};

FrameState& frame();
