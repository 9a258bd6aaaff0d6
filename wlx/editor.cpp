#include "wlx/editor.h"

#include <commctrl.h>
#include <richedit.h>

#include <vector>

#include "shared/editor_font.h"
#include "shared/file_name_id.h"
#include "shared/language.h"
#include "wlx/clipboard_handover.h"
#include "wlx/edit_distance.h"
#include "wlx/lister_state.h"
#include "wlx/status_text.h"

namespace {
WNDPROC previousEditorProc = nullptr;

std::wstring editorText(HWND editor) {
    const int length = GetWindowTextLengthW(editor);
    if (length <= 0) return std::wstring();
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(editor, buffer.data(), length + 1);
    return std::wstring(buffer.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
}

void applyEditorFont(HWND editor, const ThemeColors& colours) {
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_SIZE | CFM_FACE | CFM_COLOR;
    format.yHeight = 220;
    format.crTextColor = colours.Foreground;
    const std::wstring& face = loadEditorFont(listerSettingsPath());
    lstrcpynW(format.szFaceName, face.empty() ? L"Consolas" : face.c_str(), 32);
    SendMessageW(editor, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
}

bool rootIsHostMainWindow(HWND window) {
    HWND root = GetAncestor(window, GA_ROOT);
    wchar_t className[32] = {};
    return root && GetClassNameW(root, className, 32) > 0 && lstrcmpW(className, L"TTOTAL_CMD") == 0;
}

void discardEdits(ListerWindow& record) {
    setEditorText(record.editor, record.baseline, listerColours(true));
    setEditMode(record, false);
}
}  // namespace

ThemeColors listerColours(bool editMode) {
    return listerTheme(listerSettingsPath(), editMode);
}

void applyEditorColours(HWND editor, const ThemeColors& colours) {
    SendMessageW(editor, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(colours.Background));
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_COLOR;
    format.crTextColor = colours.Foreground;
    SendMessageW(editor, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
}

void setEditorText(HWND editor, const std::wstring& text, const ThemeColors& colours) {
    applyEditorFont(editor, colours);
    SetWindowTextW(editor, text.c_str());
    // The control may drop the character format with its text: set it again.
    applyEditorFont(editor, colours);
    applyEditorColours(editor, colours);
}

void setEditMode(ListerWindow& record, bool on) {
    record.editMode = on;
    if (record.editor) {
        SendMessageW(record.editor, EM_SETREADONLY, on ? FALSE : TRUE, 0);
        applyEditorColours(record.editor, listerColours(on));
        InvalidateRect(record.editor, nullptr, TRUE);
    }
    updateDistanceText(record);
    if (record.editor) {
        HWND container = GetParent(record.editor);
        layoutListerWindow(container, &record);
        InvalidateRect(container, nullptr, TRUE);  // gaps between the children take the new colours
    }
}

void saveEdits(ListerWindow& record) {
    if (!record.editor) return;
    const std::wstring text = editorText(record.editor);
    if (text == record.baseline) {
        setEditMode(record, false);
        return;
    }
    if (!putClipboardText(GetParent(record.editor), text)) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    notifyOwnClipboardWrite(idFromFileName(record.filePath), saveDistance(record.baseline, text));
    record.baseline = text;
    setEditMode(record, false);
}

void updateDistanceText(ListerWindow& record) {
    const std::wstring current = record.editMode && record.editor ? editorText(record.editor) : record.baseline;
    record.distanceText =
        distanceStatusText(record.editMode, record.baseline, current, translate(L"LstLevTooLarge", L"(large)"));
}

void updateStatusBar(ListerWindow& record) {
    if (!record.statusBar || !record.editor) return;
    DWORD selectionStart = 0;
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
    if (record.distanceText.empty()) updateDistanceText(record);
    for (int part = 0; part < 5; ++part) {
        const std::wstring& text = part == 4 ? record.distanceText : texts[part];
        SendMessageW(record.statusBar, SB_SETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.c_str()));
    }
}

EditorKeyAction editorKeyAction(WPARAM key, bool ctrl, bool editMode, bool hostMainWindowIsRoot) {
    if (key == VK_ESCAPE) {
        if (editMode) return EditorKeyAction::Discard;
        return hostMainWindowIsRoot ? EditorKeyAction::PassOn : EditorKeyAction::CloseViewer;
    }
    if (ctrl && key == 'E') return editMode ? EditorKeyAction::Save : EditorKeyAction::EnterEditMode;
    if (ctrl && key == 'S' && editMode) return EditorKeyAction::Save;
    return EditorKeyAction::PassOn;
}

void setEditorPreviousProc(WNDPROC proc) {
    if (!previousEditorProc) previousEditorProc = proc;
}

namespace {
// Returns true when the key was consumed.
bool handleEditorKey(HWND editor, WPARAM key) {
    ListerWindow* record = listerWindowOf(GetParent(editor));
    if (!record) return false;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (editorKeyAction(key, ctrl, record->editMode, key == VK_ESCAPE && rootIsHostMainWindow(editor))) {
    case EditorKeyAction::EnterEditMode:
        setEditMode(*record, true);
        return true;
    case EditorKeyAction::Save:
        saveEdits(*record);
        return true;
    case EditorKeyAction::CloseViewer:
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
        return 0;
    }
    return previousEditorProc ? CallWindowProcW(previousEditorProc, editor, message, wParam, lParam)
                              : DefWindowProcW(editor, message, wParam, lParam);
}
