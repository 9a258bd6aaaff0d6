// Restarts for real: a plug-in folder holds the store files a previous
// session (or a hand edit) left behind, the host stand-in starts the built
// plug-in on it, and the listings and the files on disk show what was
// loaded, what was dropped, what was repaired and which identifier comes next.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/host_session.h"

namespace {

using Lines = std::vector<std::string>;

const std::string T = "2024-05-01T10:00:00";

std::string bytesOf(const PluginFolder& folder, const std::wstring& name) {
    return folder.readBytes(name).value_or("<missing>");
}

// Lookout stays paused: no clipboard change of another program may add entries.
const std::string paused = "[Settings]\r\nStartPaused=1\r\n";

const std::string listRoot = "list \\";
const std::string listPinned = "list \"\\! StickyScraps\"";
const std::string listWork = "list \"\\! StickyScraps\\Work\"";
const std::string listUnsorted = "list \"\\! StickyScraps\\Unsortiert\"";
const std::string listDrafts = "list \"\\! Text blocks\\Draft\"";
const std::string listScreenshots = "list \"\\! Screenshots\"";

TEST(Persistence, RestartLoadsWhatHasContentAndWritesTheRepairsBack) {
    PluginFolder folder(paused);
    const std::string history = framedIndex({
        "{\"id\":5,\"time\":\"" + T + "\",\"source\":\"notepad.exe\",\"chars\":5,\"lines\":1}",
        "{\"id\":4,\"time\":\"" + T + "\",\"source\":\"notepad.exe\",\"chars\":4,\"lines\":1}",
        "{\"id\":3,\"time\":\"" + T + "\",\"source\":\"notepad.exe\",\"chars\":5,\"lines\":1}",
    });
    folder.writeText(L"Tindral_history.json", history);
    folder.writeBytes(L"history\\5.scrap", utf16EntryFile(L"Fifth"));
    folder.writeBytes(L"history\\3.scrap", utf16EntryFile(L"Third"));
    folder.writeBytes(L"history\\90.scrap", utf16EntryFile(L"Orphan"));
    folder.writeText(L"Tindral_sticky_categories.txt", std::string("Work\r\n"));
    folder.writeText(L"Tindral_sticky.json",
                     framedIndex({
                         "{\"id\":20,\"category\":\"Work\",\"time\":\"" + T +
                             "\",\"source\":\"winword.exe\",\"comment\":\"from the index\"}",
                         "{\"id\":21,\"category\":\"\",\"time\":\"" + T + "\",\"source\":\"winword.exe\"}",
                         "{\"id\":22,\"category\":\"Work\",\"time\":\"" + T + "\",\"source\":\"winword.exe\"}",
                     }));
    folder.writeBytes(L"sticky\\20.scrap", utf16EntryFile(L"Note"));
    folder.writeBytes(L"sticky\\21.scrap", utf16EntryFile(L"Loose"));
    const std::string blocks = framedIndex({
        "{\"id\":30,\"name\":\"Intro\",\"time\":\"" + T + "\",\"fragments\":1,\"entwurf\":1}",
        "{\"id\":31,\"name\":\"Lost\",\"time\":\"" + T + "\",\"fragments\":1,\"entwurf\":1}",
    });
    folder.writeText(L"Tindral_textbaustein.json", blocks);
    folder.writeBytes(L"textbaustein\\30.scrap", utf16EntryFile(L"Dear all,"));
    const std::string shots = framedIndex({
        "{\"id\":40,\"time\":\"" + T + "\",\"source\":\"mspaint.exe\",\"size\":2}",
        "{\"id\":41,\"time\":\"" + T + "\",\"source\":\"mspaint.exe\",\"size\":2}",
        "{\"id\":42,\"time\":\"" + T + "\",\"source\":\"snip.exe\",\"size\":2}",
    });
    folder.writeText(L"Tindral_screenshots.json", shots);
    folder.writeBytes(L"screenshots\\40.bmp", "BM");
    folder.writeBytes(L"screenshots\\42.bmp", "BM");

    HostRun first = runInitialised(folder, {listRoot, listPinned, listWork, listUnsorted, listDrafts, listScreenshots});
    EXPECT_EQ(listedNames(first, listRoot), (Lines{"! menu", "Fifth_5.scrap", "Third_3.scrap"})) << first.output;
    EXPECT_EQ(listedNames(first, listPinned), (Lines{"Work", "Unsortiert"}));
    EXPECT_EQ(listedNames(first, listWork), Lines{"Note_20.scrap"});
    EXPECT_EQ(listedNames(first, listUnsorted), Lines{"Loose_21.scrap"});
    EXPECT_EQ(listedNames(first, listDrafts), Lines{"Intro_30.scrap"});
    EXPECT_EQ(listedNames(first, listScreenshots), (Lines{"mspaint_40.bmp", "snip_42.bmp"}));

    // Repairs written back: the pinned index without the lost entry, with the
    // default category and without the comment, which moved into its file.
    EXPECT_EQ(bytesOf(folder, L"Tindral_sticky.json"),
              framedIndex({
                  "{\"id\":20,\"category\":\"Work\",\"time\":\"" + T + "\",\"source\":\"winword.exe\"}",
                  "{\"id\":21,\"category\":\"Unsortiert\",\"time\":\"" + T + "\",\"source\":\"winword.exe\"}",
              }));
    EXPECT_EQ(bytesOf(folder, L"sticky\\20.comment"), utf16EntryFile(L"from the index"));
    EXPECT_EQ(bytesOf(folder, L"Tindral_sticky_categories.txt"), "Work\r\nUnsortiert\r\n");
    // Left as they were until their collection is saved for another reason.
    EXPECT_EQ(bytesOf(folder, L"Tindral_history.json"), history);
    EXPECT_EQ(bytesOf(folder, L"Tindral_textbaustein.json"), blocks);
    EXPECT_EQ(bytesOf(folder, L"Tindral_screenshots.json"), shots);
    EXPECT_EQ(bytesOf(folder, L"history\\90.scrap"), utf16EntryFile(L"Orphan"));

    // The next session hands out the identifier above the largest one loaded
    // of any kind (screenshot 42; the missing 41 does not count).
    const std::string pin = "renmov \\Fifth_5.scrap \"\\! StickyScraps\\Work\\Fifth_5.scrap\" copy";
    HostRun second = runInitialised(folder, {pin, listWork});
    EXPECT_EQ(second.outputOf(pin), Lines{"result 0"}) << second.output;
    EXPECT_EQ(listedNames(second, listWork), (Lines{"Note_20.scrap", "Fifth_43.scrap"}));
    EXPECT_EQ(bytesOf(folder, L"sticky\\43.scrap"), utf16EntryFile(L"Fifth"));
    EXPECT_EQ(bytesOf(folder, L"sticky\\20.comment"), utf16EntryFile(L"from the index"));

    HostRun third = runInitialised(folder, {listWork, listUnsorted});
    EXPECT_EQ(listedNames(third, listWork), (Lines{"Note_20.scrap", "Fifth_43.scrap"})) << third.output;
    EXPECT_EQ(listedNames(third, listUnsorted), Lines{"Loose_21.scrap"});
}

TEST(Persistence, UnpersistedHistoryIsNeitherLoadedNorTouched) {
    PluginFolder folder(paused + "[history]\r\npersist_history=0\r\n");
    const std::string history = framedIndex({"{\"id\":50,\"time\":\"" + T + "\",\"source\":\"notepad.exe\"}"});
    folder.writeText(L"Tindral_history.json", history);
    folder.writeBytes(L"history\\50.scrap", utf16EntryFile(L"Kept on disk"));
    folder.writeText(L"Tindral_sticky_categories.txt", std::string("A\r\n"));
    folder.writeText(L"Tindral_sticky.json",
                     framedIndex({"{\"id\":7,\"category\":\"A\",\"time\":\"" + T + "\",\"source\":\"x.exe\"}"}));
    folder.writeBytes(L"sticky\\7.scrap", utf16EntryFile(L"Seven"));

    const std::string copy = "renmov \"\\! StickyScraps\\A\\Seven_7.scrap\" \"\\! StickyScraps\\B\\Seven_7.scrap\" copy";
    const std::string listB = "list \"\\! StickyScraps\\B\"";
    HostRun run = runInitialised(folder, {listRoot, copy, listB});
    EXPECT_EQ(listedNames(run, listRoot), Lines{"! menu"}) << run.output;
    EXPECT_EQ(run.outputOf(copy), Lines{"result 0"});
    EXPECT_EQ(listedNames(run, listB), Lines{"Seven_8.scrap"}) << "the counter starts above the pinned entry, not the history";
    EXPECT_EQ(bytesOf(folder, L"Tindral_history.json"), history);
    EXPECT_EQ(bytesOf(folder, L"history\\50.scrap"), utf16EntryFile(L"Kept on disk"));
}

TEST(Persistence, DamagedIndexFilesLoadTheirReadableObjects) {
    PluginFolder folder(paused);
    std::string noise;
    uint32_t state = 7;
    for (int i = 0; i < 5000; ++i) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    // Random bytes, a pretty-printed object (unreadable: space after the
    // colon), a readable one, and one cut off in the middle.
    folder.writeText(L"Tindral_history.json",
                     noise + "{\"id\": 1,\"time\":\"" + T + "\"}\n" + "{\"id\":2,\"time\":\"" + T +
                         "\",\"source\":\"a.exe\",\"chars\":99999999999}" + noise + "{\"id\":3,\"time\":\"2024-0");
    folder.writeBytes(L"history\\1.scrap", utf16EntryFile(L"One"));
    folder.writeBytes(L"history\\2.scrap", utf16EntryFile(L"Two"));
    folder.writeBytes(L"history\\3.scrap", utf16EntryFile(L"Three"));
    folder.writeText(L"Tindral_sticky.json", noise);
    folder.writeText(L"Tindral_textbaustein.json", std::string("{\"id\":5,\"name\":\"Intro"));
    folder.writeText(L"Tindral_sticky_categories.txt", noise.substr(0, 300));

    HostRun run = runInitialised(folder, {listRoot, listDrafts});
    EXPECT_EQ(listedNames(run, listRoot), (Lines{"! menu", "Two_2.scrap"})) << run.output;
    EXPECT_EQ(listedNames(run, listDrafts), Lines{"ERROR 18"});
    // Indexes without a single readable object are not the start-up's to
    // rewrite: whatever they held may still be recovered.
    EXPECT_EQ(bytesOf(folder, L"Tindral_sticky.json"), noise);
    EXPECT_EQ(bytesOf(folder, L"Tindral_textbaustein.json"), "{\"id\":5,\"name\":\"Intro");
}

// An editor saved the pinned index and the categories file as UTF-16: the
// plug-in shows no pinned entries, but leaves both files and the entry files
// as they are, and the next start after the files are put right shows the
// entries again.
TEST(Persistence, IndexesSavedInUtf16SurviveARestartUntouched) {
    PluginFolder folder(paused);
    const std::string pinned = framedIndex({
        "{\"id\":20,\"category\":\"Work\",\"time\":\"" + T + "\",\"source\":\"winword.exe\"}",
        "{\"id\":20,\"category\":\"Home\",\"time\":\"" + T + "\",\"source\":\"winword.exe\"}",
    });
    auto utf16 = [](const std::string& ascii) {
        std::string bytes = "\xFF\xFE";
        for (char c : ascii) bytes += std::string{c, '\0'};
        return bytes;
    };
    folder.writeBytes(L"Tindral_sticky.json", utf16(pinned));
    folder.writeBytes(L"Tindral_sticky_categories.txt", utf16("Work\r\n"));
    folder.writeBytes(L"sticky\\20.scrap", utf16EntryFile(L"Note"));

    HostRun first = runInitialised(folder, {listPinned});
    EXPECT_EQ(listedNames(first, listPinned), Lines{"ERROR 18"}) << first.output;
    EXPECT_EQ(bytesOf(folder, L"Tindral_sticky.json"), utf16(pinned));
    EXPECT_EQ(bytesOf(folder, L"Tindral_sticky_categories.txt"), utf16("Work\r\n"));
    EXPECT_EQ(bytesOf(folder, L"sticky\\20.scrap"), utf16EntryFile(L"Note"));

    // Put right by hand; the second object of the same identifier is dropped.
    folder.writeText(L"Tindral_sticky.json", pinned);
    folder.writeText(L"Tindral_sticky_categories.txt", std::string("Work\r\n"));
    HostRun second = runInitialised(folder, {listPinned, listWork});
    EXPECT_EQ(listedNames(second, listPinned), Lines{"Work"}) << second.output;
    EXPECT_EQ(listedNames(second, listWork), Lines{"Note_20.scrap"});
    EXPECT_EQ(bytesOf(folder, L"Tindral_sticky.json"), framedIndex({
        "{\"id\":20,\"category\":\"Work\",\"time\":\"" + T + "\",\"source\":\"winword.exe\"}"}));
}

// Category names from a hand-edited settings or index file that the host
// could not name in a path: the entries were listed but could not be opened.
// After a restart they are filed under names the host can address.
TEST(Persistence, HandEditedCategoryNamesCanBeOpenedAfterARestart) {
    PluginFolder folder(paused + "[sticky]\r\ndefault_category=Inbox/\r\n");
    folder.writeText(L"Tindral_sticky.json",
                     framedIndex({
                         "{\"id\":1,\"category\":\"\",\"time\":\"" + T + "\",\"source\":\"winword.exe\"}",
                         "{\"id\":2,\"category\":\"Work\\Old\",\"time\":\"" + T + "\",\"source\":\"winword.exe\"}",
                     }));
    folder.writeBytes(L"sticky\\1.scrap", utf16EntryFile(L"Loose"));
    folder.writeBytes(L"sticky\\2.scrap", utf16EntryFile(L"Filed"));
    const std::wstring loose = folder.file(L"loose.txt");
    const std::wstring filed = folder.file(L"filed.txt");
    const std::string getLoose = "get \"\\! StickyScraps\\Inbox\\Loose_1.scrap\" \"" + toUtf8(loose) + "\"";
    const std::string getFiled = "get \"\\! StickyScraps\\Work_Old\\Filed_2.scrap\" \"" + toUtf8(filed) + "\"";

    HostRun run = runInitialised(folder, {listPinned, getLoose, getFiled});
    EXPECT_EQ(listedNames(run, listPinned), (Lines{"Inbox", "Work_Old"})) << run.output;
    EXPECT_EQ(run.outputOf(getLoose), Lines{"result 0"});
    EXPECT_EQ(run.outputOf(getFiled), Lines{"result 0"});
    EXPECT_EQ(readFileBytes(loose).value_or("<missing>"), "\xEF\xBB\xBFLoose");
    EXPECT_EQ(readFileBytes(filed).value_or("<missing>"), "\xEF\xBB\xBF" "Filed");
    EXPECT_EQ(bytesOf(folder, L"Tindral_sticky_categories.txt"), "Inbox\r\nWork_Old\r\n");
}

}  // namespace
