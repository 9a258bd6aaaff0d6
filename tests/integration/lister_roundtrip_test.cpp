// The road of a view and an edit, end to end in one stand-in process with
// both plug-ins: an entry is read out of the drive into the temporary folder
// as the file manager's viewer does it, opened in the Lister, edited and
// saved; the edit comes back through the clipboard and marks the entry.
// Also saves the screenshots of the viewer shown in the README.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/host_session.h"
#include "support/temp_folder.h"
#include "support/viewer_session.h"
#include "wfx/core/module.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

namespace {

const std::string bom = "\xEF\xBB\xBF";

// A small picture for the linked screenshot: a sky, a sun and two hills.
COLORREF landscape(int x, int y) {
    const int dx = x - 180, dy = y - 40;
    if (dx * dx + dy * dy < 18 * 18) return RGB(250, 200, 60);
    if (y > 100 + (x - 70) * (x - 70) / 180) return RGB(90, 150, 70);
    if (y > 115 + (x - 200) * (x - 200) / 250) return RGB(60, 120, 60);
    return RGB(120 + y / 2, 170 + y / 3, 235);
}

// The index line of the entry with that identifier, or "" when there is none.
std::string indexLine(const std::string& index, unsigned id) {
    const size_t start = index.find("{\"id\":" + std::to_string(id) + ",");
    return start == std::string::npos ? std::string() : index.substr(start, index.find('\n', start) - start);
}

// Range files are looked for in the temporary folder by entry identifier.
const auto* const privateTemporaryFolder = ::testing::AddGlobalTestEnvironment(new PrivateTemporaryFolder);

// A store on disk as an earlier session left it: a pinned entry of meeting
// notes in the category Work, with a screenshot filed in Work beside it.
// Identifiers start high, so that the range files of the temporary folder
// do not meet those of other tests; new entries follow them.
class RoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(plugin.path().empty());
        setPluginFolderForTesting(plugin.path() + L"\\");
        EntryStore store;
        StickyEntry pinned;
        pinned.id = pinnedId;
        pinned.text = L"Meeting notes\r\n- budget for Q3\r\n- hiring: two developers";
        pinned.category = L"Work";
        GetSystemTimeAsFileTime(&pinned.time);
        store.sticky.push_back(pinned);
        const std::string picture = bmpFile(240, 140, landscape);
        ScreenshotEntry shot;
        shot.id = pinnedId + 1;
        shot.category = L"Work";
        shot.time = pinned.time;
        shot.size = static_cast<uint32_t>(picture.size());
        store.screenshots.push_back(shot);
        store.categories = {L"Work"};
        ASSERT_TRUE(writeFileBytes(screenshotPath(shot.id), picture));
        writeTextFile(stickyTextPath(pinned.id), pinned.text);
        saveStickyIndex(store);
        saveScreenshotIndex(store);
        saveCategories(store);
    }

    std::string view(const std::wstring& name) const { return scriptPath(views.file(name)); }

    const unsigned pinnedId = 3800000000u + GetCurrentProcessId() % 10000 * 10;
    const unsigned firstNewId = pinnedId + 2;
    PluginFolder plugin;  // Lookout running
    TempFolder views;     // in the temporary folder, where the viewer's copies go
};

TEST_F(RoundTripTest, ACapturedTextIsViewedEditedAndHandedBack) {
    const std::wstring name = L"Budget call_" + std::to_wstring(firstNewId) + L".scrap";
    const std::string control = "Control_" + std::to_string(firstNewId + 1) + ".scrap";
    // The copy after the save must take the next identifier: the save took none.
    const HostRun run = runViewerScript(
        plugin, {"init", "clip-text \"Budget call\"", waitListed("\\", toUtf8(name)), "list \\",
                 "get " + scriptPath(L"\\" + name) + " " + view(name), "lister-open " + view(name),
                 "lister-key 1 ctrl+e", "lister-select 1 11 11", "lister-type 1 \" at 3\"", "lister-key 1 ctrl+e",
                 "lister-state 1", "clip-read", "clip-text Control", waitListed("\\", control), "list \\"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    EXPECT_EQ(entryNames(run, "list \\", 0), std::vector<std::string>{toUtf8(name)});
    EXPECT_EQ(readFileBytes(views.file(name)).value_or(""), bom + "Budget call");

    const ViewerState saved = viewerState(run, 1);
    EXPECT_EQ(saved["part 3"], "Read");
    EXPECT_EQ(saved["text"], "Budget call at 3");
    EXPECT_EQ(run.outputOf("clip-read"), std::vector<std::string>{"text Budget call at 3"});
    EXPECT_EQ(entryNames(run, "list \\", 1), (std::vector<std::string>{control, toUtf8(name)}))
        << "the edit was captured again";

    const std::string line = indexLine(plugin.readBytes(L"Tindral_history.json").value_or(""), firstNewId);
    EXPECT_NE(line.find(",\"edited\":1,\"editedTime\":\""), std::string::npos) << line;
    EXPECT_NE(line.find(",\"dist\":5}"), std::string::npos) << line;
    EXPECT_EQ(readFileBytes(views.file(name)).value_or(""), bom + "Budget call");  // the viewer never writes the file
}

// A text copied with LF line breaks, as many programs copy it: the viewer
// shows it with the editor's line breaks, and looking at it in edit mode
// (Ctrl+E, Ctrl+E without a keystroke) neither touches the clipboard nor
// marks the entry edited.
TEST_F(RoundTripTest, ATextWithLfBreaksThatWasOnlyLookedAtStaysUnedited) {
    const std::wstring name = L"Shopping list for Fr_" + std::to_wstring(firstNewId) + L".scrap";
    const HostRun run = runViewerScript(
        plugin,
        {"init", "clip-text \"Shopping list for Friday{LF}- bread{LF}- milk\"", waitListed("\\", toUtf8(name)),
         "list \\", "get " + scriptPath(L"\\" + name) + " " + view(name), "lister-open " + view(name),
         // Time for the distance timer, had entering edit mode changed the text.
         "lister-key 1 ctrl+e", "pump 300", "lister-state 1", "lister-key 1 ctrl+e", "lister-state 1", "clip-read"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    EXPECT_EQ(entryNames(run, "list \\"), std::vector<std::string>{toUtf8(name)});
    EXPECT_EQ(viewerState(run, 1, 0)["part 4"], "lev(a,b): 0 (0%)");
    const ViewerState after = viewerState(run, 1, 1);
    EXPECT_EQ(after["part 3"], "Read");
    EXPECT_EQ(after["text"], "Shopping list for Friday{CR}{LF}- bread{CR}{LF}- milk");
    EXPECT_EQ(run.outputOf("clip-read"), std::vector<std::string>{"text Shopping list for Friday{LF}- bread{LF}- milk"});
    const std::string line = indexLine(plugin.readBytes(L"Tindral_history.json").value_or(""), firstNewId);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.find("\"edited\":1"), std::string::npos) << line;
}

// A text block grown by two fragments opens with the last fragment selected,
// and the range file it came with is used up.
TEST_F(RoundTripTest, ATextBlockOpensWithItsLastFragmentSelected) {
    const unsigned blockId = firstNewId + 2;
    const std::wstring block = L"Letter_" + std::to_wstring(blockId) + L".scrap";
    const std::wstring drafts = L"\\! menu\\! Text blocks\\Draft\\";
    const std::wstring rangeFile = windowsTemporaryFolder() + L"Tindral_range_" + std::to_wstring(blockId) + L".txt";
    const HostRun run = runViewerScript(
        plugin,
        {"init", "clip-text \"First part\"", waitListed("\\", "First part_" + std::to_string(firstNewId) + ".scrap"),
         "clip-text \"Second part\"", waitListed("\\", "Second part_" + std::to_string(firstNewId + 1) + ".scrap"),
         "renmov " + scriptPath(L"\\First part_" + std::to_wstring(firstNewId) + L".scrap") + " " +
             scriptPath(drafts + L"Letter.scrap") + " copy",
         "renmov " + scriptPath(L"\\Second part_" + std::to_wstring(firstNewId + 1) + L".scrap") + " " +
             scriptPath(drafts + L"Letter.scrap") + " copy",
         "get " + scriptPath(drafts + block) + " " + view(block), "lister-open " + view(block), "lister-state 1"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    EXPECT_EQ(run.outputOf("get " + scriptPath(drafts + block) + " " + view(block)), std::vector<std::string>{"result 0"});
    const ViewerState opened = viewerState(run, 1);
    EXPECT_EQ(opened["text"], "First part{CR}{LF}{CR}{LF}Second part");
    // [14, 25) in the block's text; the editor counts each CR LF as one.
    EXPECT_EQ(opened["selection"], "12 23");
    EXPECT_FALSE(pathExists(rangeFile));
    DeleteFileW(rangeFile.c_str());
}

// A pinned entry viewed with its linked screenshot: the preview shows in read
// mode, editing hides it, and the save marks the pinned entry. The two
// pictures of the window go to build/screenshots for the README.
TEST_F(RoundTripTest, APinnedEntryWithItsScreenshotIsEditedAndPictured) {
    const std::wstring name = L"Meeting notes - budg_" + std::to_wstring(pinnedId) + L".scrap";
    const std::wstring screenshots = repositoryRoot() + L"\\build\\screenshots\\";
    const std::wstring readPicture = screenshots + L"lister-read.png";
    const std::wstring editPicture = screenshots + L"lister-edit.png";
    DeleteFileW(readPicture.c_str());
    DeleteFileW(editPicture.c_str());
    const std::string readShot = "lister-screenshot 1 " + scriptPath(readPicture);
    const std::string editShot = "lister-screenshot 1 " + scriptPath(editPicture);
    const HostRun run = runViewerScript(
        plugin,
        {"init", "get " + scriptPath(L"\\! menu\\! StickyScraps\\Work\\" + name) + " " + view(name),
         "lister-open " + view(name), "lister-resize 1 640 400", "lister-state 1", readShot, "lister-key 1 ctrl+e",
         "lister-key 1 ctrl+end", "lister-key 1 enter", "lister-type 1 \"- decision: approved\"",
         "wait-lister 1 \"part 4 lev(a,b): 22 (28%)\" " + std::to_string(waitLimitMs), "lister-state 1", editShot,
         "lister-key 1 ctrl+s", "lister-state 1", "clip-read"});
    SCOPED_TRACE("stand-in output:\n" + run.output);
    EXPECT_TRUE(views.exists(name + L".image"));
    EXPECT_TRUE(views.exists(name + L".linkedimage.bmp"));

    const ViewerState reading = viewerState(run, 1, 0);
    EXPECT_EQ(reading["text"], "Meeting notes{CR}{LF}- budget for Q3{CR}{LF}- hiring: two developers");
    EXPECT_EQ(reading["preview"], "0 254 640 124 visible");  // (400 - 22) x 33 / 100 = 124
    const ViewerState editing = viewerState(run, 1, 1);
    EXPECT_EQ(editing["part 3"], "Edit");
    EXPECT_EQ(editing["part 4"], "lev(a,b): 22 (28%)");  // 22 of 78 units added
    EXPECT_EQ(editing["editor"], "0 0 640 378 visible");
    EXPECT_NE(reading["background"], editing["background"]);

    for (const std::string& shot : {readShot, editShot}) {
        const std::vector<std::string> saved = run.outputOf(shot);
        ASSERT_EQ(saved.size(), 1u);
        unsigned width = 0, height = 0, colours = 0;
        ASSERT_EQ(sscanf(saved[0].c_str(), "saved %ux%u colours %u", &width, &height, &colours), 3) << saved[0];
        EXPECT_EQ(width, 640u);
        EXPECT_EQ(height, 400u);
        EXPECT_GT(colours, 16u) << shot << ": the picture is nearly one colour";
    }
    EXPECT_EQ(readFileBytes(readPicture).value_or("").substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(readFileBytes(editPicture).value_or("").substr(0, 8), "\x89PNG\r\n\x1A\n");

    const std::string edited = "Meeting notes{CR}{LF}- budget for Q3{CR}{LF}- hiring: two developers{CR}{LF}- decision: approved";
    EXPECT_EQ(viewerState(run, 1, 2)["text"], edited);
    EXPECT_EQ(run.outputOf("clip-read"), std::vector<std::string>{"text " + edited});
    const std::string line = indexLine(plugin.readBytes(L"Tindral_sticky.json").value_or(""), pinnedId);
    EXPECT_NE(line.find(",\"edited\":1,\"editedTime\":\""), std::string::npos) << line;
    EXPECT_NE(line.find(",\"dist\":22}"), std::string::npos) << line;
}

}  // namespace
