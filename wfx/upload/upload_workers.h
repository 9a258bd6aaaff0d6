// The two workers the properties dialog starts: the reachability check of a
// service's host, and the upload of an entry. Each runs on a thread of its
// own with its own copies of what it needs, and reports back only by
// posting one message to its owner window:
//
//   connectionCheckMessage (WM_APP + 20): wParam 1 when the host answered,
//     0 when not; lParam 0. Posted even when the window is gone (then lost).
//   uploadDoneMessage (WM_APP + 21): wParam 1 on success, 0 on failure;
//     lParam a zero-terminated wide text on the process heap, the link on
//     success and the error text on failure (0 when there was no memory for
//     it). The receiver owns the text and frees it with
//     HeapFree(GetProcessHeap(), 0, text) (freePostedUploadText). Posted
//     only to a window that still exists; otherwise the worker frees it.
//
// Wiring in the dialog: on WM_INITDIALOG, when the upload is offered,
//   startConnectionCheck(dialog, screenshot ? imageApiHost : pasteApiHost);
// on the Upload button,
//   startUploadWorker(dialog, UploadJob{screenshot, id, text, title});
// both return false when no thread could be started (nothing will be posted).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

constexpr UINT connectionCheckMessage = WM_APP + 20;
constexpr UINT uploadDoneMessage = WM_APP + 21;

// What an upload publishes: a screenshot (by identifier) to the image host,
// or a text with its title to the paste service.
struct UploadJob {
    bool isScreenshot = false;
    uint32_t screenshotId = 0;
    std::wstring text;
    std::wstring title;
};

// Starts the check of https://host/ (httpHeadReachable). Main thread.
bool startConnectionCheck(HWND owner, const std::wstring& host);
// Starts the upload of the job. Main thread: the settings file's path and the
// screenshot's file path are taken here, in the plug-in folder of the moment.
bool startUploadWorker(HWND owner, const UploadJob& job);

// A copy of the text on the process heap, as the lParam of an
// uploadDoneMessage; 0 without memory.
LPARAM postedUploadText(const std::wstring& text);
// Frees the text of an uploadDoneMessage; 0 is allowed.
void freePostedUploadText(LPARAM text);
// The text of an uploadDoneMessage, which is freed; 0 gives "".
std::wstring takePostedUploadText(LPARAM text);

// The checks and uploads whose threads have not ended yet.
long runningUploadWorkers();
