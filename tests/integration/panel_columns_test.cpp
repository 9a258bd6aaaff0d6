// What the file manager's panel shows of the drive, asked of the built
// plug-in in the host stand-in: the content columns of every kind of entry,
// the icons of rows, folders and entries compared by their pixels with the
// icon files, and thumbnails of screenshots. The store is laid out on disk
// as an earlier session would have left it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/bmp_files.h"
#include "support/host_session.h"
#include "wfx/store/index_format.h"

namespace {

using Lines = std::vector<std::string>;

// UTC times in whole seconds, as the index files keep them.
FILETIME utc(WORD day, WORD hour) {
    // The third member is the day of the week, which SystemTimeToFileTime ignores. The last is the
    // milliseconds: with 0 there, the time loses nothing in an index that keeps whole seconds.
    SYSTEMTIME t{2024, 5, 0, day, hour, 30, 15, 0};
    FILETIME time{};
    SystemTimeToFileTime(&t, &time);
    return time;
}

// Joins the two halves into one 64-bit decimal number, the form in which column() hands back a
// "time" value, so the two can be compared as text.
std::string ticks(const FILETIME& time) {
    return std::to_string((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// Only puts quotes around the text and escapes nothing, so a name that itself holds a quote cannot
// be passed.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }
std::string quoted(const std::wstring& path) { return quoted(toUtf8(path)); }

// The icon files the build drew, beside the built plug-in.
std::wstring builtIconsFolder() {
    const std::wstring plugin = PluginFolder::builtPluginPath();
    return plugin.substr(0, plugin.find_last_of(L'\\')) + L"\\icons";
}

// A plug-in folder holding a store and, unless told otherwise, the icons.
class StoreFolder : public PluginFolder {
public:
    // The copies are checked with EXPECT because gtest's ASSERT macros return from the function
    // and cannot be used in a constructor. A failed copy fails the test, but the other icons are
    // still copied.
    explicit StoreFolder(const std::string& settings = "", bool withIcons = true) : PluginFolder(settings) {
        if (!withIcons) return;
        makeFolder(L"icons");
        for (const std::wstring& name : listIcons()) {
            EXPECT_TRUE(CopyFileW((builtIconsFolder() + L"\\" + name).c_str(), file(L"icons\\" + name).c_str(), FALSE))
                << toUtf8(name);
        }
    }
    // File names with their extension, without the folder. The list is empty when the folder or
    // the icons are missing.
    static std::vector<std::wstring> listIcons() {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((builtIconsFolder() + L"\\*.ico").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        // FindFirstFileW has already filled in the first match, so the name is taken before the
        // search moves on.
        do names.push_back(found.cFileName);
        while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }
    // Takes the name without ".ico" and returns the path already in quotes, ready to be appended
    // to an "icon-file " command.
    std::string iconFile(const std::wstring& name) const { return quoted(file(L"icons\\" + name + L".ico")); }

    // The entry files and index files of the records; every screenshot gets
    // a small picture (writeImage replaces it).
    void write(const std::vector<HistoryEntry>& history, const std::vector<StickyEntry>& sticky = {},
               const std::vector<ScreenshotEntry>& shots = {}, const std::vector<TextBlock>& blocks = {}) {
        // Each file is named after the identifier alone, so the identifiers must be unique within
        // a kind. The texts and names of the records go into the index files below.
        for (const HistoryEntry& e : history) writeBytes(L"history\\" + number(e.id) + L".scrap", utf16EntryFile(e.text));
        for (const StickyEntry& e : sticky) writeBytes(L"sticky\\" + number(e.id) + L".scrap", utf16EntryFile(e.text));
        for (const TextBlock& b : blocks) writeBytes(L"textbaustein\\" + number(b.id) + L".scrap", utf16EntryFile(b.text));
        for (const ScreenshotEntry& shot : shots) writeImage(shot.id, solidBmpFile(8, 8, 0x112233));
        std::vector<std::wstring> categories;
        // A pinned text brings its category along in any case, while a screenshot with an empty
        // category is a loose one and adds none.
        for (const StickyEntry& e : sticky) categories.push_back(e.category);
        for (const ScreenshotEntry& shot : shots) {
            if (!shot.category.empty()) categories.push_back(shot.category);
        }
        // std::unique drops only equal neighbours, so the sort has to come first. Two pinned texts
        // and a screenshot in "Work" give "Work" three times and leave one line in the categories
        // file.
        std::sort(categories.begin(), categories.end());
        categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
        // The index files are written for empty lists too, so a test that passes only history
        // entries still starts with a complete store.
        writeText(L"Tindral_history.json", historyIndexText(history));
        writeText(L"Tindral_sticky.json", stickyIndexText(sticky));
        writeText(L"Tindral_screenshots.json", screenshotIndexText(shots));
        writeText(L"Tindral_textbaustein.json", textBlockIndexText(blocks));
        writeText(L"Tindral_sticky_categories.txt", categoriesText(categories));
    }
    // Leaves the index alone, so a test can swap the picture of a recorded screenshot. It has to
    // be called after write(), which puts an 8x8 picture in the place of each screenshot.
    void writeImage(uint32_t id, const std::string& bytes) const { writeBytes(L"screenshots\\" + number(id) + L".bmp", bytes); }

private:
    static std::wstring number(uint32_t id) { return std::to_wstring(id); }
};

// A record that was never edited. Each of the three helpers uses a day of its own (1 here, 4 for
// pinned texts, 6 for screenshots), so the Age column also shows which kind of record answered.
HistoryEntry history(uint32_t id, const std::wstring& text, const std::wstring& source, const std::wstring& path = L"") {
    HistoryEntry e;
    e.id = id;
    e.text = text;
    e.time = utc(1, 8);
    e.source = source;
    e.sourcePath = path;
    // Counted in wchar_t units, which are UTF-16 units on Windows: "Setup" gives 5.
    e.chars = static_cast<uint32_t>(text.size());
    return e;
}

StickyEntry pinned(uint32_t id, const std::wstring& text, const std::wstring& category, const std::wstring& source,
                   const std::wstring& path = L"") {
    StickyEntry e;
    e.id = id;
    e.text = text;
    e.category = category;
    e.time = utc(4, 9);
    e.source = source;
    e.sourcePath = path;
    return e;
}

// The category decides where the picture shows up: "Work" puts it into that folder under
// StickyScraps, an empty one leaves it under Screenshots. The source gives the name its stem, so
// mspaint.exe with identifier 6 becomes "mspaint_6.bmp", and an empty source becomes
// "Screenshot_7.bmp".
ScreenshotEntry screenshot(uint32_t id, const std::wstring& category, const std::wstring& source = L"mspaint.exe",
                           const std::wstring& path = L"") {
    ScreenshotEntry shot;
    shot.id = id;
    shot.time = utc(6, 10);
    shot.source = source;
    shot.sourcePath = path;
    // A fixed number that is not measured from the picture file, so it says nothing about the
    // bytes on disk.
    shot.size = 100;
    shot.category = category;
    return shot;
}

// What a `content` command printed, short: "time <ticks>", "number <n>",
// "text <text>", or "result <n>" for the special results.
std::string column(const HostRun& run, const std::string& command) {
    // The command prints "result <type>" and, if there is a value, a second line "value <...>".
    // The type picks the word in front, so a right value delivered under a wrong type still fails
    // the comparison.
    const Lines lines = run.outputOf(command);
    if (lines.empty() || lines[0].rfind("result ", 0) != 0) return "<no result>";
    const std::string type = lines[0].substr(7);
    // Empty fields and errors come without a value line and keep their bare code, such as "result
    // -3".
    if (lines.size() < 2 || lines[1].rfind("value ", 0) != 0) return "result " + type;
    const std::string value = lines[1].substr(6);
    // The ticks stand before the first space; the rest of the line is left out of the comparison.
    if (type == "10") return "time " + value.substr(0, value.find(' '));
    if (type == "1") return "number " + value;
    if (type == "11") return "text " + value;
    // A type not listed above stays visible in the text, so a failed comparison prints what really
    // came.
    return "result " + type + " " + value;
}

// The finished text is also the key by which outputOf finds the answer, so the script and the
// check must both build it here. The default length is left out, which makes 1024 and no length
// the same command.
std::string contentCommand(const std::string& name, int field, int maxlen = 1024) {
    return "content " + quoted(name) + " " + std::to_string(field) + (maxlen == 1024 ? "" : " " + std::to_string(maxlen));
}

// ------------------------------------------------------------------ columns

TEST(PanelColumns, EveryFieldOfEveryKindOfEntry) {
    StoreFolder folder;
    HistoryEntry edited = history(2, L"Edited by hand", L"a.exe");
    edited.edited = true;  // a hand-edited index: edited, with a distance of 0
    edited.editedTime = utc(2, 11);
    // The Diff column must then show "number 0" and not an empty field: the edited mark decides
    // whether there is a value, not the distance being above zero.
    edited.dist = 0;
    // Besides the edit, this record checks the Source column with an extension in capitals:
    // "Code.EXE" must lose it and show as "Code".
    StickyEntry firstInWork = pinned(4, L"First in Work", L"Work", L"Code.EXE");
    firstInWork.edited = true;
    firstInWork.editedTime = utc(5, 12);
    firstInWork.dist = 12;
    TextBlock letter;
    letter.id = 8;
    letter.name = L"Letter";
    letter.text = L"Dear all";
    letter.time = utc(8, 13);
    // The sources cover the cutting of ".exe": "notepad.exe" shows as "notepad", but
    // "Setup.exe.bak" stays whole because its ".exe" is not at the end.
    folder.write({history(1, L"Never edited", L"notepad.exe"), edited, history(3, L"Setup", L"Setup.exe.bak")},
                 {firstInWork, pinned(5, L"Second in Work", L"Work", L"winword.exe")},
                 {screenshot(6, L"Work"), screenshot(7, L"", L"")}, {letter});

    const std::string never = "\\Never edited_1.scrap", handEdited = "\\Edited by hand_2.scrap";
    const std::string setup = "\\Setup_3.scrap", first = "\\! StickyScraps\\Work\\First in Work_4.scrap";
    const std::string second = "\\! StickyScraps\\Work\\Second in Work_5.scrap";
    // The same kind of record in two places. The one in "Work" names the first text pinned there,
    // "First in Work_4.scrap", in its field 4; the loose one has nothing to name and leaves that
    // field empty.
    const std::string pinnedShot = "\\! StickyScraps\\Work\\mspaint_6.bmp", looseShot = "\\! Screenshots\\Screenshot_7.bmp";
    const std::string block = "\\! Text blocks\\Letter_8.scrap";
    // Made by the same utc() calls as in the record helpers, so a change of a day or hour there
    // has to be repeated here.
    const std::string day1 = ticks(utc(1, 8)), day4 = ticks(utc(4, 9)), day6 = ticks(utc(6, 10));
    // Each case lists six results although the plug-in announces five fields. Index 5 lies just
    // past the last one and must give "result -1" for an entry that exists.
    const struct {
        std::string name;
        Lines fields;  // indexes 0 to 5
    } cases[] = {
        {never, {"result -3", "result -3", "text notepad", "time " + day1, "result -3", "result -1"}},
        // A name far beyond MAX_PATH: read to its end, resolved by its identifier.
        {"\\" + std::string(400, 'x') + "_1.scrap",
         {"result -3", "result -3", "text notepad", "time " + day1, "result -3", "result -1"}},
        {handEdited, {"time " + ticks(utc(2, 11)), "number 0", "text a", "time " + day1, "result -3", "result -1"}},
        {setup, {"result -3", "result -3", "text Setup.exe.bak", "time " + day1, "result -3", "result -1"}},
        {first, {"time " + ticks(utc(5, 12)), "number 12", "text Code", "time " + day4, "result -3", "result -1"}},
        {second, {"result -3", "result -3", "text winword", "time " + day4, "result -3", "result -1"}},
        {pinnedShot, {"result -3", "result -3", "text mspaint", "time " + day6, "text First in Work_4.scrap", "result -1"}},
        {looseShot, {"result -3", "result -3", "result -3", "time " + day6, "result -3", "result -1"}},
        {block, {"result -3", "result -3", "result -3", "time " + ticks(utc(8, 13)), "result -3", "result -1"}},
        // Rows, folders and names of nothing: a file error for every field.
        {"\\! menu", Lines(6, "result -2")},
        {"\\! menu\\! Pause Lookout", Lines(6, "result -2")},
        {"\\! StickyScraps\\Work", Lines(6, "result -2")},
        {"\\! Text blocks\\Draft", Lines(6, "result -2")},
        {"\\Gone_99.scrap", Lines(6, "result -2")},
    };
    // The two requests with a short length differ in their text from the plain request for field 2
    // made below, so their answers can be told apart. The length counts bytes, and a UTF-16
    // character such as those of "notepad" takes two.
    std::vector<std::string> script = {"fields", contentCommand(never, 2, 8), contentCommand(never, 2, 1)};
    // 14 names with 6 fields each make 84 requests, all answered in one host run. No two names are
    // alike, so each request occurs once and its first output is the right one.
    for (const auto& c : cases)
        for (int field = 0; field < 6; ++field) script.push_back(contentCommand(c.name, field));
    const HostRun run = runInitialised(folder, script);

    // The last number of each line is the field's type, with the same codes that column() turns
    // into words: 10 for a time, 1 for a number, 11 for a text.
    EXPECT_EQ(run.outputOf("fields"),
              (Lines{"0\tEdited\t\t10", "1\tDiff\t\t1", "2\tSource\t\t11", "3\tAge\t\t10", "4\tVerknuepft\t\t11", "count 5"}));
    EXPECT_EQ(column(run, contentCommand(never, 2, 8)), "text not") << "8 bytes hold three characters and a terminator";
    EXPECT_EQ(column(run, contentCommand(never, 2, 1)), "result -3") << "1 byte holds not even a terminator";
    // Reads fields[0] to fields[5] without a check, so a new case must bring exactly six results.
    for (const auto& c : cases) {
        for (int field = 0; field < 6; ++field) {
            EXPECT_EQ(column(run, contentCommand(c.name, field)), c.fields[field]) << c.name << ", field " << field;
        }
    }
}

// -------------------------------------------------------------------- icons

// The "icon" and "pixels" lines of a command; "result 0" when the plug-in
// left the icon to the host.
std::string iconShown(const HostRun& run, const std::string& command, size_t occurrence = 0) {
    // Returns the size and the pixels as one text, so two icons count as equal when they look the
    // same, whatever their handles are. The occurrence picks the n-th run of a command that stands
    // in the script several times.
    const Lines lines = run.outputOf(command, occurrence);
    if (lines.size() >= 3 && lines[0] == "result 1") return lines[1] + " " + lines[2];
    if (lines.size() >= 1 && lines[0] == "result 0") return "result 0";
    // Output of another shape is joined inside angle brackets, which equals neither an icon nor
    // "result 0" and shows up in the failure message.
    std::string all;
    for (const std::string& line : lines) all += line + "; ";
    return "<" + all + ">";
}

// The icon-file command prints no result line, so its first two lines already have the form that
// iconShown builds. For a missing file it prints just "icon none"; the text returned then matches
// nothing iconShown can return, so a missing file cannot pass for an equal icon.
std::string fileShown(const HostRun& run, const std::string& command) {
    const Lines lines = run.outputOf(command);
    return lines.size() >= 2 ? lines[0] + " " + lines[1] : "<no icon file>";
}

std::string iconCommand(const std::string& name) { return "icon " + quoted(name); }

TEST(PanelIcons, RowsShowTheirIconFilesAndThePauseRowFollowsThePause) {
    StoreFolder folder;
    const struct {
        std::string name;
        std::wstring icon;
    } rows[] = {
        {"\\! menu", L"menu"},
        {"\\! menu\\! StickyScraps", L"sticky"},
        {"\\! menu\\! Paths", L"path"},
        {"\\! menu\\! Text blocks", L"textbaustein"},
        {"\\! menu\\! Clear history", L"clear"},
        {"\\! menu\\! Pause Lookout", L"pause"},
        {"\\! menu\\! Comments", L"comments"},
        {"\\! menu\\! Screenshots", L"screenshots"},
    };
    std::vector<std::string> script;
    for (const auto& row : rows) script.insert(script.end(), {iconCommand(row.name), "icon-file " + folder.iconFile(row.icon)});
    const std::string pauseRow = "\\! menu\\! Pause Lookout", resumeRow = "\\! menu\\! Resume Lookout";
    // The pause has to come before the listing, which shows the changed row. Asking for the pause
    // row once more gives its command a second occurrence, compared with the first at the end.
    script.insert(script.end(), {"exec " + quoted(pauseRow) + " open", "list " + quoted(std::string("\\! menu")),
                                 iconCommand(resumeRow), "icon-file " + folder.iconFile(L"resume"), iconCommand(pauseRow)});
    const HostRun run = runInitialised(folder, script);

    std::vector<std::string> seen;
    for (const auto& row : rows) {
        const std::string shown = iconShown(run, iconCommand(row.name));
        EXPECT_EQ(shown, fileShown(run, "icon-file " + folder.iconFile(row.icon))) << row.name;
        EXPECT_EQ(shown.rfind("icon 16x16 pixels ", 0), 0u) << row.name << ": " << shown;
        // The count is taken before the row's own picture is added, so each picture is compared
        // only with the rows before it. Over the whole loop this covers each pair once.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), shown), 0) << row.name << " looks like another row";
        seen.push_back(shown);
    }
    EXPECT_EQ(listedNames(run, "list " + quoted(std::string("\\! menu"))).front(), "! Resume Lookout");
    const std::string resume = iconShown(run, iconCommand(resumeRow));
    EXPECT_EQ(resume, fileShown(run, "icon-file " + folder.iconFile(L"resume")));
    // The pictures seen include that of the pause row, so this also proves that the icon changed
    // along with the name.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), resume), 0) << "resume looks like another row";
    EXPECT_EQ(iconShown(run, iconCommand(pauseRow), 1), iconShown(run, iconCommand(pauseRow), 0))
        << "the same icon again, still alive after the host has used it";
}

TEST(PanelIcons, LinkedWhileAScreenshotIsPinnedBesideThePinnedEntry) {
    StoreFolder folder;
    wchar_t windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    // A program that comes with Windows and has an icon of its own. All three records point to it,
    // the screenshot too despite its source mspaint.exe, so a different picture can only come from
    // the link.
    const std::wstring notepad = std::wstring(windows) + L"\\notepad.exe";
    // The history entry is not pinned and gives the plain program icon as the reference. The other
    // two share the category "Work", which is what links them.
    folder.write({history(1, L"Copied", L"notepad.exe", notepad)},
                 {pinned(4, L"Meeting", L"Work", L"notepad.exe", notepad)}, {screenshot(6, L"Work", L"mspaint.exe", notepad)});
    const std::string entry = iconCommand("\\! StickyScraps\\Work\\Meeting_4.scrap");
    const std::string shot = iconCommand("\\! StickyScraps\\Work\\mspaint_6.bmp");
    const std::string copied = iconCommand("\\Copied_1.scrap");
    const std::string linkedFile = "icon-file " + folder.iconFile(L"linked");
    // The requests before the delete are occurrence 0 and those after it occurrence 1, so the
    // order of this list decides what the checks below compare.
    const HostRun run = runInitialised(folder, {entry, shot, copied, linkedFile, "delete \"\\! StickyScraps\\Work\\mspaint_6.bmp\"",
                                                "list \"\\! Screenshots\"", entry, shot});

    const std::string linked = fileShown(run, linkedFile);
    const std::string program = iconShown(run, copied);
    EXPECT_EQ(program.rfind("icon 16x16 pixels ", 0), 0u) << program;
    // If both pictures were the same, the comparisons below could not tell a linked entry from an
    // unlinked one.
    EXPECT_NE(program, linked);
    EXPECT_EQ(iconShown(run, entry, 0), linked) << "pinned entry beside a screenshot";
    EXPECT_EQ(iconShown(run, shot, 0), linked) << "screenshot beside a pinned entry";
    EXPECT_EQ(run.outputOf("delete \"\\! StickyScraps\\Work\\mspaint_6.bmp\""), Lines{"result true"});
    // Deleting inside a category only unpins the screenshot: the picture must still be listed
    // among all screenshots.
    EXPECT_EQ(listedNames(run, "list \"\\! Screenshots\""), Lines{"mspaint_6.bmp"}) << "taken out of 'Work'";
    EXPECT_EQ(iconShown(run, entry, 1), program) << "alone in 'Work' again: the program's icon";
}

TEST(PanelIcons, AProgramSinceUninstalledFallsBackStepByStep) {
    const std::string gone = iconCommand("\\Copied_1.scrap");
    // The entry names a program path that is not there, so no icon can be read from it and the
    // fallbacks have to step in.
    const std::vector<HistoryEntry> entries = {history(1, L"Copied", L"gone.exe", L"C:\\Program Files\\Gone\\gone.exe")};

    StoreFolder configured;
    // The copy lies outside the icons folder under a name of its own, so it is the setting that
    // has to lead to it.
    ASSERT_TRUE(CopyFileW(configured.file(L"icons\\comments.ico").c_str(), configured.file(L"mine.ico").c_str(), FALSE));
    // Written after the constructor because the value contains the path of the folder itself,
    // which is known only then. The remark behind the semicolon must not be taken as part of the
    // path.
    configured.writeText(L"Tindral.ini", "[Settings]\r\nFallbackSourceIcon=" + toUtf8(configured.file(L"mine.ico")) +
                                             " ; our own\r\n");
    configured.write(entries);
    const std::string mine = "icon-file " + quoted(configured.file(L"mine.ico"));
    const std::string longName = iconCommand("\\" + std::string(400, 'x') + "_1.scrap");
    const HostRun first = runInitialised(configured, {gone, mine, gone, longName});
    EXPECT_EQ(iconShown(first, gone), fileShown(first, mine)) << "the configured fallback";
    EXPECT_EQ(iconShown(first, gone, 1), iconShown(first, gone));
    EXPECT_EQ(iconShown(first, longName), iconShown(first, gone)) << "a name beyond MAX_PATH";

    StoreFolder plain;
    plain.writeText(L"Tindral.ini", "[Settings]\r\nFallbackSourceIcon=C:\\nowhere\\missing.ico\r\n");
    plain.write(entries);
    const std::string alien = "icon-file " + plain.iconFile(L"alien_fallback");
    // Same entry, but the configured file does not exist, so the next step down,
    // alien_fallback.ico from the icons folder, has to show.
    const HostRun second = runInitialised(plain, {gone, alien, iconCommand("\\! Text blocks\\Draft")});
    EXPECT_EQ(iconShown(second, gone), fileShown(second, alien)) << "configured one missing: alien_fallback";
    EXPECT_EQ(iconShown(second, iconCommand("\\! Text blocks\\Draft")), fileShown(second, alien))
        << "the drafts folder shows the fallback too";

    // The second host has ended by now. The deletion counts for the third one, which loads its
    // icons anew.
    ASSERT_TRUE(DeleteFileW(plain.file(L"icons\\alien_fallback.ico").c_str()));
    const HostRun third = runInitialised(plain, {gone});
    EXPECT_EQ(iconShown(third, gone), "result 0") << "no fallback at all: the host's default";
}

TEST(PanelIcons, AnIconFileRemovedWhileTheHostRunsChangesNothingUntilTheNextLoad) {
    StoreFolder folder;
    const SharedSignal loaded("panel-icons-loaded"), removed("panel-icons-removed");
    const std::string menu = iconCommand("\\! menu");
    // The first request makes the plug-in load the icon before "loaded" is signalled. The second
    // waits for "removed", so it is certain to run after the file is gone.
    HostInBackground host(folder, scriptText({"init", menu, "signal " + loaded.name(), "await " + removed.name() + " 30000",
                                              menu, "icon-file " + folder.iconFile(L"menu")}));
    ASSERT_TRUE(loaded.wait(30000));
    ASSERT_TRUE(DeleteFileW(folder.file(L"icons\\menu.ico").c_str()));
    removed.set();
    const HostRun run = host.finish();
    expectCleanRun(run);
    EXPECT_EQ(iconShown(run, menu, 1), iconShown(run, menu, 0));
    // Without this check the comparison above would also hold if both requests had given no icon
    // at all.
    EXPECT_EQ(iconShown(run, menu, 1).rfind("icon 16x16 pixels ", 0), 0u) << run.output;
    EXPECT_EQ(run.outputOf("icon-file " + folder.iconFile(L"menu")), Lines{"icon none"}) << "the file is gone";

    // A missing menu icon leaves the row to the host's default, unlike a program's icon, which has
    // fallbacks.
    const HostRun next = runInitialised(folder, {menu});
    EXPECT_EQ(iconShown(next, menu), "result 0") << "the next load finds no file";
}

// --------------------------------------------------------------- thumbnails

std::string previewCommand(uint32_t id, int width, int height) {
    // The stem "mspaint" matches the default source of screenshot(), so this works only for loose
    // records made without another source.
    return "preview \"\\! Screenshots\\mspaint_" + std::to_string(id) + ".bmp\" " + std::to_string(width) + " " +
           std::to_string(height);
}

// "<result> <w>x<h> <centre>", the depth left out; "<result> none" without a bitmap.
std::string thumbnailShown(const HostRun& run, const std::string& command, size_t occurrence = 0) {
    const Lines lines = run.outputOf(command, occurrence);
    if (lines.size() < 2) return "<no output>";
    const std::string result = lines[0].substr(lines[0].find(' ') + 1);
    if (lines[1] == "bitmap none") return result + " none";
    // "bitmap " is 7 characters long, so the size runs from there to the next space. The centre
    // line below is cut at 7 as well.
    const std::string size = lines[1].substr(7, lines[1].find(' ', 7) - 7);
    return result + " " + size + " " + (lines.size() > 2 ? lines[2].substr(7) : "<no centre>");
}

TEST(PanelThumbnails, ScaledNeverEnlargedAndNoneForDamagedPictures) {
    // Thumbnails do not need the icon files, so copying them is skipped.
    StoreFolder folder("", false);
    std::vector<ScreenshotEntry> shots;
    for (uint32_t id = 1; id <= 6; ++id) shots.push_back(screenshot(id, L""));
    folder.write({history(9, L"Text", L"notepad.exe")}, {}, shots);
    // Fitted into 200x200 the width sets the scale: 1080 * 200 / 1920 = 112.5, cut down to 112.
    // The single colour lets the centre pixel be checked exactly after scaling.
    folder.writeImage(1, solidBmpFile(1920, 1080, 0xCC2211));
    // Already smaller than the 200x200 asked for, so it must keep its 100x50.
    folder.writeImage(2, solidBmpFile(100, 50, 0x1133EE));
    // Scaled to a width of 100, the height would be 2 * 100 / 5000 = 0.04. The expected 100x1
    // shows that a side never shrinks to nothing.
    folder.writeImage(3, solidBmpFile(5000, 2, 0x22AA44));
    const std::string whole = solidBmpFile(64, 32, 0x808080);
    folder.writeImage(4, whole.substr(0, whole.size() - 7));  // pixel rows cut short
    std::string lying = whole;
    // This copy and the next both start from the whole picture and change one header field, so
    // each of the two files has a single defect.
    putLe32(lying, bmpHeightField, 1000000);  // a header that lies about its size
    folder.writeImage(5, lying);
    std::string compressed = whole;
    putLe32(compressed, bmpCompressionField, 1);  // RLE
    folder.writeImage(6, compressed);

    const std::string longName = "preview \"\\! Screenshots\\" + std::string(400, 'x') + "_1.bmp\" 200 200";
    // Picture 1 is asked for again after the three damaged ones, so the second answer also shows
    // that they did not disturb the plug-in.
    const std::vector<std::string> script = {previewCommand(1, 200, 200), previewCommand(2, 200, 200),
                                             previewCommand(3, 100, 100), previewCommand(4, 100, 100),
                                             previewCommand(5, 100, 100), previewCommand(6, 100, 100),
                                             previewCommand(1, 200, 200), "preview \\Text_9.scrap 100 100", longName};
    const HostRun run = runInitialised(folder, script);
    EXPECT_EQ(thumbnailShown(run, previewCommand(1, 200, 200)), "257 200x112 #CC2211");
    EXPECT_EQ(thumbnailShown(run, previewCommand(2, 200, 200)), "257 100x50 #1133EE");
    EXPECT_EQ(thumbnailShown(run, previewCommand(3, 100, 100)), "257 100x1 #22AA44");
    for (uint32_t damaged : {4u, 5u, 6u}) EXPECT_EQ(thumbnailShown(run, previewCommand(damaged, 100, 100)), "0 none") << damaged;
    EXPECT_EQ(thumbnailShown(run, previewCommand(1, 200, 200), 1), "257 200x112 #CC2211")
        << "a new bitmap after the host deleted the first";
    EXPECT_EQ(thumbnailShown(run, "preview \\Text_9.scrap 100 100"), "0 none");
    // The name holds 400 filler characters and is found by the identifier 1 at its end, so it must
    // give the same thumbnail as the short name.
    EXPECT_EQ(thumbnailShown(run, longName), "257 200x112 #CC2211") << "a name beyond MAX_PATH";
}

}  // namespace
