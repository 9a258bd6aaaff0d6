/*
 * Builds and runs the viewer window: a container whose children are a rich-edit control, a status
 * bar and a picture preview. Creation prepares the process once, attaches a record to the
 * container's user data, makes the children, loads the entry and then lays everything out.
 * Notifications from the editor come back to the container's procedure, which refreshes the status
 * bar and delays the distance computation with a timer. The record must be attached before the
 * children are used and stays valid until the container's WM_NCDESTROY.
 */
#include "wlx/lister_window.h"

#include <commctrl.h>
#include <richedit.h>

#include <cstdio>
#include <memory>

#include "shared/language.h"
#include "shared/win_handles.h"
#include "wlx/editor.h"
#include "wlx/image_preview.h"
#include "wlx/lister_layout.h"
#include "wlx/lister_state.h"
#include "wlx/range_highlight.h"

namespace {
// The editor starts read-only, matching the record's initial editMode of false.
constexpr DWORD editorStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY;

struct ListerClasses {
    wchar_t container[96] = {};
    wchar_t preview[96] = {};
    bool containerRegistered = false;
    bool previewRegistered = false;
};

ListerClasses& classes() {
    static ListerClasses names;
    return names;
}

bool richEditLoaded = false;
bool commonControlsReady = false;
bool languageLoaded = false;

LRESULT CALLBACK containerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool registerClass(const wchar_t* name, WNDPROC procedure, HCURSOR cursor) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = listerModule();
    windowClass.hCursor = cursor;
    windowClass.lpszClassName = name;
    // A class that already exists under this name counts as registered, so that windows can still
    // be created from it.
    return RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Runs before each window is created; the flags let finished steps be skipped, while a failed
// library load or class registration is tried again for the next window.
void prepareProcess() {
    // Loading this library registers the RICHEDIT50W class that the editor is created from.
    if (!richEditLoaded) richEditLoaded = LoadLibraryW(L"Msftedit.dll") != nullptr;
    if (!commonControlsReady) {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        commonControlsReady = true;
    }
    if (!languageLoaded) {
        loadLanguage(listerDataFolder(), L"Tindral", listerSettingsPath(), KeptSections::ChosenOnly);
        languageLoaded = true;
    }
    ListerClasses& names = classes();
    if (!names.container[0]) {
        // The module's address in the name keeps two modules loaded in one process from sharing a
        // class and its window procedure.
        swprintf(names.container, 96, L"%ls_%p", L"TC_TindralLister_Container_v1", static_cast<void*>(listerModule()));
        swprintf(names.preview, 96, L"%ls_%p", L"TC_TindralLister_ImagePreview_v1", static_cast<void*>(listerModule()));
    }
    if (!names.containerRegistered) {
        names.containerRegistered = registerClass(names.container, containerWindowProc, LoadCursorW(nullptr, IDC_ARROW));
    }
    if (!names.previewRegistered) names.previewRegistered = registerClass(names.preview, previewWindowProc, nullptr);
}

HWND createChild(const wchar_t* className, DWORD style, int width, int height, HWND container) {
    return CreateWindowExW(0, className, L"", style, 0, 0, width, height, container, nullptr, listerModule(), nullptr);
}

// The container shows through only where its children leave a gap (the
// status bar may size itself below the room it was given): that gap gets the
// editor's background instead of whatever was drawn there before.
void eraseContainerGaps(HWND container, HDC dc, const ListerWindow& record) {
    for (HWND child : {record.editor, record.preview, record.statusBar}) {
        if (!child || !IsWindowVisible(child)) continue;
        RECT r{};
        GetWindowRect(child, &r);
        // A null source window means screen coordinates; the RECT is passed as its two corner
        // points.
        MapWindowPoints(nullptr, container, reinterpret_cast<POINT*>(&r), 2);
        // Takes the child's area out of the clip region, so that the fill below reaches just the
        // gaps.
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    RECT client{};
    GetClientRect(container, &client);
    UniqueBrush brush(CreateSolidBrush(listerColours(record.editMode).Background));
    if (brush) FillRect(dc, &client, brush.get());
}

void stopDistanceTimer(HWND container) {
    KillTimer(container, distanceTimer);
}

ListerWindow* attachedRecord(HWND container) {
    // Null until attachNewRecord has run, so messages sent while the container is being created
    // find no record.
    return reinterpret_cast<ListerWindow*>(GetWindowLongPtrW(container, GWLP_USERDATA));
}

// The container's record, owned by the window from here on.
ListerWindow& attachNewRecord(HWND container) {
    auto record = std::make_unique<ListerWindow>();
    SetWindowLongPtrW(container, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record.get()));
    return *record.release();
}

// The last message of the container: its children are gone, and so goes the
// record with everything it holds.
void freeRecord(HWND container) {
    // The local owner deletes the record on return, after the window's pointer has been cleared;
    // with no record attached it deletes nothing.
    std::unique_ptr<ListerWindow> record(attachedRecord(container));
    SetWindowLongPtrW(container, GWLP_USERDATA, 0);
}

LRESULT handleContainerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Handled before the record is looked up, since the record no longer exists afterwards.
    if (message == WM_NCDESTROY) {
        freeRecord(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    ListerWindow* record = attachedRecord(window);
    switch (message) {
    case WM_SIZE:
        layoutListerWindow(window, record);
        return 0;
    case WM_ERASEBKGND:
        if (!record) return DefWindowProcW(window, message, wParam, lParam);
        eraseContainerGaps(window, reinterpret_cast<HDC>(wParam), *record);
        return 1;
    case WM_SETFOCUS:
        // The container takes no input itself and passes the keyboard focus on to the editor.
        if (record && record->editor) SetFocus(record->editor);
        return 0;
    case WM_NOTIFY:
        if (record && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == EN_SELCHANGE) updateStatusBar(*record);
        return 0;
    case WM_COMMAND:
        if (record && HIWORD(wParam) == EN_CHANGE && reinterpret_cast<HWND>(lParam) == record->editor) {
            // Setting a running timer with the same id restarts it, so the distance is computed
            // after a pause in typing: changes at 0 and 100 ms lead to one computation at about
            // 250 ms.
            SetTimer(window, distanceTimer, 150, nullptr);
            updateStatusBar(*record);
        }
        return 0;
    case WM_TIMER:
        if (record && wParam == distanceTimer) {
            // A window timer repeats until it is killed; this one should run once for each burst
            // of changes.
            KillTimer(window, distanceTimer);
            updateDistanceText(*record);
            updateStatusBar(*record);
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK containerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return handleContainerMessage(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}
}  // namespace

ListerWindow* listerWindowOf(HWND container) {
    if (!container || !classes().container[0]) return nullptr;
    wchar_t className[96] = {};
    // The class name is compared first because the user data of a foreign window is not a
    // ListerWindow pointer.
    if (!GetClassNameW(container, className, 96) || lstrcmpW(className, classes().container) != 0) return nullptr;
    return attachedRecord(container);
}

HWND createListerWindow(HWND parent, const std::wstring& path) {
    prepareProcess();
    RECT client{};
    GetClientRect(parent, &client);
    // UniqueWindow holds the container until release() at the end, which covers an exception in
    // any step between.
    UniqueWindow container(CreateWindowExW(0, classes().container, L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                           client.bottom, parent, nullptr, listerModule(), nullptr));
    if (!container) return nullptr;
    ListerWindow& record = attachNewRecord(container.get());
    record.editor = createChild(L"RICHEDIT50W", editorStyle, client.right, client.bottom - statusBarHeight,
                                container.get());
    record.statusBar = createChild(STATUSCLASSNAMEW, WS_CHILD | WS_VISIBLE, 0, 0, container.get());
    // Created without WS_VISIBLE; layoutListerWindow shows it once there is a picture to show.
    record.preview = createChild(classes().preview, WS_CHILD, 0, 0, container.get());
    if (record.editor) {
        // SetWindowLongPtrW returns the control's own procedure, which editorSubclassProc needs
        // for the messages it passes on.
        setEditorPreviousProc(reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(record.editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editorSubclassProc))));
    }
    // Loading comes before the layout, which needs previewBitmap to decide whether the preview
    // takes up room.
    loadEntryIntoWindow(record, path);
    layoutListerWindow(container.get(), &record);
    if (record.editor) SetFocus(record.editor);
    return container.release();
}

bool loadNextIntoWindow(HWND container, const std::wstring& path) {
    ListerWindow* record = listerWindowOf(container);
    if (!record) return false;
    // A timer still pending from the previous entry's edits is dropped before its text is
    // replaced.
    stopDistanceTimer(container);
    loadEntryIntoWindow(*record, path);
    layoutAndRepaint(container, *record);  // the window may come from edit mode's colours
    return true;
}

void closeListerWindow(HWND container) {
    if (listerWindowOf(container)) stopDistanceTimer(container);
    DestroyWindow(container);
}

void loadEntryIntoWindow(ListerWindow& record, const std::wstring& path) {
    LocalTextFile file = readLocalTextFile(path);
    // An unreadable file still gives a usable window, with an empty text and UTF-8 as its
    // encoding.
    if (!file.ok) file.text.clear();
    record.filePath = path;
    record.encoding = file.ok ? file.encoding : TextEncoding::Utf8;
    record.distanceText.clear();
    // Set before the layout and status updates, which read the mode from the record.
    record.editMode = false;
    if (record.editor) {
        // Lets typing and pasting go up to 8,388,608 characters.
        SendMessageW(record.editor, EM_EXLIMITTEXT, 0, 0x800000);
        // A rich-edit control sends EN_CHANGE and EN_SELCHANGE only when its event mask asks for
        // them; the container's status updates and distance timer depend on both.
        SendMessageW(record.editor, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);
        record.baseline = showInEditor(record.editor, file.text, listerColours(false));
        SendMessageW(record.editor, EM_SETREADONLY, TRUE, 0);
        // The highlight gets the stored text, not the baseline, whose line breaks may differ.
        applyRangeHighlight(record, file.text);
    } else {
        // Without an editor there is no control to read back from, so the file's text itself
        // becomes the baseline.
        record.baseline = std::move(file.text);
    }
    loadPreviewImage(record);
    if (record.preview) InvalidateRect(record.preview, nullptr, FALSE);
    updateStatusBar(record);
}

void layoutListerWindow(HWND container, ListerWindow* record) {
    if (!record) return;
    RECT client{};
    GetClientRect(container, &client);
    // Edit mode hides the picture and gives its room to the editor.
    const bool previewShown = record->previewBitmap && !record->editMode;
    const ListerLayout layout = computeListerLayout(client.right, client.bottom, previewShown);
    auto place = [](HWND window, const RECT& r) {
        // MoveWindow takes a width and a height, while the layout's RECTs hold edges.
        if (window) MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    };
    place(record->editor, layout.editor);
    if (record->preview) {
        // A hidden preview has an empty rectangle in the layout, so it is hidden without being
        // moved and gets its place again when next shown.
        if (layout.previewShown) place(record->preview, layout.preview);
        ShowWindow(record->preview, layout.previewShown ? SW_SHOW : SW_HIDE);
    }
    place(record->statusBar, layout.statusBar);
    if (record->statusBar) {
        std::array<int, 5> edges = statusPartEdges(client.right);
        // The part edges are absolute pixels, so they are set again at each layout to follow the
        // new width.
        SendMessageW(record->statusBar, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    }
    updateStatusBar(*record);
}

void layoutAndRepaint(HWND container, ListerWindow& record) {
    layoutListerWindow(container, &record);
    // The erase flag leads to WM_ERASEBKGND, where eraseContainerGaps paints with the current
    // mode's background.
    InvalidateRect(container, nullptr, TRUE);
}

void unregisterListerClasses() {
    ListerClasses& names = classes();
    // The flags limit this to classes that were registered; after a process that created no viewer
    // window, nothing is done.
    if (names.previewRegistered) UnregisterClassW(names.preview, listerModule());
    if (names.containerRegistered) UnregisterClassW(names.container, listerModule());
}
