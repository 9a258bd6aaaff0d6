// Reading entries out of the drive and copying files into it, through the
// exports of the built plug-in driven by the host stand-in, with the files on
// disk checked after each run and after a restart on the same folder.
#include "support/host_session.h"
#include "support/temp_folder.h"
#include "wfx/core/module.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Paused from the start: clipboard changes of other programs must not add
// history entries while a test counts identifiers.
const char* const pausedSettings = "[Settings]\nStartPaused=1\n";

// Puts a path into the script as one UTF-8 argument, which paths such as "\! menu" need because of
// their spaces. Quotes inside the text are not escaped, so the text must hold none.
std::string quoted(const std::wstring& text) { return "\"" + toUtf8(text) + "\""; }

// A missing file gives a marker text, so it fails a comparison with a readable message and stays
// distinct from an empty file.
std::string bytesAt(const std::wstring& path) { return readFileBytes(path).value_or("<missing>"); }

// The names of a listing's records (the first field of each record line).
std::vector<std::string> listedNames(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        // Count and error lines are no records. The test is by prefix, so an entry whose own name
        // began with "count " or "ERROR" would be dropped too.
        if (line.rfind("count ", 0) == 0 || line.rfind("ERROR", 0) == 0) continue;
        // Without a tab, find returns npos and the whole line is taken as the name.
        names.push_back(line.substr(0, line.find('\t')));
    }
    return names;
}

// The host ran every command without a crash and found every export.
void expectCompleteRun(const HostRun& run) {
    expectCleanRun(run);
    EXPECT_EQ(run.output.find("ERROR missing export"), std::string::npos) << run.output;
}

// The expected output of a get or put as a list of exactly one line, so a command that printed
// nothing or an additional line fails the comparison too.
std::vector<std::string> result(int code) { return {"result " + std::to_string(code)}; }

// The returned path ends with a backslash, so callers append a file name directly. If the call
// fails, n is 0 and the result is empty.
std::wstring temporaryFolderOfWindows() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, n);
}

// A 1x1 24-bit bitmap file: file header, info header, one padded pixel row.
std::string smallBmp(unsigned char blue) {
    // The lengths are given because the fields contain zero bytes, at which a string built from a
    // plain literal would end. Numbers are little-endian: the pixel offset 0x36 is 54, the 14
    // bytes of the file header plus the 40 of the info header.
    std::string bmp = std::string("BM") + std::string("\x3A\0\0\0", 4) + std::string(4, '\0') +
                      std::string("\x36\0\0\0", 4);
    bmp += std::string("\x28\0\0\0", 4) + std::string("\x01\0\0\0", 4) + std::string("\x01\0\0\0", 4) +
           std::string("\x01\0\x18\0", 4) + std::string(24, '\0');
    // Bitmaps made with different blue values differ in this one byte, which lets a test tell
    // which picture was copied.
    bmp += std::string(1, static_cast<char>(blue)) + std::string("\x20\x30\0", 4);
    return bmp;
}

// A file of the given size starting with `start`, the rest a hole (sparse).
bool makeLargeFile(const std::wstring& path, const std::string& start, long long size) {
    // CREATE_ALWAYS empties a file that is already there, so nothing of an earlier content remains
    // behind `start`.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    LARGE_INTEGER end;
    end.QuadPart = size;
    // SetEndOfFile cuts or extends the file at the current position, so the pointer must be moved
    // to `size` first. The chain stops at the first failure, and the result is kept so that the
    // handle is closed either way.
    const bool ok = WriteFile(file, start.data(), static_cast<DWORD>(start.size()), &written, nullptr) &&
                    SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}

// A folder outside the temporary folder: copies there are not views.
class OutsideFolder {
public:
    // The process id and the tick count make the name differ between test programs running side by
    // side and between runs one after the other.
    OutsideFolder()
        : path_(L"C:\\tindral_it_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount64())) {
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    // Deletes the folder with all copies in it when the fixture is destroyed, which also happens
    // after a failed test.
    ~OutsideFolder() { removeRecursively(path_); }
    std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// ---- reading out ----------------------------------------------------------------

class ReadOutTest : public ::testing::Test {
protected:
    // A store on disk as an earlier session left it: history 'Grüße' (5), a
    // draft text block with a last-fragment range (7009), a pinned entry in
    // 'Work' (12), two screenshots in 'Work' (20 newest, 21) and an unpinned one (22).
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // a plug-in folder.
        ASSERT_FALSE(plugin.path().empty());
        // The store functions called below run in the test's own process; this points them at the
        // folder that the host's plug-in will use. The backslash is added because the path comes
        // without one.
        setPluginFolderForTesting(plugin.path() + L"\\");
        EntryStore s;
        HistoryEntry h;
        h.id = 5;
        // The literal is split before the "e" because e is a hexadecimal digit and would otherwise
        // be read as part of the \x escape.
        h.text = L"Gr\x00FC\x00DF" L"e";
        h.chars = 5;
        h.time = {0x12345678, 0x01DA0000};
        s.history.push_back(h);
        TextBlock b;
        b.id = 7009;
        b.name = L"Greeting";
        b.text = L"Dear all,\r\n\r\nwith kind regards";
        b.time = h.time;
        b.fragments = 2;
        // The range covers the last fragment, with the end exclusive: "Dear all," has 9 characters
        // and the blank line between the fragments 4, so it starts at 13; "with kind regards" has
        // 17, so it ends at 30.
        b.appendStart = 13;
        b.appendEnd = 30;
        s.textbaustein.push_back(b);
        StickyEntry p;
        p.id = 12;
        p.text = L"Meeting notes";
        p.category = L"Work";
        p.time = h.time;
        s.sticky.push_back(p);
        s.categories = {L"Work"};
        // All three have the same time, so the time cannot decide which one is the newest; 20
        // stands first in the list. The id is also the blue value of the picture, so the bytes of
        // a copy show which entry it came from.
        for (auto [id, category] : {std::pair<uint32_t, const wchar_t*>{20, L"Work"}, {21, L"Work"}, {22, L""}}) {
            ScreenshotEntry shot;
            shot.id = id;
            shot.category = category;
            shot.time = h.time;
            // Taken from the same bytes that are written to the file below, so index and file
            // agree.
            shot.size = static_cast<uint32_t>(smallBmp(static_cast<unsigned char>(id)).size());
            s.screenshots.push_back(shot);
            ASSERT_TRUE(writeFileBytes(screenshotPath(id), smallBmp(static_cast<unsigned char>(id))));
        }
        // The texts go into one file per entry, named by id, while the index files saved
        // afterwards hold the other fields. An entry needs both to be complete for the next
        // session.
        writeTextFile(historyTextPath(5), h.text);
        writeTextFile(textBlockTextPath(7009), b.text);
        writeTextFile(stickyTextPath(12), p.text);
        saveHistoryIndex(s);
        saveTextBlockIndex(s);
        saveStickyIndex(s);
        saveScreenshotIndex(s);
        saveCategories(s);
        // The range file lies in the shared temporary folder and not in the plug-in folder, so one
        // left by an earlier run would let the check pass without the plug-in writing anything.
        DeleteFileW(rangeFile().c_str());
    }
    void TearDown() override { DeleteFileW(rangeFile().c_str()); }

    // Named after the block's id, so it must follow the 7009 given in SetUp.
    std::wstring rangeFile() const { return temporaryFolderOfWindows() + L"Tindral_range_7009.txt"; }

    PluginFolder plugin{pausedSettings};
    TempFolder views;  // inside the temporary folder, as the host's viewer copies are
    OutsideFolder outside;
};

TEST_F(ReadOutTest, TextEntriesScreenshotsAndSideFilesThroughTheExports) {
    const std::wstring history = views.file(L"Gr-e_5.scrap");
    const std::wstring block = views.file(L"Greeting_7009.scrap");
    const std::wstring pinnedView = views.file(L"Meeting notes_12.scrap");
    const std::wstring pinnedCopy = outside.file(L"Meeting notes_12.scrap");
    const std::wstring shot = outside.file(L"Screenshot_22.bmp");
    const std::string getHistory = "get " + quoted(L"\\Gr\x00FC\x00DF" L"e_5.scrap") + " " + quoted(history);
    const std::string getBlock = "get " + quoted(L"\\! menu\\! Text blocks\\Draft\\Greeting_7009.scrap") + " " + quoted(block);
    const std::string getPinnedView = "get " + quoted(L"\\! menu\\! StickyScraps\\Work\\Meeting notes_12.scrap") + " " + quoted(pinnedView);
    // The same entry as in the command before, but with a target outside the temporary folder and
    // with the move flag; comparing the two shows what is added for views and that a move removes
    // nothing from the store.
    const std::string getPinnedCopy = "get " + quoted(L"\\! menu\\! StickyScraps\\Work\\Meeting notes_12.scrap") + " " + quoted(pinnedCopy) + " move";
    const std::string getShot = "get " + quoted(L"\\! menu\\! Screenshots\\Screenshot_22.bmp") + " " + quoted(shot);
    // Entry 12 exists, but in Work and not in Home: the folder in the path has to match as well as
    // the id.
    const std::string getMissing = "get " + quoted(L"\\! menu\\! StickyScraps\\Home\\Meeting notes_12.scrap") + " " + quoted(views.file(L"none.scrap"));
    const std::string getUp = "get \\.. " + quoted(views.file(L"up.scrap"));

    // The history entry is fetched three times: into a free name, onto the existing file, and with
    // overwrite. Outputs are looked up by the full command text, so the overwrite form has its own
    // key and the plain form has occurrences 0 and 1.
    const HostRun run = runHost(plugin, "init\n" + getHistory + "\n" + getHistory + "\n" + getHistory +
                                            " overwrite\n" + getBlock + "\n" + getPinnedView + "\n" + getPinnedCopy +
                                            "\n" + getShot + "\n" + getMissing + "\n" + getUp + "\n" +
                                            "list " + quoted(L"\\! menu\\! StickyScraps\\Work") + "\n");
    expectCompleteRun(run);

    EXPECT_EQ(run.outputOf(getHistory, 0), result(0));
    EXPECT_EQ(run.outputOf(getHistory, 1), result(1)) << "an existing file without the overwrite flag";
    EXPECT_EQ(run.outputOf(getHistory + " overwrite"), result(0));
    // Copies leave the drive as UTF-8 with a byte order mark, here EF BB BF. The text is spelled
    // in hex throughout: C3 BC is the u umlaut and C3 9F the sharp s.
    EXPECT_EQ(bytesAt(history), "\xEF\xBB\xBF\x47\x72\xC3\xBC\xC3\x9F\x65");

    EXPECT_EQ(run.outputOf(getBlock), result(0));
    EXPECT_EQ(bytesAt(block), "\xEF\xBB\xBF" "Dear all,\r\n\r\nwith kind regards");
    // The positions count characters of the text without the byte order mark: in bytes of the
    // copied file the fragment would begin at 16, not 13.
    EXPECT_EQ(bytesAt(rangeFile()), "13,30");

    EXPECT_EQ(run.outputOf(getPinnedView), result(0));
    EXPECT_EQ(bytesAt(pinnedView), "\xEF\xBB\xBFMeeting notes");
    EXPECT_EQ(bytesAt(pinnedView + L".linkedimage.bmp"), smallBmp(20)) << "the newest screenshot of 'Work'";
    // The second side file holds the full path of the picture copy as plain UTF-8, without a byte
    // order mark.
    EXPECT_EQ(bytesAt(pinnedView + L".image"), toUtf8(pinnedView + L".linkedimage.bmp"));

    EXPECT_EQ(run.outputOf(getPinnedCopy), result(0));
    EXPECT_EQ(bytesAt(pinnedCopy), "\xEF\xBB\xBFMeeting notes");
    EXPECT_FALSE(pathExists(pinnedCopy + L".linkedimage.bmp")) << "a copy outside the temporary folder";
    EXPECT_FALSE(pathExists(pinnedCopy + L".image"));

    EXPECT_EQ(run.outputOf(getShot), result(0));
    EXPECT_EQ(bytesAt(shot), smallBmp(22));
    EXPECT_EQ(run.outputOf(getMissing), result(2));
    EXPECT_EQ(run.outputOf(getUp), result(2));
    EXPECT_FALSE(pathExists(views.file(L"none.scrap")));

    // Listed after the get with the move flag. Screenshot 22 is absent because it has no category,
    // though the get above reached it through the Screenshots folder.
    const std::vector<std::string> work = listedNames(run.outputOf("list " + quoted(L"\\! menu\\! StickyScraps\\Work")));
    EXPECT_EQ(work, (std::vector<std::string>{"Meeting notes_12.scrap", "Screenshot_20.bmp", "Screenshot_21.bmp"}))
        << "the moved entry stays";

    // Nothing was changed on disk: a second session still holds every entry.
    const HostRun again = runHost(plugin, "init\n" + getPinnedCopy + " overwrite\n");
    expectCompleteRun(again);
    EXPECT_EQ(again.outputOf(getPinnedCopy + " overwrite"), result(0));
    // Read from disk by the test itself, so it does not depend on what the plug-in reports.
    EXPECT_EQ(loadStickyIndex().size(), 1u);
    // In the store the text keeps its own encoding, unlike the UTF-8 copies handed out.
    EXPECT_EQ(bytesAt(plugin.file(L"sticky\\12.scrap")), utf16EntryFile(L"Meeting notes"));
}

// ---- writing in -------------------------------------------------------------------

class WriteInTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(plugin.path().empty());
        setPluginFolderForTesting(plugin.path() + L"\\");
        ASSERT_TRUE(local.writeBytes(L"notes.txt", "notes: Gr\xC3\xBC\xC3\x9F" "e\r\n"));
        // This file and the next hold the same text in two encodings, so both must end up as
        // identical entries. In code page 1252 the byte E4 is the a umlaut and 80 the euro sign.
        ASSERT_TRUE(local.writeBytes(L"utf16.txt", utf16EntryFile(L"K\x00E4se \x20AC")));
        ASSERT_TRUE(local.writeBytes(L"ansi.txt", "K\xE4se \x80"));
        ASSERT_TRUE(local.writeBytes(L"shot.bmp", smallBmp(0x55)));
        // Two files with the same name but different content: a draft is found by its name, so the
        // second one has to join the first.
        ASSERT_TRUE(local.writeBytes(L"a\\part1.txt", "first"));
        ASSERT_TRUE(local.writeBytes(L"b\\part1.txt", "second"));
        // The size is 4294967350; cut to 32 bits it would read as 54 and pass for a tiny picture.
        ASSERT_TRUE(makeLargeFile(local.file(L"huge.bmp"), "BM", 0x100000000ll + 54));
        // 64 MiB are 67108864 bytes, so this is just above the limit.
        ASSERT_TRUE(makeLargeFile(local.file(L"big.txt"), "text", 70000000));
    }

    // Builds the script line and, called again with the same arguments, the key to its output. The
    // flags are appended as they are and must start with a space, as in " move".
    std::string put(const std::wstring& localName, const std::wstring& remote, const char* flags = "") const {
        return "put " + quoted(local.file(localName)) + " " + quoted(remote) + flags;
    }

    PluginFolder plugin{pausedSettings};
    TempFolder local;
};

TEST_F(WriteInTest, FilesBecomePinnedEntriesScreenshotsAndDraftFragmentsThatSurviveARestart) {
    // The encoding of ansi.txt is nowhere marked in the file, so under another code page its bytes
    // would stand for other characters and the checks below would mean nothing.
    ASSERT_EQ(GetACP(), 1252u) << "the ANSI file below is written in code page 1252";
    const std::string putNotes = put(L"notes.txt", L"\\! menu\\! StickyScraps\\Work\\notes.txt");
    const std::string putNotesRoot = put(L"notes.txt", L"\\! menu\\! StickyScraps\\notes.txt", " move");
    const std::string putShot = put(L"shot.bmp", L"\\! menu\\! StickyScraps\\Work\\shot.bmp");
    const std::string putFirst = put(L"a\\part1.txt", L"\\! menu\\! Text blocks\\part1.txt");
    const std::string putSecond = put(L"b\\part1.txt", L"\\! menu\\! Text blocks\\Draft\\part1.txt");
    const std::string putUtf16 = put(L"utf16.txt", L"\\! menu\\! StickyScraps\\Enc\\u.txt");
    const std::string putAnsi = put(L"ansi.txt", L"\\! menu\\! StickyScraps\\Enc\\a.txt");
    const std::string putRoot = put(L"notes.txt", L"\\notes.txt");
    const std::string putUnknown = put(L"notes.txt", L"\\nowhere\\notes.txt");
    const std::string putHuge = put(L"huge.bmp", L"\\! menu\\! StickyScraps\\Work\\huge.bmp");
    const std::string putBig = put(L"big.txt", L"\\! menu\\! Text blocks\\big.txt");
    // The 4 in the path rests on the order of the puts in the script below.
    const std::string getDraft = "get " + quoted(L"\\! menu\\! Text blocks\\Draft\\part1_4.scrap") + " " +
                                 quoted(local.file(L"draft.scrap"));
    const std::string listWork = "list " + quoted(L"\\! menu\\! StickyScraps\\Work");
    const std::string listDrafts = "list " + quoted(L"\\! menu\\! Text blocks\\Draft");
    const std::string listPinned = "list " + quoted(L"\\! menu\\! StickyScraps");

    // The order fixes the ids: the two notes get 1 and 2, the picture 3, the draft 4. The second
    // part joins draft 4 and takes none, so the two encoded files get 5 and 6. The refused puts
    // come last and take none either, which leaves 7 for the next session.
    const HostRun run = runHost(plugin, "init\n" + putNotes + "\n" + putNotesRoot + "\n" + putShot + "\n" + putFirst +
                                            "\n" + putSecond + "\n" + putUtf16 + "\n" + putAnsi + "\n" + putRoot +
                                            "\n" + putUnknown + "\n" + putHuge + "\n" + putBig + "\n" + getDraft +
                                            "\n" + listWork + "\n" + listDrafts + "\n" + listPinned + "\n");
    expectCompleteRun(run);
    for (const std::string& ok : {putNotes, putNotesRoot, putShot, putFirst, putSecond, putUtf16, putAnsi}) {
        EXPECT_EQ(run.outputOf(ok), result(0)) << ok;
    }
    EXPECT_EQ(run.outputOf(putRoot), result(6)) << "the root stores nothing";
    EXPECT_EQ(run.outputOf(putUnknown), result(6));
    EXPECT_EQ(run.outputOf(putHuge), result(3)) << "an image whose size does not fit 32 bits";
    EXPECT_EQ(run.outputOf(putBig), result(3)) << "a text file above 64 MiB";
    EXPECT_TRUE(local.exists(L"notes.txt")) << "a move leaves deleting the local file to the host";

    // The listings of this session.
    EXPECT_EQ(listedNames(run.outputOf(listWork)),
              (std::vector<std::string>{"notes- Gr\xC3\xBC\xC3\x9F" "e_1.scrap", "Screenshot_3.bmp"}));
    EXPECT_EQ(listedNames(run.outputOf(listDrafts)), std::vector<std::string>{"part1_4.scrap"});
    // Categories are listed in the order in which they came up. "Unsortiert" comes from the file
    // put straight into the StickyScraps folder, without a category in its path.
    EXPECT_EQ(listedNames(run.outputOf(listPinned)), (std::vector<std::string>{"Work", "Unsortiert", "Enc"}));
    EXPECT_EQ(run.outputOf(getDraft), result(0));
    // Fragments are joined by a blank line, that is by \r\n\r\n. The literal is split because the
    // f of "first" would be read as a further hexadecimal digit.
    EXPECT_EQ(bytesAt(local.file(L"draft.scrap")), "\xEF\xBB\xBF" "first\r\n\r\nsecond");

    // The files on disk.
    const std::wstring notesText = L"notes: Gr\x00FC\x00DF" L"e\r\n";
    // The stored text keeps its colon and line end; the listed name "notes- ..." has a dash for
    // the colon, which Windows does not allow in file names, and no line end.
    EXPECT_EQ(bytesAt(plugin.file(L"sticky\\1.scrap")), utf16EntryFile(notesText));
    EXPECT_EQ(bytesAt(plugin.file(L"sticky\\2.scrap")), utf16EntryFile(notesText));
    EXPECT_EQ(bytesAt(plugin.file(L"screenshots\\3.bmp")), smallBmp(0x55));
    EXPECT_EQ(bytesAt(plugin.file(L"textbaustein\\4.scrap")), utf16EntryFile(L"first\r\n\r\nsecond"));
    EXPECT_EQ(bytesAt(plugin.file(L"sticky\\5.scrap")), utf16EntryFile(L"K\x00E4se \x20AC"));
    // Equal to entry 5, although the source was the code page file.
    EXPECT_EQ(bytesAt(plugin.file(L"sticky\\6.scrap")), utf16EntryFile(L"K\x00E4se \x20AC"));
    EXPECT_EQ(bytesAt(plugin.file(L"Tindral_sticky_categories.txt")), "Work\r\nUnsortiert\r\nEnc\r\n");
    // 7 is the next free id, so a file of that number would come from one of the refused puts.
    EXPECT_FALSE(plugin.exists(L"history\\7.scrap"));
    EXPECT_FALSE(plugin.exists(L"screenshots\\7.bmp"));

    const std::vector<StickyObject> pinned = loadStickyIndex();
    // An ASSERT, because the loop below indexes the four expected pairs by the number of loaded
    // entries.
    ASSERT_EQ(pinned.size(), 4u);
    const std::pair<uint32_t, const wchar_t*> expectedPinned[] = {{1, L"Work"}, {2, L"Unsortiert"}, {5, L"Enc"}, {6, L"Enc"}};
    for (size_t i = 0; i < pinned.size(); ++i) {
        EXPECT_EQ(pinned[i].id, expectedPinned[i].first);
        EXPECT_EQ(pinned[i].category, expectedPinned[i].second);
    }
    const std::vector<ScreenshotObject> shots = loadScreenshotIndex();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].id, 3u);
    // The size does not depend on the colour, so any blue value will do here.
    EXPECT_EQ(shots[0].size, smallBmp(0).size());
    EXPECT_EQ(shots[0].category, L"Work");
    EXPECT_TRUE(shots[0].source.empty());
    const std::vector<TextBlockObject> blocks = loadTextBlockIndex();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].name, L"part1");
    EXPECT_EQ(blocks[0].fragments, 2u);
    EXPECT_TRUE(blocks[0].entwurf);
    EXPECT_EQ(blocks[0].appendStart, 9u);
    EXPECT_EQ(blocks[0].appendEnd, 15u);

    // A second session on the same folder finds everything and goes on from there.
    const std::string putThird = put(L"a\\part1.txt", L"\\! menu\\! Text blocks\\part1.txt");
    const std::string putAgain = put(L"notes.txt", L"\\! menu\\! StickyScraps\\Work\\notes.txt");
    // The name part "x" matches no entry; the id 6 together with the category Enc is enough to
    // find it.
    const std::string getPinned = "get " + quoted(L"\\! menu\\! StickyScraps\\Enc\\x_6.scrap") + " " +
                                  quoted(local.file(L"pinned6.scrap"));
    const std::string getShot = "get " + quoted(L"\\! menu\\! StickyScraps\\Work\\Screenshot_3.bmp") + " " +
                                quoted(local.file(L"shot3.bmp"));
    // The loaded state is listed and read before the two puts change it. The second listing then
    // shows what was added, as occurrence 1 of the same command.
    const HostRun restart = runHost(plugin, "init\n" + listWork + "\n" + getPinned + "\n" + getShot + "\n" +
                                                putThird + "\n" + putAgain + "\n" + listWork + "\n");
    expectCompleteRun(restart);
    EXPECT_EQ(listedNames(restart.outputOf(listWork, 0)),
              (std::vector<std::string>{"notes- Gr\xC3\xBC\xC3\x9F" "e_1.scrap", "Screenshot_3.bmp"}));
    EXPECT_EQ(restart.outputOf(getPinned), result(0));
    EXPECT_EQ(bytesAt(local.file(L"pinned6.scrap")), "\xEF\xBB\xBFK\xC3\xA4se \xE2\x82\xAC");
    EXPECT_EQ(restart.outputOf(getShot), result(0));
    EXPECT_EQ(bytesAt(local.file(L"shot3.bmp")), smallBmp(0x55));
    EXPECT_EQ(restart.outputOf(putThird), result(0));
    EXPECT_EQ(restart.outputOf(putAgain), result(0));
    EXPECT_EQ(listedNames(restart.outputOf(listWork, 1)),
              (std::vector<std::string>{"notes- Gr\xC3\xBC\xC3\x9F" "e_1.scrap", "notes- Gr\xC3\xBC\xC3\x9F" "e_7.scrap",
                                        "Screenshot_3.bmp"}))
        << "identifiers go on past the loaded ones";
    // The third fragment has the same text as the first and is still appended: equal fragments are
    // not merged.
    EXPECT_EQ(bytesAt(plugin.file(L"textbaustein\\4.scrap")), utf16EntryFile(L"first\r\n\r\nsecond\r\n\r\nfirst"));
    const std::vector<TextBlockObject> grown = loadTextBlockIndex();
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(grown[0].fragments, 3u);
    // The text before had 15 characters; with the blank line the new fragment starts at 19, and
    // its 5 characters end at 24.
    EXPECT_EQ(grown[0].appendStart, 19u);
    EXPECT_EQ(grown[0].appendEnd, 24u);
}

// A move asks the host to delete the local file once the put succeeded: a
// folder that keeps nothing must refuse, or the user's file is lost.
TEST_F(WriteInTest, AMoveIntoAFolderThatStoresNothingIsRefusedAndKeepsTheFile) {
    // The root, the menu itself and two folders below it. The Screenshots folder lists pictures,
    // yet it takes none from outside, not even a bitmap.
    const std::vector<std::wstring> targets = {L"\\notes.txt", L"\\! menu\\! Paths\\notes.txt",
                                               L"\\! menu\\notes.txt", L"\\! menu\\! Screenshots\\shot.bmp"};
    std::string script = "init\n";
    for (const std::wstring& target : targets) {
        // Each target is tried with a text and with a picture, since the two are stored in
        // different ways. The local file differs, so each command has a key of its own.
        script += put(L"notes.txt", target, " move") + "\n" + put(L"shot.bmp", target, " move") + "\n";
    }
    const HostRun run = runHost(plugin, script);
    expectCompleteRun(run);
    for (const std::wstring& target : targets) {
        EXPECT_EQ(run.outputOf(put(L"notes.txt", target, " move")), result(6)) << toUtf8(target);
        EXPECT_EQ(run.outputOf(put(L"shot.bmp", target, " move")), result(6)) << toUtf8(target);
    }
    EXPECT_TRUE(local.exists(L"notes.txt"));
    EXPECT_TRUE(local.exists(L"shot.bmp"));
}

// An entry whose file cannot be written is no entry: the host hears of the
// failure, and nothing of it is listed, indexed or found after a restart.
TEST_F(WriteInTest, AFileThatCannotBeStoredIsAWriteErrorAndLeavesNothing) {
    // Files where the entry folders should be: no entry file can be made there.
    ASSERT_TRUE(plugin.writeBytes(L"sticky", "in the way"));
    // A file of this name stops a folder of the same name from being made, so the draft's text has
    // no place to go. The indexes lie directly in the plug-in folder and are not blocked by this.
    ASSERT_TRUE(plugin.writeBytes(L"textbaustein", "in the way"));
    const std::string putNotes = put(L"notes.txt", L"\\! menu\\! StickyScraps\\Work\\notes.txt", " move");
    const std::string putDraft = put(L"a\\part1.txt", L"\\! menu\\! Text blocks\\part1.txt", " move");
    const std::string listPinned = "list " + quoted(L"\\! menu\\! StickyScraps");
    const std::string listDrafts = "list " + quoted(L"\\! menu\\! Text blocks\\Draft");
    // The listings run in the same session as the failed puts, so they show whether an entry
    // stayed in memory; the index checks below cover the disk.
    const HostRun run = runHost(plugin, "init\n" + putNotes + "\n" + putDraft + "\n" + listPinned + "\n" + listDrafts + "\n");
    expectCompleteRun(run);
    EXPECT_EQ(run.outputOf(putNotes), result(4)) << run.output;
    EXPECT_EQ(run.outputOf(putDraft), result(4));
    EXPECT_TRUE(listedNames(run.outputOf(listPinned)).empty()) << "no category was made for the failed entry";
    EXPECT_TRUE(listedNames(run.outputOf(listDrafts)).empty());
    // The category comes with the entry: "Work" must not be stored when the entry that would have
    // brought it failed.
    EXPECT_FALSE(plugin.exists(L"Tindral_sticky_categories.txt"));
    EXPECT_TRUE(loadStickyIndex().empty());
    EXPECT_TRUE(loadTextBlockIndex().empty());
    EXPECT_TRUE(local.exists(L"notes.txt")) << "the host keeps a file whose move failed";
}

// The start-up load drops entries with an empty text, so they are not made.
TEST_F(WriteInTest, AnEmptyFileMakesNoNewEntryButMayFeedAnExistingDraft) {
    ASSERT_TRUE(local.writeBytes(L"empty.txt", ""));
    const std::string putPinned = put(L"empty.txt", L"\\! menu\\! StickyScraps\\Work\\empty.txt");
    const std::string putNewDraft = put(L"empty.txt", L"\\! menu\\! Text blocks\\empty.txt");
    const std::string putFirst = put(L"a\\part1.txt", L"\\! menu\\! Text blocks\\part1.txt");
    const std::string putEmptyFragment = put(L"empty.txt", L"\\! menu\\! Text blocks\\Draft\\part1.txt");
    const std::string listWork = "list " + quoted(L"\\! menu\\! StickyScraps\\Work");
    const std::string listDrafts = "list " + quoted(L"\\! menu\\! Text blocks\\Draft");
    // The part1 draft has to be made before the empty fragment is put, as an empty file alone
    // makes no draft.
    const HostRun run = runHost(plugin, "init\n" + putPinned + "\n" + putNewDraft + "\n" + putFirst + "\n" +
                                            putEmptyFragment + "\n" + listWork + "\n" + listDrafts + "\n");
    expectCompleteRun(run);
    EXPECT_EQ(run.outputOf(putPinned), result(6)) << run.output;
    EXPECT_EQ(run.outputOf(putNewDraft), result(6));
    EXPECT_EQ(run.outputOf(putFirst), result(0));
    EXPECT_EQ(run.outputOf(putEmptyFragment), result(0));
    // The id is 1 although two puts came earlier: a refused put uses up no id.
    EXPECT_EQ(listedNames(run.outputOf(listDrafts)), std::vector<std::string>{"part1_1.scrap"});
    EXPECT_FALSE(plugin.exists(L"sticky\\1.scrap"));
    // The separator is added even when the fragment is empty, so the text ends with the blank
    // line.
    EXPECT_EQ(bytesAt(plugin.file(L"textbaustein\\1.scrap")), utf16EntryFile(L"first\r\n\r\n"));

    const HostRun restart = runHost(plugin, "init\n" + listWork + "\n" + listDrafts + "\n");
    expectCompleteRun(restart);
    EXPECT_TRUE(listedNames(restart.outputOf(listWork)).empty()) << restart.output;
    // The draft is not empty as a whole, so it is loaded again in the next session.
    EXPECT_EQ(listedNames(restart.outputOf(listDrafts)), std::vector<std::string>{"part1_1.scrap"});
}

}  // namespace
