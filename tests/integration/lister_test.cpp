// The built Lister plug-in in the host stand-in's viewer windows, with the
// real rich-edit control: loading files, the status bar, modes and keys,
// layout, several windows, the next file, search, the range highlight, the
// image preview and the hand-over of an edited text to the file-system
// plug-in loaded in the same process.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "shared/clipboard_protocol.h"
#include "support/host_session.h"
#include "support/temp_folder.h"
#include "support/viewer_session.h"
#include "shared/win_handles.h"

namespace {

const char* const pausedSettings = "[Settings]\nStartPaused=1\n";
const std::string bom = "\xEF\xBB\xBF";
const std::string readDistance = "lev(a,b): 0 (0%)";

// Waits until the viewer's lister-state shows the line (the distance follows
// once typing pauses for 150 ms; Escape closes the window through a message).
std::string waitShown(const std::string& viewer, const std::string& line) {
    return "wait-lister " + viewer + " \"" + line + "\" " + std::to_string(waitLimitMs);
}

// Read mode shows the dark gruvbox colours, edit mode the light ones.
const std::string darkText = "#EBDBB2", darkBackground = "#282828";
const std::string lightText = "#3C3836", lightBackground = "#FBF1C7";

COLORREF stripes(int x, int y) { return (x / 10 + y / 10) % 2 ? RGB(200, 40, 40) : RGB(30, 90, 200); }

std::string ansiAsUtf8(const std::string& bytes) {
    wchar_t wide[64] = {};
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide, 64);
    return toUtf8(std::wstring(wide, length > 0 ? length : 0));
}

// The window shows the text in read mode: read-only, dark colours, distance 0.
void expectReadMode(const ViewerState& state, const std::string& text) {
    EXPECT_EQ(state["text"], text);
    EXPECT_EQ(state["readonly"], "yes");
    EXPECT_EQ(state["part 3"], "Read");
    EXPECT_EQ(state["part 4"], readDistance);
    EXPECT_EQ(state["text-colour"], darkText);
    EXPECT_EQ(state["background"], darkBackground);
}

// Whether the preview window is shown; a state without a preview line fails.
bool previewShown(const ViewerState& state) {
    const std::optional<Box> preview = parseBox(state["preview"]);
    EXPECT_TRUE(preview.has_value()) << "preview: " << state["preview"];
    return preview && preview->visible;
}

// Range files are looked for in the temporary folder by entry identifier.
const auto* const privateTemporaryFolder = ::testing::AddGlobalTestEnvironment(new PrivateTemporaryFolder);

class ListerTest : public ::testing::Test {
protected:
    // An entry copy as the file manager's viewer gets it, in a folder of its own.
    std::string entry(const std::wstring& name, const std::string& bytes) {
        EXPECT_TRUE(files.writeBytes(name, bytes));
        return scriptPath(files.file(name));
    }
    std::string open(const std::wstring& name, const std::string& bytes) { return "lister-open " + entry(name, bytes); }

    PluginFolder plugin{pausedSettings};
    TempFolder files;
};

TEST_F(ListerTest, DetectStringIsCutToTheHostsBuffer) {
    const HostRun run = runViewerScript(plugin, {"lister-detect 260", "lister-detect 5", "lister-detect 1"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    EXPECT_EQ(run.outputOf("lister-detect 260"), std::vector<std::string>{"detect EXT=\"SCRAP\""});
    EXPECT_EQ(run.outputOf("lister-detect 5"), std::vector<std::string>{"detect EXT="});
    EXPECT_EQ(run.outputOf("lister-detect 1"), std::vector<std::string>{"detect "});
}

// Each file opens in a window of its own, read-only, with the caret at the
// start and the five status parts filled.
TEST_F(ListerTest, FilesOpenWithTheirEncodingAndTheStatusOfAFreshWindow) {
    struct Case {
        const wchar_t* name;
        std::string bytes;
        std::string text;      // as lister-state prints it
        std::string encoding;  // status part 0
        std::string counts;    // status part 2
        bool ansiExport;       // opened through ListLoad
    };
    const std::vector<Case> cases = {
        {L"bom_1.scrap", bom + "a", "a", "UTF-8", "1 chars, 1 lines", false},
        {L"utf16_2.scrap", utf16EntryFile(L"a"), "a", "UTF-16LE", "1 chars, 1 lines", false},
        {L"ansi_3.scrap", "a\xE4" "b", ansiAsUtf8("a\xE4" "b"), "ANSI", "3 chars, 1 lines", false},
        {L"plain_4.scrap", "Gr\xC3\xBC\xC3\x9F" "e\r\nline", "Gr\xC3\xBC\xC3\x9F" "e{CR}{LF}line", "UTF-8",
         "11 chars, 2 lines", false},
        {L"empty_5.scrap", "", "", "UTF-8", "0 chars, 1 lines", false},
        {L"bomonly_6.scrap", utf16EntryFile(L""), "", "UTF-16LE", "0 chars, 1 lines", false},
        {L"ansiexport_7.scrap", bom + "x y", "x y", "UTF-8", "3 chars, 1 lines", true},
    };
    std::vector<std::string> script;
    for (const Case& c : cases) {
        script.push_back((c.ansiExport ? "lister-open-ansi " : "lister-open ") + entry(c.name, c.bytes));
    }
    script.push_back("lister-open " + scriptPath(files.file(L"missing_8.scrap")));
    for (size_t viewer = 1; viewer <= cases.size() + 1; ++viewer) script.push_back("lister-state " + std::to_string(viewer));
    const HostRun run = runViewerScript(plugin, script);
    SCOPED_TRACE("stand-in output:\n" + run.output);

    for (size_t i = 0; i <= cases.size(); ++i) {
        const bool missing = i == cases.size();
        const std::string name = missing ? "missing" : toUtf8(cases[i].name);
        SCOPED_TRACE(name);
        EXPECT_EQ(run.outputOf(script[i]), std::vector<std::string>{"viewer " + std::to_string(i + 1)});
        const ViewerState state = viewerState(run, static_cast<int>(i + 1));
        EXPECT_EQ(state["text"], missing ? "" : cases[i].text);
        EXPECT_EQ(state["part 0"], missing ? "UTF-8" : cases[i].encoding);
        EXPECT_EQ(state["part 1"], "Ln 1, Col 1");
        EXPECT_EQ(state["part 2"], missing ? "0 chars, 1 lines" : cases[i].counts);
        EXPECT_EQ(state["part 3"], "Read");
        EXPECT_EQ(state["part 4"], readDistance);
        EXPECT_EQ(state["parts"], "5");
        EXPECT_EQ(state["readonly"], "yes");
        EXPECT_EQ(state["selection"], "0 0");
    }
}

TEST_F(ListerTest, EditModeTypingDistanceEscapeAndSavingKeysWithoutChanges) {
    const HostRun run = runViewerScript(
        plugin, {"clip-text \"on the clipboard before\"", open(L"Note_11.scrap", bom + "abc"), "lister-state 1",
                 "lister-key 1 ctrl+s", "lister-state 1",  // read mode: Ctrl+S does nothing
                 "lister-key 1 ctrl+e", "lister-state 1",  // edit mode
                 "lister-select 1 3 3", "lister-type 1 d", waitShown("1", "part 4 lev(a,b): 1 (25%)"), "lister-state 1",
                 "lister-key 1 escape", "lister-state 1",                         // back to the text shown
                 "lister-key 1 ctrl+e", "lister-key 1 ctrl+e", "lister-state 1",  // no change: nothing saved
                 "clip-read"});
    SCOPED_TRACE("stand-in output:\n" + run.output);

    expectReadMode(viewerState(run, 1, 0), "abc");
    expectReadMode(viewerState(run, 1, 1), "abc");  // after Ctrl+S

    const ViewerState editing = viewerState(run, 1, 2);
    EXPECT_EQ(editing["readonly"], "no");
    EXPECT_EQ(editing["part 3"], "Edit");
    EXPECT_EQ(editing["text-colour"], lightText);
    EXPECT_EQ(editing["background"], lightBackground);
    EXPECT_EQ(editing["part 4"], readDistance);
    EXPECT_EQ(editing["focus"], "editor");

    const ViewerState typed = viewerState(run, 1, 3);
    EXPECT_EQ(typed["text"], "abcd");
    EXPECT_EQ(typed["part 1"], "Ln 1, Col 5");
    EXPECT_EQ(typed["part 2"], "4 chars, 1 lines");
    EXPECT_EQ(typed["part 4"], "lev(a,b): 1 (25%)");

    const ViewerState escaped = viewerState(run, 1, 4);
    expectReadMode(escaped, "abc");
    EXPECT_EQ(escaped["parent"], "present");  // Escape in edit mode leaves the window open

    expectReadMode(viewerState(run, 1, 5), "abc");  // Ctrl+E twice without a change
    EXPECT_EQ(run.outputOf("clip-read"), std::vector<std::string>{"text on the clipboard before"});
}

TEST_F(ListerTest, EscapeInReadModeClosesTheViewerWindowAndCloseDestroysThePluginWindow) {
    const HostRun run = runViewerScript(
        plugin, {open(L"One_1.scrap", bom + "one"), open(L"Two_2.scrap", bom + "two"), "lister-key 1 escape",
                 waitShown("1", "viewer closed"), "lister-state 1", "lister-close 2", "lister-state 2"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    const ViewerState escaped = viewerState(run, 1);
    EXPECT_TRUE(escaped.closed());
    EXPECT_EQ(escaped["parent"], "gone");
    EXPECT_EQ(escaped["parent-close-messages"], "1");
    EXPECT_EQ(escaped["main-window-close-messages"], "0");

    EXPECT_EQ(run.outputOf("lister-close 2"), std::vector<std::string>{"plugin-window destroyed"});
    EXPECT_TRUE(viewerState(run, 2).closed());
}

// In quick view the editor's root window is the file manager's main window:
// Escape must not close the file manager. The same key then closes a viewer
// of its own, so its message had time to arrive in quick view too.
TEST_F(ListerTest, EscapeInQuickViewLeavesTheFileManagerOpen) {
    const HostRun run =
        runViewerScript(plugin, {open(L"Quick_3.scrap", bom + "quick") + " quickview", "lister-key 1 escape",
                                 open(L"Own_4.scrap", bom + "own"), "lister-key 2 escape",
                                 waitShown("2", "viewer closed"), "lister-state 1", "windows", "echo still running"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    const ViewerState state = viewerState(run, 1);
    EXPECT_EQ(state["main-window"], "present");
    EXPECT_EQ(state["main-window-close-messages"], "0");
    EXPECT_EQ(run.outputOf("echo still running"), std::vector<std::string>{"still running"});
    const std::vector<std::string> windows = run.outputOf("windows");
    EXPECT_NE(std::find(windows.begin(), windows.end(), "TTOTAL_CMD\tTotal Commander stand-in\tvisible"), windows.end());
}

// A container 400 pixels high: 378 above the status bar, a third of it
// (124) for the preview of a linked image.
TEST_F(ListerTest, LayoutWithAndWithoutPreviewInBothModesAndBelowTheStatusBarHeight) {
    const std::wstring picture = files.file(L"Pic_12.scrap.linkedimage.bmp");
    ASSERT_TRUE(writeFileBytes(picture, bmpFile(100, 50, stripes)));
    ASSERT_TRUE(files.writeText(L"Pic_12.scrap.image", toUtf8(picture)));
    const HostRun run = runViewerScript(
        plugin, {open(L"Pic_12.scrap", bom + "with a picture"), open(L"Plain_13.scrap", bom + "no picture"),
                 "lister-resize 1 400 400", "lister-resize 2 400 400", "lister-state 1", "lister-state 2",
                 "lister-key 1 ctrl+e", "lister-state 1", "lister-key 1 escape", "lister-state 1",
                 "lister-resize 1 400 15", "lister-state 1"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    EXPECT_EQ(run.outputOf("lister-resize 1 400 400"), std::vector<std::string>{"client 400x400"});

    const ViewerState withImage = viewerState(run, 1, 0);
    EXPECT_EQ(withImage["container"], "400x400");
    EXPECT_EQ(withImage["editor"], "0 0 400 254 visible");
    EXPECT_EQ(withImage["preview"], "0 254 400 124 visible");
    // The Lister places the status bar at 378 with 22 pixels; the common
    // control then keeps its own height at the bottom of its parent (20
    // pixels under Wine).
    const std::optional<Box> statusBar = parseBox(withImage["statusbar"]);
    ASSERT_TRUE(statusBar.has_value()) << withImage["statusbar"];
    EXPECT_EQ(statusBar->y + statusBar->height, 400);
    EXPECT_GE(statusBar->y, 378);
    EXPECT_TRUE(statusBar->visible);

    const ViewerState withoutImage = viewerState(run, 2, 0);
    EXPECT_EQ(withoutImage["editor"], "0 0 400 378 visible");
    EXPECT_FALSE(previewShown(withoutImage));

    const ViewerState editing = viewerState(run, 1, 1);
    EXPECT_EQ(editing["editor"], "0 0 400 378 visible");
    EXPECT_FALSE(previewShown(editing));

    EXPECT_EQ(viewerState(run, 1, 2)["preview"], "0 254 400 124 visible");

    const std::optional<Box> tinyEditor = parseBox(viewerState(run, 1, 3)["editor"]);
    ASSERT_TRUE(tinyEditor.has_value());
    EXPECT_EQ(tinyEditor->height, 0);
}

TEST_F(ListerTest, EachViewerWindowKeepsItsOwnModeAndText) {
    const HostRun run = runViewerScript(plugin, {open(L"First_21.scrap", bom + "first"),
                                                 open(L"Second_22.scrap", bom + "second"), "lister-key 1 ctrl+e",
                                                 "lister-type 1 X", "lister-select 2 1 3", "lister-state 1",
                                                 "lister-state 2"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    const ViewerState first = viewerState(run, 1);
    const ViewerState second = viewerState(run, 2);
    EXPECT_EQ(first["part 3"], "Edit");
    EXPECT_EQ(first["text"], "Xfirst");
    EXPECT_EQ(first["selection"], "1 1");
    EXPECT_EQ(second["part 3"], "Read");
    EXPECT_EQ(second["readonly"], "yes");
    EXPECT_EQ(second["text"], "second");
    EXPECT_EQ(second["selection"], "1 3");
}

// ListLoadNextW shows another file in the same window: unsaved edits are
// dropped without a word to the clipboard.
TEST_F(ListerTest, NextFileDropsUnsavedEditsAndAForeignWindowIsRefused) {
    const std::string next = entry(L"Next_32.scrap", bom + "the next file");
    const HostRun run = runViewerScript(
        plugin, {"clip-text \"untouched\"", open(L"Now_31.scrap", bom + "shown now"), "lister-key 1 ctrl+e",
                 "lister-type 1 zzz", "lister-next 1 " + next, "lister-state 1", "lister-next main " + next,
                 "lister-search main findfirst next", "lister-next-ansi 1 " + entry(L"Ansi_33.scrap", bom + "ansi"),
                 "lister-state 1", "clip-read"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    EXPECT_EQ(run.outputOf("lister-next 1 " + next), std::vector<std::string>{"result 0"});
    expectReadMode(viewerState(run, 1, 0), "the next file");

    EXPECT_EQ(run.outputOf("lister-next main " + next), std::vector<std::string>{"result 1"});
    EXPECT_EQ(run.outputOf("lister-search main findfirst next"), std::vector<std::string>{"result 1"});
    EXPECT_EQ(viewerState(run, 1, 1)["text"], "ansi");
    EXPECT_EQ(run.outputOf("clip-read"), std::vector<std::string>{"text untouched"});
}

// Steps of the host's find command on one text, each continuing from the
// selection the step before left.
TEST_F(ListerTest, SearchContinuesFromTheMatchInBothDirections) {
    //                       0    5    10   15   20   25   30
    //                       The cat saw a concatenated Cat.
    struct Step {
        const char* command;  // lister-search arguments after the viewer
        const char* result;
        const char* selection;
    };
    const std::vector<Step> steps = {
        {"findfirst cat", "result 0", "selection 4 7"},
        {"none cat", "result 0", "selection 17 20"},  // inside "concatenated"
        {"none cat", "result 0", "selection 27 30"},  // "Cat": case does not matter by default
        {"none cat", "result 1", "selection 27 30"},  // no further match: the selection stays
        {"findfirst+backwards cat", "result 0", "selection 27 30"},
        {"backwards cat", "result 0", "selection 17 20"},
        {"findfirst+wholewords cat", "result 0", "selection 4 7"},
        {"wholewords cat", "result 0", "selection 27 30"},
        {"wholewords cat", "result 1", "selection 27 30"},
        {"findfirst+matchcase Cat", "result 0", "selection 27 30"},
        {"findfirst Cat", "result 0", "selection 4 7"},
        {"findfirst+matchcase dog", "result 1", "selection 4 7"},
    };
    std::vector<std::string> script = {open(L"Cats_41.scrap", bom + "The cat saw a concatenated Cat.")};
    for (const Step& step : steps) script.push_back(std::string("lister-search 1 ") + step.command);
    script.push_back("lister-search-ansi 1 findfirst saw");
    script.push_back("lister-state 1");
    const HostRun run = runViewerScript(plugin, script);
    SCOPED_TRACE("stand-in output:\n" + run.output);

    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(run.outputOf(script[i + 1], std::count(script.begin() + 1, script.begin() + 1 + i, script[i + 1])),
                  (std::vector<std::string>{steps[i].result, steps[i].selection}))
            << "step " << i + 1 << ": " << steps[i].command;
    }
    EXPECT_EQ(run.outputOf("lister-search-ansi 1 findfirst saw"), (std::vector<std::string>{"result 0", "selection 8 11"}));
    EXPECT_EQ(viewerState(run, 1)["part 1"], "Ln 1, Col 9");  // the status follows the match
}

// The file-system plug-in leaves "Tindral_range_<id>.txt" in the temporary
// folder; the first window that shows the entry selects the range and
// deletes the file. The range counts CR LF as two units, the editor as one.
TEST_F(ListerTest, RangeFileSelectsTheLastFragmentOnceAndIsDeleted) {
    struct Case {
        std::string content;
        std::string selection;
    };
    const std::vector<Case> cases = {{"10,25", "8 22"},  // two CR LF pairs before 10, three before 25
                                     {"25,10", "0 0"},   // reversed: caret at the start
                                     {"not a range", "0 0"},
                                     {"0,500", "0 29"}};  // the end is cut to the text
    const std::string text = "ab\r\ncd\r\nefghijklm\r\nnopqrstuvwxyz";
    const unsigned firstId = 3900000000u + GetCurrentProcessId() % 10000 * 10;  // apart from other tests' files
    std::vector<std::string> script;
    std::vector<std::wstring> rangeFiles;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::wstring id = std::to_wstring(firstId + i);
        rangeFiles.push_back(windowsTemporaryFolder() + L"Tindral_range_" + id + L".txt");
        ASSERT_TRUE(writeFileBytes(rangeFiles.back(), cases[i].content));
        script.push_back(open(L"Block_" + id + L".scrap", bom + text));
    }
    script.push_back(open(L"Again_" + std::to_wstring(firstId) + L".scrap", bom + text));
    for (size_t viewer = 1; viewer <= cases.size() + 1; ++viewer) script.push_back("lister-state " + std::to_string(viewer));
    const HostRun run = runViewerScript(plugin, script);
    SCOPED_TRACE("stand-in output:\n" + run.output);

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].content);
        EXPECT_EQ(viewerState(run, static_cast<int>(i + 1))["selection"], cases[i].selection);
        EXPECT_FALSE(pathExists(rangeFiles[i]));
        DeleteFileW(rangeFiles[i].c_str());
    }
    // The first window used the range up: the same entry shown again starts at the caret.
    EXPECT_EQ(viewerState(run, static_cast<int>(cases.size() + 1))["selection"], "0 0");
}

// A click on the preview hands the picture to the shell only when it is a
// ".bmp" file that loaded as a bitmap: the sidecar lies in a folder any
// program can write. Both extensions are registered to a command that
// records what the shell was asked to open.
TEST_F(ListerTest, PreviewClickOpensOnlyABitmapThatLoaded) {
    const std::wstring marker = files.file(L"opened.txt");
    const ShellOpenProbe bmpProbe(L".bmp", marker);
    const ShellOpenProbe otherProbe(L".tindralprobe", marker);
    ASSERT_TRUE(bmpProbe.registered() && otherProbe.registered());
    const std::string picture = bmpFile(40, 30, stripes);
    struct Case {
        const wchar_t* entry;
        const wchar_t* image;  // the file the sidecar names; null: no sidecar
        std::string imageBytes;
        bool previewShown;
    };
    const std::vector<Case> cases = {
        {L"Disguised_1.scrap", L"picture.tindralprobe", picture, true},  // a bitmap, but not a ".bmp"
        {L"Broken_2.scrap", L"broken.bmp", "BM not really a bitmap", false},
        {L"Missing_3.scrap", L"missing.bmp", "", false},
        {L"NoSidecar_4.scrap", nullptr, "", false},
        {L"Real_5.scrap", L"picture.bmp", picture, true},  // the one that opens
    };
    std::vector<std::string> script;
    for (const Case& c : cases) {
        if (c.image) {
            const std::wstring image = files.file(c.image);
            if (!c.imageBytes.empty()) {
                ASSERT_TRUE(writeFileBytes(image, c.imageBytes));
            }
            ASSERT_TRUE(files.writeText(std::wstring(c.entry) + L".image", toUtf8(image)));
        }
        script.push_back(open(c.entry, bom + "entry"));
    }
    for (size_t viewer = 1; viewer <= cases.size(); ++viewer) {
        script.push_back("lister-state " + std::to_string(viewer));
        script.push_back("lister-click-preview " + std::to_string(viewer));
    }
    const SharedSignal clicked("previews-clicked");
    script.push_back("signal " + clicked.name());
    // Once the bitmap's line is there, the bitmap once more: the command it
    // starts then runs after those any earlier click would have started.
    const SharedSignal firstOpened("first-opened");
    script.push_back("await " + firstOpened.name() + " " + std::to_string(waitLimitMs));
    script.push_back("lister-click-preview " + std::to_string(cases.size()));
    HostInBackground host(plugin, scriptText(script));
    // The wait for the opened file starts once every preview was clicked:
    // the script up to there may take longer than one wait (five viewers,
    // in the emulated 32-bit stand-in on a busy machine).
    EXPECT_TRUE(clicked.wait(hostRunLimitMs));
    const std::vector<std::wstring> first = openedFiles(marker, 1, waitLimitMs);
    firstOpened.set();
    const HostRun run = host.finish();
    expectCleanViewerRun(run);
    SCOPED_TRACE("stand-in output:\n" + run.output);
    EXPECT_EQ(first, std::vector<std::wstring>{files.file(L"picture.bmp")});

    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(previewShown(viewerState(run, static_cast<int>(i + 1))), cases[i].previewShown)
            << toUtf8(cases[i].entry);
    }
    EXPECT_EQ(openedFiles(marker, 2, waitLimitMs), std::vector<std::wstring>(2, files.file(L"picture.bmp")));
}

// A picture file cut short (its header promises more pixels than the file
// holds) is bad input like any other: no preview, and the file manager's
// process lives on. The sidecar and the picture lie in the temporary folder,
// where any program can write.
TEST_F(ListerTest, ATruncatedBitmapLeavesTheWindowWithoutPreview) {
    const std::wstring picture = files.file(L"Cut_51.scrap.linkedimage.bmp");
    ASSERT_TRUE(writeFileBytes(picture, bmpFile(100, 100, stripes).substr(0, 54 + 16)));
    ASSERT_TRUE(files.writeText(L"Cut_51.scrap.image", toUtf8(picture)));
    const std::string next = entry(L"Next_52.scrap", bom + "next");
    ASSERT_TRUE(files.writeText(L"Next_52.scrap.image", toUtf8(picture)));
    const HostRun run = runViewerScript(plugin, {open(L"Cut_51.scrap", bom + "cut short"), "lister-state 1",
                                                 open(L"Plain_53.scrap", bom + "plain"), "lister-next 2 " + next,
                                                 "lister-state 2"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    EXPECT_EQ(viewerState(run, 1)["text"], "cut short");
    EXPECT_FALSE(previewShown(viewerState(run, 1)));
    EXPECT_EQ(viewerState(run, 2)["text"], "next");
    EXPECT_FALSE(previewShown(viewerState(run, 2)));
}

// The rich-edit control writes every line break back as CR LF, reads
// CR CR LF as a soft break and stops at a NUL. The viewer gives it the text
// in the form it keeps (a NUL shows as U+FFFD): a text that was only looked
// at is no edit, and the range of a text block still selects its fragment.
TEST_F(ListerTest, TextsTheEditorWouldRewriteAreShownWholeAndAreNoEdit) {
    struct Case {
        const wchar_t* name;
        std::string stored;  // after the byte order mark
        std::string shown;   // as lister-state prints it
        std::string range;   // of "two", in units of the stored text
        std::string selection;
    };
    const std::vector<Case> cases = {
        {L"Lf", "one\ntwo\nthree", "one{CR}{LF}two{CR}{LF}three", "4,7", "4 7"},
        {L"Cr", "one\rtwo", "one{CR}{LF}two", "4,7", "4 7"},
        {L"CrCrLf", "one\r\r\ntwo", "one{CR}{LF}{CR}{LF}two", "6,9", "5 8"},
        {L"Nul", std::string("one\0two", 7), "one\xEF\xBF\xBDtwo", "4,7", "4 7"},
    };
    const unsigned firstId = 3910000000u + GetCurrentProcessId() % 10000 * 10;  // apart from other tests' files
    std::vector<std::string> script = {"clip-text untouched"};
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::wstring id = std::to_wstring(firstId + i);
        ASSERT_TRUE(writeFileBytes(windowsTemporaryFolder() + L"Tindral_range_" + id + L".txt", cases[i].range));
        script.push_back(open(std::wstring(cases[i].name) + L"_" + id + L".scrap", bom + cases[i].stored));
        script.push_back("lister-state " + std::to_string(i + 1));
    }
    const auto forEachViewer = [&](const std::string& command, const std::string& rest) {
        for (size_t viewer = 1; viewer <= cases.size(); ++viewer)
            script.push_back(command + std::to_string(viewer) + rest);
    };
    // Every window to edit mode, then time for the distance timer, had that
    // changed a text; then each state, and back to read mode.
    forEachViewer("lister-key ", " ctrl+e");
    script.push_back("pump 300");
    forEachViewer("lister-state ", "");
    forEachViewer("lister-key ", " ctrl+e");
    forEachViewer("lister-state ", "");
    script.push_back("clip-read");
    const HostRun run = runViewerScript(plugin, script);
    SCOPED_TRACE("stand-in output:\n" + run.output);

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(toUtf8(cases[i].name));
        const int viewer = static_cast<int>(i + 1);
        const ViewerState shown = viewerState(run, viewer, 0);
        expectReadMode(shown, cases[i].shown);
        EXPECT_EQ(shown["selection"], cases[i].selection);
        const ViewerState editing = viewerState(run, viewer, 1);
        EXPECT_EQ(editing["part 3"], "Edit");
        EXPECT_EQ(editing["part 4"], readDistance) << "nothing was typed";
        expectReadMode(viewerState(run, viewer, 2), cases[i].shown);  // the second Ctrl+E saved nothing
    }
    EXPECT_EQ(run.outputOf("clip-read"), std::vector<std::string>{"text untouched"});
}

// An edit of such a text counts only what was typed, and the text handed
// over is what the editor shows.
TEST_F(ListerTest, AnEditOfATextTheEditorRewroteCountsOnlyWhatWasTyped) {
    struct Case {
        const wchar_t* name;
        std::string stored;  // after the byte order mark
        std::string saved;   // as the clipboard holds it after typing X at the start
        std::string distance;
    };
    const std::vector<Case> cases = {
        {L"Lf_81.scrap", "one\ntwo\nthree", "Xone{CR}{LF}two{CR}{LF}three", "lev(a,b): 1 (6%)"},  // 1 of 16 units
        {L"Cr_82.scrap", "one\rtwo", "Xone{CR}{LF}two", "lev(a,b): 1 (11%)"},
        {L"CrCrLf_83.scrap", "one\r\r\ntwo", "Xone{CR}{LF}{CR}{LF}two", "lev(a,b): 1 (9%)"},
        {L"Nul_84.scrap", std::string("one\0two", 7), "Xone\xEF\xBF\xBDtwo", "lev(a,b): 1 (12%)"},
    };
    std::vector<std::string> script;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string viewer = std::to_string(i + 1);
        script.insert(script.end(), {open(cases[i].name, bom + cases[i].stored), "lister-key " + viewer + " ctrl+e",
                                     "lister-type " + viewer + " X", waitShown(viewer, "part 4 " + cases[i].distance),
                                     "lister-state " + viewer, "lister-key " + viewer + " ctrl+e",
                                     "lister-state " + viewer, "clip-read"});
    }
    const HostRun run = runViewerScript(plugin, script);
    SCOPED_TRACE("stand-in output:\n" + run.output);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(toUtf8(cases[i].name));
        const int viewer = static_cast<int>(i + 1);
        EXPECT_EQ(viewerState(run, viewer, 0)["part 4"], cases[i].distance);
        expectReadMode(viewerState(run, viewer, 1), cases[i].saved);
        EXPECT_EQ(run.outputOf("clip-read", i), std::vector<std::string>{"text " + cases[i].saved});
    }
}

// Windows reports AltGr as Ctrl+Alt: AltGr+E types the euro sign on a German
// keyboard and the e with ogonek on a Polish one. It neither switches to
// edit mode nor saves; the character the key then types stays.
TEST_F(ListerTest, AltGrTypesInsteadOfActingAsCtrl) {
    const HostRun run = runViewerScript(
        plugin, {"clip-text untouched", open(L"Price_13.scrap", bom + "Preis 10"), "lister-key 1 altgr+e",
                 "lister-state 1", "lister-key 1 ctrl+e", "lister-select 1 8 8", "lister-type 1 \" \"",
                 "lister-key 1 altgr+e", "lister-type 1 {U+20AC}", "lister-key 1 altgr+s", "lister-type 1 {U+015B}",
                 "lister-state 1", "clip-read"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    expectReadMode(viewerState(run, 1, 0), "Preis 10");
    const ViewerState typed = viewerState(run, 1, 1);
    EXPECT_EQ(typed["part 3"], "Edit");
    EXPECT_EQ(typed["readonly"], "no");
    EXPECT_EQ(typed["text"], "Preis 10 \xE2\x82\xAC\xC5\x9B");
    EXPECT_EQ(run.outputOf("clip-read"), std::vector<std::string>{"text untouched"});
}

// With the file-system plug-in started in the same process, a save puts the
// edited text on the clipboard and marks the entry edited with the distance,
// and the clipboard change is not captured as a new entry.
TEST(ListerHandOverTest, SavingMarksTheEntryEditedInsteadOfCapturingTheText) {
    PluginFolder plugin;  // Lookout running
    TempFolder files;
    ASSERT_TRUE(files.writeBytes(L"Meeting notes_1.scrap", bom + "Meeting notes"));
    ASSERT_TRUE(files.writeBytes(L"Loose notes.scrap", bom + "Loose notes"));
    const HostRun run = runViewerScript(
        plugin, {"init", "clip-text \"Meeting notes\"", waitListed("\\", "Meeting notes_1.scrap"), "list \\",
                 "lister-open " + scriptPath(files.file(L"Meeting notes_1.scrap")), "lister-key 1 ctrl+e",
                 "lister-select 1 13 13", "lister-type 1 \" at ten\"", "lister-key 1 ctrl+s", "lister-state 1",
                 "clip-read", "lister-open " + scriptPath(files.file(L"Loose notes.scrap")), "lister-key 2 ctrl+e",
                 "lister-type 2 More", "lister-key 2 ctrl+e", "clip-read",
                 // A copy after the two saves must be entry 2: neither save was captured.
                 "clip-text Control", waitListed("\\", "Control_2.scrap"), "list \\"});
    SCOPED_TRACE("stand-in output:\n" + run.output);

    EXPECT_EQ(entryNames(run, "list \\", 0), std::vector<std::string>{"Meeting notes_1.scrap"});
    EXPECT_EQ(entryNames(run, "list \\", 1), (std::vector<std::string>{"Control_2.scrap", "Meeting notes_1.scrap"}));

    expectReadMode(viewerState(run, 1), "Meeting notes at ten");  // the saved text is the new reference
    EXPECT_EQ(run.outputOf("clip-read", 0), std::vector<std::string>{"text Meeting notes at ten"});
    // A file name without an identifier: the text is handed over, no entry is marked.
    EXPECT_EQ(run.outputOf("clip-read", 1), std::vector<std::string>{"text MoreLoose notes"});

    const std::string index = plugin.readBytes(L"Tindral_history.json").value_or("");
    EXPECT_NE(index.find("{\"id\":1,"), std::string::npos) << index;
    EXPECT_NE(index.find(",\"edited\":1,\"editedTime\":\""), std::string::npos) << index;
    EXPECT_NE(index.find(",\"dist\":7}"), std::string::npos) << index;
}

// Another program holds the clipboard open: the save fails (with a beep),
// the window stays in edit mode with the edit, and a later save succeeds.
TEST(ListerHandOverTest, ABusyClipboardKeepsTheEdit) {
    PluginFolder plugin;
    TempFolder files;
    ASSERT_TRUE(files.writeBytes(L"Budget_1.scrap", bom + "Budget"));
    const HostRun run = runViewerScript(
        plugin, {"init", "clip-text Budget", waitListed("\\", "Budget_1.scrap"),
                 "lister-open " + scriptPath(files.file(L"Budget_1.scrap")), "lister-key 1 ctrl+e",
                 "lister-select 1 6 6", "lister-type 1 !", "clip-lock 1500", "lister-key 1 ctrl+s", "lister-state 1",
                 "wait-clip-free " + std::to_string(waitLimitMs),  // the other program lets it go
                 "clip-read", "lister-key 1 ctrl+s", "lister-state 1", "clip-read", "clip-text Control",
                 waitListed("\\", "Control_2.scrap"), "list \\"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    const ViewerState failed = viewerState(run, 1, 0);
    EXPECT_EQ(failed["part 3"], "Edit");
    EXPECT_EQ(failed["readonly"], "no");
    EXPECT_EQ(failed["text"], "Budget!");
    EXPECT_EQ(run.outputOf("clip-read", 0), std::vector<std::string>{"text Budget"});

    EXPECT_EQ(viewerState(run, 1, 1)["part 3"], "Read");
    EXPECT_EQ(run.outputOf("clip-read", 1), std::vector<std::string>{"text Budget!"});
    EXPECT_EQ(entryNames(run, "list \\"), (std::vector<std::string>{"Control_2.scrap", "Budget_1.scrap"}));
    const std::string index = plugin.readBytes(L"Tindral_history.json").value_or("");
    EXPECT_NE(index.find(",\"dist\":1}"), std::string::npos) << index;
}

// A background window of the file-system plug-in's class in this test
// program: another instance of the file manager, as the stand-in's viewer
// sees it. It counts the own-write markers it receives.
class ForeignBackgroundWindow {
public:
    ForeignBackgroundWindow() {
        thread_ = std::thread([this] { serve(); });
        WaitForSingleObject(ready_.get(), 5000);
    }
    ~ForeignBackgroundWindow() {
        if (threadId_) PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    ForeignBackgroundWindow(const ForeignBackgroundWindow&) = delete;
    ForeignBackgroundWindow& operator=(const ForeignBackgroundWindow&) = delete;
    bool created() const { return created_; }
    unsigned markers() const { return markers_; }

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == RegisterWindowMessageW(ownWriteMessageName)) {
            auto* self = reinterpret_cast<ForeignBackgroundWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (self) ++self->markers_;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    void serve() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = proc;
        windowClass.lpszClassName = backgroundWindowClass;
        RegisterClassW(&windowClass);
        HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                      nullptr);
        if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here
        created_ = window != nullptr;
        threadId_ = GetCurrentThreadId();
        SetEvent(ready_.get());
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        if (window) DestroyWindow(window);
    }

    UniqueHandle ready_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<unsigned> markers_{0};
    std::atomic<bool> created_{false};
    std::atomic<DWORD> threadId_{0};
    std::thread thread_;
};

// The viewer tells only the file-system plug-in of its own process about a
// save. Here that plug-in is not started, and the background window of
// another process must not take the marker (it would mark an entry of its
// own store with the same identifier, or hold the viewer while it hangs).
TEST(ListerHandOverTest, AnotherProcesssBackgroundWindowGetsNoMarker) {
    const ForeignBackgroundWindow foreign;
    ASSERT_TRUE(foreign.created());
    PluginFolder plugin{pausedSettings};
    TempFolder files;
    ASSERT_TRUE(files.writeBytes(L"Meeting notes_1.scrap", bom + "Meeting notes"));
    const HostRun run = runViewerScript(
        plugin, {"lister-open " + scriptPath(files.file(L"Meeting notes_1.scrap")), "lister-key 1 ctrl+e",
                 "lister-type 1 X", "lister-key 1 ctrl+e", "lister-state 1", "clip-read"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    EXPECT_EQ(viewerState(run, 1)["part 3"], "Read");
    EXPECT_EQ(run.outputOf("clip-read"), std::vector<std::string>{"text XMeeting notes"});
    EXPECT_EQ(foreign.markers(), 0u);
}

}  // namespace

// The file manager installs the Lister in a folder of its own. Its settings
// and language then come from beside the file-system plug-in loaded in the
// same process, not from beside the Lister.
TEST(ListerFilesTest, SettingsAndLanguageComeFromTheFileSystemPluginsFolder) {
    PluginFolder plugin("[Settings]\nStartPaused=1\nLanguage=deu\n[lister]\nTheme=solarized\n");
    ASSERT_TRUE(CopyFileW((repositoryRoot() + L"\\Tindral.lng").c_str(), plugin.file(L"Tindral.lng").c_str(), FALSE));
    TempFolder listerFolder;
    ASSERT_TRUE(CopyFileW(PluginFolder::builtListerPath().c_str(), listerFolder.file(listerPluginFileName).c_str(),
                          FALSE));
    ASSERT_TRUE(listerFolder.writeText(L"Tindral.ini", std::string("[Settings]\nLanguage=eng\n[lister]\nTheme=everforest\n")));
    TempFolder files;
    ASSERT_TRUE(files.writeBytes(L"Note_3.scrap", bom + "Notiz"));
    const HostRun run = runViewerScript(plugin, {"lister-plugin " + scriptPath(listerFolder.file(listerPluginFileName)),
                                                 "lister-open " + scriptPath(files.file(L"Note_3.scrap")),
                                                 "lister-state 1"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    const ViewerState state = viewerState(run, 1);
    EXPECT_EQ(state["text"], "Notiz");
    EXPECT_EQ(state["part 1"], "Z 1, Sp 1");
    EXPECT_EQ(state["part 3"], "Lesen");
    EXPECT_EQ(state["text-colour"], "#839496");  // solarized, dark in read mode
    EXPECT_EQ(state["background"], "#002B36");
}
