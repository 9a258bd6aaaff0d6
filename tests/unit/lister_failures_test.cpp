// The viewer window when things go wrong around it: memory that runs out
// while a window is built or an edit is saved, a parent window destroyed
// without ListCloseWindow, a clipboard that stays busy. The program counts
// the blocks of the C++ heap it holds, and can make large requests fail.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "shared/export_guard.h"
#include "wlx/editor.h"
#include "wlx/lister_window.h"

namespace {
std::atomic<long long> liveBlocks{0};
std::atomic<size_t> failingSize{SIZE_MAX};  // requests of at least this many bytes fail
}  // namespace

void* operator new(size_t size) {
    if (size >= failingSize.load()) throw std::bad_alloc();
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    ++liveBlocks;
    return block;
}

void operator delete(void* block) noexcept {
    if (!block) return;
    --liveBlocks;
    std::free(block);
}

void operator delete(void* block, size_t) noexcept {
    operator delete(block);
}

namespace {
// Requests of `bytes` or more fail while it lives.
class AllocationLimit {
public:
    explicit AllocationLimit(size_t bytes) { failingSize = bytes; }
    ~AllocationLimit() { failingSize = SIZE_MAX; }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};

// The warning beeps a save gave.
std::vector<UINT>& beeps() {
    static std::vector<UINT> heard;
    return heard;
}
BOOL WINAPI recordBeep(UINT type) {
    beeps().push_back(type);
    return TRUE;
}
BOOL WINAPI clipboardAlwaysBusy(HWND) { return FALSE; }
void WINAPI noWait(DWORD) {}

size_t childWindowCount(HWND parent) {
    size_t count = 0;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++count;
    return count;
}

class ListerFailuresTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent = CreateWindowExW(0, L"STATIC", L"viewer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        ASSERT_TRUE(dir.writeBytes(L"Note.scrap", "\xEF\xBB\xBFsome text\r\nand more"));
        // Loads what the viewer keeps for the whole process (classes,
        // language, font), so that the counts below see only one window.
        closeListerWindow(createListerWindow(parent, dir.file(L"Note.scrap")));
        ASSERT_EQ(childWindowCount(parent), 0u);
    }
    void TearDown() override {
        if (IsWindow(parent)) DestroyWindow(parent);
    }
    TempFolder dir;
    HWND parent = nullptr;
};
}  // namespace

// The file manager may destroy its viewer window without ListCloseWindow:
// the record and what it holds go with the plug-in's window all the same.
TEST_F(ListerFailuresTest, RecordIsFreedWhenTheParentIsDestroyedWithoutClose) {
    const std::wstring path = dir.file(L"Note.scrap");
    const long long before = liveBlocks;
    const bool created = createListerWindow(parent, path) != nullptr;
    const long long whileOpen = liveBlocks;
    DestroyWindow(parent);
    const long long after = liveBlocks;
    ASSERT_TRUE(created);
    EXPECT_GT(whileOpen, before);
    EXPECT_EQ(after, before) << "blocks left behind by a viewer window that is gone";
}

// ListCloseWindow keeps working beside it: the record is freed once.
TEST_F(ListerFailuresTest, CloseFreesTheRecordOnceAndLeavesNoWindow) {
    const std::wstring path = dir.file(L"Note.scrap");
    const long long before = liveBlocks;
    HWND container = createListerWindow(parent, path);
    const bool created = container != nullptr;
    closeListerWindow(container);
    const long long after = liveBlocks;
    ASSERT_TRUE(created);
    EXPECT_FALSE(IsWindow(container));
    EXPECT_EQ(childWindowCount(parent), 0u);
    EXPECT_EQ(after, before);
}

// Memory runs out while the file is read into a window that already exists:
// the load export returns null, and the half-built window is gone from the
// file manager's viewer, record and all.
TEST_F(ListerFailuresTest, LoadThatFailsAfterTheWindowWasMadeLeavesNothingBehind) {
    ASSERT_TRUE(dir.writeBytes(L"Large.scrap", std::string(200 * 1024, 'x')));
    const std::wstring path = dir.file(L"Large.scrap");
    const long long before = liveBlocks;
    HWND result;
    {
        const AllocationLimit limit(100 * 1024);
        result = guarded<HWND>(nullptr, [&] { return createListerWindow(parent, path); });
    }
    const long long after = liveBlocks;
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(childWindowCount(parent), 0u);
    EXPECT_EQ(after, before);
}

// A save that cannot be done, because the clipboard stays busy or memory
// runs out reading the edited text, beeps and keeps the edit.
TEST_F(ListerFailuresTest, SaveThatFailsBeepsAndKeepsEditing) {
    std::string lines = "\xEF\xBB\xBF";
    for (int i = 0; i < 100; ++i) lines += "a line of some length to fill the editor\r\n";
    ASSERT_TRUE(dir.writeBytes(L"Long_7.scrap", lines));
    struct Case {
        const char* name;
        bool busyClipboard;
        size_t allocationLimit;
    } const cases[] = {
        {"busy clipboard", true, SIZE_MAX},
        {"out of memory", false, 4096},  // the text is about 8,400 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND container = createListerWindow(parent, dir.file(L"Long_7.scrap"));
        ListerWindow* record = listerWindowOf(container);
        ASSERT_NE(record, nullptr);
        setEditMode(*record, true);
        SendMessageW(record->editor, EM_SETSEL, 0, 0);
        SendMessageW(record->editor, WM_CHAR, L'X', 1);
        const std::wstring edited = editorText(record->editor);
        SaveCalls calls;
        calls.messageBeep = recordBeep;
        calls.clipboard.wait = noWait;
        if (c.busyClipboard) calls.clipboard.open = clipboardAlwaysBusy;
        beeps().clear();
        bool threw = false;
        {
            const AllocationLimit limit(c.allocationLimit);
            try {
                saveEdits(*record, calls);
            } catch (...) {
                threw = true;
            }
        }
        EXPECT_FALSE(threw);
        EXPECT_EQ(beeps(), std::vector<UINT>{MB_ICONWARNING});
        EXPECT_TRUE(record->editMode);
        EXPECT_EQ(editorText(record->editor), edited);
        EXPECT_NE(record->baseline, edited);
        closeListerWindow(container);
    }
}
