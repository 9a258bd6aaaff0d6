/*
 * Runs one modal dialog in three views: the properties of an entry, the overview and the comments.
 * A request on the caller's stack is copied at WM_INITDIALOG into a heap state that hangs on the
 * window until WM_DESTROY, and the message handlers work on that state. Setup fills the rich-text
 * control with the view's runs and then fits the dialog around them. Connection checks and uploads
 * are started through uploadCalls(), and their outcomes come back as window messages that update
 * the status line and the upload button.
 */
#include "wfx/dialogs/dialogs.h"

#include <commctrl.h>
#include <richedit.h>

#include <memory>
#include <optional>

#include "shared/language.h"
#include "shared/theme.h"
#include "wfx/capture/clipboard_access.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/dialogs/comment_editor.h"
#include "wfx/dialogs/dialog_ids.h"
#include "wfx/dialogs/dialog_text.h"
#include "wfx/dialogs/overview_text.h"
#include "wfx/dialogs/properties_text.h"
#include "wfx/dialogs/rich_edit.h"
#include "wfx/dialogs/upload_hooks.h"

namespace {

// Lives on the stack of openEntryDialog. That is long enough, because DialogBoxParamW returns only
// after the dialog has ended, and WM_INITDIALOG copies both fields out.
struct DialogRequest {
    int view = PropertiesView;
    const HistoryEntry* entry = nullptr;  // properties view only
};

// One open dialog. Kept with its window, so that a dialog opened while
// another is open (the host may ask twice) has state of its own.
struct EntryDialog {
    int view = PropertiesView;
    // Borrowed, not owned: the caller of showPropertiesDialog must keep the entry alive until the
    // dialog closes. Null in the other two views.
    const HistoryEntry* entry = nullptr;
    // Filled by offerUpload in the properties view only. Whether it holds a value decides if the
    // upload row is laid out and if upload clicks and results are acted on.
    std::optional<UploadOffer> upload;
    // Written by the WM_NOTIFY case while fitDialogToText, which holds a reference to it, measures
    // the text.
    RequestedTextSize requested;
};

// Null until WM_INITDIALOG has stored the state and again once WM_DESTROY has cleared it. Windows
// can send messages outside that span, so the handlers test the pointer before using it.
EntryDialog* dialogOf(HWND dialog) { return reinterpret_cast<EntryDialog*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// An unlisted number falls back to the properties view: 7 becomes PropertiesView, which copes with
// a null entry.
int viewOf(int requested) { return requested == OverviewView || requested == CommentsView ? requested : PropertiesView; }

void setItemText(HWND dialog, int id, const std::wstring& text) { SetDlgItemTextW(dialog, id, text.c_str()); }

// The one test behind the button's visibility, its place in the layout and the click in command(),
// so the three agree. An entry with viewKind 0 has no comment line in the properties text either.
bool commentEditable(const EntryDialog& d) { return d.view == PropertiesView && d.entry && d.entry->viewKind != 0; }

// The tooltip is a popup owned by the dialog, so Windows destroys it together with the dialog and
// its handle need not be kept.
void addEditTooltip(HWND dialog, HWND button) {
    const HWND tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                                         reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)),
                                         nullptr);
    if (!tooltip) return;  // the button goes without
    // A named, mutable string, because lpszText is a non-const pointer into it that must stay
    // valid until TTM_ADDTOOLW returns.
    std::wstring hint = translate(L"PropEditCommentHint",
                                  L"Edit a short note for recognition - changes only the comment, not the content "
                                  L"itself.");
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the common controls
    // TTF_IDISHWND makes uId the button's window handle. TTF_SUBCLASS lets the tooltip watch the
    // button's mouse messages itself, so the dialog procedure has nothing to relay.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = hint.data();
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void showEditButton(HWND dialog, const EntryDialog& d) {
    const HWND button = GetDlgItem(dialog, IDC_EDIT_COMMENT);
    if (!commentEditable(d)) {
        ShowWindow(button, SW_HIDE);
        return;
    }
    setItemText(dialog, IDC_EDIT_COMMENT, translate(L"PropEditComment", L"edit"));
    addEditTooltip(dialog, button);
}

void offerUpload(HWND dialog, EntryDialog& d) {
    if (d.view == PropertiesView && d.entry) d.upload = uploadOfferFor(*d.entry, settings());
    if (!d.upload) return;
    const HWND button = GetDlgItem(dialog, IDC_UPLOAD);
    setItemText(dialog, IDC_UPLOAD, translate(L"UploadButton", L"Upload"));
    setItemText(dialog, IDC_UPLOAD_STATUS, translate(L"UploadCheckingConn", L"Checking connection\u2026"));
    // Stays disabled until connectionResult reports that the connection was reached, so no upload
    // starts from it before the check has answered.
    EnableWindow(button, FALSE);
    ShowWindow(button, SW_SHOW);
    ShowWindow(GetDlgItem(dialog, IDC_UPLOAD_STATUS), SW_SHOW);
    // Without a worker the button stays disabled with the checking text.
    uploadCalls().checkConnection(dialog, d.upload->isScreenshot);
}

// The contrast warning comes first and uses up part of the limit, so the properties text gets only
// what is left. A 100-character warning with its 4 line-break characters leaves 65536 - 104 =
// 65432.
TextRuns viewText(const EntryDialog& d, bool contrastWarning) {
    TextRuns runs = contrastWarning ? contrastWarningRuns() : TextRuns();
    TextRuns body = d.view == OverviewView   ? buildOverviewText(store(), currentOverviewFacts())
                    : d.view == CommentsView ? buildCommentsText(store())
                                             : buildPropertiesText(d.entry, dialogTextLimit - runsLength(runs));
    runs.insert(runs.end(), std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
    return runs;
}

// The order matters. The language is loaded before the first translate(), the upload offer is
// settled before fitDialogToText asks about its row, and the text is in the control before it is
// measured. The caret and the focus are set last.
void initialise(HWND dialog, EntryDialog& d) {
    loadLanguage(pluginFolder(), L"Tindral", settingsFilePath());
    SetWindowTextW(dialog, (d.view == CommentsView   ? translate(L"CommentsOverviewTitle", L"Tindral - Comments")
                            : d.view == OverviewView ? translate(L"OverviewTitle", L"Tindral - Overview")
                                                     : translate(L"PropertiesTitle", L"Tindral - Properties"))
                               .c_str());
    setItemText(dialog, IDOK, translate(L"OkButton", L"OK"));
    const ThemeColors colours = resolveTheme(settingsFilePath());
    showEditButton(dialog, d);
    const HWND text = GetDlgItem(dialog, IDC_DIALOG_TEXT);
    SendMessageW(text, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(colours.Background));
    // The same number that viewText cuts the properties text to, so the note at the end of a cut
    // content still fits.
    SendMessageW(text, EM_EXLIMITTEXT, 0, static_cast<LPARAM>(dialogTextLimit));
    offerUpload(dialog, d);
    appendTextRuns(text, viewText(d, themeContrastFallback()), colours);
    // This view has no button row: fitDialogToText is told so as well, and the focus goes to the
    // text. IDCANCEL and WM_CLOSE still end the dialog.
    if (d.view == CommentsView) ShowWindow(GetDlgItem(dialog, IDOK), SW_HIDE);
    fitDialogToText(dialog, d.view != CommentsView, commentEditable(d), d.upload.has_value(), d.requested);
    caretToStart(text);
    SetFocus(d.view == CommentsView ? text : GetDlgItem(dialog, IDOK));
}

// Needs d.upload to hold a value, which command() checks. The button is disabled before the start
// so that a second click cannot start another upload; uploadResult enables it again, or the lines
// below do when the start fails.
void startUpload(HWND dialog, const EntryDialog& d) {
    const HWND button = GetDlgItem(dialog, IDC_UPLOAD);
    EnableWindow(button, FALSE);
    setItemText(dialog, IDC_UPLOAD_STATUS, translate(L"UploadInProgress", L"Uploading\u2026"));
    if (uploadCalls().startUpload(dialog, *d.upload)) return;
    setItemText(dialog, IDC_UPLOAD_STATUS, translate(L"UploadThreadFailed", L"Could not be started."));
    EnableWindow(button, TRUE);
}

void connectionResult(HWND dialog, const EntryDialog* d, bool reached) {
    if (!d || !d->upload) return;
    setItemText(dialog, IDC_UPLOAD_STATUS,
                reached ? translate(L"UploadConnOk", L"Connected") : translate(L"UploadConnFailed", L"Not reachable"));
    EnableWindow(GetDlgItem(dialog, IDC_UPLOAD), reached ? TRUE : FALSE);
}

// The text is taken (and freed) whatever else happens.
void uploadResult(HWND dialog, const EntryDialog* d, bool succeeded, LPARAM posted) {
    const std::wstring text = takePostedUploadText(posted);
    if (!d || !d->upload) return;
    // After a success the posted text goes to the clipboard and the status line, after a failure
    // only to the status line.
    if (succeeded) {
        writeClipboardText(text);
        setItemText(dialog, IDC_UPLOAD_STATUS, translate(L"UploadDoneCopied", L"Uploaded, URL copied: ") + text);
    } else {
        setItemText(dialog, IDC_UPLOAD_STATUS, translate(L"UploadFailed", L"Failed: ") + text);
    }
    // Enabled after either outcome, so the upload can be repeated.
    EnableWindow(GetDlgItem(dialog, IDC_UPLOAD), TRUE);
}

INT_PTR command(HWND dialog, EntryDialog* d, WORD id) {
    switch (id) {
    case IDOK:
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    case IDC_EDIT_COMMENT:
        if (!d || !commentEditable(*d)) return FALSE;
        // Modal to this dialog, which can then be neither closed nor asked
        // for a second editor while the first is open.
        showCommentEditor(dialog, CommentTarget{d->entry->viewKind, d->entry->id});
        return TRUE;
    case IDC_UPLOAD:
        if (!d || !d->upload) return FALSE;
        startUpload(dialog, *d);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR dialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Read before the switch, so it is null during WM_INITDIALOG; that case fetches the pointer
    // again after storing it.
    EntryDialog* d = dialogOf(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        const auto* request = reinterpret_cast<const DialogRequest*>(lParam);
        auto state = std::make_unique<EntryDialog>();
        state->view = viewOf(request->view);
        state->entry = request->entry;
        // The window owns the state from here on. It is stored before initialise runs, so that the
        // resize notification sent during measuring finds it, and so that WM_DESTROY frees it even
        // when initialise throws.
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state.release()));
        initialise(dialog, *dialogOf(dialog));
        return FALSE;  // the focus is set
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The rectangle is only recorded here, for fitDialogToText to read; a later notification
        // overwrites an earlier one.
        if (d && header && header->code == EN_REQUESTRESIZE) {
            d->requested.size = reinterpret_cast<const REQRESIZE*>(lParam)->rc;
            d->requested.arrived = true;
        }
        return FALSE;
    }
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_COMMAND:
        return command(dialog, d, LOWORD(wParam));
    case connectionResultMessage:
        connectionResult(dialog, d, wParam != 0);
        return TRUE;
    case uploadResultMessage:
        uploadResult(dialog, d, wParam != 0, lParam);
        return TRUE;
    case WM_DESTROY:
        // Cleared before the delete, so that a message arriving later gets null from dialogOf and
        // not a freed state.
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        delete d;
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK entryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return dialogMessage(dialog, message, wParam, lParam);
    } catch (...) {
        // Nothing may reach the host; a dialog that could not be set up closes.
        if (message == WM_INITDIALOG) EndDialog(dialog, 0);
        return FALSE;
    }
}

// The rich-edit library is loaded first because it registers the window class of the text control,
// which must exist when the dialog's controls are created.
void openEntryDialog(HWND owner, int view, const HistoryEntry* entry) {
    loadRichEdit();
    InitCommonControls();
    DialogRequest request{view, entry};
    DialogBoxParamW(moduleHandle(), MAKEINTRESOURCEW(IDD_ENTRY_DIALOG), IsWindow(owner) ? owner : nullptr,
                    entryDialogProc, reinterpret_cast<LPARAM>(&request));
}

}  // namespace

void showPropertiesDialog(HWND owner, const HistoryEntry& entry) { openEntryDialog(owner, PropertiesView, &entry); }

void showOverviewDialog(HWND owner) { openEntryDialog(owner, OverviewView, nullptr); }

void showCommentsOverview(HWND owner) { openEntryDialog(owner, CommentsView, nullptr); }
