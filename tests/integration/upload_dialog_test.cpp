// The Upload button of the properties dialog with the real workers, over
// real TLS to the local upload server (see upload_test.cpp for the server
// and the route seam): the status line goes through its texts, the link
// lands on the clipboard, and Lookout, which watches that clipboard from
// this thread, takes no history entry for the plug-in's own write.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/open_dialog.h"
#include "support/upload_route.h"
#include "support/upload_server.h"
#include "support/window_helpers.h"
#include "unit/plugin_folder_fixture.h"
#include "wfx/capture/background_window.h"
#include "wfx/capture/lookout_state.h"
#include "wfx/dialogs/dialog_ids.h"
#include "wfx/dialogs/dialogs.h"
#include "wfx/store/entry_store.h"
#include "wfx/upload/upload_workers.h"

namespace {

const std::string enabledSettings =
    "[cloud_upload]\nEnabled=1\n[cloud_upload_pastebin]\nApiKey=dev-K3y-4711\n[cloud_upload_imgbb]\nApiKey=img-K3y\n";
// Far above what the requests take, also under the emulated 32-bit Wine.
constexpr DWORD uploadLimitMs = 120000;

UploadServer* server = nullptr;

// Every text the dialogs of this thread give their upload status line, in
// order, seen through a hook on the messages sent to their controls.
class StatusLineTexts {
public:
    StatusLineTexts() {
        texts_ = &seen_;
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, record, nullptr, GetCurrentThreadId());
        EXPECT_NE(hook_, nullptr);
    }
    ~StatusLineTexts() {
        if (hook_) UnhookWindowsHookEx(hook_);
        texts_ = nullptr;
    }
    StatusLineTexts(const StatusLineTexts&) = delete;
    StatusLineTexts& operator=(const StatusLineTexts&) = delete;
    const std::vector<std::wstring>& texts() const { return seen_; }

private:
    static LRESULT CALLBACK record(int code, WPARAM wParam, LPARAM lParam) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && texts_ && sent->message == WM_SETTEXT &&
            GetDlgCtrlID(sent->hwnd) == IDC_UPLOAD_STATUS && sent->lParam) {
            texts_->push_back(reinterpret_cast<const wchar_t*>(sent->lParam));
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static std::vector<std::wstring>* texts_;
    std::vector<std::wstring> seen_;
    HHOOK hook_ = nullptr;
};
std::vector<std::wstring>* StatusLineTexts::texts_ = nullptr;

bool startsWith(const std::wstring& text, const wchar_t* start) { return text.rfind(start, 0) == 0; }

class UploadDialog : public PluginFolderFixture {
protected:
    static void SetUpTestSuite() { server = new UploadServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server->started());
        PluginFolderFixture::SetUp();
        createBackgroundWindow();
        ASSERT_NE(backgroundWindow(), nullptr);
        pump();  // notifications of earlier writes
        store() = EntryStore{};
        lookout().paused = false;
    }
    void TearDown() override {
        store() = EntryStore{};
        PluginFolderFixture::TearDown();
    }
};

}  // namespace

TEST_F(UploadDialog, TheUploadButtonPublishesTheEntryAndCopiesTheLinkWithoutAnEntry) {
    writeSettings(enabledSettings);
    const RouteTo route(*server, "paste");
    const size_t before = server->requests().size();
    HistoryEntry entry;
    entry.id = 12;
    entry.text = L"to the paste service";
    entry.source = L"notepad.exe";
    entry.viewLabel = L"Inbox note";

    const StatusLineTexts status;
    bool clicked = false;
    const bool seen = whileDialogOpen([&] { showPropertiesDialog(nullptr, entry); },
                                      [&](HWND dialog) {
                                          const std::wstring now = dialogItemText(dialog, IDC_UPLOAD_STATUS);
                                          if (now == L"Connected" && !clicked) {
                                              clicked = true;
                                              SendMessageW(GetDlgItem(dialog, IDC_UPLOAD), BM_CLICK, 0, 0);
                                          }
                                          return !startsWith(now, L"Uploaded") && !startsWith(now, L"Failed");
                                      },
                                      uploadLimitMs);
    ASSERT_TRUE(seen);

    std::vector<RecordedRequest> sent = server->requests();
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
    ASSERT_EQ(sent.size(), 2u) << "the connection check, then the upload";
    EXPECT_EQ(sent[0].requestLine, "HEAD / HTTP/1.1");
    EXPECT_EQ(sent[1].requestLine, "POST /api/api_post.php HTTP/1.1");
    EXPECT_EQ(sent[1].body,
              "api_dev_key=dev-K3y-4711&api_option=paste&api_paste_code=to%20the%20paste%20service"
              "&api_paste_private=1&api_paste_expire_date=N&api_paste_name=Inbox%20note");
    const std::wstring link = L"https://paste.example/r" + std::to_wstring(sent[1].number);
    EXPECT_EQ(status.texts(), (std::vector<std::wstring>{L"Checking connection\u2026", L"Connected", L"Uploading\u2026",
                                                         L"Uploaded, URL copied: " + link}));

    pump();
    EXPECT_EQ(clipboardText(), link);
    EXPECT_TRUE(store().history.empty()) << "the link the plug-in wrote is not captured";
    // The same watch takes what another program copies.
    ASSERT_TRUE(copyAsOtherProgram(L"copied elsewhere"));
    pump();
    ASSERT_EQ(store().history.size(), 1u);
    EXPECT_EQ(store().history[0].text, L"copied elsewhere");

    const ULONGLONG end = GetTickCount64() + uploadLimitMs;
    while (runningUploadWorkers() != 0 && GetTickCount64() < end) Sleep(10);
    EXPECT_EQ(runningUploadWorkers(), 0);
}
