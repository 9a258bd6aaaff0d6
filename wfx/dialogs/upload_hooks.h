// Where the properties view meets the uploads: whether it offers the Upload
// button for an entry, the two messages the upload workers post back to the
// dialog, and the calls that start those workers.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "shared/settings_table.h"
#include "wfx/store/records.h"
#include "wfx/upload/upload_workers.h"

// What an upload from the properties view sends: a screenshot by identifier
// to the image service, or a text with a title to the paste service.
struct UploadOffer {
    bool isScreenshot = false;
    uint32_t screenshotId = 0;
    std::wstring pasteText;
    std::wstring pasteTitle;
};

// The offer for the entry: none when [cloud_upload] Enabled is 0 or the
// chosen service's ApiKey is empty once cleaned. The key itself is not kept.
std::optional<UploadOffer> uploadOfferFor(const HistoryEntry& entry, const TindralSettings& settings);

// Posted by the workers to the dialog. Connection: wParam 1 when the
// service's host was reached, else 0; lParam 0. Upload: wParam 1 on success,
// else 0; lParam a text made by postedUploadText (the URL, or the error),
// which the receiver takes with takePostedUploadText.
constexpr UINT connectionResultMessage = connectionCheckMessage;
constexpr UINT uploadResultMessage = uploadDoneMessage;


// The worker starts. Each gets the dialog to post its result to and owns
// copies of what it needs; false when no worker was started.
struct UploadCalls {
    bool (*checkConnection)(HWND dialog, bool screenshot);
    bool (*startUpload)(HWND dialog, const UploadOffer& offer);
};
// The process-wide slot (replaced by tests with ScopedCalls).
UploadCalls& uploadCalls();
