/*
 * Decides what happens when the host runs an object of the drive. The name is first matched
 * against the action rows, and only a name that is no row is looked up in the store, so a row wins
 * over an entry of the same name. Dialogs and the clipboard are reached through ActionCalls, while
 * questions and messages go through the host's callback held in FrameState. Pausing and a
 * completed clearing also have the host re-read its panel.
 */
#include "wfx/frame/actions.h"

#include "shared/language.h"
#include "shared/win_handles.h"
#include "wfx/capture/clipboard_access.h"
#include "wfx/capture/lookout_state.h"
#include "wfx/dialogs/dialogs.h"
#include "wfx/frame/change_results.h"
#include "wfx/frame/host_requests.h"
#include "wfx/frame/virtual_tree.h"
#include "wfx/store/history_ops.h"

const wchar_t* const confirmClearHistoryKey = L"ConfirmClearHistory";
const wchar_t* const confirmClearHistoryDefault =
    L"Remove ALL entries from the history? StickyScraps, text blocks and screenshots stay untouched. This "
    L"cannot be undone.";
const wchar_t* const historyClearedKey = L"HistoryCleared";
const wchar_t* const historyClearedDefault = L"History cleared.";

namespace {

// The first table row with the token decides, by comparing the name with that row's key and
// default text. A token missing from the table matches no name.
bool isRow(const std::wstring& name, const wchar_t* token) {
    const RowInfo* rows = rowTable();
    for (int i = 0; i < rowCount; ++i) {
        if (std::wstring(rows[i].token) == token) return matchesRowName(name, rows[i].key, rows[i].defaultText);
    }
    return false;
}

int executeRow(EntryStore& s, FrameState& f, HWND mainWindow, ActionRow row, const std::wstring& verb,
               const ActionCalls& calls) {
    // Tested before the verb, so this row opens the comments overview for "properties" and for
    // unknown verbs as well as for "open".
    if (row == ActionRow::Comments) {
        calls.showComments(mainWindow);
        return fsExecOk;
    }
    if (verb == L"properties") {
        calls.showOverview(mainWindow);
        return fsExecOk;
    }
    if (verb != L"open") return fsExecOk;
    if (row == ActionRow::PauseOrResume) {
        // A toggle, not a set value: opening the row while paused is false makes it true, and
        // opening it again makes it false.
        lookout().paused = !lookout().paused;
        requestPanelReread(mainWindow);
    } else if (row == ActionRow::Clear) {
        confirmAndClearHistory(s, f, mainWindow);
    }
    // Opening a folder row is the host's own business: it enters the folder.
    return fsExecOk;
}

// The ref must not be empty: the last choice dereferences the screenshot without a test.
// executeFile returns before this call when nothing was resolved.
int showEntryProperties(const EntryRef& ref, HWND mainWindow, const ActionCalls& calls) {
    // A copy: the dialog's message loop may let captures change the store.
    HistoryEntry view = ref.history ? *ref.history
                        : ref.sticky ? viewOf(*ref.sticky)
                        : ref.textBlock ? viewOf(*ref.textBlock)
                                        : viewOf(*ref.screenshot);
    calls.showProperties(mainWindow, view);
    return fsExecOk;
}

int openEntry(const EntryRef& ref, const ActionCalls& calls) {
    // Screenshots have to leave here, because the choice of text below falls back to the text
    // block without testing its pointer.
    if (ref.screenshot) return fsExecYourself;
    const std::wstring& text = ref.history ? ref.history->text : ref.sticky ? ref.sticky->text : ref.textBlock->text;
    // An entry without text fails before the clipboard write is tried.
    if (text.empty()) return fsExecError;
    return calls.writeClipboard(text) ? fsExecOk : fsExecError;
}

}  // namespace

const ActionCalls& realActionCalls() {
    static const ActionCalls calls{showPropertiesDialog, showOverviewDialog, showCommentsOverview, writeClipboardText};
    return calls;
}

ActionRow actionRowOf(const std::wstring& name) {
    // This row goes by two names, the table's pause text and the resume text given here. Either
    // one denotes the same action whatever the current state, so a name from a panel not yet
    // re-read is still recognised.
    if (isRow(name, L"Pause") || matchesRowName(name, L"RowResume", L"! Resume Lookout")) return ActionRow::PauseOrResume;
    if (isRow(name, L"Clear")) return ActionRow::Clear;
    if (isRow(name, L"Comments")) return ActionRow::Comments;
    // The screenshots folder row belongs here like the other folder rows, so
    // that its properties open the overview too.
    if (isRow(name, L"Sticky") || isRow(name, L"Path") || isRow(name, L"Textbaustein") ||
        isRow(name, L"Screenshots") || matchesRowName(name, menuFolderKey, menuFolderDefault))
        return ActionRow::Folder;
    return ActionRow::None;
}

int executeFile(EntryStore& s, FrameState& f, HWND mainWindow, const std::wstring& remoteName,
                const std::wstring& verb, const ActionCalls& calls) {
    // Kept before the name is examined, so the window is remembered even when the call ends in
    // fsExecError.
    f.hostMainWindow = mainWindow;
    ActionRow row = actionRowOf(fileNameOf(remoteName));
    if (row != ActionRow::None) return executeRow(s, f, mainWindow, row, verb, calls);
    EntryRef ref = resolveEntry(s, remoteName);
    if (ref.empty()) return fsExecError;
    if (verb == L"properties") return showEntryProperties(ref, mainWindow, calls);
    if (verb == L"open") return openEntry(ref, calls);
    return fsExecOk;
}

void confirmAndClearHistory(EntryStore& s, const FrameState& f, HWND mainWindow) {
    // No question whose answer could not be carried out.
    const ReadOnlyReason readOnly = s.access.reason(Collection::History);
    if (readOnly != ReadOnlyReason::Allowed) {
        tellReadOnly(f, readOnly);
        return;
    }
    if (!askHost(f, requestYesNo, translate(confirmClearHistoryKey, confirmClearHistoryDefault))) return;
    // The store is checked again by the change itself, since its state may differ after the
    // question. Only a read-only refusal can bring a message from succeeded; other failures end
    // here silently, without a re-read.
    if (!succeeded(f, clearHistory(s))) return;
    requestPanelReread(mainWindow);
    if (f.requestProc) askHost(f, requestMessageOk, translate(historyClearedKey, historyClearedDefault));
}

void requestPanelReread(HWND mainWindow) {
    // Posted, not sent: the call returns at once and the host takes the command from its message
    // queue later, outside this function.
    if (mainWindow) PostMessageW(mainWindow, hostCommandMessage, hostCommandRereadPanel, 0);
}
