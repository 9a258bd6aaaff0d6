// Two instances of the file manager on one machine load the plug-in from one
// folder: two stand-ins run side by side on one plug-in folder, meeting at
// named signals, while both listen to the one clipboard of the session.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/host_session.h"
#include "support/viewer_session.h"
#include "wfx/store/writer_lock.h"

namespace {

using Lines = std::vector<std::string>;

constexpr unsigned long waitMs = 60000;
const std::string listRoot = "list \\";
const std::string workFolder = "\\! menu\\! StickyScraps\\Work";
const std::string listWork = "list \"" + workFolder + "\"";

// A clean run that printed no ERROR line either.
void expectFlawlessRun(const HostRun& run) {
    expectCleanRun(run);
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
}

// The entry names a listing printed, without the rows ("! menu").
Lines entriesOf(const HostRun& run, const std::string& command, size_t occurrence = 0) {
    Lines names;
    for (const std::string& name : listedNames(run, command, occurrence))
        if (name.rfind("!", 0) != 0) names.push_back(name);
    return names;
}

std::string await(const SharedSignal& signal) { return "await " + signal.name() + " " + std::to_string(waitMs); }
std::string signal(const SharedSignal& s) { return "signal " + s.name(); }

// The identifiers of an index on disk, in file order.
Lines indexIds(const PluginFolder& folder, const std::wstring& index) {
    Lines ids;
    const std::string text = folder.readBytes(index).value_or("");
    for (size_t at = text.find("{\"id\":"); at != std::string::npos; at = text.find("{\"id\":", at + 1))
        ids.push_back(text.substr(at + 6, text.find(',', at) - at - 6));
    return ids;
}

// Every file below the folder with its bytes, but the lock file (which the
// running writer holds open) and the plug-ins themselves.
void collectFiles(const TempFolder& folder, const std::wstring& relative, std::map<std::wstring, std::string>& files) {
    for (const std::wstring& name : folder.list(relative)) {
        const std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        if (name == writerLockFileName || name == fileSystemPluginFileName || name == listerPluginFileName) continue;
        if (std::optional<std::string> bytes = folder.readBytes(path)) {
            files[path] = *bytes;
        } else {
            collectFiles(folder, path, files);
        }
    }
}
std::map<std::wstring, std::string> filesOf(const TempFolder& folder) {
    std::map<std::wstring, std::string> files;
    collectFiles(folder, L"", files);
    return files;
}

class TwoInstances : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(plugin.path().empty());
        const std::pair<const wchar_t*, const char*> pins[] = {
            {L"pin1.txt", "First pin"}, {L"pin2.txt", "Second pin"}, {L"pin3.txt", "Third pin"}, {L"pin4.txt", "Fourth pin"}};
        for (const auto& pin : pins) ASSERT_TRUE(local.writeBytes(pin.first, pin.second));
    }
    // Pins the local file into the category "Work".
    std::string pin(const std::wstring& localName) const {
        return "put \"" + toUtf8(local.file(localName)) + "\" \"" + workFolder + "\\" + toUtf8(localName) + "\"";
    }

    PluginFolder plugin;
    TempFolder local;
};

TEST_F(TwoInstances, OnlyTheWriterCapturesTheOtherFollowsAndTakesOverWhenItEnds) {
    const SharedSignal aStarted("a-started"), bStarted("b-started"), aPinned("a-pinned"), bLooked("b-looked"),
        aCopied("a-copied"), bListed("b-listed"), aEnded("a-ended");
    // The first instance writes. After the second one's last look it pins
    // once more, so the second one must take over from the disk.
    HostInBackground a(
        plugin, scriptText({"init", "clip-text \"From A\"", waitListed("\\", "From A_1.scrap"), signal(aStarted),
                            await(bStarted), pin(L"pin1.txt"), signal(aPinned), await(bLooked), pin(L"pin2.txt"),
                            "clip-text \"Shared copy\"", waitListed("\\", "Shared copy_4.scrap"), signal(aCopied),
                            await(bListed), pin(L"pin3.txt")}));
    ASSERT_TRUE(aStarted.wait(waitMs));
    // The second instance starts while the first one runs. It waits until its
    // listings show what the first one wrote: it looks at the files again.
    HostInBackground b(plugin, scriptText({"init", listRoot, signal(bStarted), await(aPinned),
                                           waitEntries(workFolder, 1), listWork, signal(bLooked), await(aCopied),
                                           waitListed("\\", "Shared copy_4.scrap"), waitEntries(workFolder, 2),
                                           listRoot, listWork, signal(bListed), await(aEnded), "clip-text \"After A\"",
                                           waitListed("\\", "After A_6.scrap"), pin(L"pin4.txt"), listRoot, listWork}));
    const HostRun first = a.finish();
    aEnded.set();
    const HostRun second = b.finish();
    expectFlawlessRun(first);
    expectFlawlessRun(second);

    EXPECT_EQ(entriesOf(second, listRoot, 0), Lines{"From A_1.scrap"}) << second.output;
    EXPECT_EQ(entriesOf(second, listWork, 0), Lines{"First pin_2.scrap"}) << "a change of the writer reaches the reader";
    // The copy made while both ran was captured once, by the writer.
    EXPECT_EQ(entriesOf(second, listRoot, 1), (Lines{"Shared copy_4.scrap", "From A_1.scrap"}));
    EXPECT_EQ(entriesOf(second, listWork, 1), (Lines{"First pin_2.scrap", "Second pin_3.scrap"}));
    // After the writer ended, the second instance captures and pins, going on
    // from what the first one left (its third pin included).
    EXPECT_EQ(second.outputOf(pin(L"pin4.txt")), Lines{"result 0"});
    EXPECT_EQ(entriesOf(second, listRoot, 2), (Lines{"After A_6.scrap", "Shared copy_4.scrap", "From A_1.scrap"}));
    EXPECT_EQ(entriesOf(second, listWork, 2),
              (Lines{"First pin_2.scrap", "Second pin_3.scrap", "Third pin_5.scrap", "Fourth pin_7.scrap"}));

    EXPECT_EQ(indexIds(plugin, L"Tindral_history.json"), (Lines{"6", "4", "1"}));
    EXPECT_EQ(plugin.list(L"history"), (std::vector<std::wstring>{L"1.scrap", L"4.scrap", L"6.scrap"}))
        << "the reader wrote no entry of its own";
    EXPECT_EQ(indexIds(plugin, L"Tindral_sticky.json"), (Lines{"2", "3", "5", "7"}));
    EXPECT_EQ(plugin.list(L"sticky"), (std::vector<std::wstring>{L"2.scrap", L"3.scrap", L"5.scrap", L"7.scrap"}));
    EXPECT_EQ(plugin.readBytes(L"sticky\\5.scrap").value_or(""), utf16EntryFile(L"Third pin"));
    EXPECT_FALSE(plugin.exists(writerLockFileName)) << "the lock went with its process";
}

TEST_F(TwoInstances, TheReaderRefusesChangesAndLeavesTheFilesAlone) {
    const SharedSignal aReady("a-ready"), bReady("b-ready"), snapshotTaken("snapshot-taken"), bDone("b-done");
    HostInBackground a(plugin, scriptText({"init", pin(L"pin1.txt"), signal(aReady), await(bDone)}));
    ASSERT_TRUE(aReady.wait(waitMs));
    const std::string putPin = pin(L"pin2.txt");
    const std::string makeFolder = "mkdir \"\\! menu\\! StickyScraps\\New\"";
    const std::string deletePin = "delete \"" + workFolder + "\\First pin_1.scrap\"";
    HostInBackground b(
        plugin, scriptText({"init", waitEntries(workFolder, 1), listWork, signal(bReady), await(snapshotTaken), putPin,
                            makeFolder, deletePin, listWork, signal(bDone)}));
    ASSERT_TRUE(bReady.wait(waitMs));
    const std::map<std::wstring, std::string> before = filesOf(plugin);
    snapshotTaken.set();
    const HostRun first = a.finish();
    const HostRun second = b.finish();
    expectFlawlessRun(first);
    expectFlawlessRun(second);

    EXPECT_EQ(entriesOf(second, listWork, 0), Lines{"First pin_1.scrap"}) << second.output;
    EXPECT_NE(second.outputOf(putPin), Lines{"result 0"});
    EXPECT_EQ(second.outputOf(makeFolder), Lines{"result false"});
    EXPECT_EQ(second.outputOf(deletePin), Lines{"result false"});
    EXPECT_EQ(entriesOf(second, listWork, 1), Lines{"First pin_1.scrap"});
    EXPECT_EQ(filesOf(plugin), before) << "the reader changed files of the store";
}

TEST_F(TwoInstances, AWriterThatDiesLeavesTheFolderToTheNext) {
    // The stand-in ends through TerminateProcess, as a killed process would:
    // nothing of the plug-in runs, the system closes its handles.
    const HostRun killed =
        runHost(plugin, scriptText({"init", "clip-text One", waitListed("\\", "One_1.scrap"), "selftest-crash"}));
    EXPECT_EQ(killed.exitCode, 101u) << killed.output;
    const HostRun next =
        runInitialised(plugin, {"clip-text Two", waitListed("\\", "Two_2.scrap"), pin(L"pin1.txt"), listRoot});
    EXPECT_EQ(entriesOf(next, listRoot), (Lines{"Two_2.scrap", "One_1.scrap"})) << next.output;
    EXPECT_EQ(next.outputOf(pin(L"pin1.txt")), Lines{"result 0"});
    EXPECT_EQ(indexIds(plugin, L"Tindral_sticky.json"), Lines{"3"});
}

// ------------------------------------------- own writes of the reader
//
// The writer starts without a popup hotkey; the setting is added before the
// reader starts, so the reader holds the hotkey. What the reader puts on the
// clipboard itself must not become an entry of the writer: a control copy
// that the writer must capture after it shows that the write was looked at
// and left alone, not merely late.

const std::string readerHotkey = "[hotkey]\r\nPopup=Ctrl+Shift+V\r\nAutoPaste=0\r\n";

TEST_F(TwoInstances, AChoiceInTheReadersPopupComesFromTheDiskAndAddsNoEntryInTheWriter) {
    const SharedSignal aReady("a-ready"), bStarted("b-started"), aCopied("a-copied"), bChose("b-chose");
    HostInBackground a(plugin, scriptText({"init", "clip-text One", waitListed("\\", "One_1.scrap"), "clip-text Two",
                                           waitListed("\\", "Two_2.scrap"), signal(aReady), await(bStarted),
                                           "clip-text Three", waitListed("\\", "Three_3.scrap"), signal(aCopied),
                                           await(bChose), "clip-text Control", waitListed("\\", "Control_4.scrap"),
                                           listRoot}));
    ASSERT_TRUE(aReady.wait(waitMs));
    ASSERT_TRUE(plugin.writeText(L"Tindral.ini", readerHotkey));
    // The reader's view was loaded before "Three" was captured, and nothing
    // shows the reader the disk again before its popup opens.
    HostInBackground b(plugin, scriptText({"init", signal(bStarted), await(aCopied), "menu-watch 30000 2",
                                           "press ctrl+shift+v", "wait-menu 30000", "menu-show", "clip-read",
                                           signal(bChose)}));
    const HostRun first = a.finish();
    const HostRun second = b.finish();
    expectFlawlessRun(first);
    expectFlawlessRun(second);

    EXPECT_EQ(second.outputOf("menu-show"),
              (Lines{"0 item 0 grayed Tindral - pick a clip", "0 separator", "0 item 1 enabled &1  Three",
                     "0 item 2 enabled &2  Two", "0 item 3 enabled &3  One", "menu closed"}))
        << second.output;
    EXPECT_EQ(second.outputOf("clip-read"), Lines{"text Two"});
    EXPECT_EQ(entriesOf(first, listRoot), (Lines{"Control_4.scrap", "Three_3.scrap", "Two_2.scrap", "One_1.scrap"}))
        << "the reader's choice became an entry of the writer\n"
        << first.output;
    EXPECT_EQ(indexIds(plugin, L"Tindral_history.json"), (Lines{"4", "3", "2", "1"}));
}

TEST_F(TwoInstances, AnEditSavedInTheReadersViewerMarksTheWritersEntryAndAddsNone) {
    const SharedSignal aReady("a-ready"), bSaved("b-saved");
    HostInBackground a(plugin, scriptText({"init", "clip-text \"Draft text\"", waitListed("\\", "Draft text_1.scrap"),
                                           signal(aReady), await(bSaved), "clip-text Control",
                                           waitListed("\\", "Control_2.scrap"), listRoot}));
    ASSERT_TRUE(aReady.wait(waitMs));
    const std::string view = scriptPath(local.file(L"Draft text_1.scrap"));
    HostInBackground b(plugin, scriptText({"init", waitListed("\\", "Draft text_1.scrap"),
                                           "get \"\\Draft text_1.scrap\" " + view, "lister-open " + view,
                                           "lister-key 1 ctrl+e", "lister-select 1 10 10", "lister-type 1 \" v2\"",
                                           "lister-key 1 ctrl+e", "lister-state 1", "clip-read", signal(bSaved)}));
    const HostRun first = a.finish();
    const HostRun second = b.finish();
    expectFlawlessRun(first);
    expectFlawlessRun(second);

    EXPECT_EQ(viewerState(second, 1)["part 3"], "Read") << second.output;
    EXPECT_EQ(second.outputOf("clip-read"), Lines{"text Draft text v2"});
    EXPECT_EQ(entriesOf(first, listRoot), (Lines{"Control_2.scrap", "Draft text_1.scrap"}))
        << "the reader's edit became an entry of the writer\n"
        << first.output;
    const std::string index = plugin.readBytes(L"Tindral_history.json").value_or("");
    const size_t draft = index.find("{\"id\":1,");
    ASSERT_NE(draft, std::string::npos) << index;
    const std::string line = index.substr(draft, index.find('\n', draft) - draft);
    EXPECT_NE(line.find(",\"edited\":1,\"editedTime\":\""), std::string::npos) << line;
    EXPECT_NE(line.find(",\"dist\":3}"), std::string::npos) << line;
}

}  // namespace
