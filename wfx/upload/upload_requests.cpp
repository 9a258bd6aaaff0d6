/*
 * Turns settings into accounts, accounts into form bodies, and the services' answers into a link
 * or an error text, without sending anything itself. The refusal check and the body both work from
 * the same account, so the key that is tested for being empty is the key that is sent. An answer
 * is decoded from UTF-8 and yields a link only if isShareableLink accepts it. maskSecrets stands
 * apart and is applied by the caller to the texts it shows.
 */
#include "wfx/upload/upload_requests.h"

#include <algorithm>

#include "shared/settings.h"
#include "shared/utf8_text.h"
#include "wfx/store/index_format.h"
#include "wfx/upload/form_encoding.h"

namespace {

constexpr size_t keyLimit = 255;
constexpr size_t expireDateLimit = 15;

std::wstring cleanedPrefix(const std::wstring& value, size_t limit) {
    // Cut first, cleaned second: the limit counts the characters as they stand in the settings,
    // including any that the cleaning then takes away.
    return cleanValue(value.substr(0, limit));
}

// The common beginning of both uploads.
std::wstring refusal(const TindralSettings& settings, const std::wstring& apiKey, const wchar_t* section) {
    // The switch is tested before the key, so an upload that is turned off and has no key reports
    // the switch.
    if (settings.uploadEnabled == 0) return L"[cloud_upload] Enabled=0";
    if (apiKey.empty()) return std::wstring(L"[") + section + L"] ApiKey= is empty";
    return std::wstring();
}

std::wstring decodedText(const std::string& body) {
    std::wstring text;
    wideFromCodePage(CP_UTF8, 0, body.data(), body.size(), text);
    return text;
}

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
    // compare stops at the end of a shorter text, so a text shorter than the prefix is simply
    // unequal.
    return text.compare(0, std::char_traits<wchar_t>::length(prefix), prefix) == 0;
}

void replaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    // The search goes on behind the inserted text, so a replacement is not searched again. `from`
    // must not be empty: an empty text is found at every position and the loop would not end.
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

bool isHostCharacter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.';
}

// Printable ASCII that may stand in a link as the clipboard hands it on:
// no blank, backslash, quote, angle bracket or backtick.
bool isLinkCharacter(wchar_t c) {
    return c > L' ' && c < 0x7F && c != L'\\' && c != L'"' && c != L'<' && c != L'>' && c != L'`';
}

// Keys shorter than this are left in the texts: masking a key such as "p"
// would cut every p out of an error text, and hides nothing worth hiding.
constexpr size_t shortestMaskedSecret = 8;

}  // namespace

bool isShareableLink(const std::wstring& url) {
    const std::wstring scheme = L"https://";
    if (!startsWith(url, scheme.c_str())) return false;
    if (!std::all_of(url.begin(), url.end(), isLinkCharacter)) return false;
    const size_t hostEnd = std::min(url.find_first_of(L"/?#", scheme.size()), url.size());
    const std::wstring authority = url.substr(scheme.size(), hostEnd - scheme.size());
    const size_t colon = authority.find(L':');
    const std::wstring host = authority.substr(0, colon);
    if (host.empty() || host.front() == L'.' || host.front() == L'-') return false;
    // This also refuses a user name, since @ is no host character. With a password, as in
    // user:pw@host, the part before the colon passes as a host, but pw@host then fails as a port.
    // A bracketed IPv6 address fails here on its bracket.
    if (!std::all_of(host.begin(), host.end(), isHostCharacter)) return false;
    if (colon == std::wstring::npos) return true;
    const std::wstring port = authority.substr(colon + 1);
    // A colon with nothing behind it is refused, not read as the default port.
    return !port.empty() && port.size() <= 5 &&
           std::all_of(port.begin(), port.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

PasteAccount pasteAccountOf(const TindralSettings& settings) {
    PasteAccount account;
    account.apiKey = cleanedPrefix(settings.pastebinApiKey, keyLimit);
    account.userKey = cleanedPrefix(settings.pastebinUserKey, keyLimit);
    account.visibility = static_cast<uint32_t>(settings.pastebinPrivate);
    account.expireDate = cleanedPrefix(settings.pastebinExpireDate, expireDateLimit);
    return account;
}

ImageAccount imageAccountOf(const TindralSettings& settings) {
    ImageAccount account;
    account.apiKey = cleanedPrefix(settings.imgbbApiKey, keyLimit);
    account.expirationSec = static_cast<uint32_t>(settings.imgbbExpirationSec);
    return account;
}

std::wstring pasteRefusal(const TindralSettings& settings, const PasteAccount& account) {
    return refusal(settings, account.apiKey, L"cloud_upload_pastebin");
}

std::wstring imageRefusal(const TindralSettings& settings, const ImageAccount& account) {
    return refusal(settings, account.apiKey, L"cloud_upload_imgbb");
}

std::string pasteRequestBody(const PasteAccount& account, const std::wstring& text, const std::wstring& title) {
    std::string body = "api_dev_key=" + formEncode(account.apiKey);
    body += "&api_option=paste";
    // Encoding keeps a value inside its field: a&b is sent as a%26b, where a bare & would begin
    // another field. The visibility is digits only and needs none.
    body += "&api_paste_code=" + formEncode(text);
    body += "&api_paste_private=" + std::to_string(account.visibility);
    body += "&api_paste_expire_date=" + formEncode(account.expireDate);
    if (!account.userKey.empty()) body += "&api_user_key=" + formEncode(account.userKey);
    if (!title.empty()) body += "&api_paste_name=" + formEncode(title);
    return body;
}

std::string imageRequestBody(const ImageAccount& account, const unsigned char* bytes, size_t size) {
    std::string body = "key=" + formEncode(account.apiKey) + "&image=";
    // Made before the picture is written, because its length is part of the size of the body.
    const std::string lifetime =
        account.expirationSec != 0 ? "&expiration=" + std::to_string(account.expirationSec) : std::string();
    // The body is allocated once, at its size.
    const size_t valueStart = body.size();
    // Must see the same bytes as the writing call below, which trusts this length and checks no
    // bounds.
    const size_t valueSize = formEncodedBase64Size(bytes, size);
    body.resize(valueStart + valueSize + lifetime.size());
    writeFormEncodedBase64(body.data() + valueStart, bytes, size);
    // Overwrites the tail left by resize with a text of the same length, so nothing moves. Without
    // a lifetime both lengths are 0 and the body stays as it is.
    body.replace(valueStart + valueSize, lifetime.size(), lifetime);
    return body;
}

UploadAnswer readPasteAnswer(const std::string& body) {
    const std::wstring text = decodedText(body);
    if (startsWith(text, L"Bad API request")) return UploadAnswer{false, text};
    // Only the end is trimmed; a blank in front makes the scheme test fail. An answer that is
    // empty or all blanks becomes an empty link and is refused as unexpected.
    const size_t end = text.find_last_not_of(L" \t\r\n");
    const std::wstring url = end == std::wstring::npos ? std::wstring() : text.substr(0, end + 1);
    if (!isShareableLink(url)) return UploadAnswer{false, L"unexpected Pastebin response: " + url};
    return UploadAnswer{true, url};
}

UploadAnswer readImageAnswer(const std::string& body) {
    const std::wstring text = decodedText(body);
    const auto found = findString(text, L"url");
    if (!found) return UploadAnswer{false, L"upload succeeded but response had no 'url' field: " + text};
    std::wstring url(*found);
    // JSON may write / as \/. This has to come before the check, which refuses backslashes and
    // would not find the scheme in https:\/\/.
    replaceAll(url, L"\\/", L"/");
    if (!isShareableLink(url)) return UploadAnswer{false, L"unexpected ImgBB response: " + text};
    return UploadAnswer{true, url};
}

std::wstring maskSecrets(std::wstring text, const std::vector<std::wstring>& secrets) {
    std::vector<std::wstring> forms;
    for (const std::wstring& secret : secrets) {
        // Also passes over an empty key, such as a user key that is not set.
        if (secret.size() < shortestMaskedSecret) continue;
        forms.push_back(secret);
        // A text may repeat a key as it stood in the request body. For a key of unreserved
        // characters both forms are the same, and the second pass finds nothing.
        const std::string encoded = formEncode(secret);
        forms.emplace_back(encoded.begin(), encoded.end());  // ASCII only
    }
    // Longer forms first, so that a key inside another is not half masked.
    std::sort(forms.begin(), forms.end(),
              [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
    // With the keys abcdefgh and abcdefgh1234, the shorter one first would leave ***1234 of the
    // longer.
    for (const std::wstring& form : forms) replaceAll(text, form, L"***");
    return text;
}
