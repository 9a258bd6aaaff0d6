// The pure pieces of the two uploads: the account settings as an upload
// reads them, the request bodies, the reading of the services' answers, and
// the masking that keeps the account keys out of every text shown.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/settings_table.h"

// The paste service's account and options: keys cut to 255 characters and
// cleaned (cleanValue), the expiry code cut to 15 and cleaned, the
// visibility as an unsigned 32-bit number.
struct PasteAccount {
    std::wstring apiKey;
    std::wstring userKey;
    uint32_t visibility = 1;
    std::wstring expireDate;
};
// The image host's account: the key as above; a lifetime of 0 is not sent.
struct ImageAccount {
    std::wstring apiKey;
    uint32_t expirationSec = 0;
};

PasteAccount pasteAccountOf(const TindralSettings& settings);
ImageAccount imageAccountOf(const TindralSettings& settings);

// Why the upload may not go ahead: "[cloud_upload] Enabled=0", or
// "[cloud_upload_pastebin] ApiKey= is empty" / "[cloud_upload_imgbb] ApiKey=
// is empty"; empty when it may.
std::wstring pasteRefusal(const TindralSettings& settings, const PasteAccount& account);
std::wstring imageRefusal(const TindralSettings& settings, const ImageAccount& account);

// The form bodies. Paste: key, option, text, visibility, expiry, then the
// user key and the title only when they are not empty. Image: key, the
// picture in base64, then the lifetime only when it is not 0.
std::string pasteRequestBody(const PasteAccount& account, const std::wstring& text, const std::wstring& title);
std::string imageRequestBody(const ImageAccount& account, const unsigned char* bytes, size_t size);

// What an answer gave: the link, or the error text for the user.
struct UploadAnswer {
    bool succeeded = false;
    std::wstring text;
};
// True for a link that may go on the clipboard: "https://", a host name
// (letters, digits, '-' and '.'; optionally ":" and a port), then printable
// ASCII without blanks, backslashes, quotes, angle brackets or backticks.
// No user name before the host: "https://pastebin.com@evil.example/" is
// refused.
bool isShareableLink(const std::wstring& url);

// The paste service answers in plain text: "Bad API request..." is the
// error as sent; otherwise the link, with blanks and line breaks cut from
// its end, which must be shareable (isShareableLink); anything else is
// "unexpected Pastebin response: " and the cut answer.
UploadAnswer readPasteAnswer(const std::string& body);
// The image host answers JSON: the first "url":"..." value (no blanks
// around the colon, nothing unescaped but \/), which must be shareable;
// otherwise "unexpected ImgBB response: " and the whole answer.
UploadAnswer readImageAnswer(const std::string& body);

// The text with every occurrence of each secret of eight characters or
// more, as written or form-encoded, replaced by "***". Shorter keys stay.
std::wstring maskSecrets(std::wstring text, const std::vector<std::wstring>& secrets);
