/*
 * Reads the clipboard, writes it from a second thread and serves window messages, so a test can
 * play both the program that watches the clipboard and the one that changes it. Both message loops
 * dispatch for the calling thread only, which must therefore be the one that made the windows
 * under test.
 */
#include "window_helpers.h"

#include <cstring>
#include <thread>

#include "shared/win_handles.h"

std::wstring clipboardText() {
    bool opened = false;
    // Another program may hold the clipboard for a moment, hence the repeated tries.
    for (int attempt = 0; attempt < 20 && !(opened = OpenClipboard(nullptr) != FALSE); ++attempt) Sleep(10);
    if (!opened) return L"<not opened>";
    std::wstring text;
    // The clipboard owns this handle: the text is copied before closing, and the handle is
    // unlocked but not freed.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void pump(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (GetTickCount64() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
}

HWND makeMessageOnlyWindow() {
    return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

bool copyAsOtherProgram(const std::wstring& text) {
    bool ok = false;
    UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE doneEvent = done.get();
    std::thread writer([&ok, &text, doneEvent] {
        HWND window = makeMessageOnlyWindow();
        ok = putClipboardText(window, text);
        DestroyWindow(window);
        SetEvent(doneEvent);
    });
    // A plain join could deadlock: if the writer's clipboard call sends a message to a window of
    // this thread, it waits until this thread handles it.
    while (MsgWaitForMultipleObjects(1, &doneEvent, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    writer.join();
    return ok;
}
