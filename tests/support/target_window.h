// A program in front with a real edit control, as the window a user types in
// when the popup hotkey is pressed: the test process itself is that other
// program. The window lives on a thread of its own with its own message
// loop, and its edit control notes every key it receives.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Sends one key-down or key-up through SendInput, as the user's keyboard
// would.
void sendKey(WORD key, bool up);

class TargetWindow {
public:
    // A visible top-level window with this title (unique per test) holding
    // a multi-line edit control that has the focus.
    explicit TargetWindow(const std::wstring& title);
    ~TargetWindow();
    TargetWindow(const TargetWindow&) = delete;
    TargetWindow& operator=(const TargetWindow&) = delete;

    HWND window() const { return window_; }
    HWND edit() const { return edit_; }
    const std::wstring& title() const { return title_; }
    // The edit control's text.
    std::wstring text() const;
    // Waits until the text equals `expected`; false after timeoutMs.
    bool waitForText(const std::wstring& expected, unsigned long timeoutMs) const;
    // The keys the edit control received, one a line: "down 0x11", "up 0x56"
    // (WM_SYSKEY* as "sysdown", "sysup").
    std::vector<std::string> keys() const;
    // Waits until the last keys received are `expected`; false after
    // timeoutMs. A text arrives with its key-down, before the key-ups that
    // follow it.
    bool waitForLastKeys(const std::vector<std::string>& expected, unsigned long timeoutMs) const;
    // The next time the window is activated, it presses `key` (a key-down
    // through SendInput, as the user pressing it) before anything else can
    // run; the key stays down.
    void pressOnNextActivation(WORD key) { keyOnActivation_ = key; }
    // Gives the window the X keyboard focus with xdotool (as a user clicking
    // it would), so that keys typed on the X side reach Wine. False when
    // xdotool failed.
    bool takeXFocus() const;

private:
    void run();

    std::wstring title_;
    HWND window_ = nullptr;
    HWND edit_ = nullptr;
    HANDLE ready_ = nullptr;
    std::atomic<WORD> keyOnActivation_{0};
    std::thread thread_;
};
