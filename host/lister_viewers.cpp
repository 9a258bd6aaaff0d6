/*
 * Creates, records, resizes and closes the parent windows a Lister plug-in lives in, and loads
 * that plug-in's module once. A caller makes a parent with createViewerParent, lets the plug-in
 * put its window inside and records both with addViewer; from then on viewerParentProc can find
 * the viewer by its parent handle. Sizes reach the plug-in's window through WM_SIZE, and closing
 * runs from closeViewer down to WM_NCDESTROY, which clears the parent handle. A path given to
 * setListerModulePath counts only before the first successful loadListerModule.
 */
#include "host/lister_viewers.h"

#include "shared/plugin_paths.h"

#include <algorithm>
#include <vector>

#include "host/crash_guard.h"
#include "host/host_window.h"

namespace {

constexpr wchar_t kViewerClass[] = L"TLister";
constexpr int kViewerWidth = 700;
constexpr int kViewerHeight = 500;
constexpr int kPanelLineHeight = 28;  // the main window's panel-path line stays visible above quick view

HMODULE listerModule = nullptr;
// Closed viewers keep their slot, so numbers stay valid. push_back may move the elements, so a
// Viewer pointer must not be kept across addViewer.
std::vector<Viewer> viewers;  // viewer n is viewers[n - 1]

// Finds nothing for a window that is not recorded yet, as during CreateWindowExW, so the message
// cases below must accept null.
Viewer* viewerOfParent(HWND parent) {
    for (Viewer& viewer : viewers) {
        if (viewer.parent == parent) return &viewer;
    }
    return nullptr;
}

LRESULT CALLBACK viewerParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (Viewer* viewer = viewerOfParent(window); viewer && viewer->plugin) {
            MoveWindow(viewer->plugin, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        }
        return 0;
    case WM_CLOSE:
        // The file manager closes its viewer: the plug-in's window first.
        if (Viewer* viewer = viewerOfParent(window)) {
            ++viewer->closeMessages;
            closeViewer(*viewer);
        } else {
            DestroyWindow(window);
        }
        return 0;
    case WM_NCDESTROY:
        // With the handle cleared, closeViewer does not destroy the window twice, and a later
        // window that gets the same handle value cannot match this viewer.
        if (Viewer* viewer = viewerOfParent(window)) viewer->parent = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool registerViewerClass() {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = viewerParentProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kViewerClass;
    // A class that already exists counts as registered; any other failure leaves the flag false,
    // so the next call tries again.
    registered = RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}

}  // namespace

namespace {
std::wstring listerModulePath;  // empty: beside the file-system plug-in
}  // namespace

bool setListerModulePath(const std::wstring& file) {
    if (listerModule) return false;
    listerModulePath = file;
    return true;
}

HMODULE loadListerModule(HMODULE beside, DWORD& error) {
    error = 0;
    if (listerModule) return listerModule;
    std::wstring file = listerModulePath;
    if (file.empty()) {
        wchar_t path[MAX_PATH + 1] = {};
        const DWORD length = GetModuleFileNameW(beside, path, MAX_PATH);
        // A length of MAX_PATH means the path was cut off. ERROR_BAD_PATHNAME keeps `error`
        // nonzero should Windows have set no code.
        if (length == 0 || length >= MAX_PATH) {
            error = GetLastError() ? GetLastError() : ERROR_BAD_PATHNAME;
            return nullptr;
        }
        file = folderOfModulePath(std::wstring(path, length)) + listerPluginFileName;
    }
    const std::wstring folder = folderOfModulePath(file);
    listerModule = LoadLibraryW(file.c_str());
    if (!listerModule) {
        error = GetLastError();
        return nullptr;
    }
    if (const auto setDefaults = reinterpret_cast<ListSetDefaultParamsFunction>(listerExport("ListSetDefaultParams"))) {
        ListDefaultParam defaults{};
        defaults.size = sizeof defaults;
        defaults.pluginInterfaceVersionLow = 12;
        defaults.pluginInterfaceVersionHi = 2;
        WideCharToMultiByte(CP_ACP, 0, (folder + L"lsplugin.ini").c_str(), -1, defaults.defaultIniName, MAX_PATH,
                            nullptr, nullptr);
        // WideCharToMultiByte may leave the buffer unterminated when the path does not fit, so the
        // last byte is set by hand.
        defaults.defaultIniName[MAX_PATH - 1] = '\0';
        CallScope scope("ListSetDefaultParams");
        setDefaults(&defaults);
    }
    return listerModule;
}

FARPROC listerExport(const char* name) { return listerModule ? GetProcAddress(listerModule, name) : nullptr; }

bool closeViewer(Viewer& viewer) {
    bool pluginWindowLeft = false;
    if (viewer.plugin) {
        if (const auto close = reinterpret_cast<ListCloseWindowFunction>(listerExport("ListCloseWindow"))) {
            CallScope scope("ListCloseWindow");
            close(viewer.plugin);
        }
        // Asked before the parent goes, because destroying the parent destroys its child windows
        // too and would hide one the plug-in left.
        pluginWindowLeft = IsWindow(viewer.plugin) != FALSE;
        viewer.plugin = nullptr;
    }
    if (viewer.parent) DestroyWindow(viewer.parent);  // its last message clears viewer.parent
    return pluginWindowLeft;
}

HWND createViewerParent(const std::wstring& file, bool quickView) {
    if (!registerViewerClass()) return nullptr;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (quickView) {
        RECT area{};
        GetClientRect(hostWindow(), &area);
        // With a client area 600 high the child starts at 28 and is 572 high; with one 20 high,
        // max gives 0 instead of -8.
        return CreateWindowExW(0, kViewerClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, kPanelLineHeight,
                               area.right, std::max<LONG>(area.bottom - kPanelLineHeight, 0), hostWindow(), nullptr,
                               instance, nullptr);
    }
    const std::wstring title = L"Lister - [" + file + L"]";
    const HWND parent = CreateWindowExW(0, kViewerClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 60, 60,
                                        kViewerWidth, kViewerHeight, nullptr, nullptr, instance, nullptr);
    if (parent) {
        ShowWindow(parent, SW_SHOW);
        UpdateWindow(parent);
    }
    return parent;
}

int addViewer(const Viewer& viewer) {
    viewers.push_back(viewer);
    return static_cast<int>(viewers.size());
}

Viewer* findViewer(int number) {
    return number >= 1 && static_cast<size_t>(number) <= viewers.size() ? &viewers[number - 1] : nullptr;
}

SIZE resizeViewerParent(const Viewer& viewer, int width, int height) {
    if (viewer.quickView) {
        SetWindowPos(viewer.parent, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        // Adjust by what the frame takes now, which holds whatever draws the frame.
        RECT outer{}, inner{};
        GetWindowRect(viewer.parent, &outer);
        GetClientRect(viewer.parent, &inner);
        // A client rectangle starts at 0,0, so inner.right is its width. With 700 outside and 684
        // inside the frame takes 16, and a wanted width of 400 sets 416.
        const int frameWidth = (outer.right - outer.left) - inner.right;
        const int frameHeight = (outer.bottom - outer.top) - inner.bottom;
        SetWindowPos(viewer.parent, nullptr, 0, 0, width + frameWidth, height + frameHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Read back, since Windows can hold a top-level window to a minimum or maximum size.
    RECT reached{};
    GetClientRect(viewer.parent, &reached);
    return SIZE{reached.right, reached.bottom};
}
