// F3 on an entry in Double Commander: TindralLister inside the file
// manager's own viewer, and an edit saved there.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "realhost/double_commander.h"
#include "support/host_session.h"
#include "support/store_files.h"
#include "support/window_helpers.h"

namespace {

// The first descendant of `parent` whose window class starts with
// `className` (compared without case), or null.
HWND findDescendant(HWND parent, const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        HWND found = nullptr;
    } search{className};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM context) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(context);
            wchar_t name[128] = {};
            GetClassNameW(window, name, 128);
            if (_wcsnicmp(name, wanted.className, wcslen(wanted.className)) != 0) return TRUE;
            wanted.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A part of a status bar of another process: the text is fetched into
// memory of that process, as the control writes only there.
std::wstring statusBarPart(HWND statusBar, int part) {
    DWORD processId = 0;
    GetWindowThreadProcessId(statusBar, &processId);
    UniqueHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ, FALSE, processId));
    if (!process) return L"<not opened>";
    constexpr size_t capacity = 256;
    void* remote = VirtualAllocEx(process.get(), nullptr, capacity * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE);
    if (!remote) return L"<no memory>";
    wchar_t text[capacity] = {};
    const LRESULT length = SendMessageW(statusBar, SB_GETTEXTLENGTHW, part, 0);
    if (LOWORD(length) < capacity) {
        SendMessageW(statusBar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(remote));
        ReadProcessMemory(process.get(), remote, text, sizeof text - sizeof(wchar_t), nullptr);
    }
    VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
    return text;
}

std::wstring windowText(HWND window) {
    wchar_t text[1024] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

bool waitForStatusPart(HWND statusBar, int part, const std::wstring& expected) {
    const ULONGLONG end = GetTickCount64() + fileManagerLimitMs;
    while (statusBarPart(statusBar, part) != expected) {
        if (GetTickCount64() >= end) return false;
        Sleep(50);
    }
    return true;
}

// Waits until the history index's line of the entry holds `part`; that
// line (or the last one seen) in the end.
std::string waitForIndexLine(const PluginFolder& plugins, const std::wstring& id, const std::string& part) {
    const std::string start = "{\"id\":" + toUtf8(id) + ",";
    const ULONGLONG end = GetTickCount64() + fileManagerLimitMs;
    std::string line;
    for (;;) {
        const std::string index = plugins.readBytes(L"Tindral_history.json").value_or("");
        const size_t at = index.find(start);
        line = at == std::string::npos ? "" : index.substr(at, index.find('\n', at) - at);
        if (line.find(part) != std::string::npos || GetTickCount64() >= end) return line;
        Sleep(50);
    }
}

// Clicks the middle of the window, as a user putting the caret there.
bool click(HWND window) {
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return false;
    const std::string command = "xdotool mousemove " + std::to_string((rect.left + rect.right) / 2) + " " +
                                std::to_string((rect.top + rect.bottom) / 2) + " click 1";
    return runLinuxCommand(command).exitCode == 0;
}

TEST(ListerInDoubleCommander, F3ShowsTheEntryInTheViewerAndASavedEditGoesToTheClipboard) {
    PluginFolder plugins;
    DoubleCommander commander(plugins);
    const auto [id, name] = openDriveOnCapture(commander, plugins, "View me in the lister", "View me");
    ASSERT_FALSE(name.empty());
    ASSERT_TRUE(commander.press("F3"));

    // The viewer is a top-level window of Double Commander of its own,
    // titled with the local copy of the entry; the Lister's window lives
    // inside it.
    HWND viewer = nullptr;
    HWND container = nullptr;
    const ULONGLONG end = GetTickCount64() + fileManagerLimitMs;
    while (!container && GetTickCount64() < end) {
        for (HWND window : topWindows(commander.processId())) {
            if (window == commander.mainWindow()) continue;
            if ((container = findDescendant(window, L"TC_TindralLister_Container_v1"))) viewer = window;
        }
        Sleep(50);
    }
    ASSERT_NE(container, nullptr) << describeTopWindows(commander.processId());
    EXPECT_EQ(GetParent(container), viewer) << "the Lister's window is a child of the viewer's";
    const std::wstring viewerTitle = windowText(viewer);
    EXPECT_EQ(viewerTitle.substr(viewerTitle.size() - std::min(viewerTitle.size(), name.size())), name);
    const HWND editor = findDescendant(container, L"RICHEDIT50W");
    const HWND statusBar = findDescendant(container, STATUSCLASSNAMEW);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(statusBar, nullptr);
    EXPECT_EQ(windowText(editor), L"View me in the lister");
    EXPECT_TRUE(waitForStatusPart(statusBar, 3, L"Read")) << toUtf8(statusBarPart(statusBar, 3));

    // Edit mode, a word typed at the end, saved.
    ASSERT_TRUE(commander.focus(viewer));
    ASSERT_TRUE(click(editor));
    ASSERT_TRUE(commander.press("ctrl+e", viewer));
    ASSERT_TRUE(waitForStatusPart(statusBar, 3, L"Edit")) << toUtf8(statusBarPart(statusBar, 3));
    ASSERT_TRUE(commander.press("ctrl+End", viewer));
    ASSERT_TRUE(commander.type(" again", viewer));
    ASSERT_TRUE(emptyClipboard());
    ASSERT_TRUE(commander.press("ctrl+s", viewer));
    EXPECT_EQ(waitForClipboardText(), L"View me in the lister again");
    EXPECT_TRUE(waitForStatusPart(statusBar, 3, L"Read"));

    // The plug-in took the save as its own: the entry is marked edited with
    // its distance, and the edited text was not captured as a new entry.
    const std::string entryLine = waitForIndexLine(plugins, id, "\"edited\":1");
    EXPECT_NE(entryLine.find("\"edited\":1"), std::string::npos) << entryLine;
    EXPECT_NE(entryLine.find("\"dist\":6"), std::string::npos) << entryLine;
    for (const std::wstring& file : plugins.list(L"history")) {
        EXPECT_NE(plugins.readBytes(L"history\\" + file), utf16EntryFile(L"View me in the lister again")) << toUtf8(file);
    }
    EXPECT_TRUE(commander.running());
}

}  // namespace
