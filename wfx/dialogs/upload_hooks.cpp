/*
 * Turns an entry into an upload offer and passes the dialog's two upload actions on to the workers
 * through a replaceable table of function pointers; the offer's kind decides which service's host
 * is checked and which fields the job carries.
 */
#include "wfx/dialogs/upload_hooks.h"

#include "shared/settings.h"
#include "wfx/upload/upload_services.h"

namespace {

constexpr size_t apiKeyLimit = 255;

bool connectionCheckWorker(HWND dialog, bool screenshot) {
    return startConnectionCheck(dialog, screenshot ? imageApiHost : pasteApiHost);
}

bool uploadWorker(HWND dialog, const UploadOffer& offer) {
    return startUploadWorker(dialog, UploadJob{offer.isScreenshot, offer.screenshotId, offer.pasteText, offer.pasteTitle});
}

}  // namespace

std::optional<UploadOffer> uploadOfferFor(const HistoryEntry& entry, const TindralSettings& settings) {
    if (settings.uploadEnabled == 0) return std::nullopt;
    const std::wstring& key = entry.viewIsScreenshot ? settings.imgbbApiKey : settings.pastebinApiKey;
    // Cutting at apiKeyLimit cannot empty a filled key: one of 300 characters counts as present,
    // just like one of 10.
    if (cleanValue(key).substr(0, apiKeyLimit).empty()) return std::nullopt;
    UploadOffer offer;
    offer.isScreenshot = entry.viewIsScreenshot;
    // The fields of the other kind keep their defaults, so a screenshot's offer has empty texts
    // and a text's offer has screenshotId 0.
    if (offer.isScreenshot) {
        offer.screenshotId = entry.id;
    } else {
        offer.pasteText = entry.text;
        offer.pasteTitle = entry.viewLabel;
    }
    return offer;
}

UploadCalls& uploadCalls() {
    // Built on the first call and handed out by reference, so an assignment through it changes the
    // functions for later callers too.
    static UploadCalls calls{connectionCheckWorker, uploadWorker};
    return calls;
}
