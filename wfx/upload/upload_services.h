// The two uploads: a text to the paste service and a picture to the image
// host, each one HTTPS form POST whose answer is reduced to one link. The
// account settings are read afresh from the settings file at each upload
// (safe on a worker thread). No error text carries an account key (of eight
// characters or more, see maskSecrets); a link is given as received.
#pragma once
#include <cstddef>
#include <string>

// The services' API hosts (HTTPS, port 443).
constexpr wchar_t pasteApiHost[] = L"pastebin.com";
constexpr wchar_t imageApiHost[] = L"api.imgbb.com";
constexpr wchar_t pastePath[] = L"/api/api_post.php";
constexpr wchar_t imagePath[] = L"/1/upload";

// Publishes the text (with the title, left out when empty) with the settings
// of the file at settingsPath. True with the new paste's link in `url`;
// false with the text for the user in `error`: a settings text, a transport
// text of httpPostForm, the service's "Bad API request..." answer, or
// "unexpected Pastebin response: " and the answer (also for an answer that
// is no shareable https:// link, see isShareableLink).
bool uploadPaste(const std::wstring& settingsPath, const std::wstring& text, const std::wstring& title,
                 std::wstring& url, std::wstring& error);

// Publishes the picture file's bytes (a BMP file; none is an empty picture).
// As uploadPaste, with "upload succeeded but response had no 'url' field: "
// and the answer when the link is missing, and "unexpected ImgBB response: "
// and the answer when it is no shareable https:// link.
bool uploadImage(const std::wstring& settingsPath, const unsigned char* bytes, size_t size, std::wstring& url,
                 std::wstring& error);
