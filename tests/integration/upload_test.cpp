// The uploads over real TLS: Wine's WinHTTP against a local HTTPS server
// that plays the paste service and the image host, with a certificate of a
// test CA trusted for the run (the server and its certificates:
// tests/upload_server). The client asks for the services' real host names;
// the route seam sends those requests to the local server's ports, so the
// very request code of the plug-in runs. The server records every request:
// the tests check the path, headers and body bytes that were sent.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "support/scoped_fake.h"
#include "shared/win_handles.h"
#include "support/host_session.h"
#include "support/temp_folder.h"
#include "support/upload_route.h"
#include "support/upload_server.h"
#include "wfx/core/module.h"
#include "wfx/upload/form_encoding.h"
#include "wfx/upload/http_client.h"
#include "wfx/upload/upload_services.h"
#include "wfx/upload/upload_workers.h"
#include "wfx/upload/winhttp_table.h"

namespace {

const std::string pasteKey = "dev-K3y-4711";
const std::string imageKey = "img-K3y-0815";
const std::string enabledSettings = "[cloud_upload]\nEnabled=1\n[cloud_upload_pastebin]\nApiKey=" + pasteKey +
                                    " ; the account's key\n[cloud_upload_imgbb]\nApiKey=" + imageKey + "\n";
// Far above what a request to the local server takes, also under the
// emulated 32-bit Wine: runs out only on a fault.
constexpr DWORD postWaitMs = 120000;

UploadServer* server = nullptr;

// ---- Settings and records ---------------------------------------------------

// A plug-in folder with the settings file; the plug-in's files point to it.
class UploadFolder : public TempFolder {
public:
    explicit UploadFolder(const std::string& settings) {
        writeText(L"Tindral.ini", settings);
        setPluginFolderForTesting(path() + L"\\");
    }
    ~UploadFolder() override { setPluginFolderForTesting(std::wstring()); }
    std::wstring settingsPath() const { return file(L"Tindral.ini"); }
};

std::vector<RecordedRequest> requestsAfter(size_t count) {
    std::vector<RecordedRequest> all = server->requests();
    return std::vector<RecordedRequest>(all.begin() + std::min(count, all.size()), all.end());
}

std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string withNumber(std::string text, int number) {
    const size_t at = text.find("{n}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(number));
    return text;
}

// A form POST of the plug-in, as the server saw it.
void expectFormPost(const RecordedRequest& request, const char* path, const std::string& body, unsigned short port) {
    EXPECT_EQ(request.requestLine, std::string("POST ") + path + " HTTP/1.1");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.header("User-Agent"), "Tindral/1.0");
    EXPECT_EQ(request.header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(request.header("Host"), "localhost:" + std::to_string(port));
    EXPECT_EQ(request.body, body);
}

// ---- Messages of the workers -----------------------------------------------

struct Posted {
    UINT message = 0;
    WPARAM wParam = 0;
    std::wstring text;  // the text an upload result carried (freed here)
    bool hadText = false;
};

// Waits for `count` worker messages to the window and takes them, freeing
// the upload texts the way their receiver must.
std::vector<Posted> waitForPosts(HWND window, size_t count, DWORD timeoutMs = postWaitMs) {
    std::vector<Posted> posts;
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (posts.size() < count) {
        MSG msg;
        if (PeekMessageW(&msg, window, connectionCheckMessage, uploadDoneMessage, PM_REMOVE)) {
            Posted p{msg.message, msg.wParam, std::wstring(), msg.lParam != 0};
            if (msg.message == uploadDoneMessage && msg.lParam) {
                p.text = reinterpret_cast<const wchar_t*>(msg.lParam);
                EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, reinterpret_cast<void*>(msg.lParam)));
            }
            posts.push_back(p);
            continue;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= end) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_POSTMESSAGE);
    }
    EXPECT_EQ(posts.size(), count) << "worker messages missing";
    return posts;
}

UniqueWindow messageWindow() {
    return UniqueWindow(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
}

bool waitForWorkersToEnd() {
    const ULONGLONG end = GetTickCount64() + postWaitMs;
    while (runningUploadWorkers() != 0) {
        if (GetTickCount64() >= end) return false;
        Sleep(10);
    }
    return true;
}

class Uploads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new UploadServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server->started()); }
};

// ---- The paste service -----------------------------------------------------

TEST_F(Uploads, PasteSendsTheFormToThePasteHostAndGivesTheLink) {
    struct Case {
        std::string settings;
        std::wstring title;
        std::string body;
    };
    const std::string code = "api_dev_key=" + pasteKey + "&api_option=paste&api_paste_code=a%20b%26c%3D%C3%A4%0D%0Azwei";
    const Case cases[] = {
        {"[cloud_upload_pastebin]\nUserKey=usr K\nPrivate=2\nExpireDate=10M ; comment\n", L"Inbox",
         code + "&api_paste_private=2&api_paste_expire_date=10M&api_user_key=usr%20K&api_paste_name=Inbox"},
        {"", L"", code + "&api_paste_private=1&api_paste_expire_date=N"},
    };
    for (const Case& c : cases) {
        const UploadFolder folder(enabledSettings + c.settings);
        const RouteTo route(*server, "paste");
        const size_t before = server->requests().size();
        std::wstring url, error;
        EXPECT_TRUE(uploadPaste(folder.settingsPath(), L"a b&c=\u00e4\r\nzwei", c.title, url, error)) << error;
        const auto sent = requestsAfter(before);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(url, L"https://paste.example/r" + std::to_wstring(sent[0].number));  // without its CR LF
        expectFormPost(sent[0], "/api/api_post.php", c.body, server->port("paste"));
        EXPECT_EQ(route.askedHosts(), std::vector<std::wstring>{pasteApiHost});
    }
}

// Answers of the paste service: a created paste counts as success; the
// service's refusals are shown as sent, with the key masked where it is
// echoed; anything else is a failure with its text.
TEST_F(Uploads, PasteAnswersBecomeTheLinkOrTheErrorShown) {
    struct Case {
        std::string scenario;
        bool succeeded;
        std::string text;
    };
    const Case cases[] = {
        {"paste-created", true, "https://paste.example/c{n}"},
        {"paste-bad-request", false, "Bad API request, invalid api_dev_key"},
        {"paste-echo-key", false, "Bad API request, invalid api_dev_key ***"},
        {"paste-not-link", false, "unexpected Pastebin response:   no link here ***"},
        {"not-found", false, "HTTP 404"},
    };
    const UploadFolder folder(enabledSettings);
    for (const Case& c : cases) {
        const RouteTo route(*server, c.scenario);
        const size_t before = server->requests().size();
        std::wstring url, error;
        const bool succeeded = uploadPaste(folder.settingsPath(), L"text", L"", url, error);
        const auto sent = requestsAfter(before);
        ASSERT_EQ(sent.size(), 1u) << c.scenario;
        EXPECT_EQ(succeeded, c.succeeded) << c.scenario;
        EXPECT_EQ(succeeded ? url : error, wide(withNumber(c.text, sent[0].number))) << c.scenario;
        EXPECT_EQ(error.find(wide(pasteKey)), std::wstring::npos) << c.scenario;
    }
}

// ---- The image host --------------------------------------------------------

TEST_F(Uploads, ImageSendsThePictureToTheImageHostAndGivesTheUnescapedLink) {
    const std::string picture("BM\x3e\0\0\0\xFF\xFB\xEF\xBE\x01\x02\x03", 13);
    const auto* bytes = reinterpret_cast<const unsigned char*>(picture.data());
    const std::string value = formEncode(base64Encode(bytes, picture.size()));
    struct Case {
        std::string settings;
        size_t size;
        std::string body;
    };
    const Case cases[] = {
        {"[cloud_upload_imgbb]\nExpirationSec=600\n", picture.size(),
         "key=" + imageKey + "&image=" + value + "&expiration=600"},
        {"[cloud_upload_imgbb]\nExpirationSec=-1\n", picture.size(),
         "key=" + imageKey + "&image=" + value + "&expiration=4294967295"},
        {"", 0, "key=" + imageKey + "&image="},  // an empty picture: the answer decides
    };
    for (const Case& c : cases) {
        const UploadFolder folder(enabledSettings + c.settings);
        const RouteTo route(*server, "image");
        const size_t before = server->requests().size();
        std::wstring url, error;
        EXPECT_TRUE(uploadImage(folder.settingsPath(), bytes, c.size, url, error)) << error;
        const auto sent = requestsAfter(before);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(url, L"https://img.example/r" + std::to_wstring(sent[0].number) + L"/shot.bmp");
        expectFormPost(sent[0], "/1/upload", c.body, server->port("image"));
        EXPECT_EQ(route.askedHosts(), std::vector<std::wstring>{imageApiHost});
    }
}

TEST_F(Uploads, ImageAnswerWithoutAReadableUrlIsAFailureWithTheAnswer) {
    const std::wstring noUrl = L"upload succeeded but response had no 'url' field: ";
    struct Case {
        std::string scenario;
        std::string answer;
    };
    const Case cases[] = {
        {"image-spaced", R"({"data":{"url" : "https://img.example/r{n}"},"success":true})"},
        {"image-no-url", R"({"data":{"id":"r{n}"},"success":true,"key":"***"})"},
    };
    const UploadFolder folder(enabledSettings);
    const unsigned char picture[] = {'B', 'M'};
    for (const Case& c : cases) {
        const RouteTo route(*server, c.scenario);
        const size_t before = server->requests().size();
        std::wstring url, error;
        EXPECT_FALSE(uploadImage(folder.settingsPath(), picture, sizeof picture, url, error)) << c.scenario;
        const auto sent = requestsAfter(before);
        ASSERT_EQ(sent.size(), 1u) << c.scenario;
        EXPECT_EQ(error, noUrl + wide(withNumber(c.answer, sent[0].number))) << c.scenario;
    }
}

// ---- Answers not to be believed ---------------------------------------------

// At most 200 characters of a text, for the messages of a failed check.
std::string shortened(const std::wstring& text) {
    if (text.size() <= 200) return toUtf8(text);
    return toUtf8(text.substr(0, 200)) + "... (" + std::to_string(text.size()) + " characters)";
}

// The limits of a POST with a shorter time for the whole answer, or for
// each wait of WinHTTP; 0 keeps the default.
HttpPostLimits shorterLimits(DWORD answerMs, DWORD receiveMs) {
    HttpPostLimits limits;
    if (answerMs) limits.answerMs = answerMs;
    if (receiveMs) limits.receiveMs = receiveMs;
    return limits;
}

// The answers of a server that misbehaves, or gives a link that must not
// reach the clipboard, are failures with a clear text; a link is handed on
// as received. Each case records one request.
TEST_F(Uploads, AnswersThatCannotBeBelievedAreFailuresAndLinksAreGivenAsReceived) {
    const std::wstring unexpected = L"unexpected ImgBB response: ";
    struct Case {
        std::string scenario;
        bool image;
        std::string settings;  // added to the enabled settings
        HttpPostLimits limits;
        bool succeeded;
        std::wstring text;  // {n}: the number of the request sent
    };
    const HttpPostLimits usual;
    const Case cases[] = {
        {"endless-chunked", false, "", usual, false, L"response larger than 1048576 bytes"},
        {"trickle", false, "", shorterLimits(2000, 0), false, L"no complete response within 2000 ms"},
        {"short-body", false, "", usual, false, L"response shorter than its Content-Length (23 of 40 bytes)"},
        // Not followed: the form would go out again in plain text.
        {"redirect-http", false, "", usual, false, L"HTTP 302"},
        {"image-file-url", true, "", usual, false, unexpected + LR"x({"data":{"url":"file:\/\/\/C:\/x"},"success":true})x"},
        {"image-javascript-url", true, "", usual, false,
         unexpected + LR"x({"data":{"url":"javascript:alert(document.cookie)"},"success":true})x"},
        {"image-unc-url", true, "", usual, false,
         unexpected + LR"x({"data":{"url":"\\\\host\\share\\x.bmp"},"success":true})x"},
        {"image-empty-url", true, "", usual, false, unexpected + LR"x({"data":{"url":""},"success":true})x"},
        // The account's keys are masked in failure texts only, and a key too
        // short to be a secret not even there.
        {"paste-user-key-link", false, "UserKey=usr-K3y-0042\n", usual, true, L"https://paste.example/usr-K3y-0042/r{n}"},
        {"paste", false, "UserKey=p\n", usual, true, L"https://paste.example/r{n}"},
        {"paste-not-link", false, "UserKey=p\n", usual, false, L"unexpected Pastebin response:   no link here ***"},
    };
    const unsigned char picture[] = {'B', 'M'};
    for (const Case& c : cases) {
        const UploadFolder folder(enabledSettings + "[cloud_upload_pastebin]\n" + c.settings);
        const RouteTo route(*server, c.scenario);
        const ScopedCalls<HttpPostLimits> limit(httpPostLimits(), c.limits);
        const size_t before = server->requests().size();
        std::wstring url, error;
        const bool succeeded = c.image ? uploadImage(folder.settingsPath(), picture, sizeof picture, url, error)
                                       : uploadPaste(folder.settingsPath(), L"text", L"", url, error);
        const auto sent = requestsAfter(before);
        ASSERT_EQ(sent.size(), 1u) << c.scenario;
        EXPECT_EQ(sent[0].scenario, c.scenario);
        EXPECT_EQ(succeeded, c.succeeded) << c.scenario;
        EXPECT_EQ(shortened(succeeded ? url : error), withNumber(toUtf8(c.text), sent[0].number)) << c.scenario;
    }
}

// A server that takes the connection and never answers (not even the TLS
// handshake) is given up after WinHTTP's wait for the answer.
TEST_F(Uploads, AnUploadToASilentServerEndsAfterTheWaitForTheAnswer) {
    const UploadFolder folder(enabledSettings);
    const RouteTo route(*server, "silent");
    const ScopedCalls<HttpPostLimits> limit(httpPostLimits(), shorterLimits(0, 2000));
    const ULONGLONG start = GetTickCount64();
    std::wstring url, error;
    EXPECT_FALSE(uploadPaste(folder.settingsPath(), L"text", L"", url, error));
    EXPECT_LT(GetTickCount64() - start, 20000u) << "the 2 s wait is far behind";
    const std::wstring prefix = L"WinHttpSendRequest/WinHttpReceiveResponse failed, GetLastError=";
    EXPECT_EQ(error.compare(0, prefix.size(), prefix), 0) << toUtf8(error);
}

// ---- Refusals, trust and reachability ---------------------------------------

// The settings file is read afresh at each upload: the cases rewrite one
// file, each upload right after the last.
TEST_F(Uploads, RefusedUploadsSendNothingAndNameTheSetting) {
    struct Case {
        std::string settings;
        std::wstring pasteError;
        std::wstring imageError;
    };
    const std::string keys = "[cloud_upload_pastebin]\nApiKey=" + pasteKey + "\n[cloud_upload_imgbb]\nApiKey=" + imageKey + "\n";
    const Case cases[] = {
        {keys, L"[cloud_upload] Enabled=0", L"[cloud_upload] Enabled=0"},
        {"[cloud_upload]\nEnabled=1\n[cloud_upload_pastebin]\nApiKey= ; none yet\n",
         L"[cloud_upload_pastebin] ApiKey= is empty", L"[cloud_upload_imgbb] ApiKey= is empty"},
        {"[cloud_upload]\nEnabled=0\n" + keys, L"[cloud_upload] Enabled=0", L"[cloud_upload] Enabled=0"},
        {"[cloud_upload]\nEnabled=1\n[cloud_upload_imgbb]\nApiKey=" + imageKey + "\n",
         L"[cloud_upload_pastebin] ApiKey= is empty", L"HTTP 404"},  // the image goes out, the server refuses
    };
    const RouteTo route(*server, "not-found");
    const size_t before = server->requests().size();
    const unsigned char picture[] = {'B', 'M'};
    const UploadFolder folder("");
    for (const Case& c : cases) {
        ASSERT_TRUE(folder.writeText(L"Tindral.ini", c.settings));
        std::wstring url, error;
        EXPECT_FALSE(uploadPaste(folder.settingsPath(), L"text", L"title", url, error));
        EXPECT_EQ(error, c.pasteError);
        error.clear();
        EXPECT_FALSE(uploadImage(folder.settingsPath(), picture, sizeof picture, url, error));
        EXPECT_EQ(error, c.imageError);
    }
    // Only the last image upload went out.
    EXPECT_EQ(route.askedHosts(), std::vector<std::wstring>{imageApiHost});
    EXPECT_EQ(server->requests().size(), before + 1);
}

// A certificate that does not lead to a trusted CA fails the request before
// anything is sent; there is no way to accept it.
TEST_F(Uploads, UntrustedCertificateFailsTheRequest) {
    const UploadFolder folder(enabledSettings);
    const RouteTo route(*server, "untrusted");
    const size_t before = server->requests().size();
    std::wstring url, error;
    EXPECT_FALSE(uploadPaste(folder.settingsPath(), L"text", L"", url, error));
    const std::wstring prefix = L"WinHttpSendRequest/WinHttpReceiveResponse failed, GetLastError=";
    ASSERT_EQ(error.compare(0, prefix.size(), prefix), 0) << toUtf8(error);
    EXPECT_NE(_wtoi(error.c_str() + prefix.size()), 0) << toUtf8(error);
    EXPECT_FALSE(httpHeadReachable(pasteApiHost));
    EXPECT_EQ(server->requests().size(), before);
}

TEST_F(Uploads, ReachableIsAnyAnswerOfTheHost) {
    struct Case {
        std::string scenario;
        bool reachable;
    };
    const Case cases[] = {{"paste", true}, {"head-405", true}, {"head-500", true}, {"silent", false}};
    for (const Case& c : cases) {
        const RouteTo route(*server, c.scenario);
        const size_t before = server->requests().size();
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ(httpHeadReachable(imageApiHost), c.reachable) << c.scenario;
        // A host that never answers is given up after the check's short
        // time-outs (WinHTTP's own would wait on and on).
        EXPECT_LT(GetTickCount64() - start, 30000u) << c.scenario;
        EXPECT_EQ(route.askedHosts(), std::vector<std::wstring>{imageApiHost});
        const auto sent = requestsAfter(before);
        ASSERT_EQ(sent.size(), c.reachable ? 1u : 0u) << c.scenario;
        if (!c.reachable) continue;
        EXPECT_EQ(sent[0].requestLine, "HEAD / HTTP/1.1");
        EXPECT_EQ(sent[0].header("User-Agent"), "Tindral/1.0");
        EXPECT_EQ(sent[0].body, "");
    }
}

// ---- Without the library ----------------------------------------------------

HMODULE WINAPI noLibrary(LPCWSTR, HANDLE, DWORD) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

TEST_F(Uploads, WithoutWinHttpEveryUploadFailsAndEveryCheckIsUnreachable) {
    const UploadFolder folder(enabledSettings);
    const RouteTo route(*server, "paste");
    const size_t before = server->requests().size();
    {
        WinHttpLoadCalls failing = winHttpLoadCalls();
        failing.loadLibrary = noLibrary;
        const ScopedCalls<WinHttpLoadCalls> load(winHttpLoadCalls(), failing);
        forgetWinHttpForTesting();
        const ScopeExit reload([] { forgetWinHttpForTesting(); });
        const std::wstring missing = L"winhttp.dll could not be loaded";
        std::wstring url, error;
        EXPECT_FALSE(uploadPaste(folder.settingsPath(), L"text", L"", url, error));
        EXPECT_EQ(error, missing);
        error.clear();
        const unsigned char picture[] = {'B', 'M'};
        EXPECT_FALSE(uploadImage(folder.settingsPath(), picture, sizeof picture, url, error));
        EXPECT_EQ(error, missing);
        EXPECT_FALSE(httpHeadReachable(pasteApiHost));
        EXPECT_FALSE(httpAvailable());

        const UniqueWindow window = messageWindow();
        ASSERT_TRUE(startConnectionCheck(window.get(), pasteApiHost));
        ASSERT_TRUE(startUploadWorker(window.get(), UploadJob{false, 0, L"text", L""}));
        const auto posts = waitForPosts(window.get(), 2);
        for (const Posted& p : posts) {
            EXPECT_EQ(p.wParam, 0u);
            if (p.message == uploadDoneMessage) {
                EXPECT_EQ(p.text, missing);
            }
        }
        ASSERT_TRUE(waitForWorkersToEnd());
    }
    EXPECT_EQ(server->requests().size(), before);
    // The real library comes back for the tests that follow.
    EXPECT_TRUE(httpAvailable());
}

// ---- The workers --------------------------------------------------------------

TEST_F(Uploads, WorkersPostTheCheckAndTheUploadResultsToTheirOwner) {
    const UploadFolder folder(enabledSettings);
    const std::string screenshot = "BM\x10\x20\x30\xFF\xFF\xFF";
    const auto* bytes = reinterpret_cast<const unsigned char*>(screenshot.data());
    ASSERT_TRUE(folder.writeBytes(L"screenshots\\7.bmp", screenshot));
    ASSERT_TRUE(folder.writeBytes(L"screenshots\\9.bmp", ""));
    const UniqueWindow window = messageWindow();
    {
        const RouteTo route(*server, "image");
        ASSERT_TRUE(startConnectionCheck(window.get(), imageApiHost));
        const auto posts = waitForPosts(window.get(), 1);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].message, connectionCheckMessage);
        EXPECT_EQ(posts[0].wParam, 1u);
        EXPECT_FALSE(posts[0].hadText);
    }
    struct Case {
        std::string scenario;
        UploadJob job;
        bool succeeded;
        std::wstring text;  // {n}: the number of the request sent
        bool sends;
        std::string body;
    };
    const Case cases[] = {
        {"image", UploadJob{true, 7, L"", L""}, true, L"https://img.example/r{n}/shot.bmp", true,
         "key=" + imageKey + "&image=" + formEncode(base64Encode(bytes, screenshot.size()))},
        // An empty screenshot file is an empty picture.
        {"image", UploadJob{true, 9, L"", L""}, true, L"https://img.example/r{n}/shot.bmp", true,
         "key=" + imageKey + "&image="},
        {"image", UploadJob{true, 8, L"", L""}, false,
         L"could not read screenshot file: " + folder.file(L"screenshots\\8.bmp"), false, ""},
        {"paste", UploadJob{false, 0, L"text \u00e4", L"Inbox"}, true, L"https://paste.example/r{n}", true,
         "api_dev_key=" + pasteKey +
             "&api_option=paste&api_paste_code=text%20%C3%A4&api_paste_private=1&api_paste_expire_date=N"
             "&api_paste_name=Inbox"},
    };
    for (const Case& c : cases) {
        const RouteTo route(*server, c.scenario);
        const size_t before = server->requests().size();
        ASSERT_TRUE(startUploadWorker(window.get(), c.job));
        const auto posts = waitForPosts(window.get(), 1);
        ASSERT_EQ(posts.size(), 1u);
        const auto sent = requestsAfter(before);
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u) << toUtf8(c.text);
        EXPECT_EQ(posts[0].message, uploadDoneMessage);
        EXPECT_EQ(posts[0].wParam, c.succeeded ? 1u : 0u) << toUtf8(posts[0].text);
        EXPECT_EQ(toUtf8(posts[0].text), withNumber(toUtf8(c.text), c.sends ? sent[0].number : 0));
        if (c.sends) {
            EXPECT_EQ(sent[0].body, c.body);
        }
    }
    ASSERT_TRUE(waitForWorkersToEnd());
}

// The bytes of the process heap's blocks in use.
size_t processHeapBytesInUse() {
    const HANDLE heap = GetProcessHeap();
    size_t total = 0;
    if (!HeapLock(heap)) return 0;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    }
    HeapUnlock(heap);
    return total;
}

// The dialog can be closed while its upload runs: the worker then frees the
// result (here an error text of almost 2 MB) and posts nothing.
TEST_F(Uploads, UploadWorkerFreesItsResultWhenTheOwnerWindowIsGone) {
    const UploadFolder folder(enabledSettings);
    const RouteTo route(*server, "hold");
    const size_t before = server->requests().size();
    const size_t heapBefore = processHeapBytesInUse();
    UniqueWindow window = messageWindow();
    ASSERT_TRUE(startUploadWorker(window.get(), UploadJob{false, 0, L"text", L""}));
    const ULONGLONG end = GetTickCount64() + postWaitMs;
    while (server->requests().size() == before && GetTickCount64() < end) Sleep(20);
    ASSERT_EQ(server->requests().size(), before + 1);  // the server holds its answer

    window.reset();
    server->releaseHeldAnswers();
    ASSERT_TRUE(waitForWorkersToEnd());
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, connectionCheckMessage, uploadDoneMessage, PM_REMOVE));
    const size_t heapAfter = processHeapBytesInUse();
    EXPECT_LT(heapAfter, heapBefore + (1u << 20)) << "the result text of almost 2 MB was not freed";
}

// The first requests of the process come from several workers at once: they
// share the library's table, loaded once among them.
TEST_F(Uploads, SeveralWorkersAtOnceShareTheLoadedLibrary) {
    const UploadFolder folder(enabledSettings);
    const RouteTo route(*server, "paste");
    forgetWinHttpForTesting();
    const size_t before = server->requests().size();
    const UniqueWindow window = messageWindow();
    constexpr size_t uploads = 6;
    constexpr size_t checks = 2;
    for (size_t i = 0; i < uploads; ++i) {
        ASSERT_TRUE(startUploadWorker(window.get(), UploadJob{false, 0, L"text " + std::to_wstring(i), L""}));
    }
    for (size_t i = 0; i < checks; ++i) ASSERT_TRUE(startConnectionCheck(window.get(), pasteApiHost));
    const auto posts = waitForPosts(window.get(), uploads + checks);
    std::set<std::wstring> links;
    size_t reached = 0;
    for (const Posted& p : posts) {
        EXPECT_EQ(p.wParam, 1u) << toUtf8(p.text);
        if (p.message == uploadDoneMessage) links.insert(p.text);
        if (p.message == connectionCheckMessage) ++reached;
    }
    EXPECT_EQ(reached, checks);
    std::set<std::wstring> recorded;
    for (const RecordedRequest& r : requestsAfter(before)) {
        if (r.requestLine.rfind("POST", 0) == 0) recorded.insert(L"https://paste.example/r" + std::to_wstring(r.number));
    }
    EXPECT_EQ(links.size(), uploads);
    EXPECT_EQ(links, recorded);
    ASSERT_TRUE(waitForWorkersToEnd());
}

// ---- The plug-in unloaded while a worker waits ------------------------------

// The file manager may unload the plug-in while a connection check still
// waits for a server that never answers. The stand-in opens the properties
// of an entry (which starts the check), closes them, unloads the plug-in,
// and serves its messages on past the moment the check gives up: the
// worker's return, and the plug-in's windows, must find their code mapped.
// WinHTTP's default proxy is taken from http_proxy, so the built plug-in's
// check goes to the silent server without knowing it.
TEST_F(Uploads, UnloadingThePluginWhileACheckWaitsLeavesTheFileManagerRunning) {
    using Lines = std::vector<std::string>;
    const PluginFolder folder("[cloud_upload]\r\nEnabled=1\r\n[cloud_upload_pastebin]\r\nApiKey=" + pasteKey + "\r\n");
    const SharedSignal gaveUp("check-gave-up");
    const size_t closedBefore = server->silentConnectionsClosed();
    HostInBackground host(folder,
                          scriptText({"setenv http_proxy http://127.0.0.1:" + std::to_string(server->port("silent")),
                                      "init", "clip-text \"Upload me\"", waitListed("\\", "Upload me_1.scrap"),
                                      "close-dialogs 30000", "exec \"\\Upload me_1.scrap\" properties",
                                      "dialog-state", "dialog-press 1", "unload",
                                      "await " + gaveUp.name() + " " + std::to_string(postWaitMs / 2) + " sent-only", "sleep 2000",
                                      "pump 500", "echo alive"}),
                          postWaitMs);
    const ULONGLONG end = GetTickCount64() + postWaitMs / 2;
    while (server->silentConnectionsClosed() == closedBefore && GetTickCount64() < end) Sleep(50);
    const bool closed = server->silentConnectionsClosed() > closedBefore;
    gaveUp.set();
    const HostRun run = host.finish();
    SCOPED_TRACE(run.output);
    EXPECT_TRUE(closed) << "the check never reached the silent server, or never gave up";
    EXPECT_NE(run.output.find("Checking connection"), std::string::npos) << "the check was under way";
    EXPECT_EQ(run.outputOf("unload"), Lines{"module still loaded"});
    EXPECT_EQ(run.outputOf("echo alive"), Lines{"alive"});
    expectCleanRun(run);
}

}  // namespace
