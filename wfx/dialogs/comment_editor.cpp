#include "wfx/dialogs/comment_editor.h"

#include <richedit.h>

#include <memory>

#include "shared/language.h"
#include "shared/text_box.h"
#include "shared/theme.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/dialogs/dialog_ids.h"
#include "wfx/dialogs/rich_edit.h"
#include "wfx/frame/change_results.h"
#include "wfx/frame/host_requests.h"
#include "wfx/frame/virtual_tree.h"
#include "wfx/store/text_block_ops.h"

namespace {

constexpr int commentLimit = 4096;

// One open editor: kept with its dialog window, so that editors opened
// one inside another never share a mode.
struct CommentEditor {
    CommentTarget target;
    bool editMode = false;
    HWND control = nullptr;
    WNDPROC previousProc = nullptr;
    bool refusalTold = false;  // the user was told why a save was refused
};

CommentEditor* editorOf(HWND dialog) {
    return reinterpret_cast<CommentEditor*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Read mode: read-only in the dark variant of the viewer's theme; edit
// mode: editable in the light variant. The settings are read afresh.
void applyCommentEditorMode(HWND control, bool edit) {
    applyTextBoxColours(control, listerTheme(settingsFilePath(), edit));
    SendMessageW(control, EM_SETREADONLY, edit ? FALSE : TRUE, 0);
}

// The text of the control in Consolas, 10 points. Setting the text can
// reset the character format, so this follows every new text.
void showCommentText(HWND control, const std::wstring& text) {
    SetWindowTextW(control, text.c_str());
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_SIZE | CFM_FACE;
    format.yHeight = 200;
    lstrcpynW(format.szFaceName, L"Consolas", LF_FACESIZE);
    SendMessageW(control, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
}

void setEditMode(CommentEditor& editor, bool edit) {
    editor.editMode = edit;
    applyCommentEditorMode(editor.control, edit);
}

// Why a save was refused, in the words the drive uses for a refused change;
// a failed write has a text of its own.
std::wstring refusedSaveText(const StoreChange& change) {
    if (change.status == ChangeStatus::ReadOnly) return readOnlyText(change.readOnly);
    return translate(L"PropCommentNotSaved",
                     L"The comment could not be written to the Tindral store, so it was not saved. Your text stays in "
                     L"the editor.");
}

// Stores the typed text through the store. A comment that cannot be stored
// leaves the stored one as it was and keeps the editor in edit mode with the
// typed text; the user is told why once per editor, and a beep marks every
// later refusal, so nothing is lost or half saved unnoticed. An entry that is
// gone stores nothing and ends edit mode.
void saveComment(CommentEditor& editor) {
    if (findCommentHolder(store(), editor.target)) {
        const StoreChange change = setComment(store(), editor.target.id, controlText(editor.control));
        if (!change.done()) {
            if (editor.refusalTold) {
                MessageBeep(MB_ICONWARNING);
            } else {
                editor.refusalTold = true;
                askHost(frame(), requestMessageOk, refusedSaveText(change));
            }
            return;
        }
    }
    setEditMode(editor, false);
}

void discardComment(CommentEditor& editor) {
    const std::optional<CommentHolder> holder = findCommentHolder(store(), editor.target);
    showCommentText(editor.control, holder ? *holder->comment : std::wstring());
    setEditMode(editor, false);
}

bool keyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Returns true when the key was consumed.
bool handleKey(HWND control, CommentEditor& editor, WPARAM key) {
    switch (commentKeyAction(key, keyHeld(VK_CONTROL), keyHeld(VK_MENU), editor.editMode)) {
    case CommentKeyAction::EnterEditMode:
        setEditMode(editor, true);
        SetFocus(control);
        return true;
    case CommentKeyAction::Save:
        saveComment(editor);
        return true;
    case CommentKeyAction::CloseEditor:
        PostMessageW(GetAncestor(control, GA_ROOT), WM_CLOSE, 0, 0);
        return true;
    case CommentKeyAction::Discard:
        discardComment(editor);
        return true;
    case CommentKeyAction::PassOn:
        break;
    }
    return false;
}

bool isEscapeKeyDown(LPARAM message) {
    const MSG* m = reinterpret_cast<const MSG*>(message);
    return m && m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE;
}

LRESULT CALLBACK commentControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    CommentEditor* editor = editorOf(GetParent(control));
    const WNDPROC previous = editor ? editor->previousProc : nullptr;
    try {
        if (editor && message == WM_KEYDOWN && handleKey(control, *editor, wParam)) return 0;
    } catch (...) {
        return 0;
    }
    if (!previous) return DefWindowProcW(control, message, wParam, lParam);
    LRESULT result = CallWindowProcW(previous, control, message, wParam, lParam);
    // Escape belongs to the control, not to the dialog manager: it discards
    // an edit or closes the editor through the key handling above.
    if (message == WM_GETDLGCODE && isEscapeKeyDown(lParam)) result |= DLGC_WANTMESSAGE;
    return result;
}

void setUpCommentEditor(HWND dialog, const CommentTarget& target) {
    auto editor = std::make_unique<CommentEditor>();
    editor->target = target;
    editor->control = GetDlgItem(dialog, IDC_COMMENT_TEXT);
    loadLanguage(pluginFolder(), L"Tindral", settingsFilePath());
    const std::optional<CommentHolder> holder = findCommentHolder(store(), target);
    std::wstring title = translate(L"CommentDialogTitle", L"Tindral - Comment");
    if (holder) title += L" \u2014 " + holder->label;
    SetWindowTextW(dialog, title.c_str());

    // The text before the limit: a stored comment longer than the limit is
    // shown whole, and only typing cannot make it longer.
    showCommentText(editor->control, holder ? *holder->comment : std::wstring());
    SendMessageW(editor->control, EM_EXLIMITTEXT, 0, commentLimit);
    applyCommentEditorMode(editor->control, false);

    CommentEditor* kept = editor.release();
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(kept));
    kept->previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(kept->control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(commentControlProc)));
    caretToStart(kept->control);
    SetFocus(kept->control);
}

void tearDownCommentEditor(HWND dialog) {
    CommentEditor* editor = editorOf(dialog);
    if (!editor) return;
    if (editor->previousProc)
        SetWindowLongPtrW(editor->control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editor->previousProc));
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    delete editor;
}

INT_PTR CALLBACK commentEditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case WM_INITDIALOG:
            setUpCommentEditor(dialog, *reinterpret_cast<const CommentTarget*>(lParam));
            return FALSE;  // the focus is set
        case WM_CLOSE:
            EndDialog(dialog, 0);
            return TRUE;
        case WM_DESTROY:
            tearDownCommentEditor(dialog);
            return FALSE;
        default:
            return FALSE;
        }
    } catch (...) {
        // Nothing may reach the host: an editor that failed to set up closes.
        if (message == WM_INITDIALOG) EndDialog(dialog, 0);
        return FALSE;
    }
}

}  // namespace

std::optional<CommentHolder> findCommentHolder(EntryStore& s, const CommentTarget& target) {
    if (target.kind == 2) {
        if (TextBlock* block = findTextBlock(s, target.id)) return CommentHolder{&block->comment, block->name};
    } else if (target.kind == 1) {
        if (StickyEntry* entry = findSticky(s, target.id))
            return CommentHolder{&entry->comment, entry->category + L" / " + entryFileName(entry->text, entry->id)};
    }
    return std::nullopt;
}

CommentKeyAction commentKeyAction(WPARAM key, bool ctrlHeld, bool altHeld, bool editMode) {
    if (key == VK_ESCAPE) return editMode ? CommentKeyAction::Discard : CommentKeyAction::CloseEditor;
    const bool shortcut = ctrlHeld && !altHeld;
    if (shortcut && key == 'E' && !editMode) return CommentKeyAction::EnterEditMode;
    if (shortcut && key == 'S' && editMode) return CommentKeyAction::Save;
    return CommentKeyAction::PassOn;
}

void showCommentEditor(HWND owner, const CommentTarget& target) {
    loadRichEdit();
    DialogBoxParamW(moduleHandle(), MAKEINTRESOURCEW(IDD_COMMENT_EDITOR), owner, commentEditorProc,
                    reinterpret_cast<LPARAM>(&target));
}
