// The content columns: the field list, every field's value for every kind of
// entry, the copy into the host's buffer at every length, and the column
// names' translations as the file manager reads them from the language file.
#include "shared/language.h"
#include "shared/text_files.h"
#include "support/temp_folder.h"
#include "unit/plugin_folder_fixture.h"
#include "wfx/frame/content_fields.h"
#include "wfx/frame/linked_entries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The cast keeps the low 32 bits and the shift brings down the high ones: 0x0123456789ABCDEF
// splits into low 0x89ABCDEF and high 0x01234567.
FILETIME ticks(unsigned long long value) {
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

unsigned long long ticksOf(const FILETIME& time) {
    // The high part is widened first, because shifting a 32-bit value by 32 is undefined.
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// ------------------------------------------------------------- field list

TEST(SupportedFields, ListsTheFiveColumnsThenEnds) {
    // The types are written as plain numbers, not as the ft constants, so a constant with a
    // changed value is caught here.
    const struct {
        const char* name;
        int type;
    } expected[] = {{"Edited", 10}, {"Diff", 1}, {"Source", 11}, {"Age", 10}, {"Verknuepft", 11}};
    for (int index = 0; index < 5; ++index) {
        char name[64];
        char units[64];
        // Filling both buffers first shows that the terminators are really written and were not
        // there by chance.
        std::memset(name, 'x', sizeof name);
        std::memset(units, 'x', sizeof units);
        EXPECT_EQ(supportedField(index, name, units, sizeof name), expected[index].type) << index;
        EXPECT_STREQ(name, expected[index].name);
        EXPECT_EQ(units[0], '\0') << "no units";
    }
    // Both ends of the range are refused, including a negative index. The name buffer stays
    // untouched, and the units pointer may be null.
    for (int index : {5, 6, 1000, -1}) {
        char name[16] = "untouched";
        EXPECT_EQ(supportedField(index, name, nullptr, sizeof name), ftNoMoreFields) << index;
        EXPECT_STREQ(name, "untouched");
    }
}

TEST(SupportedFields, NameIsCutToTheBuffer) {
    // maxlen counts the terminator, so 4 leaves room for three letters and 11 just holds the ten
    // letters of Verknuepft. For 0 and below, the expected "##" is the fill itself, meaning that
    // nothing was written.
    const struct {
        int maxlen;
        const char* written;  // what the first bytes hold afterwards
    } cases[] = {{4, "Ver"}, {2, "V"}, {1, ""}, {0, "##"}, {-5, "##"}, {11, "Verknuepft"}};
    for (const auto& c : cases) {
        char name[16];
        char units[16];
        std::memset(name, '#', sizeof name);
        std::memset(units, '#', sizeof units);
        // The type is returned even when the length leaves no room for the name.
        EXPECT_EQ(supportedField(4, name, units, c.maxlen), ftStringW) << c.maxlen;
        EXPECT_EQ(std::string(name, std::strlen(c.written)), c.written) << c.maxlen;
        if (c.maxlen > 0) {
            EXPECT_EQ(name[std::strlen(c.written)], '\0') << c.maxlen;
            // This reads one past maxlen, so every length in the table has to stay below the 16
            // bytes of the buffer.
            EXPECT_EQ(name[c.maxlen], '#') << "nothing beyond maxlen: " << c.maxlen;
            EXPECT_EQ(units[0], '\0');
        } else {
            EXPECT_EQ(units[0], '#') << "a length of " << c.maxlen << " leaves the unit buffer alone";
        }
    }
}

// ---------------------------------------------------------- field values

class FieldValues : public PluginFolderFixture {
protected:
    void SetUp() override {
        PluginFolderFixture::SetUp();
        HistoryEntry plain;
        plain.id = 1;
        plain.time = ticks(1000);
        plain.source = L"notepad.exe";
        s.history.push_back(plain);
        HistoryEntry edited = plain;
        edited.id = 2;
        edited.edited = true;
        edited.editedTime = ticks(2000);
        // An edit with distance 0 is not the same as no edit: this entry must show the number 0,
        // the one before it an empty field.
        edited.dist = 0;
        s.history.push_back(edited);

        StickyEntry first;
        first.id = 3;
        first.text = L"First note";
        first.category = L"Work";
        first.time = ticks(3000);
        first.source = L"Code.EXE";
        first.edited = true;
        first.editedTime = ticks(3500);
        first.dist = 17;
        // The copy keeps the edit time 3500 and the distance 17 but clears the flag, so the empty
        // columns expected for it prove that the flag decides and not the leftover values.
        StickyEntry second = first;
        second.id = 4;
        second.text = L"Second note";
        second.edited = false;
        // The order matters, since a screenshot links to the first pinned entry with its category,
        // here id 3.
        s.sticky = {first, second};

        ScreenshotEntry pinned;
        pinned.id = 5;
        pinned.time = ticks(5000);
        pinned.source = L"mspaint.exe";
        pinned.category = L"Work";
        ScreenshotEntry loose = pinned;
        loose.id = 6;
        loose.source = L"";
        loose.category = L"";
        s.screenshots = {pinned, loose};

        TextBlock block;
        block.id = 7;
        block.name = L"Letter";
        block.time = ticks(7000);
        s.textbaustein = {block};
    }

    // EntryRef takes its pointers in the order history, sticky, text block, screenshot, with one
    // of them set. They point into the store's vectors, so adding entries after taking a reference
    // could leave it dangling.
    EntryRef history(size_t i) { return EntryRef{&s.history[i], nullptr, nullptr, nullptr}; }
    EntryRef sticky(size_t i) { return EntryRef{nullptr, &s.sticky[i], nullptr, nullptr}; }
    EntryRef screenshot(size_t i) { return EntryRef{nullptr, nullptr, nullptr, &s.screenshots[i]}; }
    EntryRef block() { return EntryRef{nullptr, nullptr, &s.textbaustein[0], nullptr}; }

    // "empty", "time <ticks>", "number <n>", "text <text>", or the special result.
    std::string shown(const EntryRef& ref, int index) {
        // Turns the result into text, so one table can hold times, numbers, strings and special
        // results, and a failure prints readably.
        const FieldValue v = fieldValue(s, ref, index);
        switch (v.type) {
        case ftFieldEmpty: return "empty";
        case ftNoSuchField: return "no such field";
        case ftFileError: return "file error";
        case ftDateTime: return "time " + std::to_string(ticksOf(v.time));
        case ftNumeric32: return "number " + std::to_string(v.number);
        case ftStringW: return "text " + toUtf8(v.text);
        default: return "type " + std::to_string(v.type);
        }
    }

    EntryStore s;
};

TEST_F(FieldValues, EveryFieldOfEveryKindOfEntry) {
    // Each row lists the fields 0 to 4 and then the first index past the end. Screenshot 5 is in
    // Work, whose first pinned entry has id 3, so its link reads First note_3.scrap. The source
    // column drops the .exe ending, so Code.EXE shows as Code.
    const struct {
        const char* what;
        EntryRef ref;
        std::vector<std::string> fields;  // indexes 0 to 5
    } cases[] = {
        {"history entry never edited", history(0),
         {"empty", "empty", "text notepad", "time 1000", "empty", "no such field"}},
        {"history entry edited by a distance of 0", history(1),
         {"time 2000", "number 0", "text notepad", "time 1000", "empty", "no such field"}},
        {"pinned entry edited", sticky(0),
         {"time 3500", "number 17", "text Code", "time 3000", "empty", "no such field"}},
        {"pinned entry never edited", sticky(1),
         {"empty", "empty", "text Code", "time 3000", "empty", "no such field"}},
        {"screenshot pinned into 'Work'", screenshot(0),
         {"empty", "empty", "text mspaint", "time 5000", "text First note_3.scrap", "no such field"}},
        {"unpinned screenshot without source", screenshot(1),
         {"empty", "empty", "empty", "time 5000", "empty", "no such field"}},
        {"text block", block(), {"empty", "empty", "empty", "time 7000", "empty", "no such field"}},
    };
    for (const auto& c : cases) {
        for (int index = 0; index < 6; ++index) EXPECT_EQ(shown(c.ref, index), c.fields[index]) << c.what << ", field " << index;
        EXPECT_EQ(shown(c.ref, -1), "no such field") << c.what;
    }
}

TEST_F(FieldValues, NoEntryIsAFileErrorForEveryField) {
    // A missing entry takes precedence over a bad index: even 99 and -1 report a file error and
    // not an unknown field.
    for (int index : {0, 1, 2, 3, 4, 5, 99, -1}) EXPECT_EQ(shown(EntryRef{}, index), "file error") << index;
}

TEST_F(FieldValues, ScreenshotNamesTheFirstPinnedEntryOfItsCategoryOnly) {
    // Moving the first note away makes the link pass to the second one, id 4. The steps build on
    // each other, so their order matters.
    s.sticky[0].category = L"Home";
    EXPECT_EQ(shown(screenshot(0), fieldLinked), "text Second note_4.scrap") << "the first one still in 'Work'";
    s.sticky[1].category = L"Work/Old";
    EXPECT_EQ(shown(screenshot(0), fieldLinked), "empty") << "a sub-category is another category";
    s.sticky[1].category = L"";
    // With its category cleared, the second note now matches an empty name, yet the lookup still
    // has to return null.
    EXPECT_EQ(linkedPinnedEntry(s, L""), nullptr) << "an unpinned screenshot belongs to no pinned entry";
}

TEST_F(FieldValues, ADistanceBeyondTheHostsNumbersShowsTheLargest) {
    // 4000000000 is more than a signed 32-bit number holds; a plain cast would show -294967296, so
    // the value has to stop at 2147483647.
    s.history[1].dist = 4000000000u;
    EXPECT_EQ(shown(history(1), fieldDiff), "number 2147483647");
}

TEST(SourceColumn, DropsATrailingExeOnlyWhenSomethingIsLeft) {
    // The ending is matched in any letter case but only at the very end, so a trailing space or
    // .bak keeps it. The name .exe stays whole because nothing would be left, while ..exe leaves a
    // single dot.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"notepad.exe", L"notepad"}, {L"Code.EXE", L"Code"},     {L"a.exe", L"a"},
        {L"A.eXe", L"A"},            {L".exe", L".exe"},          {L"Setup.exe.bak", L"Setup.exe.bak"},
        {L"tool.ex", L"tool.ex"},    {L"exe", L"exe"},            {L"x.exe ", L"x.exe "},
        {L"mspaint", L"mspaint"},    {L"..exe", L"."},
    };
    for (const auto& [source, shown] : cases) EXPECT_EQ(sourceColumnText(source), shown) << toUtf8(source);
}

// ------------------------------------------------------ the host's buffer

// The buffer the host hands over, with guard bytes after maxlen, at an
// address of the caller's choosing (odd ones included).
struct HostBuffer {
    // 200 bytes are more than any length used with an offset here, so writing somewhat beyond
    // maxlen stays inside the vector and is seen as a changed guard byte.
    std::vector<char> bytes = std::vector<char>(200, '#');
    char* at(size_t offset) { return bytes.data() + offset; }
    // Looks only at the bytes from `from` to the end, so a caller passes its offset plus the
    // allowed length.
    bool untouchedFrom(size_t from) const {
        for (size_t i = from; i < bytes.size(); ++i)
            if (bytes[i] != '#') return false;
        return true;
    }
    std::wstring text(size_t offset) const {
        std::wstring result;
        for (size_t i = offset; i + 1 < bytes.size(); i += 2) {
            // Puts each unit together from two bytes, low byte first, because the text may start
            // at an odd address. The unsigned casts stop a byte of 0x80 or more from spreading its
            // sign into the high half.
            const wchar_t unit = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
            if (unit == 0) return result;
            result += unit;
        }
        // A missing terminator yields a text that no case expects, so the comparison fails instead
        // of reading on.
        return L"<no terminator>";
    }
};

TEST(HostBufferCopy, StringsAreCutToHalfTheLengthLessOne) {
    FieldValue notepad;
    notepad.type = ftStringW;
    notepad.text = L"notepad";
    const struct {
        int maxlen;
        const wchar_t* text;
    } cases[] = {{8, L"not"}, {9, L"not"}, {16, L"notepad"}, {100, L"notepad"}, {2, L""}, {3, L""}, {4, L"n"}};
    // Offset 1 puts the text at an odd address, where it must come out the same.
    for (size_t offset : {0u, 1u}) {
        for (const auto& c : cases) {
            HostBuffer buffer;
            EXPECT_EQ(copyFieldValue(notepad, buffer.at(offset), c.maxlen), ftStringW);
            EXPECT_EQ(buffer.text(offset), c.text) << c.maxlen << " at offset " << offset;
            EXPECT_TRUE(buffer.untouchedFrom(offset + c.maxlen)) << "written beyond " << c.maxlen;
        }
    }
}

TEST(HostBufferCopy, TooSmallBuffersAreLeftAloneAndTheFieldShowsEmpty) {
    FieldValue text;
    text.type = ftStringW;
    text.text = L"notepad";
    FieldValue time;
    time.type = ftDateTime;
    time.time = ticks(0x0123456789ABCDEFull);
    FieldValue number;
    number.type = ftNumeric32;
    number.number = 42;
    // The smallest usable sizes are 2 bytes for a string, 8 for a time and 4 for a number. The
    // rows sit just below these or at zero or less. `value` is a reference, so the three fields
    // above must outlive the table.
    const struct {
        const char* what;
        const FieldValue& value;
        int maxlen;
    } cases[] = {{"string, 1 byte", text, 1},   {"string, 0 bytes", text, 0},   {"string, negative", text, -4},
                 {"time, 7 bytes", time, 7},    {"time, 0 bytes", time, 0},     {"number, 3 bytes", number, 3},
                 {"number, negative", number, -1}};
    for (const auto& c : cases) {
        HostBuffer buffer;
        // The result changes to empty, so the host is not told to read a value that was never
        // written.
        EXPECT_EQ(copyFieldValue(c.value, buffer.at(1), c.maxlen), ftFieldEmpty) << c.what;
        EXPECT_TRUE(buffer.untouchedFrom(0)) << c.what;
        EXPECT_EQ(copyFieldValue(c.value, nullptr, 100), ftFieldEmpty) << c.what << ", no buffer";
    }
}

TEST(HostBufferCopy, TimesAndNumbersTakeTheirExactSize) {
    FieldValue time;
    time.type = ftDateTime;
    time.time = ticks(0x0123456789ABCDEFull);
    HostBuffer buffer;
    // Exactly 8 bytes are enough. Starting at offset 1 they end at 8, so byte 9 must still hold
    // its fill.
    EXPECT_EQ(copyFieldValue(time, buffer.at(1), 8), ftDateTime);
    FILETIME read{};
    // The address is odd, so the value is copied out rather than read through a FILETIME pointer.
    std::memcpy(&read, buffer.at(1), sizeof read);
    EXPECT_EQ(ticksOf(read), 0x0123456789ABCDEFull);
    EXPECT_TRUE(buffer.untouchedFrom(9));

    FieldValue number;
    number.type = ftNumeric32;
    number.number = -7;
    HostBuffer small;
    EXPECT_EQ(copyFieldValue(number, small.at(3), 4), ftNumeric32);
    int32_t value = 0;
    std::memcpy(&value, small.at(3), sizeof value);
    EXPECT_EQ(value, -7);
    // Four bytes from offset 3 end at 6, so byte 7 is the first that must be unchanged.
    EXPECT_TRUE(small.untouchedFrom(7));
}

TEST(HostBufferCopy, SpecialResultsWriteNothing) {
    for (int result : {ftFieldEmpty, ftNoSuchField, ftFileError}) {
        FieldValue value;
        value.type = result;
        HostBuffer buffer;
        // The length is ample here, so the result itself has to be what keeps the buffer
        // untouched, and it comes back unchanged.
        EXPECT_EQ(copyFieldValue(value, buffer.at(0), 100), result);
        EXPECT_TRUE(buffer.untouchedFrom(0)) << result;
    }
}

// ----------------------------------------- column names in the host's language

// The file manager looks a plug-in's column names up in the plug-in's
// language file itself, with the INI reader of the system, in the section of
// its own language: a line "<name the plug-in reports>=<name shown>".
class ColumnNameTranslations : public ::testing::Test {
protected:
    std::wstring hostReads(const wchar_t* section, const std::wstring& key) {
        wchar_t text[256] = {};
        // A missing key or section gives the empty default, which then fails the comparison with
        // the expected name.
        GetPrivateProfileStringW(section, key.c_str(), L"", text, 256, file.c_str());
        return text;
    }
    std::vector<std::wstring> reportedNames() {
        std::vector<std::wstring> names;
        char name[64];
        // The loop has no bound of its own and relies on supportedField reporting the end of the
        // list.
        for (int index = 0; supportedField(index, name, nullptr, sizeof name) != ftNoMoreFields; ++index) {
            // Widens byte by byte, which is right only while the reported names are plain ASCII.
            names.emplace_back(name, name + std::strlen(name));
        }
        return names;
    }
    // A full path is needed, because the system's INI reader looks for a bare file name in the
    // Windows folder.
    const std::wstring file = repositoryRoot() + L"\\Tindral.lng";
};

TEST_F(ColumnNameTranslations, AGermanHostShowsGermanNames) {
    // The names stand in the order of the field indexes. The host asks for DEU in capitals, which
    // works because the system matches section names without regard to case.
    const std::vector<std::wstring> expected = {L"Bearbeitet", L"Abstand", L"Quelle", L"Erfasst", L"Verlinkt"};
    std::vector<std::wstring> shown;
    for (const std::wstring& name : reportedNames()) shown.push_back(hostReads(L"DEU", name));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(hostReads(L"eng", L"Verknuepft"), L"Linked");
}

TEST_F(ColumnNameTranslations, ReadTheSameInAnyCodePageAndLeaveThePluginsTextsAlone) {
    // The same file is read in two ways, by the plug-in's parser and by the system's INI reader,
    // and both must give the same texts.
    const LanguageSections sections = parseLanguageText(readUtf8File(file));
    for (const wchar_t* section : {L"deu", L"eng"}) {
        for (const std::wstring& name : reportedNames()) {
            auto found = sections.at(section).find(name);
            // A section need not translate every column. A name without a line of its own is
            // passed over here.
            if (found == sections.at(section).end()) continue;
            EXPECT_EQ(hostReads(section, name), found->second) << toUtf8(name);
            // The INI reader decodes a file without a UTF-16 mark in the system's code page, so
            // UTF-8 text beyond ASCII would come out differently from the parser's and vary
            // between machines.
            for (wchar_t c : found->second) EXPECT_LT(c, 0x80) << toUtf8(name) << " is not plain ASCII";
        }
    }
    // The plug-in's own keys beside them still read as before.
    EXPECT_EQ(sections.at(L"deu").at(L"RowPause"), L"! Lookout pausieren");
    // at() throws when a section or key is missing, so a lost line fails the test as surely as a
    // changed text.
    EXPECT_EQ(sections.at(L"deu").at(L"PropSource"), L"Quelle");
    EXPECT_EQ(sections.at(L"eng").at(L"LstLevTooLarge"), L"(large)");
}

}  // namespace
