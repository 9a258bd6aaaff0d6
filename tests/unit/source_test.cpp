// Source detection: the clipboard owner's program and the picture exclusion list.
#include "wfx/capture/source.h"

#include "plugin_folder_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Both slash kinds count as separators and the last of either wins: for C:\mixed/dir\a.exe that is
// the backslash before a.exe. A path ending in a separator gives an empty name; one without a
// separator comes back whole.
TEST(FileNameOfPath, CutsAfterLastSeparator) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\Tools\\Grab.exe", L"Grab.exe"},
        {L"/usr/bin/xclip", L"xclip"},
        {L"C:\\mixed/dir\\a.exe", L"a.exe"},
        {L"plain.exe", L"plain.exe"},
        {L"C:\\folder\\", L""},
        {L"", L""},
    };
    for (auto [path, expected] : cases) EXPECT_EQ(fileNameOfPath(path), expected);
}

TEST(SourceListed, ItemsNamesAndCase) {
    struct Case {
        const wchar_t* list;
        const wchar_t* source;
        bool listed;
    };
    const Case cases[] = {
        {L"mspaint.exe, C:\\Tools\\Grab.exe", L"MSPAINT.EXE", true},
        {L"mspaint.exe, C:\\Tools\\Grab.exe", L"grab.exe", true},
        {L"mspaint.exe, C:\\Tools\\Grab.exe", L"Tools", false},
        {L"mspaint.exe, C:\\Tools\\Grab.exe", L"paint.exe", false},
        {L" , , x.exe", L"x.exe", true},
        {L" , , x.exe", L" ", false},
        {L"\tsnip.exe\t,other.exe", L"snip.exe", true},
        {L"a.exe;b.exe", L"b.exe", false},  // commas separate, a semicolon does not
        {L"a.exe;b.exe", L"a.exe;b.exe", true},
        {L"C:/Apps/Shot.exe", L"shot.exe", true},
        {L"C:\\Apps\\", L"Apps", false},
        {L"", L"x.exe", false},
        {L"x.exe", L"", false},
        {L",,,", L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sourceListed(c.list, c.source), c.listed)
            << "list '" << std::string(c.list, c.list + wcslen(c.list)) << "' source '"
            << std::string(c.source, c.source + wcslen(c.source)) << "'";
    }
}

class ImageSourceExcludedTest : public PluginFolderFixture {};

TEST_F(ImageSourceExcludedTest, ReadsTheSettingAndItsLengthLimit) {
    EXPECT_FALSE(imageSourceExcluded(L"mspaint.exe"));  // no setting: nothing excluded
    writeSettings(L"[image_capture]\nExclude=mspaint.exe, C:\\Tools\\Grab.exe\n");
    EXPECT_TRUE(imageSourceExcluded(L"MSPAINT.EXE"));
    EXPECT_TRUE(imageSourceExcluded(L"grab.exe"));
    EXPECT_FALSE(imageSourceExcluded(L"notepad.exe"));
    EXPECT_FALSE(imageSourceExcluded(L""));

    // Only the first 1023 characters of the value count.
    const std::wstring padding(1014, L'p');  // 1014 + ",last.exe" = 1023
    writeSettings(L"[image_capture]\nExclude=" + padding + L",last.exe\n");
    EXPECT_TRUE(imageSourceExcluded(L"last.exe"));
    // One more p makes the value 1015 + 9 = 1024 characters, so the last e falls off and the item
    // becomes last.ex.
    writeSettings(L"[image_capture]\nExclude=" + padding + L"p,last.exe\n");
    EXPECT_FALSE(imageSourceExcluded(L"last.exe"));
    EXPECT_TRUE(imageSourceExcluded(L"last.ex"));  // the cut leaves this much of the item
}

// Owns the clipboard with a window of this process, or with none.
void takeClipboard(HWND owner) {
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(OpenClipboard(owner));
    // EmptyClipboard makes the window given to OpenClipboard the owner, so opening alone is not
    // enough. With a null window the clipboard ends up without an owner.
    EmptyClipboard();
    CloseClipboard();
}

TEST(ClipboardOwner, IsThisProgramWhenOneOfItsWindowsOwnsTheClipboard) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    takeClipboard(window);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Ask while the window still exists, because the owner is found through it.
    const std::wstring path = clipboardOwnerPath();
    EXPECT_EQ(_wcsicmp(path.c_str(), self), 0);
    // The expected name is that of the test executable, so renaming the build target breaks this
    // line.
    EXPECT_EQ(_wcsicmp(clipboardOwnerName().c_str(), L"unit_source_test.exe"), 0);
    DestroyWindow(window);
}

TEST(ClipboardOwner, EmptyWithoutOwnerWindow) {
    takeClipboard(nullptr);
    EXPECT_EQ(clipboardOwnerPath(), L"");
    EXPECT_EQ(clipboardOwnerName(), L"");
}

}  // namespace
