// The viewer window in this process, with the real rich-edit control: loading,
// the modes, the status bar, saving through the clipboard with the own-write
// marker, and the range highlight.
#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "support/window_helpers.h"
#include "shared/file_name_id.h"
#include "shared/plugin_paths.h"
#include "shared/theme.h"
#include "shared/win_handles.h"
#include "wlx/clipboard_handover.h"
#include "wlx/editor.h"
#include "wlx/lister_state.h"
#include "wlx/lister_window.h"
#include "wlx/range_highlight.h"

namespace {
// Stands in for the file-system plug-in's background window and records the
// markers, and the announcements before a write with what the clipboard
// held when each arrived.
struct MarkerReceiver {
    static std::vector<std::pair<WPARAM, LPARAM>>& received() {
        static std::vector<std::pair<WPARAM, LPARAM>> markers;
        return markers;
    }
    static std::vector<std::wstring>& announcements() {
        static std::vector<std::wstring> heard;
        return heard;
    }
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == RegisterWindowMessageW(ownWriteMessageName)) {
            received().push_back({wParam, lParam});
            return 0;
        }
        if (message == RegisterWindowMessageW(ownWriteAheadMessageName)) {
            const wchar_t* what = wParam == ownWriteComing ? L"coming" : wParam == ownWriteFailed ? L"failed" : L"?";
            announcements().push_back(std::wstring(what) + L", clipboard " + clipboardText());
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    MarkerReceiver() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = proc;
        windowClass.lpszClassName = backgroundWindowClass;
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, backgroundWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        received().clear();
        announcements().clear();
    }
    ~MarkerReceiver() { DestroyWindow(window); }
    HWND window;
};

std::wstring windowText(HWND window) {
    std::vector<wchar_t> buffer(static_cast<size_t>(GetWindowTextLengthW(window)) + 1);
    GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
}

std::wstring statusPart(HWND statusBar, int part) {
    wchar_t text[256] = {};
    SendMessageW(statusBar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text));
    return text;
}

void pressKey(HWND editor, WPARAM key, bool ctrl) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageW(editor, WM_KEYDOWN, key, 1);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

void type(HWND editor, const std::wstring& text) {
    for (wchar_t c : text) SendMessageW(editor, WM_CHAR, c, 1);
}

class ListerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent = CreateWindowExW(0, L"STATIC", L"viewer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        if (container) closeListerWindow(container);
        DestroyWindow(parent);
    }
    // Opens a new file; a range file some other program left for the same
    // identifier in the shared temporary folder is removed first.
    ListerWindow& open(const std::wstring& name, const std::string& bytes, bool keepRangeFile = false) {
        if (!keepRangeFile) DeleteFileW(rangeFilePath(idFromFileName(name)).c_str());
        EXPECT_TRUE(dir.writeBytes(name, bytes));
        container = createListerWindow(parent, dir.file(name));
        EXPECT_NE(container, nullptr);
        record = listerWindowOf(container);
        EXPECT_NE(record, nullptr);
        EXPECT_NE(record->editor, nullptr);
        return *record;
    }
    TempFolder dir;
    HWND parent = nullptr;
    HWND container = nullptr;
    ListerWindow* record = nullptr;
};
}  // namespace

TEST_F(ListerWindowTest, LoadsInReadModeWithStatusTexts) {
    ListerWindow& w = open(L"Hello_5.scrap", "\xEF\xBB\xBFHello\r\nWorld");
    EXPECT_EQ(windowText(w.editor), L"Hello\r\nWorld");
    EXPECT_TRUE(GetWindowLongW(w.editor, GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(statusPart(w.statusBar, 0), L"UTF-8");
    EXPECT_EQ(statusPart(w.statusBar, 1), L"Ln 1, Col 1");
    EXPECT_EQ(statusPart(w.statusBar, 3), L"Read");
    EXPECT_EQ(statusPart(w.statusBar, 4), L"lev(a,b): 0 (0%)");
    EXPECT_FALSE(IsWindowVisible(w.preview));
}

TEST_F(ListerWindowTest, EditSaveHandsTheTextOverWithItsDistance) {
    MarkerReceiver receiver;
    ListerWindow& w = open(L"Note_41.scrap", "flaw");
    pressKey(w.editor, 'S', true);  // Ctrl+S in read mode does nothing
    EXPECT_FALSE(w.editMode);
    pressKey(w.editor, 'E', true);
    EXPECT_TRUE(w.editMode);
    EXPECT_FALSE(GetWindowLongW(w.editor, GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(statusPart(w.statusBar, 3), L"Edit");
    SendMessageW(w.editor, EM_SETSEL, 0, -1);
    type(w.editor, L"lawn");
    pump(400);  // the distance follows once typing pauses
    EXPECT_EQ(statusPart(w.statusBar, 4), L"lev(a,b): 2 (50%)");
    ASSERT_TRUE(putClipboardText(nullptr, L"before the save"));
    pressKey(w.editor, 'S', true);
    EXPECT_FALSE(w.editMode);
    EXPECT_EQ(clipboardText(), L"lawn");
    ASSERT_EQ(MarkerReceiver::received().size(), 1u);
    EXPECT_EQ(MarkerReceiver::received()[0].first, 41u);
    EXPECT_EQ(MarkerReceiver::received()[0].second, 2);
    EXPECT_EQ(MarkerReceiver::announcements(), std::vector<std::wstring>{L"coming, clipboard before the save"})
        << "announced once, before the write";
    EXPECT_EQ(w.baseline, L"lawn");
    // Without a change a save sends nothing.
    pressKey(w.editor, 'E', true);
    pressKey(w.editor, 'E', true);
    EXPECT_FALSE(w.editMode);
    EXPECT_EQ(MarkerReceiver::received().size(), 1u);
    EXPECT_EQ(MarkerReceiver::announcements().size(), 1u);
}

namespace {
BOOL WINAPI clipboardBusy(HWND) {
    return FALSE;
}
void WINAPI noWait(DWORD) {}
UINT beepsHeard = 0;
BOOL WINAPI countBeep(UINT) {
    ++beepsHeard;
    return TRUE;
}
}  // namespace

TEST_F(ListerWindowTest, ASaveThatCannotWriteWithdrawsItsAnnouncementAndSendsNoMarker) {
    MarkerReceiver receiver;
    ASSERT_TRUE(putClipboardText(nullptr, L"kept"));
    ListerWindow& w = open(L"Note_42.scrap", "flaw");
    pressKey(w.editor, 'E', true);
    type(w.editor, L"x");
    SaveCalls busy;
    busy.clipboard.open = clipboardBusy;
    busy.clipboard.wait = noWait;
    busy.messageBeep = countBeep;
    beepsHeard = 0;
    saveEdits(w, busy);
    EXPECT_EQ(beepsHeard, 1u);
    EXPECT_TRUE(w.editMode);
    EXPECT_TRUE(MarkerReceiver::received().empty());
    EXPECT_EQ(MarkerReceiver::announcements(),
              (std::vector<std::wstring>{L"coming, clipboard kept", L"failed, clipboard kept"}));
}

TEST_F(ListerWindowTest, EscapeInEditModeRestoresTheText) {
    ListerWindow& w = open(L"Note_8.scrap", "abc");
    pressKey(w.editor, 'E', true);
    SendMessageW(w.editor, EM_SETSEL, 3, 3);
    type(w.editor, L"d");
    EXPECT_EQ(windowText(w.editor), L"abcd");
    pressKey(w.editor, VK_ESCAPE, false);
    EXPECT_FALSE(w.editMode);
    EXPECT_EQ(windowText(w.editor), L"abc");
    EXPECT_EQ(statusPart(w.statusBar, 4), L"lev(a,b): 0 (0%)");
    EXPECT_TRUE(IsWindow(parent)) << "escape in edit mode must not close the viewer";
}

TEST_F(ListerWindowTest, RangeFileSelectsTheLastFragmentOnce) {
    const std::wstring rangeFile = rangeFilePath(4242);
    ASSERT_TRUE(writeFileBytes(rangeFile, "10,25"));
    // Two CR LF pairs in the first 10 units, three in the first 25.
    ListerWindow& w = open(L"Block_4242.scrap", "ab\r\ncd\r\nef\r\n0123456789abc", true);
    CHARRANGE selection{};
    SendMessageW(w.editor, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    EXPECT_EQ(selection.cpMin, 8);
    EXPECT_EQ(selection.cpMax, 22);
    EXPECT_FALSE(pathExists(rangeFile));
}

namespace {
// The colour at a point of a window, read through a memory bitmap.
COLORREF pixelOf(HWND window, int x, int y) {
    const WindowDc screen(window);
    UniqueMemoryDc memory(CreateCompatibleDC(screen.dc()));
    UniqueBitmap bitmap(CreateCompatibleBitmap(screen.dc(), 1, 1));
    const SelectedObject selected(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, 1, 1, screen.dc(), x, y, SRCCOPY);
    return GetPixel(memory.get(), 0, 0);
}

RECT rectIn(HWND child, HWND container) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, container, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The strip between the editor and the status bar, in the container's
// client area; empty when the status bar fills its room.
RECT statusGap(const ListerWindow& w, HWND container) {
    const RECT editor = rectIn(w.editor, container), status = rectIn(w.statusBar, container);
    return RECT{0, editor.bottom, editor.right, status.top};
}

// The gap's colour once the container has painted what is pending.
COLORREF gapColour(HWND container, const RECT& gap) {
    UpdateWindow(container);
    pump(100);
    return pixelOf(container, 10, gap.top);
}
}  // namespace

// The status bar may take less height than it is given; the strip it leaves
// shows the mode's background, not what was drawn there before.
TEST_F(ListerWindowTest, GapAboveTheStatusBarTakesTheModesBackground) {
    ListerWindow& w = open(L"Gap.scrap", "text");
    pump(100);
    const RECT gap = statusGap(w, container);
    if (IsRectEmpty(&gap)) GTEST_SKIP() << "the status bar fills its room here";
    {
        // Something else's pixels in the gap, as an earlier layout leaves them.
        const WindowDc dc(container);
        UniqueBrush magenta(CreateSolidBrush(RGB(255, 0, 255)));
        FillRect(dc.dc(), &gap, magenta.get());
    }
    ASSERT_EQ(pixelOf(container, 10, gap.top), RGB(255, 0, 255));
    pressKey(w.editor, 'E', true);
    EXPECT_EQ(gapColour(container, gap), listerTheme(listerSettingsPath(), true).Background);
}

// ListLoadNextW from edit mode returns to read mode: the strip the status
// bar leaves takes the dark colours again, as a change of mode paints it.
TEST_F(ListerWindowTest, NextFileFromEditModeRepaintsTheGapInReadColours) {
    ListerWindow& w = open(L"Gap.scrap", "text");
    pump(100);
    const RECT gap = statusGap(w, container);
    if (IsRectEmpty(&gap)) GTEST_SKIP() << "the status bar fills its room here";
    pressKey(w.editor, 'E', true);
    ASSERT_EQ(gapColour(container, gap), listerTheme(listerSettingsPath(), true).Background);
    ASSERT_TRUE(dir.writeBytes(L"Next.scrap", "next"));
    ASSERT_TRUE(loadNextIntoWindow(container, dir.file(L"Next.scrap")));
    EXPECT_FALSE(w.editMode);
    EXPECT_EQ(gapColour(container, gap), listerTheme(listerSettingsPath(), false).Background);
}

// The background window of a file manager instance whose thread does not
// answer must not hold the viewer: the marker is given up after a short
// wait, and the save goes on.
TEST(ListerHandOver, ABackgroundWindowThatDoesNotAnswerDoesNotHoldTheSave) {
    UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> answering{false};
    std::thread hung([&] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = backgroundWindowClass;
        RegisterClassW(&windowClass);
        HWND window = CreateWindowExW(0, backgroundWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                      nullptr);
        SetEvent(ready.get());
        WaitForSingleObject(release.get(), 20000);  // serves no messages meanwhile
        answering = true;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        DestroyWindow(window);
    });
    const bool started = WaitForSingleObject(ready.get(), 5000) == WAIT_OBJECT_0;
    const bool found = started && ownBackgroundWindow() != nullptr;
    if (found) notifyOwnClipboardWrite(7, 1);
    const bool returnedWhileHung = !answering;
    SetEvent(release.get());
    hung.join();
    ASSERT_TRUE(found) << "the background window of this process was not found";
    EXPECT_TRUE(returnedWhileHung) << "the marker waited for the hung window";
}
