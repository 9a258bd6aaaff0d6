// Double Commander (built by scripts/real-host) as the host of the plug-ins:
// started in a configuration folder of its own that names the plug-ins of a
// PluginFolder, and driven with keys from the X side, as a user would.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "shared/win_handles.h"
#include "support/temp_folder.h"

// The time a step in the file manager may take before the test gives up:
// far above what it takes, so it runs out only on a fault.
constexpr unsigned long fileManagerLimitMs = 20000;

// The file in the local folder by which a test sees the panel ready.
extern const wchar_t readyMarker[];

class DoubleCommander {
public:
    // Starts Double Commander with the file-system plug-in and the Lister
    // plug-in (for ".scrap" files) of `plugins`, both panels on a local
    // folder of its own that holds `readyMarker`, and waits until the active
    // panel lists it. Records a test failure when it does not get that far.
    // `settings` adds elements of doublecmd.xml's root, `shortcuts` is the
    // text of its shortcuts.scf (none when empty).
    explicit DoubleCommander(const PluginFolder& plugins, const std::string& settings = "",
                             const std::string& shortcuts = "");
    // Closes it (Alt+X), and ends the process if it does not end by itself.
    ~DoubleCommander();
    DoubleCommander(const DoubleCommander&) = delete;
    DoubleCommander& operator=(const DoubleCommander&) = delete;

    bool started() const { return mainWindow_ != nullptr; }
    HWND mainWindow() const { return mainWindow_; }
    DWORD processId() const { return processId_; }
    // False once the process ended (it crashed or was closed).
    bool running() const;

    // Presses keys in xdotool's notation ("F5", "ctrl+shift+x", "Return")
    // in the window (a top-level window of any Wine program; the main window
    // when null), made the foreground window first. False when that failed.
    bool press(const std::string& keys, HWND window = nullptr) const;
    // Types the text into the focused control of the window.
    bool type(const std::string& text, HWND window = nullptr) const;
    // Makes the window the foreground window with the X keyboard focus.
    bool focus(HWND window = nullptr) const;
    // Runs a line of Double Commander's command line ("cd wfx://Tindral/").
    bool commandLine(const std::string& line) const;
    // Opens the drive's root in the active panel and waits until it lists
    // the menu folder.
    bool openDrive() const;
    // Enters the folder `name` of the active panel (found by quick search for
    // `typed`) and waits until the panel no longer lists it.
    bool enterFolder(const std::wstring& name, const std::string& typed) const;

    // The names of all files and folders in the active panel, read back
    // through Double Commander's "copy names to clipboard" command (the
    // panel's marks are cleared again afterwards). Empty on failure.
    std::vector<std::wstring> panelNames() const;
    // Waits until the active panel lists `name`; false after the limit.
    bool waitForName(const std::wstring& name, unsigned long timeoutMs = fileManagerLimitMs) const;
    // Waits until the active panel lists the entry with the identifier (its
    // name ends in "_<id>.scrap"); its name, or empty after the limit.
    std::wstring waitForEntryName(const std::wstring& id, unsigned long timeoutMs = fileManagerLimitMs) const;
    // Waits until the active panel no longer lists `name`.
    bool waitForNameGone(const std::wstring& name, unsigned long timeoutMs = fileManagerLimitMs) const;
    // Moves the panel's cursor onto `name` with the quick search for the
    // `typed` start of it; false when it did not land there (checked with
    // "copy names to clipboard").
    bool selectName(const std::wstring& name, const std::string& typed) const;

    // The configuration folder Double Commander keeps its files in.
    const TempFolder& configFolder() const { return config_; }
    // The local folder both panels start on.
    const TempFolder& localFolder() const { return local_; }

private:
    std::wstring waitForNameWhere(const std::function<bool(const std::wstring&)>& wanted, unsigned long timeoutMs) const;

    TempFolder config_;
    TempFolder local_;
    UniqueHandle process_;
    DWORD processId_ = 0;
    HWND mainWindow_ = nullptr;
};

// The file-system plug-in's folder of a running Double Commander as the
// panel shows it: "wfx://Tindral/" followed by the path inside the drive.
std::string driveUrl(const std::string& inside = "");

// A visible top-level window of the process whose title starts with
// `titleStart`, or null after timeoutMs.
HWND waitForTopWindow(DWORD processId, const std::wstring& titleStart, unsigned long timeoutMs = fileManagerLimitMs);

// The same for a window with exactly this title.
HWND waitForTopWindowTitled(DWORD processId, const std::wstring& title, unsigned long timeoutMs = fileManagerLimitMs);

// The text of the window and of all its descendants, one per line, each as
// "class<TAB>text": what a user sees of a window, read through Win32.
std::vector<std::wstring> windowTexts(HWND window);

// The visible top-level windows of the process.
std::vector<HWND> topWindows(DWORD processId);

// The texts of every visible top-level window of the process, for the
// message of a failed check.
std::string describeTopWindows(DWORD processId);

// Empties the clipboard, so that the next text on it is a new one.
bool emptyClipboard();
// Waits until the clipboard holds text; empty after timeoutMs.
std::wstring waitForClipboardText(unsigned long timeoutMs = fileManagerLimitMs);

// A history entry captured from a copy, as the store and the panel know it.
struct CapturedEntry {
    std::wstring id;    // its identifier, as in its file name
    std::wstring name;  // the active panel's name of it
};

// Copies the text (UTF-8) with xclip and waits until the history holds it
// and the active panel lists it; records a test failure and leaves the
// fields empty where that does not happen.
CapturedEntry captureFromX(const DoubleCommander& commander, const PluginFolder& plugins, const std::string& text);

// Opens the drive, captures the text as captureFromX does and puts the
// panel's cursor on its entry with a quick search for `typed`; the entry,
// or empty fields (and a test failure) where a step did not succeed.
CapturedEntry openDriveOnCapture(const DoubleCommander& commander, const PluginFolder& plugins, const std::string& text,
                                 const std::string& typed);

// Waits until the store's folder ("history", "sticky") holds an entry file
// with the text; its identifier, or empty after the limit.
std::wstring waitForStoredText(const PluginFolder& plugins, const std::wstring& text,
                               const std::wstring& folder = L"history");

// Waits until the file holds `part` somewhere; false after the limit.
bool waitForFileContaining(const std::wstring& path, const std::string& part,
                           unsigned long timeoutMs = fileManagerLimitMs);

// Waits until the file holds exactly these bytes; false after the limit.
bool waitForFileBytes(const std::wstring& path, const std::string& bytes, unsigned long timeoutMs = fileManagerLimitMs);
