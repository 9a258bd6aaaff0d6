// Lookout for real: the built plug-in runs in the host stand-in, other
// programs (a helper process of the stand-in, an X program, this test acting
// as the viewer) write the clipboard, and the listings and the files on disk
// show what was captured.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/host_session.h"
#include "shared/clipboard_protocol.h"
#include "support/scoped_fake.h"

namespace {

using Lines = std::vector<std::string>;

const std::string listRoot = "list \\";

std::string signal(const SharedSignal& s) { return "signal " + s.name(); }
std::string await(const SharedSignal& s) { return "await " + s.name() + " " + std::to_string(waitLimitMs); }

Lines splitLines(const std::string& text) {
    Lines lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The records a listing printed, without the count line.
Lines recordsOf(const HostRun& run, const std::string& command) {
    Lines records;
    for (const std::string& line : run.outputOf(command))
        if (line.rfind("count ", 0) != 0) records.push_back(line);
    return records;
}

// The entry names of the root listing (rows and folders start with "!").
Lines entryNamesOf(const HostRun& run) {
    Lines names;
    for (const std::string& record : recordsOf(run, listRoot)) {
        std::string name = record.substr(0, record.find('\t'));
        if (name.rfind("!", 0) != 0) names.push_back(name);
    }
    return names;
}

// The identifiers of the history index on disk, in file order.
std::vector<std::string> indexIds(const PluginFolder& folder) {
    std::vector<std::string> ids;
    const std::string index = folder.readBytes(L"Tindral_history.json").value_or("");
    for (const std::string& line : splitLines(index)) {
        if (line.rfind("{\"id\":", 0) != 0) continue;
        ids.push_back(line.substr(6, line.find(',') - 6));
    }
    return ids;
}

// The background window of the stand-in whose plug-in lies in `folder` (other
// stand-ins may run beside it), or null when none appears in time.
HWND backgroundWindowOf(const PluginFolder& folder, DWORD timeoutMs) {
    const std::wstring plugin = folder.pluginPath();
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    do {
        HWND candidate = nullptr;
        while ((candidate = FindWindowExW(HWND_MESSAGE, candidate, backgroundWindowClass, nullptr))) {
            DWORD pid = 0;
            GetWindowThreadProcessId(candidate, &pid);
            HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
            if (!process) continue;
            HMODULE modules[256];
            DWORD needed = 0;
            bool ours = false;
            if (EnumProcessModules(process, modules, sizeof(modules), &needed)) {
                for (DWORD i = 0; i < std::min<DWORD>(needed / sizeof(HMODULE), 256) && !ours; ++i) {
                    wchar_t name[MAX_PATH] = {};
                    GetModuleFileNameExW(process, modules[i], name, MAX_PATH);
                    ours = _wcsicmp(name, plugin.c_str()) == 0;
                }
            }
            CloseHandle(process);
            if (ours) return candidate;
        }
        Sleep(50);
    } while (GetTickCount64() < end);
    return nullptr;
}

// Puts a text on the clipboard from a window of this test process.
bool putText(const std::wstring& text) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const bool ok = putClipboardText(window, text);
    DestroyWindow(window);
    return ok;
}

TEST(Lookout, TextCopiedByAnotherProgramBecomesAnEntryOnDiskAndSurvivesARestart) {
    PluginFolder folder;
    HostRun run = runInitialised(folder, {"clip-hold 600", "clip-text \"Meeting at 10:00{CRLF}Bring the slides\"",
                                          waitEntries("\\", 1), listRoot});
    ASSERT_EQ(entryNamesOf(run), Lines{"Meeting at 10-00 Bri_1.scrap"}) << run.output;
    // Name, read-only + normal, size in UTF-16 units.
    const Lines records = recordsOf(run, listRoot);
    EXPECT_EQ(records.back().rfind("Meeting at 10-00 Bri_1.scrap\t81\t34\t", 0), 0u) << records.back();

    EXPECT_EQ(folder.readBytes(L"history\\1.scrap").value_or(""),
              utf16EntryFile(L"Meeting at 10:00\r\nBring the slides"));
    const std::string index = folder.readBytes(L"Tindral_history.json").value_or("");
    EXPECT_NE(index.find("{\"id\":1,\"time\":\""), std::string::npos) << index;
    // The helper process of the stand-in owned the clipboard.
    EXPECT_NE(index.find("\"source\":\"tindral_host.exe\",\"chars\":34,\"lines\":2,\"sourcePath\":\""),
              std::string::npos)
        << index;
    EXPECT_FALSE(folder.exists(L"history\\1.scrap.tmp"));

    // A second start loads the entry and goes on with the next identifier.
    HostRun again = runInitialised(folder, {listRoot, "clip-text \"Second session\"", waitEntries("\\", 2), listRoot});
    EXPECT_EQ(listedNames(again, listRoot, 0), (Lines{"! menu", "Meeting at 10-00 Bri_1.scrap"})) << again.output;
    EXPECT_EQ(listedNames(again, listRoot, 1), (Lines{"! menu", "Second session_2.scrap", "Meeting at 10-00 Bri_1.scrap"}));
}

TEST(Lookout, TextCopiedByAnXProgramIsCapturedOnce) {
    // When X takes the clipboard over from a Windows program, Wine hands one
    // copy over as two clipboard changes. The duplicate rule is off, so only
    // the plug-in's sequence bookkeeping keeps them from becoming two entries.
    // The stand-in's main window hears both changes as the plug-in's window
    // does; once it has, a copy of its own must become entry 3.
    PluginFolder folder("[history]\r\ndedup_consecutive=0\r\n");
    const SharedSignal ready("ready"), copied("copied");
    const std::string xText = "Copied in X \xC3\xA9t\xC3\xA9 \xE2\x82\xAC";
    HostInBackground host(
        folder, scriptText({"init", "clip-text Before", waitListed("\\", "Before_1.scrap"), "clip-note", signal(ready),
                            await(copied), "wait-clip-updates 2 " + std::to_string(waitLimitMs),
                            waitListed("\\", xText + "_2.scrap"), "clip-text After", waitListed("\\", "After_3.scrap"),
                            listRoot}));
    const ScopeExit release([&] { copied.set(); });
    ASSERT_TRUE(ready.wait(waitLimitMs));
    const LinuxCommandResult xclip = runLinuxCommand("xclip -selection clipboard -i", xText);
    ASSERT_EQ(xclip.exitCode, 0) << xclip.output;
    copied.set();
    HostRun run = host.finish();
    expectCleanRun(run);
    EXPECT_EQ(entryNamesOf(run), (Lines{"After_3.scrap", xText + "_2.scrap", "Before_1.scrap"})) << run.output;
    EXPECT_EQ(folder.readBytes(L"history\\2.scrap").value_or(""), utf16EntryFile(L"Copied in X \u00e9t\u00e9 \u20ac"));
    EXPECT_EQ(indexIds(folder), (Lines{"3", "2", "1"}));
}

// The viewer runs on the host's thread, so the marker it sends is handled
// before the clipboard notification of its write. This stand-in captures
// "Draft text" as entry 1 and then waits serving only sent messages while
// the test writes the clipboard (and sends the marker), which gives the same
// order: the notification stays queued until the wait ends.
std::string draftThenHold(const SharedSignal& captured, const SharedSignal& written, const Lines& after) {
    Lines commands = {"init", "clip-text \"Draft text\"", waitListed("\\", "Draft text_1.scrap"), signal(captured),
                      await(written) + " sent-only"};
    commands.insert(commands.end(), after.begin(), after.end());
    return scriptText(commands);
}

TEST(Lookout, EditedTextHandedBackWithTheMarkerIsNotCapturedAndMarksTheEntry) {
    PluginFolder folder("[history]\r\ndedup_consecutive=0\r\n");
    const SharedSignal captured("captured"), written("written");
    // The copy after the edit must be entry 2: the edit took no identifier.
    HostInBackground host(
        folder, draftThenHold(captured, written, {"clip-text Control", waitListed("\\", "Control_2.scrap"), listRoot}));
    const ScopeExit release([&] { written.set(); });
    ASSERT_TRUE(captured.wait(waitLimitMs));
    HWND lookout = backgroundWindowOf(folder, waitLimitMs);
    ASSERT_NE(lookout, nullptr);
    ASSERT_TRUE(putText(L"Draft text, edited"));
    SendMessageW(lookout, RegisterWindowMessageW(ownWriteMessageName), 1, 9);
    written.set();
    HostRun run = host.finish();
    expectCleanRun(run);

    EXPECT_EQ(entryNamesOf(run), (Lines{"Control_2.scrap", "Draft text_1.scrap"})) << run.output;
    const std::string index = folder.readBytes(L"Tindral_history.json").value_or("");
    EXPECT_NE(index.find(",\"edited\":1,\"editedTime\":\""), std::string::npos) << index;
    EXPECT_NE(index.find(",\"dist\":9}"), std::string::npos) << index;
    EXPECT_EQ(folder.readBytes(L"history\\1.scrap").value_or(""), utf16EntryFile(L"Draft text"));
    EXPECT_EQ(indexIds(folder), (Lines{"2", "1"}));
}

TEST(Lookout, TextWrittenWhileTheHostHoldsWithoutMarkerIsCaptured) {
    // The same steps without the marker: the write is captured, so the test
    // above shows the marker's effect and not an accident of timing.
    PluginFolder folder("[history]\r\ndedup_consecutive=0\r\n");
    const SharedSignal captured("captured"), written("written");
    HostInBackground host(folder,
                          draftThenHold(captured, written, {waitListed("\\", "Draft text, edited_2.scrap"), listRoot}));
    const ScopeExit release([&] { written.set(); });
    ASSERT_TRUE(captured.wait(waitLimitMs));
    ASSERT_TRUE(putText(L"Draft text, edited"));
    written.set();
    HostRun run = host.finish();
    expectCleanRun(run);
    EXPECT_EQ(entryNamesOf(run), (Lines{"Draft text, edited_2.scrap", "Draft text_1.scrap"})) << run.output;
}

TEST(Lookout, LimitsDuplicatesAndExclusion) {
    // Each refused copy is looked at on its own (pump 0 hands the plug-in its
    // notification), and the next accepted copy shows it took no identifier.
    PluginFolder folder("[history]\r\nmax_chars=8\r\nmax_entries=2\r\n");
    HostRun run = runInitialised(folder, {"clip-text Alpha", waitListed("\\", "Alpha_1.scrap"),
                                          "clip-text Alpha", "pump 0",                      // duplicate
                                          "clip-text \"Too long!\"", "pump 0",              // 9 > 8
                                          "clip-text-excluded Secret", "pump 0",            // excluded
                                          "clip-text Beta", waitListed("\\", "Beta_2.scrap"),
                                          "clip-text Alpha", waitListed("\\", "Alpha_3.scrap"),  // evicts 1
                                          listRoot});
    EXPECT_EQ(entryNamesOf(run), (Lines{"Alpha_3.scrap", "Beta_2.scrap"})) << run.output;
    EXPECT_EQ(indexIds(folder), (Lines{"3", "2"}));
    EXPECT_FALSE(folder.exists(L"history\\1.scrap"));  // the evicted entry's file is gone
    EXPECT_EQ(folder.readBytes(L"history\\2.scrap").value_or(""), utf16EntryFile(L"Beta"));
    EXPECT_EQ(folder.readBytes(L"history\\3.scrap").value_or(""), utf16EntryFile(L"Alpha"));
    EXPECT_EQ(folder.list(L"history"), (std::vector<std::wstring>{L"2.scrap", L"3.scrap"}));
}

TEST(Lookout, ExclusionFormatCapturedWhenNotRespected) {
    PluginFolder folder("[Settings]\r\nRespectClipboardExclude=0\r\n");
    HostRun run = runInitialised(folder, {"clip-text-excluded Secret", waitEntries("\\", 1), listRoot});
    EXPECT_EQ(entryNamesOf(run), Lines{"Secret_1.scrap"}) << run.output;
}

TEST(Lookout, HistoryNotPersistedLivesInMemoryOnly) {
    PluginFolder folder("[history]\r\npersist_history=0\r\nmax_entries=1\r\n");
    HostRun run = runInitialised(folder, {"clip-text One", waitListed("\\", "One_1.scrap"), "clip-text Two",
                                          waitListed("\\", "Two_2.scrap"), listRoot});
    EXPECT_EQ(entryNamesOf(run), Lines{"Two_2.scrap"}) << run.output;
    EXPECT_FALSE(folder.exists(L"Tindral_history.json"));
    EXPECT_TRUE(folder.list(L"history").empty());

    HostRun again = runInitialised(folder, {listRoot});
    EXPECT_TRUE(entryNamesOf(again).empty()) << again.output;
}

TEST(Lookout, StartedPausedCapturesNothing) {
    // After the paused copy, Lookout is resumed and a second copy must become
    // entry 1: the paused one was dropped, not merely late.
    PluginFolder folder("[Settings]\r\nStartPaused=1\r\n");
    const std::string resume = "exec \"\\! menu\\! Resume Lookout\" open";
    HostRun run = runInitialised(folder, {"clip-text \"Not while paused\"", "pump 0", listRoot, resume,
                                          "clip-text Control", waitListed("\\", "Control_1.scrap"), listRoot});
    EXPECT_EQ(listedNames(run, listRoot, 0), Lines{"! menu"}) << run.output;
    EXPECT_EQ(run.outputOf(resume), Lines{"result 0"});
    EXPECT_EQ(listedNames(run, listRoot, 1), (Lines{"! menu", "Control_1.scrap"})) << run.output;
    EXPECT_EQ(indexIds(folder), Lines{"1"});
    EXPECT_EQ(folder.list(L"history"), std::vector<std::wstring>{L"1.scrap"});
}

// ------------------------------------------------------------ privacy marks

// Copies made one after another, each with the marks of its line beside its
// content (the stand-in's clip-mark); the marks that say no keep the copy
// out, so only the last two are kept, as entries 1 and 2.
const char* const markLines[] = {
    "clip-mark ExcludeClipboardContentFromMonitorProcessing",
    "clip-mark \"Clipboard Viewer Ignore\"",
    "clip-mark CanIncludeInClipboardHistory 0",
    "clip-mark CanUploadToCloudClipboard 0",
    "clip-mark CanIncludeInClipboardHistory 1\nclip-mark CanUploadToCloudClipboard 1",
    "",
};
constexpr size_t markedCopyCount = sizeof markLines / sizeof markLines[0];

// The commands of those copies; `copy(i)` is the clip-* command of copy i.
template <typename Copy>
Lines markedCopies(Copy copy) {
    Lines commands = {"clip-hold 800"};  // the owner stays: pictures find their source
    for (size_t i = 0; i < markedCopyCount; ++i) {
        commands.push_back("clip-mark none");
        if (*markLines[i]) commands.push_back(markLines[i]);
        commands.push_back(copy(i));
        commands.push_back("pump 300");
    }
    commands.push_back("clip-mark none");
    return commands;
}

std::string numbered(const char* stem, size_t i) {
    return stem + std::to_string(i);
}

TEST(Lookout, PrivacyMarkedTextsAreNotCaptured) {
    PluginFolder folder;
    Lines commands = markedCopies([](size_t i) { return "clip-text " + numbered("Copy", i); });
    commands.push_back(listRoot);
    const HostRun run = runInitialised(folder, commands);
    EXPECT_EQ(entryNamesOf(run), (Lines{"Copy5_2.scrap", "Copy4_1.scrap"})) << run.output;

    PluginFolder notRespected("[Settings]\r\nRespectClipboardExclude=0\r\n");
    const HostRun all = runInitialised(notRespected, commands);
    EXPECT_EQ(entryNamesOf(all).size(), markedCopyCount) << all.output;
}

TEST(Lookout, PrivacyMarkedFileListsAreNotCaptured) {
    PluginFolder folder("[path_resolve]\r\nEnabled=1\r\n");
    const std::string listPaths = "list \"\\! Paths\"";
    Lines commands = markedCopies([](size_t i) { return "clip-files C:\\Keys\\" + numbered("f", i) + ".txt"; });
    commands.push_back(listPaths);
    const HostRun run = runInitialised(folder, commands);
    EXPECT_EQ(listedNames(run, listPaths), (Lines{"C--Keys-f5.txt_2.scrap", "C--Keys-f4.txt_1.scrap"})) << run.output;
}

TEST(Lookout, PrivacyMarkedPicturesAreNotCaptured) {
    PluginFolder folder("[image_capture]\r\nFishImage=1\r\n");
    const std::string listShots = "list \"\\! Screenshots\"";
    // A colour of its own for each picture: none repeats another.
    Lines commands = markedCopies([](size_t i) { return "clip-bitmap 8 8 #" + std::to_string(100000 + 11 * i); });
    commands.push_back(listShots);
    const HostRun run = runInitialised(folder, commands);
    EXPECT_EQ(listedNames(run, listShots), (Lines{"tindral_host_2.bmp", "tindral_host_1.bmp"})) << run.output;
    EXPECT_EQ(folder.list(L"screenshots"), (std::vector<std::wstring>{L"1.bmp", L"2.bmp"}));
}

// Tk offers an X selection with several targets; Wine registers each unknown
// target as a clipboard format of the same name, so "Clipboard Viewer Ignore"
// and "CanIncludeInClipboardHistory" reach the plug-in as the formats Windows
// programs set. A Tk INTEGER arrives as 8 bytes (X hands 32-bit items over
// as longs), the number in the first 4.
std::string tkOffer(const std::string& text, const std::string& marks) {
    return "wm withdraw .\nclipboard clear\nclipboard append -type UTF8_STRING -- {" + text +
           "}\nclipboard append -type STRING -- {" + text + "}\n" + marks + "after 10000 exit\n";
}

// Whether the file appears in the plug-in folder within the time limit.
bool fileAppears(const PluginFolder& folder, const std::wstring& relative, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!folder.exists(relative)) {
        if (GetTickCount64() > end) return false;
        Sleep(50);
    }
    return true;
}

// Starts wish on the script in a session of its own (the Linux command's
// process group does not outlive the command; xclip leaves it the same way).
LinuxCommandResult offerFromTk(const std::string& script) {
    return runLinuxCommand(
        "f=$(mktemp) && cat > \"$f\" && setsid -f sh -c 'wish \"$1\"; rm -f \"$1\"' tk \"$f\" >/dev/null 2>&1", script);
}

TEST(Lookout, PrivacyMarksOfAnXProgramKeepItsCopyOut) {
    PluginFolder folder;
    HostInBackground host(folder, "init\npump 9000\nlist \\\n");
    ASSERT_NE(backgroundWindowOf(folder, 30000), nullptr);
    // An unmarked Tk copy is captured: the way through Tk and Wine works.
    ASSERT_EQ(offerFromTk(tkOffer("Offered by Tk", "")).exitCode, 0);
    ASSERT_TRUE(fileAppears(folder, L"history\\1.scrap", 10000));
    const std::pair<const char*, const char*> secrets[] = {
        {"Ignored by viewers", "clipboard append -type {Clipboard Viewer Ignore} -- {}\n"},
        {"Not for the history", "clipboard append -type CanIncludeInClipboardHistory -format INTEGER -- 0\n"},
    };
    for (const auto& [text, mark] : secrets) {
        ASSERT_EQ(offerFromTk(tkOffer(text, mark)).exitCode, 0);
        Sleep(1500);  // the stand-in serves its loop all along: the notification is long handled
    }
    const LinuxCommandResult plain = runLinuxCommand("xclip -selection clipboard -i", "After the secrets");
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    ASSERT_TRUE(fileAppears(folder, L"history\\2.scrap", 10000));
    const HostRun run = host.finish();
    expectCleanRun(run);
    EXPECT_EQ(entryNamesOf(run), (Lines{"After the secrets_2.scrap", "Offered by Tk_1.scrap"})) << run.output;
}

}  // namespace
