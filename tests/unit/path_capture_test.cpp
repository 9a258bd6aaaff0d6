// Copied files as path entries: the format word, the filter lists, the
// conversions, the one walk over the DROPFILES block with its limit, and the
// capture of a file list from the real clipboard into the history.
#include "wfx/capture/path_capture.h"

#include "clipboard_blocks.h"
#include "plugin_folder_fixture.h"
#include "support/scoped_fake.h"
#include "support/temp_folder.h"
#include "shared/win_handles.h"
#include "wfx/capture/background_window.h"
#include "wfx/capture/capture_rules.h"
#include "wfx/core/seam.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

// ---------------------------------------------------------------- pure rules

TEST(PathFormatOfValue, WordsCaseCommentsAndLengthLimit) {
    struct Case {
        const wchar_t* value;
        PathFormat expected;
    };
    // The text before a semicolon is trimmed and compared as a whole word without regard to case,
    // so "wsl2" and "file uri" match nothing. Anything unmatched, an empty value included, falls
    // back to Local rather than being an error: ";unc" leaves an empty word.
    const Case cases[] = {
        {L"local", PathFormat::Local},
        {L"forwardslash", PathFormat::ForwardSlash},
        {L"unc", PathFormat::Unc},
        {L"fileuri", PathFormat::FileUri},
        {L"wsl", PathFormat::Wsl},
        {L" WSL ; linux paths", PathFormat::Wsl},
        {L"\tFileURI\t", PathFormat::FileUri},
        {L"ForwardSlash;", PathFormat::ForwardSlash},
        {L"wsl2", PathFormat::Local},
        {L"file uri", PathFormat::Local},
        {L"", PathFormat::Local},
        {L";unc", PathFormat::Local},
        // Only the first 15 characters count: the stray word is cut off
        // before the comparison, the word itself when it starts too late.
        {L"unc            x", PathFormat::Unc},
        {L"               unc", PathFormat::Local},
    };
    // The value is printed in quotes so that leading and trailing blanks show in a failure
    // message.
    for (const Case& c : cases)
        EXPECT_EQ(pathFormatOfValue(c.value), c.expected) << "'" << toUtf8(c.value) << "'";
}

TEST(AllowListOfValue, SplitsTrimsOnceAndLowerCases) {
    // The trim applies to the ends of the whole value, not to the items: the blank before ".txt"
    // and the tab after ".c" go, while ".MD " becomes ".md " with its blank kept. The empty item
    // between the two semicolons is dropped.
    EXPECT_EQ(allowListOfValue(L" .txt;.MD ;;.c\t", 511), (Strings{L".txt", L".md ", L".c"}));
    EXPECT_EQ(allowListOfValue(L"C:\\Data;;D:\\Work\\", 1023), (Strings{L"c:\\data", L"d:\\work\\"}));
    EXPECT_EQ(allowListOfValue(L"", 511), Strings{});
    // Trimming leaves "; ; ;", which splits into empty, blank, blank, empty. The empty ones are
    // dropped and the two blanks stay.
    EXPECT_EQ(allowListOfValue(L" ; ; ;", 511), (Strings{L" ", L" "}));  // inner blanks are items
    EXPECT_EQ(allowListOfValue(L";;;", 511), Strings{});

    // The limit cuts the value before anything else.
    const std::wstring filler(507, L'x');
    // 507 filler characters and the semicolon make 508, which leaves room for three more under a
    // limit of 511: ".tx". The full value has 516 characters, so 1023 cuts nothing.
    EXPECT_EQ(allowListOfValue(filler + L";.txt;.md", 511).back(), L".tx");
    EXPECT_EQ(allowListOfValue(filler + L";.txt;.md", 1023).back(), L".md");
}

TEST(PathAllowedBy, ExtensionAndFolderFilters) {
    const Strings none;
    // The items are in lower case, the form allowListOfValue produces. The paths below vary their
    // case to show that the comparison ignores it on the path's side.
    const Strings extensions = {L".txt", L".md"};
    const Strings folders = {L"c:\\data"};
    struct Case {
        const wchar_t* path;
        const Strings& extensions;
        const Strings& folders;
        bool allowed;
    };
    const Strings noDot = {L"txt"};
    const Strings slashed = {L"c:/data"};
    // A trailing separator on a folder item must match the same files as the item without one.
    const Strings withSeparator = {L"c:\\data\\"};
    const Case cases[] = {
        {L"C:\\Any\\thing.png", none, none, true},
        {L"C:\\Data\\Report.TXT", extensions, none, true},
        {L"C:\\Data\\notes.md", extensions, none, true},
        {L"C:\\Data\\image.png", extensions, none, false},
        {L"C:\\Data\\README", extensions, none, false},
        {L"C:\\my.txt\\README", extensions, none, false},  // the last dot of the whole path
        {L"C:\\Data\\a.txt", noDot, none, false},          // items must carry the dot
        {L"C:\\Data\\a.txt", none, folders, true},
        {L"c:\\DATA\\sub\\a.txt", none, folders, true},
        {L"C:\\DataOld\\a.txt", none, folders, false},
        {L"C:\\Data", none, folders, false},  // the folder itself
        {L"C:\\Data\\a.txt", none, withSeparator, true},
        {L"C:\\Data\\a.txt", none, slashed, false},  // slashes are not converted
        {L"C:\\Data\\a.txt", extensions, folders, true},
        {L"C:\\Data\\a.png", extensions, folders, false},
        {L"C:\\Else\\a.txt", extensions, folders, false},
    };
    // When both lists are filled a path has to pass both; an empty list lets everything through.
    for (const Case& c : cases)
        EXPECT_EQ(pathAllowedBy(c.path, c.extensions, c.folders), c.allowed) << toUtf8(c.path);
}

// These conversions work on the text alone. Unc has no row because it needs a lookup of the drive,
// which the ConvertPath test covers with a fake.
TEST(ConvertPathText, EveryFormat) {
    struct Case {
        const wchar_t* path;
        PathFormat format;
        const wchar_t* expected;
    };
    // ForwardSlash and FileUri turn every backslash, and FileUri adds its prefix but does no
    // percent-encoding, so blanks and "%" stay. Wsl needs a drive letter, which it lower-cases:
    // "D:" gives "/mnt/d" without a trailing slash, while a server path or "x" comes back
    // unchanged.
    const Case cases[] = {
        {L"C:\\Data\\Report.txt", PathFormat::Local, L"C:\\Data\\Report.txt"},
        {L"C:\\Data\\Report.txt", PathFormat::ForwardSlash, L"C:/Data/Report.txt"},
        {L"C:\\Data\\Report.txt", PathFormat::FileUri, L"file:///C:/Data/Report.txt"},
        {L"C:\\My Data\\a%b.txt", PathFormat::FileUri, L"file:///C:/My Data/a%b.txt"},
        {L"C:\\Data\\Report.txt", PathFormat::Wsl, L"/mnt/c/Data/Report.txt"},
        {L"D:", PathFormat::Wsl, L"/mnt/d"},
        {L"\\\\server\\share\\a.txt", PathFormat::Wsl, L"\\\\server\\share\\a.txt"},
        {L"x", PathFormat::Wsl, L"x"},
        {L"\\\\server\\share\\a.txt", PathFormat::ForwardSlash, L"//server/share/a.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(convertPathText(c.path, c.format), c.expected) << toUtf8(c.path);
}

std::optional<std::wstring> fakeUniversalName(const std::wstring& path) {
    // With a start position of 0, rfind can match at the very beginning only, which makes it a
    // prefix test. substr(3) then drops "N:\", so "N:\plans\a.txt" becomes
    // "\\fileserver\team\plans\a.txt".
    if (path.rfind(L"N:\\", 0) == 0) return L"\\\\fileserver\\team\\" + path.substr(3);
    return std::nullopt;
}

TEST(ConvertPath, UncUsesTheUniversalNameOrKeepsThePath) {
    {
        // The fake is limited to this inner block, because the checks after it need the real
        // lookup.
        const ScopedCalls<PathCalls> faked(pathCalls(), {fakeUniversalName});
        EXPECT_EQ(convertPath(L"N:\\plans\\a.txt", PathFormat::Unc), L"\\\\fileserver\\team\\plans\\a.txt");
        EXPECT_EQ(convertPath(L"C:\\local\\a.txt", PathFormat::Unc), L"C:\\local\\a.txt");
        // The fake knows a universal name for N:, yet Wsl must still work from the drive letter
        // and not from the server path.
        EXPECT_EQ(convertPath(L"N:\\plans\\a.txt", PathFormat::Wsl), L"/mnt/n/plans/a.txt");
    }

    // Windows knows no universal name for a local disk.
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(systemUniversalName(system), std::nullopt);
    EXPECT_EQ(convertPath(system, PathFormat::Unc), system);
}

// A DROPFILES block with the names as given (each followed by its zero) and
// the final empty name; `wide` picks UTF-16 or single bytes.
std::string dropBlock(const Strings& names, bool wide, bool finalEmptyName = true) {
    // pFiles is the distance in bytes from the start of the block to the first name, so the names
    // follow the header directly here.
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = wide;
    // The length is passed explicitly because the header contains zero bytes, which would
    // otherwise end the string early.
    std::string block(reinterpret_cast<const char*>(&header), sizeof header);
    for (const std::wstring& name : names) {
        if (wide) {
            // The extra character is the terminator that c_str() guarantees, so the name and its
            // zero are copied in one step.
            block.append(reinterpret_cast<const char*>(name.c_str()), (name.size() + 1) * sizeof(wchar_t));
        } else {
            // The cast keeps one byte per character, which is enough for the plain ASCII names
            // used in these tests.
            for (wchar_t c : name) block += static_cast<char>(c);
            block += '\0';
        }
    }
    // The final empty name is just a terminator: two bytes in a wide list, one in a single-byte
    // list. Leaving it out produces a list that never ends properly.
    if (finalEmptyName) block.append(wide ? 2 : 1, '\0');
    return block;
}

TEST(DropListFitsBlock, AcceptsWholeListsOnly) {
    const std::string wide = dropBlock({L"C:\\a.txt", L"C:\\b.txt"}, true);
    const std::string ansi = dropBlock({L"C:\\a.txt"}, false);
    std::string beyond = wide;
    const DWORD distantStart = 100000;
    // pFiles is the first member of DROPFILES, so overwriting the first four bytes moves the start
    // of the list and leaves the rest of the block as it was.
    std::memcpy(&beyond[0], &distantStart, sizeof distantStart);
    std::string atEnd = wide;
    // A start equal to the block size leaves no room even for the empty name that ends a list.
    const DWORD end = static_cast<DWORD>(wide.size());
    std::memcpy(&atEnd[0], &end, sizeof end);
    struct Case {
        const char* name;
        std::string block;
        bool fits;
    };
    // A list holding nothing but the empty name is whole. Cutting 7 bytes removes both
    // terminators, the last "t" and half of the "x", whereas cutting one byte leaves half of the
    // final wide zero.
    const Case cases[] = {
        {"wide names", wide, true},
        {"single-byte names", ansi, true},
        {"no names", dropBlock({}, true), true},
        {"last name without the empty name", dropBlock({L"C:\\a.txt"}, true, false), false},
        {"cut inside a name", wide.substr(0, wide.size() - 7), false},
        {"odd byte at the end", wide.substr(0, wide.size() - 1), false},
        {"list starts beyond the block", beyond, false},
        {"list starts at the block's end", atEnd, false},
        {"shorter than the header", wide.substr(0, 10), false},
        {"single-byte list cut", ansi.substr(0, ansi.size() - 1), false},
    };
    for (const Case& c : cases) EXPECT_EQ(dropListFitsBlock(c.block.data(), c.block.size()), c.fits) << c.name;
    // A null block is refused even when the size claims there are bytes to read.
    EXPECT_FALSE(dropListFitsBlock(nullptr, 100));
}

// A block whose list starts one byte later than its header ends: every wide
// name lies at an odd address.
std::string oddlyPlacedBlock(const Strings& names) {
    std::string block = dropBlock(names, true);
    DROPFILES header{};
    std::memcpy(&header, block.data(), sizeof header);
    // The offset and the inserted byte belong together: the start moves from 20 to 21, and one
    // filler byte goes in at 20. With just one of the two changes the names would be read from the
    // wrong place.
    header.pFiles += 1;
    std::memcpy(&block[0], &header, sizeof header);
    // The filler is not zero, so a walk that ignored pFiles and began right behind the header
    // would not find the expected names.
    block.insert(sizeof header, 1, '\x7F');
    return block;
}

TEST(WalkDropList, NamesInOrderWideSingleByteOrOddlyPlaced) {
    const Strings names = {L"C:\\a.txt", L"D:\\x y\\b.md", L"\\\\server\\share\\c"};
    // The three layouts hold the same names and must give the same result, with single bytes
    // widened and odd addresses read correctly.
    for (const std::string& block : {dropBlock(names, true), dropBlock(names, false), oddlyPlacedBlock(names)}) {
        Strings seen;
        EXPECT_EQ(walkDropList(block.data(), block.size(), [&](std::wstring_view name) {
                      // The name is copied into a string of its own, so the result does not depend
                      // on how long the walk keeps the view valid.
                      seen.emplace_back(name);
                      return true;
                  }),
                  DropWalk::Whole);
        EXPECT_EQ(seen, names);
    }
    // Stopped by the taker after the second name; a broken list hands over
    // the names before its fault.
    const std::string wide = dropBlock(names, true);
    size_t taken = 0;
    // The taker returns true for the first name (1 < 2) and false for the second (2 < 2), so the
    // third is never handed over.
    EXPECT_EQ(walkDropList(wide.data(), wide.size(), [&](std::wstring_view) { return ++taken < 2; }), DropWalk::Stopped);
    EXPECT_EQ(taken, 2u);
    taken = 0;
    // The comma expression counts the name and then returns true, so the taker never ends the
    // walk. The size passed is 7 bytes short, which cuts the third name and leaves two whole ones.
    EXPECT_EQ(walkDropList(wide.data(), wide.size() - 7, [&](std::wstring_view) { return ++taken, true; }),
              DropWalk::Broken);
    EXPECT_EQ(taken, 2u);
}

TEST(PathLinesOfDropList, JoinedFilteredConvertedAndLimited) {
    const Strings three = {L"C:\\Data\\a.txt", L"C:\\Data\\b.png", L"C:\\Data\\c.txt"};
    const std::string block = dropBlock(three, true);
    // The list runs off the block after the two names: read to the end it is broken.
    const std::string cutAfterTwo = dropBlock(three, true, false).substr(0, block.size() - 6);
    PathRules local;
    PathRules onlyText;
    onlyText.extensions = {L".txt"};
    PathRules uri;
    uri.format = PathFormat::FileUri;
    // The largest size_t value, so the limit can never be reached.
    const size_t none = static_cast<size_t>(-1);
    struct Case {
        const char* what;
        const std::string& block;
        const PathRules& rules;
        size_t limit;
        PathLinesStatus status;
        const wchar_t* text;
    };
    // Each path has 13 characters, so the two that pass the filter take 13 + 2 + 13 = 28. The
    // filtered path does not count towards the limit; all three would need 43. A limit of 20 is
    // passed when the second path is added.
    const Case cases[] = {
        {"every path, CR LF between", block, local, none, PathLinesStatus::Taken,
         L"C:\\Data\\a.txt\r\nC:\\Data\\b.png\r\nC:\\Data\\c.txt"},
        {"filtered", block, onlyText, none, PathLinesStatus::Taken, L"C:\\Data\\a.txt\r\nC:\\Data\\c.txt"},
        {"converted", block, uri, none, PathLinesStatus::Taken,
         L"file:///C:/Data/a.txt\r\nfile:///C:/Data/b.png\r\nfile:///C:/Data/c.txt"},
        {"exactly at the limit", block, onlyText, 28, PathLinesStatus::Taken,
         L"C:\\Data\\a.txt\r\nC:\\Data\\c.txt"},
        {"one over the limit", block, onlyText, 27, PathLinesStatus::TooLong, L""},
        // Over the limit after the first name: the rest is not read, so the
        // cut end of the block is never met.
        {"stops at the limit", cutAfterTwo, local, 20, PathLinesStatus::TooLong, L""},
        {"broken", cutAfterTwo, local, none, PathLinesStatus::Broken, L""},
        {"everything filtered out", dropBlock({L"C:\\a.png"}, true), onlyText, none, PathLinesStatus::Taken, L""},
    };
    for (const Case& c : cases) {
        // The text starts out filled to prove that it is replaced in every outcome, including
        // TooLong and Broken, where it must end up empty.
        std::wstring text = L"left from before";
        EXPECT_EQ(pathLinesOfDropList(c.block.data(), c.block.size(), c.rules, c.limit, text), c.status) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
    }
}

TEST(PathTextLimit, MaxCharsWithinWhatAnEntryFileHolds) {
    EXPECT_EQ(pathTextLimit(5), 5u);
    EXPECT_EQ(pathTextLimit(1000000), 1000000u);
    // Zero and negative settings mean no limit of the user's own, which leaves the maximum for an
    // entry.
    EXPECT_EQ(pathTextLimit(0), maxEntryTextChars);
    EXPECT_EQ(pathTextLimit(-1), maxEntryTextChars);
    EXPECT_EQ(pathTextLimit(INT_MAX), std::min<size_t>(INT_MAX, maxEntryTextChars));
}

// --------------------------------------------- the file list on the clipboard

class CaptureFileListTest : public PluginFolderFixture {
protected:
    void SetUp() override {
        // The base class comes first because it prepares the folder that writePathSettings writes
        // into.
        PluginFolderFixture::SetUp();
        // The store is shared by the whole program, so it is emptied before and after a test; the
        // checks on the history size and nextId rely on that.
        store() = EntryStore{};
        writePathSettings(L"");
        // A message-only window is never shown, and the predefined STATIC class needs no
        // registration.
        owner_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        DestroyWindow(owner_);
        store() = EntryStore{};
        PluginFolderFixture::TearDown();
    }
    bool putBlock(UINT format, const std::string& bytes) {
        return putClipboardBlock(owner_, format, bytes.data(), bytes.size());
    }
    bool putFiles(const Strings& names) { return putBlock(CF_HDROP, dropBlock(names, true)); }
    // Path capture on, with more lines of its section.
    void writePathSettings(const std::wstring& lines) { writeSettings(L"[path_resolve]\nEnabled=1\n" + lines); }
    // The branch of the capture chain a clipboard without text takes.
    static void capture() { captureTextOrFiles(settings()); }
    HWND owner() const { return owner_; }

private:
    HWND owner_ = nullptr;
};

TEST_F(CaptureFileListTest, ConvertedPathsBecomeOnePathEntry) {
    writePathSettings(L"Format=wsl\n");
    ASSERT_TRUE(putFiles({L"C:\\Data\\Report.txt", L"D:\\x y\\b.md"}));
    capture();
    ASSERT_EQ(store().history.size(), 1u);
    // This refers into the history itself, so it is not used after the second capture below, which
    // could change the container.
    const HistoryEntry& e = store().history.front();
    EXPECT_EQ(e.text, L"/mnt/c/Data/Report.txt\r\n/mnt/d/x y/b.md");
    EXPECT_TRUE(e.pathResolved);
    // The format is stored as a number: 4 for wsl here, 0 for local and 2 for unc in the tests
    // below.
    EXPECT_EQ(e.resolvedFormat, 4u);
    EXPECT_EQ(e.lines, 2u);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The test's own window put the files on the clipboard, so the recorded source is the test
    // program. Case is ignored because the spelling of a path may differ.
    EXPECT_EQ(_wcsicmp(e.sourcePath.c_str(), self), 0) << toUtf8(e.sourcePath);

    // The entry must have reached the disk as well: first its text file, then the index with the
    // same format number.
    EXPECT_EQ(readTextFile(historyTextPath(e.id)), e.text);
    const auto objects = loadHistoryIndex();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_TRUE(objects[0].pathResolved);
    EXPECT_EQ(objects[0].resolvedFormat, 4u);

    // The same list again is the newest entry's text: not captured twice.
    capture();
    EXPECT_EQ(store().history.size(), 1u);
}

TEST_F(CaptureFileListTest, FiltersApplyPathByPath) {
    writePathSettings(L"AllowExtensions=.txt;.md\nAllowFolders=C:\\Data\n");
    // The first path passes both filters despite its case, the second fails on its extension, the
    // third on its folder, and the fourth passes. The stored text keeps the original case.
    ASSERT_TRUE(putFiles({L"C:\\Data\\Report.TXT", L"C:\\Data\\image.png", L"C:\\DataOld\\a.txt", L"c:\\data\\b.md"}));
    capture();
    ASSERT_EQ(store().history.size(), 1u);
    EXPECT_EQ(store().history.front().text, L"C:\\Data\\Report.TXT\r\nc:\\data\\b.md");
    EXPECT_EQ(store().history.front().resolvedFormat, 0u);
}

TEST_F(CaptureFileListTest, NothingWhenEveryPathIsFilteredOut) {
    writePathSettings(L"AllowExtensions=txt\n");  // no dot: never matches
    ASSERT_TRUE(putFiles({L"C:\\Data\\a.txt"}));
    // The counter is compared with its earlier value and not with zero, since other tests may have
    // raised it.
    const uint32_t countBefore = lookoutCaptureCount();
    capture();
    EXPECT_TRUE(store().history.empty());
    // A list that is filtered out completely must leave no trace: no id used up, no capture
    // counted and no index file written.
    EXPECT_EQ(store().nextId, 1u);
    EXPECT_EQ(lookoutCaptureCount(), countBefore);
    EXPECT_FALSE(pathExists(folder() + L"Tindral_history.json"));
}

TEST_F(CaptureFileListTest, UncRecordsItsFormatEvenWhenPathsStayLocal) {
    writePathSettings(L"Format=UNC\n");
    ASSERT_TRUE(putFiles({L"C:\\windows\\win.ini"}));
    capture();
    ASSERT_EQ(store().history.size(), 1u);
    EXPECT_EQ(store().history.front().text, L"C:\\windows\\win.ini");
    // The format recorded is the one in the settings, not what the conversion achieved: the lookup
    // has no universal name for this local path, so the text is unchanged.
    EXPECT_EQ(store().history.front().resolvedFormat, 2u);
}

TEST_F(CaptureFileListTest, BrokenListsAreLeftAlone) {
    std::string cut = dropBlock({L"C:\\Data\\a.txt"}, true, false);
    // The two bytes removed are the zero behind the name, as the final empty name was already left
    // out.
    cut.resize(cut.size() - 2);  // no terminator at all
    std::string beyond = dropBlock({L"C:\\Data\\a.txt"}, true);
    const DWORD distantStart = 0x7FFFFFF0;
    std::memcpy(&beyond[0], &distantStart, sizeof distantStart);
    // The last block has three bytes, fewer than the header needs. Its length is given explicitly
    // because of the zeros inside.
    for (const std::string& block : {cut, beyond, std::string("\x14\0\0", 3)}) {
        ASSERT_TRUE(putBlock(CF_HDROP, block));
        capture();
        EXPECT_TRUE(store().history.empty());
    }
    // No file list at all.
    ASSERT_TRUE(putBlock(CF_UNICODETEXT, std::string("h\0i\0\0\0", 6)));
    // The bytes are "hi" in UTF-16 with its terminator. The search is called directly because
    // capture() also handles text, so its history would not show whether a file list was found.
    EXPECT_FALSE(findClipboardFileList(settings()).has_value());
}

TEST_F(CaptureFileListTest, AListOverTheLengthLimitIsNotCaptured) {
    // Two paths of 10 characters and the line break between them: 22.
    ASSERT_TRUE(putFiles({L"C:\\a\\1.txt", L"C:\\a\\2.txt"}));
    writePathSettings(L"[history]\nmax_chars=21\n");
    capture();
    EXPECT_TRUE(store().history.empty());
    // The clipboard is not touched between the two captures, so the changed limit alone decides
    // the result, and the earlier refusal must not block the second attempt.
    writePathSettings(L"[history]\nmax_chars=22\n");
    capture();
    ASSERT_EQ(store().history.size(), 1u);
    EXPECT_EQ(store().history.front().text, L"C:\\a\\1.txt\r\nC:\\a\\2.txt");
}

TEST_F(CaptureFileListTest, PrivacyMarksKeepTheListOutUnlessSwitchedOff) {
    for (const PrivacyMarkCase& mark : privacyMarkCases()) {
        for (const bool respected : {true, false}) {
            // Without a fresh store the same list from the previous round would be skipped as a
            // duplicate, and the count would no longer tell whether the mark worked.
            store() = EntryStore{};
            writePathSettings(respected ? L"" : L"[Settings]\nRespectClipboardExclude=0\n");
            // The file list and the mark go onto the clipboard in one call, so the capture meets
            // them together.
            ASSERT_TRUE(putClipboardBlocks(owner(), {{CF_HDROP, dropBlock({L"C:\\secret.kdbx"}, true)},
                                                     privacyMarkBlock(mark)}))
                << mark.what;
            capture();
            // Nothing is stored only if the marks are respected and this mark is one that keeps
            // content out. The other three combinations give one entry.
            EXPECT_EQ(store().history.size(), respected && mark.keepsOut ? 0u : 1u)
                << mark.what << (respected ? "" : ", not respected");
        }
    }
}

}  // namespace
