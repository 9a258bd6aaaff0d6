/*
 * Runs a window with a real edit control on a thread of its own, so that a test can send keys to
 * it and see what arrived. The constructor starts run() and waits for ready_, which is set once
 * the controls are set up. The edit control is subclassed: editProc notes key-downs and key-ups in
 * a locked log and passes them on, while the test's thread polls the log and the text. The
 * destructor posts WM_CLOSE, which ends the message loop, and joins the thread.
 */
#include "target_window.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "host_session.h"
#include "wfx/shell/paste_keys.h"
#include "temp_folder.h"

namespace {

constexpr wchar_t targetClass[] = L"TindralTestTarget";

// The keys an edit control received so far; its window procedure writes them.
struct KeyLog {
    std::mutex lock;
    std::vector<std::string> lines;
};

KeyLog& keyLogOf(HWND edit) {
    return *reinterpret_cast<KeyLog*>(GetPropW(edit, L"TindralKeyLog"));
}

LRESULT CALLBACK editProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    const char* kind = nullptr;
    switch (message) {
    case WM_KEYDOWN: kind = "down"; break;
    case WM_KEYUP: kind = "up"; break;
    case WM_SYSKEYDOWN: kind = "sysdown"; break;
    case WM_SYSKEYUP: kind = "sysup"; break;
    default: break;
    }
    if (kind) {
        char line[32];
        // wParam is the virtual-key code: Ctrl (0x11) going down gives "down 0x11". Auto-repeat of
        // a held key adds further "down" lines.
        std::snprintf(line, sizeof line, "%s 0x%02X", kind, static_cast<unsigned>(wParam));
        KeyLog& log = keyLogOf(edit);
        std::lock_guard<std::mutex> guard(log.lock);
        log.lines.push_back(line);
    }
    // The edit control's own procedure must still see the message, or no text would be typed.
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(edit, L"TindralEditProc"));
    return CallWindowProcW(original, edit, message, wParam, lParam);
}

LRESULT CALLBACK targetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            auto* armed = reinterpret_cast<std::atomic<WORD>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            // exchange(0) takes the key and disarms in one step, so only one activation presses
            // it. The pointer is still null when the window is activated during its creation,
            // before run() stores it.
            if (const WORD key = armed ? armed->exchange(0) : 0) sendKey(key, false);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SIZE:
        // The first WM_SIZE can come while the window is being created, before there is a child to
        // resize.
        if (HWND edit = GetWindow(window, GW_CHILD)) MoveWindow(edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        if (HWND edit = GetWindow(window, GW_CHILD)) SetFocus(edit);
        return 0;
    case WM_DESTROY:
        // Makes GetMessageW return 0, which ends the loop in run() and lets the destructor's join
        // return.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

std::string xdotoolQuoted(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot be escaped inside single quotes, so the string is closed, \' added and
    // a new one opened: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

void sendKey(WORD key, bool up) {
    INPUT input = keyEvent(key, up);
    SendInput(1, &input, sizeof input);
}

// thread_ is declared last in the class, so title_, ready_ and keyOnActivation_ exist before run()
// starts to use them.
TargetWindow::TargetWindow(const std::wstring& title)
    : title_(title), ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), thread_([this] { run(); }) {
    WaitForSingleObject(ready_, 10000);
}

TargetWindow::~TargetWindow() {
    // Only the thread that created a window can destroy it, so the request is posted to that
    // thread's loop.
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    if (thread_.joinable()) thread_.join();
    CloseHandle(ready_);
}

void TargetWindow::run() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = targetProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    windowClass.lpszClassName = targetClass;
    // For a second TargetWindow in the same process this fails, and the class registered by the
    // first one is used.
    RegisterClassW(&windowClass);
    KeyLog log;
    window_ = CreateWindowExW(0, targetClass, title_.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 300, 500, 200,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&keyOnActivation_));
        edit_ = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 500, 200,
                                window_, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    if (edit_) {
        // The log has to be attached before the procedure is swapped, because editProc
        // dereferences it on a key message. SetWindowLongPtrW returns the former procedure, which
        // is kept as a property for editProc to call.
        SetPropW(edit_, L"TindralKeyLog", &log);
        SetPropW(edit_, L"TindralEditProc",
                 reinterpret_cast<HANDLE>(SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc))));
        SetForegroundWindow(window_);
        SetFocus(edit_);
    }
    // Set also when a window could not be created, so the constructor does not sit out its 10
    // seconds.
    SetEvent(ready_);
    MSG message;
    while (window_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    window_ = nullptr;
    edit_ = nullptr;
}

std::wstring TargetWindow::text() const {
    if (!edit_) return L"<no edit control>";
    wchar_t buffer[4096] = {};
    // The call blocks until the window's thread handles the message in its loop. At most 4095
    // characters are returned.
    SendMessageW(edit_, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

bool TargetWindow::waitForText(const std::wstring& expected, unsigned long timeoutMs) const {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (text() != expected) {
        if (GetTickCount64() >= end) return false;
        Sleep(20);
    }
    return true;
}

std::vector<std::string> TargetWindow::keys() const {
    if (!edit_) return {};
    KeyLog& log = keyLogOf(edit_);
    std::lock_guard<std::mutex> guard(log.lock);
    return log.lines;
}

bool TargetWindow::waitForLastKeys(const std::vector<std::string>& expected, unsigned long timeoutMs) const {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        const std::vector<std::string> received = keys();
        // The size check keeps end() minus the count inside the vector. Expected "up 0x56", "up
        // 0x11" matches the tail of "down 0x11", "down 0x56", "up 0x56", "up 0x11"; an empty list
        // matches at once.
        if (received.size() >= expected.size() &&
            std::equal(expected.begin(), expected.end(), received.end() - static_cast<std::ptrdiff_t>(expected.size())))
            return true;
        if (GetTickCount64() >= end) return false;
        Sleep(20);
    }
}

bool TargetWindow::takeXFocus() const {
    // The search takes a pattern; ^ and $ keep it from matching windows whose title merely
    // contains this one.
    const std::string search = "xdotool search --name " + xdotoolQuoted("^" + toUtf8(title_) + "$");
    const LinuxCommandResult focused =
        runLinuxCommand("id=$(" + search + " | head -n 1) && [ -n \"$id\" ] && xdotool windowfocus --sync \"$id\"", "",
                        15);
    return focused.exitCode == 0;
}
