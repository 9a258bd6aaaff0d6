/*
 * Carries an upload from the settings file to a link: the settings become an account, the account
 * is checked, and the shared upload template posts the body and reads the answer. The two entry
 * points differ in the account, address, body builder and answer reader they pass in. Each call
 * sets either `url` or `error` and leaves the other as the caller had it.
 */
#include "wfx/upload/upload_services.h"

#include <vector>

#include "shared/settings_table.h"
#include "wfx/upload/http_client.h"
#include "wfx/upload/upload_requests.h"

namespace {

// Refuses with the settings text, or posts the body and reads the answer.
// Failure texts are masked; a link is given as received.
template <typename MakeBody, typename ReadAnswer>
bool upload(const std::wstring& refusal, const wchar_t* host, const wchar_t* path, MakeBody makeBody,
            ReadAnswer readAnswer, const std::vector<std::wstring>& secrets, std::wstring& url, std::wstring& error) {
    if (!refusal.empty()) {
        error = refusal;
        return false;
    }
    std::string response;
    std::wstring failure;
    // The body is built only here, so a refused upload does not encode its text or picture. A
    // failed request is reported by its transport text alone; the body it may have brought is
    // dropped.
    if (!httpPostForm(host, path, makeBody(), response, failure)) {
        error = maskSecrets(failure, secrets);
        return false;
    }
    const UploadAnswer answer = readAnswer(response);
    if (answer.succeeded) {
        url = answer.text;
        return true;
    }
    error = maskSecrets(answer.text, secrets);
    return false;
}

}  // namespace

bool uploadPaste(const std::wstring& settingsPath, const std::wstring& text, const std::wstring& title,
                 std::wstring& url, std::wstring& error) {
    const TindralSettings settings = settingsFromFile(settingsPath);
    const PasteAccount account = pasteAccountOf(settings);
    // The secrets are the account's cut and cleaned keys, the same values the body carries, so an
    // answer that repeats one is matched. The lambda refers to locals, which is fine because
    // upload calls it before returning.
    return upload(
        pasteRefusal(settings, account), pasteApiHost, pastePath,
        [&] { return pasteRequestBody(account, text, title); }, readPasteAnswer, {account.apiKey, account.userKey},
        url, error);
}

bool uploadImage(const std::wstring& settingsPath, const unsigned char* bytes, size_t size, std::wstring& url,
                 std::wstring& error) {
    const TindralSettings settings = settingsFromFile(settingsPath);
    const ImageAccount account = imageAccountOf(settings);
    return upload(
        imageRefusal(settings, account), imageApiHost, imagePath,
        [&] { return imageRequestBody(account, bytes, size); }, readImageAnswer, {account.apiKey}, url, error);
}
