// Helpers for tests that run windows and the clipboard in their own thread.
#pragma once
#include <windows.h>

#include <string>

#include "shared/clipboard_protocol.h"

// The clipboard's CF_UNICODETEXT, or "<not opened>" when the clipboard stays
// busy for about 200 ms.
std::wstring clipboardText();

// Serves this thread's messages (timers, notifications) for a while.
void pump(DWORD milliseconds = 150);

// A message-only window of this thread, for clipboard writes of the test.
HWND makeMessageOnlyWindow();

// Puts a text on the clipboard from a window: putClipboardText (shared).

// Writes the clipboard as another program would: from a window of another
// thread, while this thread serves the messages the clipboard sends to its
// previous owner (Lookout's window, when this thread made it).
bool copyAsOtherProgram(const std::wstring& text);
