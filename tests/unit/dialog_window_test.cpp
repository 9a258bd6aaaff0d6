// The entry dialog opened in the test's own process (the test program
// carries the dialog resources): the Upload button and its status line
// through the messages the upload workers post, and an owner that is gone.
#include "support/open_dialog.h"
#include "support/window_helpers.h"
#include "unit/plugin_folder_fixture.h"
#include "wfx/core/seam.h"
#include "wfx/dialogs/dialog_ids.h"
#include "wfx/dialogs/dialogs.h"
#include "wfx/dialogs/upload_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Windows reports a control as visible only if its parent windows are visible too, so this is true
// just while the dialog itself is on screen.
bool itemVisible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
bool itemEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// What the fake workers were asked to do.
struct WorkerCalls {
    std::vector<bool> connectionChecks;  // screenshot flag of each check
    std::vector<UploadOffer> uploads;
    // What fakeUpload returns; false plays a worker that could not be started.
    bool uploadStarts = true;
};
// The fakes are free functions and reach the running test's record through this pointer. It is
// valid between SetUp and TearDown, so a dialog must not outlive the test that opened it.
WorkerCalls* workers = nullptr;

// Notes the request and reports a started check, but posts no result. The dialog stays in its
// checking state until the test sends the message itself.
bool fakeCheck(HWND, bool screenshot) {
    workers->connectionChecks.push_back(screenshot);
    return true;
}
bool fakeUpload(HWND, const UploadOffer& offer) {
    workers->uploads.push_back(offer);
    return workers->uploadStarts;
}

HistoryEntry pastableEntry() {
    HistoryEntry entry;
    entry.id = 12;
    entry.text = L"to the paste service";
    entry.source = L"notepad.exe";
    return entry;
}

class EntryDialogWindow : public PluginFolderFixture {
protected:
    void SetUp() override {
        PluginFolderFixture::SetUp();
        workers = &calls;
    }
    void TearDown() override {
        workers = nullptr;
        PluginFolderFixture::TearDown();
    }
    WorkerCalls calls;
    // Puts the fakes into the seam for the life of the fixture object, so opening the dialog
    // starts no real worker.
    ScopedCalls<UploadCalls> fakeWorkers{uploadCalls(), UploadCalls{fakeCheck, fakeUpload}};
};

}  // namespace

TEST_F(EntryDialogWindow, TheUploadButtonFollowsTheWorkersMessages) {
    // Has to be written before the dialog opens. The upload must be enabled and the service for
    // this kind of entry must have a key, here the paste service for a text.
    writeSettings("[cloud_upload]\nEnabled=1\n[cloud_upload_pastebin]\nApiKey=key\n");
    const HistoryEntry entry = pastableEntry();
    const std::wstring url = L"https://paste.invalid/abc";
    // The first function opens the dialog, the second works on it while it is open. The result is
    // checked at the end because a dialog that did not open would otherwise skip every check
    // unnoticed.
    const bool seen = withOpenDialog([&] { showPropertiesDialog(nullptr, entry); }, [&](HWND dialog) {
        const auto send = [&](UINT message, WPARAM wParam, LPARAM lParam) {
            // SendMessageW returns after the dialog has handled the message, so the controls can
            // be read on the next line without waiting.
            SendMessageW(dialog, message, wParam, lParam);
        };
        EXPECT_EQ(calls.connectionChecks, std::vector<bool>{false}) << "the paste service's host is checked";
        EXPECT_TRUE(itemVisible(dialog, IDC_UPLOAD));
        EXPECT_FALSE(itemEnabled(dialog, IDC_UPLOAD)) << "disabled while the connection is checked";
        EXPECT_EQ(dialogItemText(dialog, IDC_UPLOAD), L"Upload");
        EXPECT_TRUE(itemVisible(dialog, IDC_UPLOAD_STATUS));
        EXPECT_EQ(dialogItemText(dialog, IDC_UPLOAD_STATUS), L"Checking connection\u2026");

        // A wParam of 0 reports failure and 1 success. Sending both in this order also shows that
        // a late success still frees the button.
        send(connectionResultMessage, 0, 0);
        EXPECT_EQ(dialogItemText(dialog, IDC_UPLOAD_STATUS), L"Not reachable");
        EXPECT_FALSE(itemEnabled(dialog, IDC_UPLOAD));
        send(connectionResultMessage, 1, 0);
        EXPECT_EQ(dialogItemText(dialog, IDC_UPLOAD_STATUS), L"Connected");
        // Stops here if the button is disabled, since the click below would have nothing to act
        // on.
        ASSERT_TRUE(itemEnabled(dialog, IDC_UPLOAD));

        SendMessageW(GetDlgItem(dialog, IDC_UPLOAD), BM_CLICK, 0, 0);
        ASSERT_EQ(calls.uploads.size(), 1u);
        EXPECT_FALSE(calls.uploads[0].isScreenshot);
        EXPECT_EQ(calls.uploads[0].pasteText, entry.text);
        EXPECT_EQ(dialogItemText(dialog, IDC_UPLOAD_STATUS), L"Uploading\u2026");
        EXPECT_FALSE(itemEnabled(dialog, IDC_UPLOAD));

        // The text travels in lParam, and each message gets a new one from postedUploadText. After
        // a failure the button is enabled again for another attempt.
        send(uploadResultMessage, 0, postedUploadText(L"the service said no"));
        EXPECT_EQ(dialogItemText(dialog, IDC_UPLOAD_STATUS), L"Failed: the service said no");
        EXPECT_TRUE(itemEnabled(dialog, IDC_UPLOAD));

        // Sent without a second click: the dialog takes the result as it comes and replaces the
        // failure text.
        send(uploadResultMessage, 1, postedUploadText(url));
        EXPECT_EQ(dialogItemText(dialog, IDC_UPLOAD_STATUS), L"Uploaded, URL copied: " + url);
        EXPECT_TRUE(itemEnabled(dialog, IDC_UPLOAD));
        EXPECT_EQ(clipboardText(), url);
    });
    EXPECT_TRUE(seen);
}

TEST_F(EntryDialogWindow, AnUploadThatCannotStartSaysSoAndCanBeTriedAgain) {
    // The key belongs to the image service this time, because a screenshot goes there and not to
    // the paste service.
    writeSettings("[cloud_upload]\nEnabled=1\n[cloud_upload_imgbb]\nApiKey=key\n");
    calls.uploadStarts = false;
    HistoryEntry shot;
    shot.id = 9;
    shot.viewIsScreenshot = true;
    shot.viewSize = 2048;
    const bool seen = withOpenDialog([&] { showPropertiesDialog(nullptr, shot); }, [&](HWND dialog) {
        EXPECT_EQ(calls.connectionChecks, std::vector<bool>{true}) << "the image service's host is checked";
        // The button is disabled until the connection is reported, so this has to come before the
        // click.
        SendMessageW(dialog, connectionResultMessage, 1, 0);
        SendMessageW(GetDlgItem(dialog, IDC_UPLOAD), BM_CLICK, 0, 0);
        ASSERT_EQ(calls.uploads.size(), 1u);
        EXPECT_TRUE(calls.uploads[0].isScreenshot);
        EXPECT_EQ(calls.uploads[0].screenshotId, 9u);
        EXPECT_EQ(dialogItemText(dialog, IDC_UPLOAD_STATUS), L"Could not be started.");
        // No worker runs and no result message will arrive, so the handling of the click itself
        // has to enable the button again.
        EXPECT_TRUE(itemEnabled(dialog, IDC_UPLOAD));
    });
    EXPECT_TRUE(seen);
}

TEST_F(EntryDialogWindow, WithoutAKeyThereIsNoUploadAndWorkerMessagesChangeNothing) {
    // A key made of blanks counts as no key, even with the upload enabled.
    writeSettings("[cloud_upload]\nEnabled=1\n[cloud_upload_pastebin]\nApiKey=  \n");
    const HistoryEntry entry = pastableEntry();
    const bool seen = withOpenDialog([&] { showPropertiesDialog(nullptr, entry); }, [&](HWND dialog) {
        EXPECT_TRUE(calls.connectionChecks.empty());
        EXPECT_FALSE(itemVisible(dialog, IDC_UPLOAD));
        EXPECT_FALSE(itemVisible(dialog, IDC_UPLOAD_STATUS));
        SendMessageW(dialog, connectionResultMessage, 1, 0);
        // Even a successful result must leave the hidden status line empty.
        SendMessageW(dialog, uploadResultMessage, 1, postedUploadText(L"https://paste.invalid/x"));
        EXPECT_FALSE(itemVisible(dialog, IDC_UPLOAD));
        EXPECT_EQ(dialogItemText(dialog, IDC_UPLOAD_STATUS), L"");
    });
    EXPECT_TRUE(seen);
}

TEST_F(EntryDialogWindow, AnOwnerThatIsGoneGivesADialogWithoutOwner) {
    // Creating and destroying a real window gives a handle that was valid once, which is what a
    // caller holds when its window closes before the dialog opens.
    const HWND gone = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(gone);
    DestroyWindow(gone);
    const HistoryEntry entry = pastableEntry();
    // Starts with a value other than null, so the null expected below can only come from GetWindow
    // in the open dialog.
    HWND owner = reinterpret_cast<HWND>(1);
    const bool seen = withOpenDialog([&] { showPropertiesDialog(gone, entry); },
                                     [&](HWND dialog) { owner = GetWindow(dialog, GW_OWNER); });
    EXPECT_TRUE(seen) << "the dialog opens";
    EXPECT_EQ(owner, nullptr);
}
