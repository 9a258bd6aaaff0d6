// The drive's file operations through the exports of the built plug-in,
// driven by the host stand-in with scripted answers: the store files on
// disk are checked after each run, and a second host process on the same
// folder shows what survives a restart.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/host_session.h"

namespace {

using Lines = std::vector<std::string>;

// A script whose commands' output can be looked up by their position.
class Script {
public:
    // Adds a command line; returns its index.
    size_t operator<<(const std::string& line) {
        // Positions start at 0 and stay valid because lines are only appended. The returned value
        // is a number, not the script, so commands cannot be chained in one expression; each needs
        // its own statement or its own place in an initializer list.
        lines_.push_back(line);
        return lines_.size() - 1;
    }
    // Sends the collected lines to a new host process on the folder and keeps its result, which
    // out(), first() and names() then read, so they are meaningful only after this call. The
    // checks here are EXPECTs: after a failed run the test still goes on and reports its own
    // mismatches as well.
    HostRun run(const PluginFolder& folder) {
        std::string text;
        for (const std::string& line : lines_) text += line + "\n";
        run_ = runHost(folder, text);
        EXPECT_EQ(run_.exitCode, 0u) << run_.output;
        EXPECT_EQ(run_.output.find("ERROR exception"), std::string::npos) << run_.output;
        EXPECT_EQ(run_.output.find("CRASH"), std::string::npos) << run_.output;
        return run_;
    }
    // Everything the command at `index` printed.
    Lines out(size_t index) const {
        // Output is looked up by command text, so repeated commands must be told apart by how many
        // equal lines come before this one. In a script with "list \\" at positions 1 and 9,
        // out(1) asks for occurrence 0 and out(9) for occurrence 1. The index must come from this
        // same script.
        size_t occurrence = 0;
        for (size_t i = 0; i < index; ++i) occurrence += lines_[i] == lines_[index];
        return run_.outputOf(lines_[index], occurrence);
    }
    std::string first(size_t index) const {
        // A command that printed nothing gives a readable marker instead of front() on an empty
        // vector, which would be undefined, so the failed comparison shows what happened.
        Lines lines = out(index);
        return lines.empty() ? "<no output>" : lines.front();
    }
    // The names a list command printed, or its error line.
    Lines names(size_t index) const {
        // Rows are cut at their first tab, leaving the name. A line without a tab is kept whole,
        // because find() then returns npos and substr() takes everything; that is how "ERROR 18"
        // reaches the expectations. The closing "count " line is dropped, and so would be an entry
        // whose name begins with that word.
        Lines result;
        for (const std::string& line : out(index)) {
            if (line.rfind("count ", 0) == 0) continue;
            result.push_back(line.substr(0, line.find('\t')));
        }
        return result;
    }
    const std::string& output() const { return run_.output; }

private:
    // The text of a command serves as the lookup key for its output, so lines must be sent exactly
    // as they are stored here.
    std::vector<std::string> lines_;
    HostRun run_;
};

// Store files as a previous session left them.
struct PreparedStore {
    // One JSON record per entry, in the order the tests add them. They stay in memory until
    // write(), while the entry files themselves are written at once by the add methods.
    Lines history, sticky, blocks, screenshots;
    std::string categories;

    // Writes the entry file and queues its index record, both under the same id. With path set,
    // the record carries the two extra fields that make the entry appear under "! Paths" instead
    // of in the root list. The line count is fixed at 1, so the text should be a single line.
    void addHistory(const PluginFolder& folder, unsigned id, const std::wstring& text, bool path = false) {
        folder.writeBytes(L"history\\" + std::to_wstring(id) + L".scrap", utf16EntryFile(text));
        history.push_back("{\"id\":" + std::to_string(id) +
                          ",\"time\":\"2024-05-01T10:00:00\",\"source\":\"notepad.exe\",\"chars\":" +
                          std::to_string(text.size()) + ",\"lines\":1" +
                          (path ? ",\"pathResolved\":1,\"resolvedFormat\":0}" : "}"));
    }
    // Category and name strings go into the JSON without escaping, so they must not contain quotes
    // or backslashes. The source differs from the one used for history entries, which lets a test
    // see where a pinned record came from.
    void addPinned(const PluginFolder& folder, unsigned id, const std::wstring& text, const std::string& category) {
        folder.writeBytes(L"sticky\\" + std::to_wstring(id) + L".scrap", utf16EntryFile(text));
        sticky.push_back("{\"id\":" + std::to_string(id) + ",\"category\":\"" + category +
                         "\",\"time\":\"2024-05-01T10:00:00\",\"source\":\"winword.exe\"}");
        // The category is appended on every call without a check for duplicates, and an empty
        // category adds a blank line. Tests that pin several entries under one category, or under
        // none, have to set the categories text themselves before write().
        categories += category + "\r\n";
    }
    void addBlock(const PluginFolder& folder, unsigned id, const std::string& name, const std::wstring& text,
                  bool draft) {
        folder.writeBytes(L"textbaustein\\" + std::to_wstring(id) + L".scrap", utf16EntryFile(text));
        // The draft flag is stored as the number 1 or 0 in "entwurf"; it decides whether the block
        // is listed under Draft or directly under the text blocks.
        blocks.push_back("{\"id\":" + std::to_string(id) + ",\"name\":\"" + name +
                         "\",\"time\":\"2024-05-01T10:00:00\",\"fragments\":1,\"entwurf\":" + (draft ? "1" : "0") +
                         "}");
    }
    void addScreenshot(const PluginFolder& folder, unsigned id) {
        const std::string image = "BM a stand-in for the image bytes";
        folder.writeBytes(L"screenshots\\" + std::to_wstring(id) + L".bmp", image);
        // The recorded size is taken from the string just written, so the index and the image file
        // agree.
        screenshots.push_back("{\"id\":" + std::to_string(id) +
                              ",\"time\":\"2024-05-01T10:00:00\",\"source\":\"mspaint.exe\",\"size\":" +
                              std::to_string(image.size()) + "}");
    }
    // Must come after the last add and before the first run. It writes the five files even when a
    // list is empty, so a test that prepares no text blocks still starts with an index file for
    // them.
    void write(const PluginFolder& folder) const {
        folder.writeText(L"Tindral_history.json", framedIndex(history));
        folder.writeText(L"Tindral_sticky.json", framedIndex(sticky));
        folder.writeText(L"Tindral_textbaustein.json", framedIndex(blocks));
        folder.writeText(L"Tindral_screenshots.json", framedIndex(screenshots));
        folder.writeText(L"Tindral_sticky_categories.txt", categories);
    }
};

std::string fileText(const PluginFolder& folder, const std::wstring& name) {
    // A marker for a file that cannot be read keeps it apart from a file that exists but is empty,
    // which is a valid state for the categories file once its last category is gone.
    return folder.readBytes(name).value_or("<missing>");
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Lookout stays off where a test needs no capture: clipboard changes made by
// other programs meanwhile cannot add entries to the history it checks.
const char* const quietSettings = "[Settings]\r\nStartPaused=1\r\n";

size_t countStartingWith(const Lines& names, const std::string& prefix) {
    size_t n = 0;
    // rfind with position 0 can match only at the start, so this is a prefix test; the comparison
    // adds 1 or 0 to the count.
    for (const std::string& name : names) n += name.rfind(prefix, 0) == 0;
    return n;
}

// The tab-separated row that "questions" prints, without its last field. The tests append the
// answer given, "no" or "yes", so one comparison covers both the wording and the reply.
const char* const deleteQuestion =
    "9\tTindral\tDelete from the otherwise immutable history? Deleted entries cannot be restored.\t";

TEST(DriveOps, AMultiFileDeleteAsksOnceAndItsAnswerHoldsForTheWholeBatch) {
    PluginFolder folder(quietSettings);
    PreparedStore prepared;
    // Added with the highest id first, because the list shows entries in this order: Gamma_3,
    // Beta_2, Alpha_1.
    prepared.addHistory(folder, 3, L"Gamma");
    prepared.addHistory(folder, 2, L"Beta");
    prepared.addHistory(folder, 1, L"Alpha");
    prepared.addPinned(folder, 10, L"Note", "Work");
    prepared.write(folder);

    Script refused;
    refused << "init";
    // The answer is scripted before the batch begins, so it is ready when the first history delete
    // asks.
    refused << "answer no";
    refused << "batch-start";
    const size_t a = refused << "delete \\Alpha_1.scrap";
    const size_t b = refused << "delete \\Beta_2.scrap";
    const size_t pinned = refused << "delete \"\\! StickyScraps\\Work\\Note_10.scrap\"";
    refused << "batch-end";
    const size_t asked = refused << "questions";
    refused.run(folder);
    EXPECT_EQ(refused.first(a), "result false") << refused.output();
    EXPECT_EQ(refused.first(b), "result false");
    EXPECT_EQ(refused.first(pinned), "result true") << "the pinned entry goes without a question";
    // Two history entries were refused but only one question was recorded, so the second delete
    // reused the first answer. Asking per file would give two rows and "count 2".
    EXPECT_EQ(refused.out(asked), (Lines{std::string(deleteQuestion) + "no", "count 1"}));
    EXPECT_TRUE(folder.exists(L"history\\1.scrap"));
    EXPECT_TRUE(folder.exists(L"history\\2.scrap"));
    EXPECT_FALSE(folder.exists(L"sticky\\10.scrap"));
    EXPECT_FALSE(has(fileText(folder, L"Tindral_sticky.json"), "{\"id\":10"));

    Script accepted;
    accepted << "init";
    const size_t before = accepted << "list \\";
    accepted << "answer yes";
    accepted << "batch-start";
    // Elements of a braced list are evaluated from left to right, so the commands enter the script
    // in the order written. Beta is listed in the root but addressed here through "! Paths"; the
    // delete must still find it and fall under the same single answer.
    const size_t deletes[] = {accepted << "delete \\Alpha_1.scrap", accepted << "delete \"\\! Paths\\Beta_2.scrap\"",
                              accepted << "delete \\Gamma_3.scrap"};
    accepted << "batch-end";
    const size_t askedAgain = accepted << "questions";
    const size_t after = accepted << "list \\";
    const size_t work = accepted << "list \"\\! StickyScraps\\Work\"";
    accepted.run(folder);
    EXPECT_EQ(accepted.names(before), (Lines{"! menu", "Gamma_3.scrap", "Beta_2.scrap", "Alpha_1.scrap"}))
        << accepted.output();
    for (size_t d : deletes) EXPECT_EQ(accepted.first(d), "result true");
    EXPECT_EQ(accepted.out(askedAgain), (Lines{std::string(deleteQuestion) + "yes", "count 1"}));
    EXPECT_EQ(accepted.names(after), Lines{"! menu"});
    EXPECT_EQ(accepted.names(work), Lines{"ERROR 18"}) << "the category outlives its entry";
    // Both halves are checked, the entry files and the index records. If only one of them went,
    // the entry would be left as a file without a record or a record without a file.
    EXPECT_TRUE(folder.list(L"history").empty());
    EXPECT_FALSE(has(fileText(folder, L"Tindral_history.json"), "{\"id\":"));

    // A new process has nothing but the files to go by, so a delete that had changed only the
    // memory of the previous one would show up here.
    Script restarted;
    restarted << "init";
    const size_t root = restarted << "list \\";
    restarted.run(folder);
    EXPECT_EQ(restarted.names(root), Lines{"! menu"});
}

TEST(DriveOps, ClearingTheHistoryAsksThenTellsAndKeepsEverythingElse) {
    PluginFolder folder(quietSettings);
    PreparedStore prepared;
    // The path entry is listed under "! Paths" and not in the root, which is why the root shows
    // only Alpha_1 after the refusal. Clearing must remove entries from both places.
    prepared.addHistory(folder, 2, L"C:\\file.txt", true);
    prepared.addHistory(folder, 1, L"Alpha");
    prepared.addPinned(folder, 10, L"Note", "Work");
    prepared.addBlock(folder, 5, "Intro", L"Dear all,", true);
    prepared.write(folder);

    Script clear;
    clear << "init";
    clear << "answer no";
    // This returns "result 0" after a no as well as after a yes, so the result cannot tell the two
    // apart. The posted commands and the lists that follow do.
    const size_t declined = clear << "exec \"\\! menu\\! Clear history\" open";
    clear << "pump 0";  // what the plug-in posted to the main window
    const size_t noCommands = clear << "commands";
    const size_t kept = clear << "list \\";
    clear << "answer yes";
    const size_t confirmed = clear << "exec \"\\! menu\\! Clear history\" open";
    clear << "pump 0";
    const size_t commands = clear << "commands";
    const size_t asked = clear << "questions";
    const size_t root = clear << "list \\";
    const size_t paths = clear << "list \"\\! Paths\"";
    clear.run(folder);
    EXPECT_EQ(clear.first(declined), "result 0") << clear.output();
    EXPECT_EQ(clear.out(noCommands), Lines{"count 0"});
    EXPECT_EQ(clear.names(kept), (Lines{"! menu", "Alpha_1.scrap"}));
    EXPECT_EQ(clear.first(confirmed), "result 0");
    EXPECT_EQ(clear.out(commands), (Lines{"540", "count 1"})) << "the panel is re-read once, after the yes";
    const std::string question =
        "9\tTindral\tRemove ALL entries from the history? StickyScraps, text blocks and screenshots stay "
        "untouched. This cannot be undone.\t";
    // Questions accumulate over the whole run, so this one query shows the refused question, the
    // confirmed one and the closing message. That message appears once, because the refusal ends
    // without it.
    EXPECT_EQ(clear.out(asked),
              (Lines{question + "no", question + "yes", "8\tTindral\tHistory cleared.\tyes", "count 3"}));
    EXPECT_EQ(clear.names(root), Lines{"! menu"});
    EXPECT_EQ(clear.names(paths), Lines{"ERROR 18"});
    EXPECT_FALSE(folder.exists(L"Tindral_history.json")) << "the index is deleted, not rewritten";
    EXPECT_TRUE(folder.list(L"history").empty());
    EXPECT_TRUE(folder.exists(L"sticky\\10.scrap"));
    EXPECT_TRUE(folder.exists(L"textbaustein\\5.scrap"));

    // The history index no longer exists at this start, so the run also shows that a missing index
    // loads as an empty history and leaves the pinned entries and the drafts readable.
    Script restarted;
    restarted << "init";
    const size_t rootAfter = restarted << "list \\";
    const size_t work = restarted << "list \"\\! StickyScraps\\Work\"";
    const size_t drafts = restarted << "list \"\\! Text blocks\\Draft\"";
    restarted.run(folder);
    EXPECT_EQ(restarted.names(rootAfter), Lines{"! menu"});
    EXPECT_EQ(restarted.names(work), Lines{"Note_10.scrap"});
    EXPECT_EQ(restarted.names(drafts), Lines{"Intro_5.scrap"});
}

TEST(DriveOps, HistoryEntriesArePinnedByCopyAndByMoveAndPinnedEntriesRefiled) {
    PluginFolder folder(quietSettings);
    PreparedStore prepared;
    prepared.addHistory(folder, 12, L"Hello");
    prepared.write(folder);

    Script pin;
    pin << "init";
    // The highest prepared id is 12, so new entries count up from 13. The first two commands pin
    // Hello under Work as 13 and 14, the third pins it without naming a category as 15, which goes
    // to Unsortiert. Moving 13 to Home keeps its id, and copying 14 to Home creates 16. Later
    // commands use these ids in their paths, so the order must not change.
    const size_t results[] = {
        pin << "renmov \\Hello_12.scrap \"\\! StickyScraps\\Work\\Hello_12.scrap\" copy",
        pin << "renmov \\Hello_12.scrap \"\\! StickyScraps\\Work\\Hello_12.scrap\" move",
        pin << "renmov \\Hello_12.scrap \"\\! StickyScraps\\Hello_12.scrap\" copy",
        pin << "renmov \"\\! StickyScraps\\Work\\Hello_13.scrap\" \"\\! StickyScraps\\Home\\Hello_13.scrap\" move",
        pin << "renmov \"\\! StickyScraps\\Work\\Hello_14.scrap\" \"\\! StickyScraps\\Home\\Hello_14.scrap\" copy",
    };
    // The target is the category the entry is already in and only the name differs. That is
    // refused with 6, since it would be a rename and not a refiling.
    const size_t ownCategory =
        pin << "renmov \"\\! StickyScraps\\Home\\Hello_13.scrap\" \"\\! StickyScraps\\Home\\Other_13.scrap\" move";
    const size_t root = pin << "list \\";
    const size_t pinnedRoot = pin << "list \"\\! StickyScraps\"";
    pin.run(folder);
    for (size_t r : results) EXPECT_EQ(pin.first(r), "result 0") << pin.output();
    EXPECT_EQ(pin.first(ownCategory), "result 6");
    EXPECT_EQ(pin.names(root), (Lines{"! menu", "Hello_12.scrap"})) << "the history keeps its entry";
    EXPECT_EQ(pin.names(pinnedRoot), (Lines{"Home", "Work", "Unsortiert"}));
    // Four files remain although five commands succeeded: the move from Work to Home changed a
    // record and made no new file. Equal texts are kept as separate entries.
    for (const wchar_t* file : {L"sticky\\13.scrap", L"sticky\\14.scrap", L"sticky\\15.scrap", L"sticky\\16.scrap"})
        EXPECT_EQ(fileText(folder, file), utf16EntryFile(L"Hello"));
    // The file lists categories in the order they were first needed: Work by the first pin,
    // Unsortiert by the third command, Home by the fourth. The pinned root shows them in a
    // different order, so the two expectations are not interchangeable.
    EXPECT_EQ(fileText(folder, L"Tindral_sticky_categories.txt"), "Work\r\nUnsortiert\r\nHome\r\n");
    const std::string index = fileText(folder, L"Tindral_sticky.json");
    EXPECT_TRUE(has(index, "{\"id\":13,\"category\":\"Home\",")) << index;
    EXPECT_TRUE(has(index, "{\"id\":16,\"category\":\"Home\",\"time\":")) << index;
    // Notepad is the source written by addHistory, and no pinned entry was prepared here, so it
    // can only have been carried over from the history record.
    EXPECT_TRUE(has(index, ",\"source\":\"notepad.exe\"")) << "the pinned entry keeps the source";

    Script restarted;
    restarted << "init";
    const size_t work = restarted << "list \"\\! StickyScraps\\Work\"";
    const size_t home = restarted << "list \"\\! StickyScraps\\Home\"";
    const size_t unsorted = restarted << "list \"\\! StickyScraps\\Unsortiert\"";
    const size_t history = restarted << "list \\";
    restarted.run(folder);
    EXPECT_EQ(restarted.names(work), Lines{"Hello_14.scrap"}) << restarted.output();
    EXPECT_EQ(restarted.names(home), (Lines{"Hello_13.scrap", "Hello_16.scrap"}));
    EXPECT_EQ(restarted.names(unsorted), Lines{"Hello_15.scrap"});
    EXPECT_EQ(restarted.names(history), (Lines{"! menu", "Hello_12.scrap"}));
}

TEST(DriveOps, TextBlocksAreRenamedFinishedReopenedAndFedWithFragments) {
    PluginFolder folder(quietSettings);
    PreparedStore prepared;
    prepared.addHistory(folder, 12, L"Hello");
    prepared.addBlock(folder, 5, "Intro", L"Dear all,", true);
    prepared.addBlock(folder, 6, "Greeting", L"Hi", false);
    prepared.write(folder);

    Script edit;
    edit << "init";
    // Moving the draft out would also give it the name of finished block 6, so the whole operation
    // is refused. It must leave block 5 as it was, because the next command still addresses it as
    // Intro_5 in Draft.
    const size_t taken = edit << "renmov \"\\! Text blocks\\Draft\\Intro_5.scrap\" \"\\! Text blocks\\Greeting.scrap\"";
    const size_t renamed =
        edit << "renmov \"\\! Text blocks\\Draft\\Intro_5.scrap\" \"\\! Text blocks\\Draft\\Welcome.scrap\"";
    // Leaving Draft finishes the block. The source path already has the new name with the
    // unchanged id, Welcome_5, so this step depends on the rename before it.
    const size_t finished =
        edit << "renmov \"\\! Text blocks\\Draft\\Welcome_5.scrap\" \"\\! Text blocks\\Welcome.scrap\"";
    // The first command finds no block called Notes and creates 13, the number after history entry
    // 12, since ids are not counted per kind. The second finds that block and appends to it. Copy
    // and move act alike, and the new block is a draft even though the first target path does not
    // mention Draft.
    const size_t fragments[] = {edit << "renmov \\Hello_12.scrap \"\\! Text blocks\\Notes.scrap\" copy",
                                edit << "renmov \\Hello_12.scrap \"\\! Text blocks\\Draft\\Notes.scrap\" move"};
    const size_t blocks = edit << "list \"\\! Text blocks\"";
    const size_t drafts = edit << "list \"\\! Text blocks\\Draft\"";
    edit.run(folder);
    EXPECT_EQ(edit.first(taken), "result 6") << edit.output();
    EXPECT_EQ(edit.first(renamed), "result 0");
    EXPECT_EQ(edit.first(finished), "result 0");
    for (size_t f : fragments) EXPECT_EQ(edit.first(f), "result 0");
    EXPECT_EQ(edit.names(blocks), (Lines{"Draft", "Welcome_5.scrap", "Greeting_6.scrap"}));
    const Lines draftRows = edit.out(drafts);
    // The two rows are the block and the closing count line. This is an ASSERT because the next
    // lines read draftRows[0], which must not happen on an empty result.
    ASSERT_EQ(draftRows.size(), 2u) << edit.output();
    EXPECT_EQ(draftRows[0].substr(0, draftRows[0].find('\t')), "Notes_13.scrap");
    EXPECT_EQ(draftRows[0].find("\t80\t14\t"), draftRows[0].find('\t'))
        << draftRows[0] << ": two fragments, Hello, a blank line, Hello";
    const std::string index = fileText(folder, L"Tindral_textbaustein.json");
    EXPECT_TRUE(has(index, "{\"id\":5,\"name\":\"Welcome\",")) << index;
    EXPECT_TRUE(has(index, ",\"fragments\":1,\"entwurf\":0}")) << index;
    // The appended range covers the second fragment. Hello is 5 characters and the blank line
    // between adds 4 (two CR LF pairs), so the fragment starts at 9 and ends at 14, the full
    // length of the text.
    EXPECT_TRUE(has(index, ",\"fragments\":2,\"entwurf\":1,\"appendStart\":9,\"appendEnd\":14}")) << index;
    EXPECT_EQ(fileText(folder, L"textbaustein\\13.scrap"), utf16EntryFile(L"Hello\r\n\r\nHello"));
    EXPECT_TRUE(folder.exists(L"history\\12.scrap")) << "the history entry stays";

    // Runs in its own process, so the block is reopened from the finished state read from disk and
    // not from what the editing run still had in memory.
    Script reopen;
    reopen << "init";
    const size_t reopened =
        reopen << "renmov \"\\! Text blocks\\Welcome_5.scrap\" \"\\! Text blocks\\Draft\\Welcome.scrap\"";
    reopen.run(folder);
    EXPECT_EQ(reopen.first(reopened), "result 0") << reopen.output();

    Script restarted;
    restarted << "init";
    const size_t blocksAfter = restarted << "list \"\\! Text blocks\"";
    const size_t draftsAfter = restarted << "list \"\\! Text blocks\\Draft\"";
    restarted.run(folder);
    EXPECT_EQ(restarted.names(blocksAfter), (Lines{"Draft", "Greeting_6.scrap"})) << restarted.output();
    EXPECT_EQ(restarted.names(draftsAfter), (Lines{"Welcome_5.scrap", "Notes_13.scrap"}));
}

TEST(DriveOps, CategoryFoldersAreMadeAndRemovedOnlyWhenEmpty) {
    PluginFolder folder(quietSettings);
    PreparedStore prepared;
    prepared.addPinned(folder, 30, L"Note", "Work");
    prepared.addScreenshot(folder, 7);
    prepared.write(folder);

    Script make;
    make << "init";
    // The second request for the same folder also succeeds, so making an existing category is not
    // an error; the categories file checked later shows no duplicate. The third makes a category
    // inside another one.
    const size_t made[] = {make << "mkdir \"\\! StickyScraps\\Empty\"", make << "mkdir \"\\! StickyScraps\\Empty\"",
                           make << "mkdir \"\\! StickyScraps\\Work\\Old\"",
                           make << "mkdir \"\\! StickyScraps\\Pictures\""};
    const size_t notACategory = make << "mkdir \"\\! Paths\\New\"";
    // The file name in the target is ignored: the screenshot is filed under Pictures but keeps the
    // name mspaint_7.bmp, by which the later delete addresses it.
    const size_t filed = make << "renmov \"\\! Screenshots\\mspaint_7.bmp\" \"\\! StickyScraps\\Pictures\\x.bmp\"";
    // Four different reasons to refuse: Work holds an entry and a subcategory, Pictures holds only
    // a screenshot, the pinned root is not a category, and Missing does not exist. The screenshot
    // case matters because it has no record in the pinned index, so a check of that index alone
    // would take Pictures for empty.
    const size_t refused[] = {make << "rmdir \"\\! StickyScraps\\Work\"", make << "rmdir \"\\! StickyScraps\\Pictures\"",
                              make << "rmdir \"\\! StickyScraps\"", make << "rmdir \"\\! StickyScraps\\Missing\""};
    const size_t removed = make << "rmdir \"\\! StickyScraps\\Empty\"";
    const size_t pinnedRoot = make << "list \"\\! StickyScraps\"";
    const size_t work = make << "list \"\\! StickyScraps\\Work\"";
    make.run(folder);
    for (size_t m : made) EXPECT_EQ(make.first(m), "result true") << make.output();
    EXPECT_EQ(make.first(notACategory), "result false");
    EXPECT_EQ(make.first(filed), "result 0");
    for (size_t r : refused) EXPECT_EQ(make.first(r), "result false");
    EXPECT_EQ(make.first(removed), "result true");
    EXPECT_EQ(make.names(pinnedRoot), (Lines{"Work", "Pictures"}));
    EXPECT_EQ(make.names(work), (Lines{"Note_30.scrap", "Old"}));
    // Subcategories are stored with a forward slash, although the host's paths use backslashes.
    EXPECT_EQ(fileText(folder, L"Tindral_sticky_categories.txt"), "Work\r\nWork/Old\r\nPictures\r\n");
    EXPECT_TRUE(has(fileText(folder, L"Tindral_screenshots.json"), ",\"category\":\"Pictures\"}"));

    Script empty;
    empty << "init";
    const size_t pinnedRootAfter = empty << "list \"\\! StickyScraps\"";
    // The order is the point: removing Old is not enough to free Work, deleting its note is.
    // Pictures is likewise freed by deleting the screenshot in it, which takes the image file
    // along.
    const size_t steps[] = {
        empty << "rmdir \"\\! StickyScraps\\Work\\Old\"",
        empty << "rmdir \"\\! StickyScraps\\Work\"",  // still holds its entry
        empty << "delete \"\\! StickyScraps\\Work\\Note_30.scrap\"",
        empty << "rmdir \"\\! StickyScraps\\Work\"",
        empty << "delete \"\\! StickyScraps\\Pictures\\mspaint_7.bmp\"",
        empty << "rmdir \"\\! StickyScraps\\Pictures\"",
    };
    const size_t pinnedRootEmpty = empty << "list \"\\! StickyScraps\"";
    const size_t screenshots = empty << "list \"\\! Screenshots\"";
    empty.run(folder);
    EXPECT_EQ(empty.names(pinnedRootAfter), (Lines{"Work", "Pictures"})) << empty.output();
    const char* expected[] = {"result true", "result false", "result true", "result true", "result true", "result true"};
    // Expected results are matched by position, so a step added above needs its counterpart in the
    // list and a new limit here.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(empty.first(steps[i]), expected[i]) << i;
    EXPECT_EQ(empty.names(pinnedRootEmpty), Lines{"ERROR 18"});
    EXPECT_EQ(empty.names(screenshots), Lines{"ERROR 18"}) << "a screenshot alone in its category is deleted";
    EXPECT_EQ(fileText(folder, L"Tindral_sticky_categories.txt"), "");
    EXPECT_FALSE(folder.exists(L"screenshots\\7.bmp"));
    EXPECT_FALSE(folder.exists(L"sticky\\30.scrap"));
}

TEST(DriveOps, ActionRowsPauseLookoutAndOpeningPutsTheTextBackUncaptured) {
    // No settings are passed, so Lookout is running from the start. Other programs may then add
    // entries, which is why this test counts names by prefix where the others compare whole lists.
    PluginFolder folder;
    PreparedStore prepared;
    // With 12 as the highest id, the first real capture must become 13 and the next 14. The waits
    // below name these exact numbers, so an unwanted capture would shift them and the awaited name
    // would not appear.
    prepared.addHistory(folder, 12, L"Hello");
    prepared.addScreenshot(folder, 7);
    prepared.write(folder);

    Script act;
    act << "init";
    const size_t pause = act << "exec \"\\! menu\\! Pause Lookout\" open";
    act << "pump 0";  // what the plug-in posted to the main window
    const size_t reread = act << "commands";
    const size_t menu = act << "list \"\\! menu\"";
    act << "clip-text \"while paused\"";
    act << "pump 0";  // its notification, handled while paused
    const size_t paused = act << "list \\";
    const size_t resume = act << "exec \"\\! menu\\! Resume Lookout\" open";
    act << "clip-text captured";
    act << waitListed("\\", "captured_13.scrap");  // the paused copy took no identifier
    const size_t captured = act << "list \\";
    const size_t open = act << "exec \\Hello_12.scrap open";
    act << "pump 0";  // the notification of the plug-in's own write
    const size_t clipboard = act << "clip-read";
    act << "clip-text after";
    act << waitListed("\\", "after_14.scrap");  // nor did the own write
    const size_t notCaptured = act << "list \\";
    const size_t screenshot = act << "exec \"\\! Screenshots\\mspaint_7.bmp\" open";
    act << "close-dialogs 20000";  // a watchdog, should the dialog stay open
    // No index is kept because this command is still running while the next two are executed
    // inside its dialog. Its result line is printed only after the dialog closes, and therefore
    // counts as output of "dialog-press 1", where both lines are expected together.
    act << "exec \"\\! menu\\! Screenshots\" properties";
    const size_t overviewTitle = act << "dialog-state";  // runs inside the dialog the exec opened
    const size_t overview = act << "dialog-press 1";     // OK: the exec returns and prints its result
    const size_t category = act << "exec \"\\! StickyScraps\\Work\" open";
    act.run(folder);
    EXPECT_EQ(act.first(pause), "result 0") << act.output();
    EXPECT_EQ(act.out(reread), (Lines{"540", "count 1"}));
    // An ASSERT, since front() on an empty list in the next line would be undefined.
    ASSERT_FALSE(act.names(menu).empty());
    EXPECT_EQ(act.names(menu).front(), "! Resume Lookout");
    EXPECT_EQ(countStartingWith(act.names(paused), "while paused_"), 0u) << "nothing is captured while paused";
    EXPECT_EQ(act.first(resume), "result 0");
    EXPECT_EQ(countStartingWith(act.names(captured), "captured_"), 1u) << act.output();
    EXPECT_EQ(act.first(open), "result 0");
    EXPECT_EQ(act.first(clipboard), "text Hello");
    // The one match is the prepared entry 12. A second would mean that opening it had captured the
    // text it put on the clipboard.
    EXPECT_EQ(countStartingWith(act.names(notCaptured), "Hello_"), 1u) << "the plug-in's own write is not captured";
    EXPECT_EQ(act.first(screenshot), "result -1");
    EXPECT_EQ(act.first(overviewTitle), "title Tindral - Overview") << "the screenshots row opens the overview like the others";
    EXPECT_EQ(act.out(overview), (Lines{"pressed 1", "result 0"}));
    EXPECT_EQ(act.first(category), "result 1");

    Script restarted;
    restarted << "init";
    const size_t menuAfter = restarted << "list \"\\! menu\"";
    restarted.run(folder);
    ASSERT_FALSE(restarted.names(menuAfter).empty()) << restarted.output();
    EXPECT_EQ(restarted.names(menuAfter).front(), "! Pause Lookout") << "the pause is not stored";
    EXPECT_FALSE(folder.exists(L"Tindral.ini")) << "nothing is written to the settings";
}

// A host that calls the file operations before FsInitW (or only FsInit)
// meets a store that has not been loaded: nothing may be written from it,
// or the user's categories and indexes are replaced by an empty store's.
TEST(DriveOps, BeforeTheStartUpNoOperationWritesTheStore) {
    PluginFolder folder(quietSettings);
    PreparedStore prepared;
    prepared.addHistory(folder, 12, L"Hello");
    prepared.addPinned(folder, 30, L"Note", "Work");
    // Empty has no entry, so it exists nowhere but in the categories file. It could not be rebuilt
    // from the pinned index if that file were overwritten.
    prepared.categories += "Empty\r\n";
    prepared.write(folder);
    folder.writeBytes(L"local\\notes.txt", "notes");
    const std::vector<std::wstring> files = {L"Tindral_history.json", L"Tindral_sticky.json",
                                             L"Tindral_textbaustein.json", L"Tindral_screenshots.json",
                                             L"Tindral_sticky_categories.txt"};
    std::vector<std::string> before;
    for (const std::wstring& file : files) before.push_back(fileText(folder, file));

    // This script deliberately has no "init" line; adding one would defeat the test.
    Script early;
    const size_t results[] = {
        early << "renmov \\Hello_12.scrap \"\\! StickyScraps\\Hello_12.scrap\" copy",
        early << "renmov \\Hello_12.scrap \"\\! StickyScraps\\Home\\Hello_12.scrap\" move",
        early << "renmov \\Hello_12.scrap \"\\! Text blocks\\Notes.scrap\" copy",
        early << "put \"" + toUtf8(folder.file(L"local\\notes.txt")) + "\" \"\\! StickyScraps\\Work\\notes.txt\"",
    };
    const size_t made = early << "mkdir \"\\! StickyScraps\\New\"";
    const size_t removed = early << "rmdir \"\\! StickyScraps\\Empty\"";
    const size_t deleted = early << "delete \\Hello_12.scrap";
    early.run(folder);
    EXPECT_EQ(early.first(results[0]), "result 6") << early.output();
    EXPECT_EQ(early.first(results[1]), "result 6");
    EXPECT_EQ(early.first(results[2]), "result 6");
    // Storing a file reports its failure as 4, while the renames and copies above report 6, so the
    // results are checked one by one.
    EXPECT_EQ(early.first(results[3]), "result 4");
    EXPECT_EQ(early.first(made), "result false");
    EXPECT_EQ(early.first(removed), "result false");
    EXPECT_EQ(early.first(deleted), "result false");
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(fileText(folder, files[i]), before[i]) << toUtf8(files[i]);
    EXPECT_FALSE(folder.exists(L"sticky\\31.scrap"));

    // A normal start on the same folder must still find both categories, including the one without
    // entries.
    Script started;
    started << "init";
    const size_t pinnedRoot = started << "list \"\\! StickyScraps\"";
    started.run(folder);
    EXPECT_EQ(started.names(pinnedRoot), (Lines{"Work", "Empty"})) << started.output();
}

// With a blank default category a pinned entry may have none; it is listed
// in the pinned root, and every operation there must find it.
TEST(DriveOps, APinnedEntryWithoutACategoryIsDeletedAndRefiledFromThePinnedRoot) {
    PluginFolder folder("[Settings]\r\nStartPaused=1\r\n[sticky]\r\ndefault_category=\r\n");
    PreparedStore prepared;
    prepared.addPinned(folder, 30, L"Loose", "");
    prepared.addPinned(folder, 31, L"Other", "");
    prepared.addHistory(folder, 12, L"Hello");
    // The two pins above each appended a blank line for their empty category. Without this reset
    // the store would start with blank category names instead of an empty categories file.
    prepared.categories = "";
    prepared.write(folder);

    Script pinnedRoot;
    pinnedRoot << "init";
    const size_t listed = pinnedRoot << "list \"\\! StickyScraps\"";
    // The entry's name stands directly below the pinned root, at the level where a category name
    // usually stands, so the path must be resolved as an entry and not as a folder.
    const size_t deleted = pinnedRoot << "delete \"\\! StickyScraps\\Loose_30.scrap\"";
    const size_t refiled = pinnedRoot << "renmov \"\\! StickyScraps\\Other_31.scrap\" \"\\! StickyScraps\\Work\\Other_31.scrap\" move";
    const size_t asked = pinnedRoot << "questions";
    const size_t after = pinnedRoot << "list \"\\! StickyScraps\"";
    const size_t work = pinnedRoot << "list \"\\! StickyScraps\\Work\"";
    pinnedRoot.run(folder);
    EXPECT_EQ(pinnedRoot.names(listed), (Lines{"Loose_30.scrap", "Other_31.scrap"})) << pinnedRoot.output();
    EXPECT_EQ(pinnedRoot.first(deleted), "result true");
    EXPECT_EQ(pinnedRoot.first(refiled), "result 0");
    EXPECT_EQ(pinnedRoot.out(asked), Lines{"count 0"}) << "a pinned entry is deleted without the history question";
    // Both loose entries have left the root, one deleted and one refiled, and what remains is the
    // category that the refiling created.
    EXPECT_EQ(pinnedRoot.names(after), Lines{"Work"});
    EXPECT_EQ(pinnedRoot.names(work), Lines{"Other_31.scrap"});
    EXPECT_FALSE(folder.exists(L"sticky\\30.scrap"));
    EXPECT_TRUE(folder.exists(L"history\\12.scrap")) << "the history entry is not what was deleted";
    EXPECT_EQ(fileText(folder, L"Tindral_sticky_categories.txt"), "Work\r\n");
}

// Pinning, copying and refiling rewrite the pinned index; when it cannot be
// written the host hears of it and nothing of the change stays.
TEST(DriveOps, APinThatCannotBeSavedIsAWriteErrorAndChangesNothing) {
    PluginFolder folder(quietSettings);
    PreparedStore prepared;
    prepared.addHistory(folder, 12, L"Hello");
    prepared.addPinned(folder, 30, L"Note", "Work");
    prepared.write(folder);
    // A folder where the replacement of the pinned index is made: it cannot be written.
    ASSERT_TRUE(CreateDirectoryW(folder.file(L"Tindral_sticky.json.tmp").c_str(), nullptr));
    // The folder made above blocks only the pinned index. Entry files and the categories file can
    // still be written, so the checks below show that those changes are taken back and not merely
    // that nothing could be written.
    const std::string indexBefore = fileText(folder, L"Tindral_sticky.json");

    Script pin;
    pin << "init";
    const size_t results[] = {
        pin << "renmov \\Hello_12.scrap \"\\! StickyScraps\\Home\\Hello_12.scrap\" copy",
        pin << "renmov \"\\! StickyScraps\\Work\\Note_30.scrap\" \"\\! StickyScraps\\Home\\Note_30.scrap\" copy",
        pin << "renmov \"\\! StickyScraps\\Work\\Note_30.scrap\" \"\\! StickyScraps\\Home\\Note_30.scrap\" move",
    };
    // These lists are read in the same process as the failed operations, so they show that the
    // change was undone in memory too, not just absent from disk.
    const size_t pinnedRoot = pin << "list \"\\! StickyScraps\"";
    const size_t work = pin << "list \"\\! StickyScraps\\Work\"";
    pin.run(folder);
    // A failed save is reported as 4, distinct from the 6 that refused operations return in the
    // other tests.
    for (size_t r : results) EXPECT_EQ(pin.first(r), "result 4") << pin.output();
    EXPECT_EQ(pin.names(pinnedRoot), Lines{"Work"}) << "no category is left from a failed change";
    EXPECT_EQ(pin.names(work), Lines{"Note_30.scrap"});
    EXPECT_EQ(fileText(folder, L"Tindral_sticky.json"), indexBefore);
    EXPECT_EQ(fileText(folder, L"Tindral_sticky_categories.txt"), "Work\r\n");
    // The pin and the copy each need a new entry file besides the index. If one were left after
    // the failed save, it would be listed here next to 30.scrap without a record pointing to it.
    EXPECT_EQ(folder.list(L"sticky"), std::vector<std::wstring>{L"30.scrap"}) << "no entry file is left behind";
}

}  // namespace
