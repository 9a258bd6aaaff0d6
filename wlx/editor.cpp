/*
 * Runs the viewer's text control: loading text, switching between read and edit mode, saving to
 * the clipboard and filling the status bar. Key presses enter through editorSubclassProc,
 * editorKeyAction decides what they mean, and handleEditorKey carries that out on the ListerWindow
 * record of the control's parent. The record's baseline is the text that edits are measured
 * against; saving and discarding both renew it and then return to read mode through setEditMode.
 */
#include "wlx/editor.h"

#include <commctrl.h>
#include <richedit.h>

#include <new>

#include "shared/editor_font.h"
#include "shared/file_name_id.h"
#include "shared/language.h"
#include "shared/text_box.h"
#include "wlx/clipboard_handover.h"
#include "wlx/edit_distance.h"
#include "wlx/editor_text.h"
#include "wlx/lister_state.h"
#include "wlx/status_text.h"

namespace {
// One procedure shared by all subclassed editors; while it is null, messages go to DefWindowProcW.
WNDPROC previousEditorProc = nullptr;

void applyEditorFont(HWND editor, const ThemeColors& colours) {
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_SIZE | CFM_FACE | CFM_COLOR;
    // In twips, a twentieth of a point: 220 is 11 points.
    format.yHeight = 220;
    format.crTextColor = colours.Foreground;
    const std::wstring& face = loadEditorFont(listerSettingsPath());
    // The count includes the terminator, so a longer face name is cut to 31 characters.
    lstrcpynW(format.szFaceName, face.empty() ? L"Consolas" : face.c_str(), 32);
    SendMessageW(editor, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
}

bool rootIsHostMainWindow(HWND window) {
    HWND root = GetAncestor(window, GA_ROOT);
    wchar_t className[32] = {};
    return root && GetClassNameW(root, className, 32) > 0 && lstrcmpW(className, L"TTOTAL_CMD") == 0;
}

void discardEdits(ListerWindow& record) {
    // The baseline becomes what the control gives back after the reload, so that the next save
    // compares two texts read the same way.
    record.baseline = showInEditor(record.editor, record.baseline, listerColours(true));
    setEditMode(record, false);
}
}  // namespace

std::wstring editorText(HWND editor) { return controlText(editor); }

ThemeColors listerColours(bool editMode) {
    return listerTheme(listerSettingsPath(), editMode);
}

void applyEditorColours(HWND editor, const ThemeColors& colours) { applyTextBoxColours(editor, colours); }

// Returns the text as read back from the control, which may differ from `stored` in its line
// breaks. Used as the baseline, it keeps an untouched text from counting as edited.
std::wstring showInEditor(HWND editor, const std::wstring& stored, const ThemeColors& colours) {
    applyEditorFont(editor, colours);
    SetWindowTextW(editor, textForEditor(stored).c_str());
    // The control may drop the character format with its text: set it again.
    applyEditorFont(editor, colours);
    applyEditorColours(editor, colours);
    return editorText(editor);
}

void setEditMode(ListerWindow& record, bool on) {
    record.editMode = on;
    if (record.editor) {
        SendMessageW(record.editor, EM_SETREADONLY, on ? FALSE : TRUE, 0);
        applyEditorColours(record.editor, listerColours(on));
        InvalidateRect(record.editor, nullptr, TRUE);
    }
    // Must follow the change of editMode, which selects between the fixed text and a computed
    // distance.
    updateDistanceText(record);
    if (record.editor) layoutAndRepaint(GetParent(record.editor), record);
}

const SaveCalls& realSaveCalls() {
    static const SaveCalls calls;
    return calls;
}

namespace {
// The save itself; false when the clipboard could not take the text.
bool handOverEdits(ListerWindow& record, const ClipboardCalls& clipboard) {
    std::wstring text = editorText(record.editor);
    // Nothing was edited: leave edit mode without touching the clipboard, and report success so
    // that no warning sounds.
    if (text == record.baseline) {
        setEditMode(record, false);
        return true;
    }
    announceOwnClipboardWrite();
    if (!putClipboardText(GetParent(record.editor), text, clipboard)) {
        withdrawOwnClipboardWrite();
        return false;
    }
    // The distance needs the old baseline, so this comes before the move below. From "abc" to
    // "abd" it is 1; against the renewed baseline it would be 0.
    notifyOwnClipboardWrite(idFromFileName(record.filePath), saveDistance(record.baseline, text));
    record.baseline = std::move(text);
    setEditMode(record, false);
    return true;
}
}  // namespace

// When the clipboard refuses the text, the baseline and edit mode stay as they were, so the user
// can try again; the beep is the only sign of failure. Running out of memory is reported the same
// way.
void saveEdits(ListerWindow& record, const SaveCalls& calls) {
    if (!record.editor) return;
    bool saved = false;
    try {
        saved = handOverEdits(record, calls.clipboard);
    } catch (const std::bad_alloc&) {
    }
    if (!saved) calls.messageBeep(MB_ICONWARNING);
}

void updateDistanceText(ListerWindow& record) {
    if (!record.editMode || !record.editor) {
        // Read mode shows a fixed text: the texts need not be read, let alone copied.
        record.distanceText = distanceStatusText(false, std::wstring(), std::wstring(), std::wstring());
        return;
    }
    record.distanceText = distanceStatusText(true, record.baseline, editorText(record.editor),
                                             translate(L"LstLevTooLarge", L"(large)"));
}

void updateStatusBar(ListerWindow& record) {
    if (!record.statusBar || !record.editor) return;
    DWORD selectionStart = 0;
    // The start is fetched through the pointer because the message's return value has only 16 bits
    // for it.
    SendMessageW(record.editor, EM_GETSEL, reinterpret_cast<WPARAM>(&selectionStart), 0);
    const LRESULT line = SendMessageW(record.editor, EM_LINEFROMCHAR, selectionStart, 0);
    const LRESULT lineStart = SendMessageW(record.editor, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    const LRESULT lineCount = SendMessageW(record.editor, EM_GETLINECOUNT, 0, 0);
    const std::wstring texts[5] = {
        encodingName(record.encoding),
        positionText(translate(L"LstPosition", L"Ln {l}, Col {c}"), line,
                     static_cast<long long>(selectionStart) - lineStart),
        countsText(translate(L"LstCounts", L"{c} chars, {l} lines"), GetWindowTextLengthW(record.editor), lineCount),
        record.editMode ? translate(L"LstModeEdit", L"Edit") : translate(L"LstModeRead", L"Read"),
        std::wstring(),
    };
    // Computed here only when still empty. After a change to the text, updateDistanceText must run
    // first, or the bar shows the old distance.
    if (record.distanceText.empty()) updateDistanceText(record);
    for (int part = 0; part < 5; ++part) {
        const std::wstring& text = part == 4 ? record.distanceText : texts[part];
        SendMessageW(record.statusBar, SB_SETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.c_str()));
    }
}

// Decides from its arguments alone. Escape is tested before the modifiers, so it acts with Ctrl or
// Alt held too. Ctrl together with Alt is no shortcut, because AltGr arrives as that pair and may
// be typing a character.
EditorKeyAction editorKeyAction(WPARAM key, KeyModifiers held, bool editMode, bool hostMainWindowIsRoot) {
    if (key == VK_ESCAPE) {
        if (editMode) return EditorKeyAction::Discard;
        return hostMainWindowIsRoot ? EditorKeyAction::PassOn : EditorKeyAction::CloseViewer;
    }
    const bool shortcut = held.ctrl && !held.alt;
    if (shortcut && key == 'E') return editMode ? EditorKeyAction::Save : EditorKeyAction::EnterEditMode;
    if (shortcut && key == 'S' && editMode) return EditorKeyAction::Save;
    return EditorKeyAction::PassOn;
}

void setEditorPreviousProc(WNDPROC proc) {
    // Only the first procedure is kept. Storing editorSubclassProc itself later on would make it
    // call itself without end.
    if (!previousEditorProc) previousEditorProc = proc;
}

namespace {
// Returns true when the key was consumed.
bool handleEditorKey(HWND editor, WPARAM key) {
    ListerWindow* record = listerWindowOf(GetParent(editor));
    if (!record) return false;
    KeyModifiers held;
    held.ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    held.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    // The root window's class matters only for Escape, so other keys skip the lookup and pass
    // false.
    switch (editorKeyAction(key, held, record->editMode, key == VK_ESCAPE && rootIsHostMainWindow(editor))) {
    case EditorKeyAction::EnterEditMode:
        setEditMode(*record, true);
        return true;
    case EditorKeyAction::Save:
        saveEdits(*record);
        return true;
    case EditorKeyAction::CloseViewer:
        // Posted, not sent: the window closes after this handler has returned, not while the
        // editor and its record are still in use here.
        PostMessageW(GetAncestor(editor, GA_ROOT), WM_CLOSE, 0, 0);
        return true;
    case EditorKeyAction::Discard:
        discardEdits(*record);
        return true;
    case EditorKeyAction::PassOn:
        break;
    }
    return false;
}
}  // namespace

LRESULT CALLBACK editorSubclassProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (message == WM_KEYDOWN && handleEditorKey(editor, wParam)) return 0;
    } catch (...) {
        // No exception may leave a window procedure, since the system is its caller; the key
        // counts as handled.
        return 0;
    }
    return previousEditorProc ? CallWindowProcW(previousEditorProc, editor, message, wParam, lParam)
                              : DefWindowProcW(editor, message, wParam, lParam);
}
