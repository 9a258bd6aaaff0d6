// The icons of the panel: which icon an object of the drive asks for, the
// order of the fallbacks, the three caches that load every icon once
// (failures included) and never let go of one, and which program paths the
// shell is asked about at all.
#include "shared/language.h"
#include "support/scoped_fake.h"
#include "unit/plugin_folder_fixture.h"
#include "wfx/frame/icons.h"
#include "wfx/frame/program_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

namespace {

// Tests which icon an object of the drive gets, with the icon, drive and file calls replaced by
// fakes that answer from one shared FakeShell and log every question. iconPlanFor turns a path
// into a plan, and iconFor works through that plan with the caches behind loadIconFile, sourceIcon
// and fallbackIcon. Those caches outlive a test, so they are emptied before and after it. Handles
// here are made-up numbers that serve for comparison; the last test uses the real calls.
HICON fakeIcon(uintptr_t n) { return reinterpret_cast<HICON>(0x10000 + n); }

// The icon files and programs the fake calls find, and every path asked;
// the drives and the files and folders on them, and every look at them.
struct FakeShell {
    // Keyed by full path and compared exactly, letter case included, like the other maps keyed by
    // path.
    std::map<std::wstring, HICON> files;
    std::map<std::wstring, HICON> programs;
    // Questions in the order they came, prefixed with "file " or "program ", so that a test can
    // check both their number and their order.
    std::vector<std::wstring> asked;
    // Keyed by upper-case letter. Unless a test adds more, C: is the one drive there is.
    std::map<wchar_t, UINT> drives{{L'C', DRIVE_FIXED}};
    std::map<std::wstring, DWORD> attributes;
    // Kept apart from the icon questions, so that a test can tell a path refused unseen from one
    // refused after a look at the disk.
    std::vector<std::wstring> looked;
};
FakeShell& fakeShell() {
    // The fakes are plain functions without state of their own, so they share this one object;
    // SetUp replaces its contents for each test.
    static FakeShell shell;
    return shell;
}

HICON fakeIconFromFile(const wchar_t* path) {
    // Logged before the lookup, so that questions without an answer are counted too.
    fakeShell().asked.push_back(std::wstring(L"file ") + path);
    auto it = fakeShell().files.find(path);
    return it == fakeShell().files.end() ? nullptr : it->second;
}

HICON fakeProgramIcon(const wchar_t* path) {
    fakeShell().asked.push_back(std::wstring(L"program ") + path);
    auto it = fakeShell().programs.find(path);
    return it == fakeShell().programs.end() ? nullptr : it->second;
}

UINT fakeDriveType(const wchar_t* root) {
    fakeShell().looked.push_back(std::wstring(L"drive ") + root);
    auto it = fakeShell().drives.find(static_cast<wchar_t>(towupper(root[0])));
    return it == fakeShell().drives.end() ? DRIVE_NO_ROOT_DIR : it->second;
}

DWORD fakeFileAttributes(const wchar_t* path) {
    fakeShell().looked.push_back(std::wstring(L"attributes ") + path);
    auto it = fakeShell().attributes.find(path);
    return it == fakeShell().attributes.end() ? INVALID_FILE_ATTRIBUTES : it->second;
}

// Puts a file on the fake drives, with the folders it is in.
void putFile(const std::wstring& path, DWORD attributes = FILE_ATTRIBUTE_ARCHIVE) {
    fakeShell().attributes[path] = attributes;
    // Walks up the path one backslash at a time and stops at the one of the drive root. For
    // C:\Tools\a.exe the backslash at 8 adds C:\Tools, and the next, at 2, ends the loop.
    for (size_t end = path.rfind(L'\\'); end != std::wstring::npos && end > 2; end = path.rfind(L'\\', end - 1)) {
        // emplace leaves a folder that already has attributes as it is, so adding another file
        // does not undo a special folder set up earlier.
        fakeShell().attributes.emplace(path.substr(0, end), FILE_ATTRIBUTE_DIRECTORY);
    }
}

// A program on the fake drives; the shell gives it this icon (none: null).
void installProgram(const std::wstring& path, HICON icon) {
    putFile(path);
    // Without an icon the file still exists on the fake drive; it is the shell that then has
    // nothing to give.
    if (icon) fakeShell().programs[path] = icon;
}

bool askedShell(const std::wstring& path) {
    const auto& asked = fakeShell().asked;
    return std::find(asked.begin(), asked.end(), L"program " + path) != asked.end();
}

class PanelIcons : public PluginFolderFixture {
protected:
    void SetUp() override {
        PluginFolderFixture::SetUp();
        // The caches belong to the process, not to the test: without this, icons and failures from
        // an earlier test would answer here.
        forgetIconsForTesting();
        fakeShell() = FakeShell{};
        fakes_.emplace(iconCalls(), IconCalls{fakeIconFromFile, fakeProgramIcon, fakeDriveType, fakeFileAttributes});
    }
    void TearDown() override {
        // The fakes end first and the caches are emptied after them, so that no made-up handle is
        // left for a later test.
        fakes_.reset();
        forgetIconsForTesting();
        PluginFolderFixture::TearDown();
    }
    std::wstring iconFilePath(const std::wstring& name) { return folder() + L"icons\\" + name + L".ico"; }
    void provideIconFile(const std::wstring& name, HICON icon) { fakeShell().files[iconFilePath(name)] = icon; }

    // Optional, so that the fakes can be put in place in SetUp and ended at a chosen moment, also
    // in the middle of a test.
    std::optional<ScopedCalls<IconCalls>> fakes_;
};

// ------------------------------------------------------------ what is asked

class IconPlans : public PanelIcons {
protected:
    void SetUp() override {
        PanelIcons::SetUp();
        // The records are chosen for the pairing: Work holds a pinned entry and a screenshot, Home
        // just an entry, Travel just a screenshot, and screenshot 6 has no category. Only Work may
        // therefore count as linked.
        HistoryEntry copied;
        copied.id = 1;
        copied.text = L"Hello";
        copied.sourcePath = L"C:\\Tools\\editor.exe";
        s.history.push_back(copied);
        StickyEntry work;
        work.id = 3;
        work.text = L"Meeting";
        work.category = L"Work";
        work.sourcePath = L"C:\\Office\\winword.exe";
        StickyEntry home = work;
        home.id = 4;
        home.category = L"Home";
        s.sticky = {work, home};
        ScreenshotEntry pinned;
        pinned.id = 5;
        pinned.source = L"mspaint.exe";
        pinned.sourcePath = L"C:\\Windows\\mspaint.exe";
        pinned.category = L"Work";
        ScreenshotEntry loose = pinned;
        loose.id = 6;
        loose.category = L"";
        ScreenshotEntry alone = pinned;
        alone.id = 8;
        alone.category = L"Travel";
        s.screenshots = {pinned, loose, alone};
        TextBlock block;
        block.id = 7;
        block.name = L"Letter";
        s.textbaustein = {block};
        s.categories = {L"Work", L"Home", L"Travel"};
    }
    EntryStore s;
};

TEST_F(IconPlans, RowsAndFixedFoldersByTheirNameWhereverTheyAre) {
    // Adds a translated name for the resume row. Both this name and the English one must be
    // recognised, as the cases below expect.
    languageTable().sections[L"deu"][L"RowResume"] = L"! Lookout fortsetzen";
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"\\! menu", L"menu"},
        {L"\\! menu\\! StickyScraps", L"sticky"},
        {L"\\! Paths", L"path"},
        {L"\\! menu\\! Text blocks", L"textbaustein"},
        {L"\\! Clear history", L"clear"},
        {L"\\! menu\\! Pause Lookout", L"pause"},
        {L"\\! Resume Lookout", L"resume"},
        {L"\\! menu\\! Lookout fortsetzen", L"resume"},
        {L"\\! menu\\! Comments", L"comments"},
        {L"\\! Screenshots\\", L"screenshots"},
        {L"\\! StickyScraps\\! Paths", L"path"},
    };
    for (const auto& [name, icon] : cases) {
        const IconPlan plan = iconPlanFor(s, name);
        // Has to stop the test on null, because the next line builds a string from the pointer.
        ASSERT_NE(plan.iconFile, nullptr) << toUtf8(name);
        EXPECT_EQ(std::wstring(plan.iconFile), icon) << toUtf8(name);
    }
    EXPECT_EQ(iconPlanFor(s, L"\\! menu\\! text blocks").iconFile, nullptr) << "names compare exactly";
}

TEST_F(IconPlans, EntriesAskForTheirProgramAndLinkedOnesForTheLinkedIconFirst) {
    // An entry names no icon file of its own; its plan carries the program path and whether the
    // linked icon comes first. The source path is filled in for linked entries as well, as the
    // next step to fall back to.
    const struct {
        const wchar_t* name;
        bool linked;
        const wchar_t* sourcePath;
    } cases[] = {
        {L"\\Hello_1.scrap", false, L"C:\\Tools\\editor.exe"},
        {L"\\! Paths\\Hello_1.scrap", false, L"C:\\Tools\\editor.exe"},
        {L"\\! StickyScraps\\Work\\Meeting_3.scrap", true, L"C:\\Office\\winword.exe"},
        {L"\\! StickyScraps\\Home\\Meeting_4.scrap", false, L"C:\\Office\\winword.exe"},
        {L"\\! StickyScraps\\Work\\mspaint_5.bmp", true, L"C:\\Windows\\mspaint.exe"},
        {L"\\! Screenshots\\mspaint_6.bmp", false, L"C:\\Windows\\mspaint.exe"},
        {L"\\! StickyScraps\\Travel\\mspaint_8.bmp", false, L"C:\\Windows\\mspaint.exe"},
        // Text blocks, the drafts folder, category folders and unknown names: nothing.
        {L"\\! Text blocks\\Draft\\Letter_7.scrap", false, L""},
        {L"\\! Text blocks\\Draft", false, L""},
        {L"\\! StickyScraps\\Work", false, L""},
        {L"\\Unknown.txt", false, L""},
    };
    for (const auto& c : cases) {
        const IconPlan plan = iconPlanFor(s, c.name);
        EXPECT_EQ(plan.iconFile, nullptr) << toUtf8(c.name);
        EXPECT_EQ(plan.linked, c.linked) << toUtf8(c.name);
        EXPECT_EQ(plan.sourcePath, c.sourcePath) << toUtf8(c.name);
    }
}

TEST_F(IconPlans, ThePairingFollowsTheStore) {
    const std::wstring entry = L"\\! StickyScraps\\Work\\Meeting_3.scrap";
    // Index 0 is screenshot 5, the partner of entry 3. The plan must change with the store, so the
    // pairing may not be remembered from an earlier question.
    s.screenshots[0].category = L"";  // the screenshot leaves 'Work'
    EXPECT_FALSE(iconPlanFor(s, entry).linked);
    s.screenshots[0].category = L"Work";
    EXPECT_TRUE(iconPlanFor(s, entry).linked);
    // Leaves entry 4 and screenshot 8 both with an empty category. Comparing the names alone would
    // make them a pair.
    s.sticky[1].category = L"";
    s.screenshots[2].category = L"";
    EXPECT_FALSE(iconPlanFor(s, L"\\! Screenshots\\mspaint_8.bmp").linked)
        << "an unpinned screenshot and a pinned entry without category do not belong together";
}

// ------------------------------------------------------- fallbacks, caches

TEST_F(PanelIcons, EachStepFallsBackToTheNext) {
    // No icon file of its own, linked, and with a program path: the kind of plan that goes through
    // the whole chain of fallbacks.
    const IconPlan linkedEntry{nullptr, true, L"C:\\Apps\\app.exe"};
    writeSettings(L"[Settings]\nFallbackSourceIcon=C:\\Icons\\mine.ico\n");
    // Each case takes away the best source that was left, so the expected icon moves on by one
    // step: linked, program, configured, alien_fallback, none.
    const struct {
        const char* what;
        bool linked, program, configured, alien;
        HICON expected;
    } cases[] = {
        {"all there: the linked icon", true, true, true, true, fakeIcon(1)},
        {"no linked icon file: the program's icon", false, true, true, true, fakeIcon(2)},
        {"program gone: the configured fallback", false, false, true, true, fakeIcon(3)},
        {"configured one missing: alien_fallback", false, false, false, true, fakeIcon(4)},
        {"nothing at all: the host's default", false, false, false, false, nullptr},
    };
    for (const auto& c : cases) {
        // Needed in each round, because the caches would otherwise repeat the answers of the first
        // case, where everything was there.
        forgetIconsForTesting();
        fakeShell() = FakeShell{};
        if (c.linked) provideIconFile(L"linked", fakeIcon(1));
        if (c.program) installProgram(L"C:\\Apps\\app.exe", fakeIcon(2));
        if (c.configured) fakeShell().files[L"C:\\Icons\\mine.ico"] = fakeIcon(3);
        if (c.alien) provideIconFile(L"alien_fallback", fakeIcon(4));
        EXPECT_EQ(iconFor(linkedEntry), c.expected) << c.what;
    }
}

TEST_F(PanelIcons, RowsShowTheirOwnIconOrTheHostsDefault) {
    // The fallback is available on purpose: the null for the "resume" row is then a choice, not a
    // missing file.
    provideIconFile(L"alien_fallback", fakeIcon(4));
    provideIconFile(L"pause", fakeIcon(5));
    EXPECT_EQ(iconFor(IconPlan{L"pause", false, L""}), fakeIcon(5));
    EXPECT_EQ(iconFor(IconPlan{L"resume", false, L""}), nullptr) << "a row never shows the fallback icon";
    EXPECT_EQ(iconFor(IconPlan{}), fakeIcon(4)) << "an object without an icon of its own shows the fallback";
}

TEST_F(PanelIcons, EveryIconFileAndProgramIsAskedOnceAndFailuresAreRemembered) {
    provideIconFile(L"menu", fakeIcon(1));
    installProgram(L"C:\\A\\a.exe", fakeIcon(2));
    // The file exists but the shell has no icon for it, so the path passes the checks on disk and
    // the failure to be remembered comes from the shell itself.
    installProgram(L"C:\\Gone\\b.exe", nullptr);
    // The first round fills the caches; the later two must give the same answers although the fake
    // files have changed in the meantime.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(loadIconFile(L"menu"), fakeIcon(1));
        EXPECT_EQ(loadIconFile(L"clear"), nullptr);
        EXPECT_EQ(sourceIcon(L"C:\\A\\a.exe"), fakeIcon(2));
        EXPECT_EQ(sourceIcon(L"C:\\Gone\\b.exe"), nullptr);
        // Files that change after the first question change nothing.
        fakeShell().files.clear();
        provideIconFile(L"clear", fakeIcon(3));
        fakeShell().programs[L"C:\\Gone\\b.exe"] = fakeIcon(3);
    }
    // Four questions for three rounds of four calls: one for each name, successes and failures
    // alike.
    const std::vector<std::wstring> asked = {L"file " + iconFilePath(L"menu"), L"file " + iconFilePath(L"clear"),
                                             L"program C:\\A\\a.exe", L"program C:\\Gone\\b.exe"};
    EXPECT_EQ(fakeShell().asked, asked);
}

TEST_F(PanelIcons, TheFallbackIsChosenOnceFromTheCleanedSetting) {
    // Leading blanks and the tab, and the comment with the space before it, must be gone before
    // the path is asked for.
    writeSettings(L"[Settings]\nFallbackSourceIcon= \t C:\\Icons\\mine.ico ; our own\n");
    fakeShell().files[L"C:\\Icons\\mine.ico"] = fakeIcon(7);
    EXPECT_EQ(fallbackIcon(), fakeIcon(7));
    writeSettings(L"[Settings]\nFallbackSourceIcon=C:\\Icons\\other.ico\n");
    fakeShell().files[L"C:\\Icons\\other.ico"] = fakeIcon(8);
    EXPECT_EQ(fallbackIcon(), fakeIcon(7)) << "a later change of the setting has no effect";
    EXPECT_EQ(fakeShell().asked, std::vector<std::wstring>{L"file C:\\Icons\\mine.ico"});

    forgetIconsForTesting();
    // Emptying the caches does not touch the log of the fake shell, so it is cleared separately.
    fakeShell().asked.clear();
    const std::wstring longPath = L"C:\\" + std::wstring(300, L'x') + L".ico";
    writeSettings(L"[Settings]\nFallbackSourceIcon=" + longPath + L"\n");
    EXPECT_EQ(fallbackIcon(), nullptr);
    const std::vector<std::wstring> asked = {L"file " + longPath.substr(0, 259), L"file " + iconFilePath(L"alien_fallback")};
    EXPECT_EQ(fakeShell().asked, asked) << "the setting's first 259 characters, then alien_fallback";
    provideIconFile(L"alien_fallback", fakeIcon(9));
    EXPECT_EQ(fallbackIcon(), nullptr) << "a missing fallback is remembered too";
}

// ------------------------------------------------ what reaches the shell

// The shell connects to the server of a network path, and sends the user's
// credentials, while the host's panel waits: only an existing program on a
// local drive is asked for its icon. A path refused for its shape is not even
// looked at on disk.
TEST_F(PanelIcons, OnlyExistingProgramsOnLocalDrivesReachTheShell) {
    fakeShell().drives = {
        {L'C', DRIVE_FIXED}, {L'D', DRIVE_REMOVABLE}, {L'E', DRIVE_CDROM}, {L'U', DRIVE_UNKNOWN}, {L'Z', DRIVE_REMOTE}};
    const std::wstring longFolder = L"C:\\" + std::wstring(246, L'l');
    // The folder has 3 + 246 = 249 characters and the name with its backslash adds 10, which makes
    // 259, the longest path accepted. One more letter gives 260 and is refused.
    const std::wstring longest = longFolder + L"\\ppppp.exe";  // 259 characters
    const std::wstring tooLong = longFolder + L"\\pppppp.exe";
    const std::vector<std::wstring> programs = {
        L"C:\\Tools\\editor.exe", L"C:\\Tools\\Setup.EXE", L"c:\\tools\\lower.exe", L"D:\\Portable\\tool.exe",
        L"E:\\setup.exe",         L"U:\\odd.exe",         L"Z:\\Share\\remote.exe", L"C:\\Tools\\nul.exe",
        L"C:\\Tools\\readme.txt", L"C:\\Tools\\editor.lnk", L"C:\\Tools\\editor.exe.lnk", longest,
        tooLong};
    // Gives the paths to be refused an icon too, so that a null for one of them comes from the
    // check and not from a fake shell that knows nothing.
    for (const std::wstring& program : programs) installProgram(program, fakeIcon(1));
    putFile(L"C:\\Tools\\folder.exe", FILE_ATTRIBUTE_DIRECTORY);
    fakeShell().programs[L"C:\\Tools\\folder.exe"] = fakeIcon(1);
    installProgram(L"C:\\Junction\\tool.exe", fakeIcon(1));
    // Set after installProgram, which has just entered the folder as an ordinary one. The file
    // itself looks normal; it is the folder above it that gives the path away.
    fakeShell().attributes[L"C:\\Junction"] = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    installProgram(L"C:\\Tools\\linked.exe", fakeIcon(1));
    fakeShell().attributes[L"C:\\Tools\\linked.exe"] = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT;
    installProgram(L"C:\\Cloud\\synced.exe", fakeIcon(1));
    // The file is listed on the local drive, but reading it may fetch its contents from elsewhere,
    // which is why the attribute alone is enough to refuse it.
    fakeShell().attributes[L"C:\\Cloud\\synced.exe"] = FILE_ATTRIBUTE_ARCHIVE | fileAttributeRecallOnDataAccess;
    installProgram(L"C:\\Cloud\\offline.exe", fakeIcon(1));
    fakeShell().attributes[L"C:\\Cloud\\offline.exe"] = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_OFFLINE;
    installProgram(L"C:\\Cloud\\onopen.exe", fakeIcon(1));
    fakeShell().attributes[L"C:\\Cloud\\onopen.exe"] = FILE_ATTRIBUTE_ARCHIVE | fileAttributeRecallOnOpen;

    // The two refusals differ in how far a path gets: by shape it is turned down from its text
    // alone, on disk only after the drive or the attributes have been looked at.
    enum Outcome { shell, refusedOnDisk, refusedByShape };
    const struct {
        std::wstring path;
        Outcome outcome;
    } cases[] = {
        {L"C:\\Tools\\editor.exe", shell},
        {L"C:\\Tools\\Setup.EXE", shell},
        {L"c:\\tools\\lower.exe", shell},
        {L"D:\\Portable\\tool.exe", shell},
        {L"E:\\setup.exe", shell},
        {longest, shell},
        // On disk, but not a local program.
        {L"Z:\\Share\\remote.exe", refusedOnDisk},  // a mapped network drive
        {L"Y:\\Tools\\editor.exe", refusedOnDisk},  // no such drive
        {L"U:\\odd.exe", refusedOnDisk},
        {L"C:\\Tools\\missing.exe", refusedOnDisk},
        {L"C:\\Tools\\folder.exe", refusedOnDisk},
        {L"C:\\Junction\\tool.exe", refusedOnDisk},  // the folder may lead to a server
        {L"C:\\Tools\\linked.exe", refusedOnDisk},
        {L"C:\\Cloud\\synced.exe", refusedOnDisk},  // a placeholder fetched from the cloud
        {L"C:\\Cloud\\offline.exe", refusedOnDisk},
        {L"C:\\Cloud\\onopen.exe", refusedOnDisk},
        // Network, device and relative paths, other kinds of file.
        {L"\\\\server\\share\\editor.exe", refusedByShape},
        {L"\\\\?\\UNC\\server\\share\\editor.exe", refusedByShape},
        {L"\\\\?\\C:\\Tools\\editor.exe", refusedByShape},
        {L"\\\\.\\C:\\Tools\\editor.exe", refusedByShape},
        {L"\\??\\C:\\Tools\\editor.exe", refusedByShape},
        {L"\\\\host@8080\\DavWWWRoot\\editor.exe", refusedByShape},
        {L"//server/share/editor.exe", refusedByShape},
        {L"C:/Tools/editor.exe", refusedByShape},
        {L"C:Tools\\editor.exe", refusedByShape},
        {L"\\Tools\\editor.exe", refusedByShape},
        {L"Tools\\editor.exe", refusedByShape},
        {L"editor.exe", refusedByShape},
        {L"C:\\Tools\\..\\Tools\\editor.exe", refusedByShape},
        {L"C:\\Tools\\editor.exe:hidden.exe", refusedByShape},
        {L"C:\\Tools\\nul.exe", refusedByShape},
        {L"C:\\Tools\\readme.txt", refusedByShape},
        {L"C:\\Tools\\editor.lnk", refusedByShape},
        {L"C:\\Tools\\editor.exe.lnk", refusedByShape},
        {tooLong, refusedByShape},
        {L"", refusedByShape},
    };
    // Guards the arithmetic above; with a different length, the two paths would no longer lie on
    // either side of the limit.
    ASSERT_EQ(longest.size(), 259u);
    for (const auto& c : cases) {
        // Both logs start empty for each path, so that what is checked belongs to this call alone.
        fakeShell().asked.clear();
        fakeShell().looked.clear();
        const HICON icon = sourceIcon(c.path);
        EXPECT_EQ(icon, c.outcome == shell ? fakeIcon(1) : nullptr) << toUtf8(c.path);
        // A null icon alone would not do: the shell might have been asked and had no answer, and
        // for a network path the question itself is what must not happen.
        EXPECT_EQ(askedShell(c.path), c.outcome == shell) << toUtf8(c.path);
        if (c.outcome == refusedByShape) {
            EXPECT_EQ(fakeShell().looked, std::vector<std::wstring>{}) << toUtf8(c.path);
        } else {
            EXPECT_NE(fakeShell().looked, std::vector<std::wstring>{}) << toUtf8(c.path);
        }
    }
}

// Icons are window-system objects with a quota per process that the host
// shares: an index that names thousands of programs must not use it up.
TEST_F(PanelIcons, BeyondTheRememberedProgramsNewOnesGetTheFallbackUnasked) {
    provideIconFile(L"alien_fallback", fakeIcon(9));
    // Loads the fallback before the logs are cleared, so that its own file question does not show
    // up in the final check for none.
    ASSERT_EQ(fallbackIcon(), fakeIcon(9));
    auto program = [](size_t n) { return L"C:\\Apps\\p" + std::to_wstring(n) + L".exe"; };
    // Runs one past the limit, to cover the late program as well.
    for (size_t n = 0; n <= maxSourceIconPaths; ++n) {
        if (n % 2 == 0) installProgram(program(n), fakeIcon(100 + n));  // the odd ones are missing
    }
    // Asks for exactly as many programs as are remembered. Half of them are missing, and these
    // take up places just like the found ones.
    for (size_t n = 0; n < maxSourceIconPaths; ++n) {
        EXPECT_EQ(sourceIcon(program(n)), n % 2 == 0 ? fakeIcon(100 + n) : nullptr) << n;
    }
    fakeShell().asked.clear();
    fakeShell().looked.clear();
    const std::wstring late = program(maxSourceIconPaths);
    EXPECT_EQ(sourceIcon(late), nullptr);
    // sourceIcon gives null for the late program, and iconFor then goes on to the fallback, as it
    // does for a program without an icon.
    EXPECT_EQ(iconFor(IconPlan{nullptr, false, late}), fakeIcon(9));
    EXPECT_EQ(sourceIcon(program(0)), fakeIcon(100)) << "the remembered ones stay";
    EXPECT_EQ(fakeShell().asked, std::vector<std::wstring>{}) << "no shell call beyond the limit";
    EXPECT_EQ(fakeShell().looked, std::vector<std::wstring>{}) << "nor a look at the disk";
}

// ---------------------------------------------------------- the real calls

TEST_F(PanelIcons, TheShellGivesAnIconForAnInstalledProgramOnly) {
    // Ends the fakes early, so the following calls reach Windows itself; the reset in TearDown
    // then finds nothing left to do.
    fakes_.reset();
    wchar_t windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    const std::wstring notepad = std::wstring(windows) + L"\\notepad.exe";
    HICON installed = sourceIcon(notepad);
    ASSERT_NE(installed, nullptr);
    ICONINFO info{};
    // Asks Windows about the handle, which shows that it is a real icon and not just a value other
    // than null.
    ASSERT_TRUE(GetIconInfo(installed, &info));
    // GetIconInfo creates copies of the bitmaps, and the caller has to delete them. The icon
    // itself belongs to the cache and must not be destroyed here.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    EXPECT_EQ(sourceIcon(L"C:\\Program Files\\Uninstalled\\gone.exe"), nullptr);
    // The same handle again: a second load could have produced a new one.
    EXPECT_EQ(sourceIcon(notepad), installed);
}

}  // namespace
