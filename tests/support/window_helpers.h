// Helpers for tests that run windows and the clipboard in their own thread.
#pragma once
#include <windows.h>

#include <string>

// The clipboard's CF_UNICODETEXT, or "<not opened>" when the clipboard stays
// busy for about 200 ms.
std::wstring clipboardText();

// Serves this thread's messages (timers, notifications) for a while.
void pump(DWORD milliseconds = 150);
