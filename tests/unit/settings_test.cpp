/*
 * Tests the settings reader step by step: parsing text into a map, looking up strings and
 * integers, cleaning a raw value, decoding the bytes of a file and caching the parsed result. The
 * text tests hand literals to the parser, while the file tests write an ini file into a temporary
 * folder and read it back. The cache tests build on the same folder and supply both the tick count
 * and the file's last write time themselves, so none of them has to wait for real time to pass.
 */
#include "shared/settings.h"

#include "shared/win_handles.h"
#include "support/store_files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Returned when a key is not found, which keeps a missing key apart from one whose value is empty.
const std::wstring absent = L"<absent>";

std::wstring valueOf(const std::wstring& text, const std::wstring& section, const std::wstring& key) {
    return lookupString(parseSettingsText(text), section, key, absent);
}

bool setLastWriteTime(const std::wstring& path, ULONGLONG time) {
    // Asks only for the right to change attributes and shares reading and writing. The result is
    // false if the file cannot be opened or the time cannot be set.
    UniqueFile file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    FILETIME ft{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    // The two null pointers leave the creation and access times as they are.
    return SetFileTime(file.get(), nullptr, nullptr, &ft);
}

}  // namespace

// Each row parses its own text and looks up one key. The parser removes one matching pair of
// quotes but leaves an inline comment in the value; cutting that off is the work of cleanValue.
// Where a line must be ignored, the row looks for the key it would have produced and expects the
// absent marker.
TEST(ParseSettingsText, LineRules) {
    const struct {
        const char* name;
        std::wstring text;
        std::wstring section;
        std::wstring key;
        std::wstring expected;
    } cases[] = {
        {"first of two keys wins", L"[Theme]\nMode=light\nMode=dark\n", L"Theme", L"Mode", L"light"},
        {"section and key case-insensitive", L"[THEME]\nMODE=light\n", L"theme", L"mode", L"light"},
        {"repeated section adds keys", L"[theme]\nName=gruvbox\n[Other]\nx=1\n[THEME]\nMode=light\nName=solarized\n",
         L"Theme", L"Mode", L"light"},
        {"repeated section keeps first value", L"[theme]\nName=gruvbox\n[THEME]\nName=solarized\n", L"Theme",
         L"Name", L"gruvbox"},
        {"value keeps its case", L"[s]\nk=GruvBox\n", L"s", L"k", L"GruvBox"},
        {"double quotes removed", L"[s]\nk=\" spaced \"\n", L"s", L"k", L" spaced "},
        {"single quotes removed", L"[s]\nk='x'\n", L"s", L"k", L"x"},
        {"mixed quotes kept", L"[s]\nk='x\"\n", L"s", L"k", L"'x\""},
        {"one quote alone kept", L"[s]\nk=\"\n", L"s", L"k", L"\""},
        {"empty quotes give empty", L"[s]\nk=\"\"\n", L"s", L"k", L""},
        {"inner escapes not touched", L"[s]\nk=\"a\\\"b\"\n", L"s", L"k", L"a\\\"b"},
        {"inline comment stays in the value", L"[s]\nk=v ; note\n", L"s", L"k", L"v ; note"},
        {"line starting with = ignored", L"[s]\n=v\n", L"s", L"", absent},
        {"line without = ignored", L"[s]\nk\n", L"s", L"k", absent},
        {"semicolon comment", L"[s]\n;k=v\n", L"s", L";k", absent},
        {"indented semicolon comment", L"[s]\n  \t;k=v\n", L"s", L";k", absent},
        {"hash starts a key", L"[s]\n#k=v\n", L"s", L"#k", L"v"},
        {"blanks around key and value", L"[s]\n \t k \t = \t v w \t\r\n", L"s", L"k", L"v w"},
        {"CR LF line ends", L"[s]\r\nk=v\r\nl=w\r\n", L"s", L"l", L"w"},
        {"last line without line end", L"[s]\nk=v", L"s", L"k", L"v"},
        {"equals inside the value", L"[s]\nk=a=b\n", L"s", L"k", L"a=b"},
        {"empty value", L"[s]\nk=\n", L"s", L"k", L""},
        {"keys before any section", L"k=v\n[s]\nk=w\n", L"", L"k", L"v"},
        {"section trimmed", L"[ \tSpaced Name\t ]\nk=v\n", L"spaced name", L"k", L"v"},
        {"section without ]", L"[open\nk=v\n", L"open", L"k", L"v"},
        {"text after ] ignored", L"[s] trailing\nk=v\n", L"s", L"k", L"v"},
        {"ASCII case ignored beside other letters", L"[\u00C4rger]\nK=1\n", L"\u00C4RGER", L"k", L"1"},
    };
    for (const auto& c : cases) EXPECT_EQ(valueOf(c.text, c.section, c.key), c.expected) << c.name;
}

TEST(ParseSettingsText, CompositeKeyIsLowerSectionUnitSeparatorLowerKey) {
    SettingsFile file = parseSettingsText(L"top=0\n[Hot Key]\nPopup=Ctrl+V\n");
    ASSERT_EQ(file.values.size(), 2u);
    // A key before any section has an empty section name, so its composite key starts with the
    // separator. Take care with new literals: a hex escape swallows every hex digit after it, so a
    // key starting with a to f or a digit needs the string split after \x1F.
    EXPECT_EQ(file.values.at(std::wstring(L"\x1Ftop")), L"0");
    EXPECT_EQ(file.values.at(L"hot key\x1Fpopup"), L"Ctrl+V");
}

// Reads the number at the start of the value and ignores what follows; without a leading digit the
// default -99 comes back. "0x10" therefore gives 0 and not the default, because its first
// character is a valid number.
TEST(LookupInt, IntegerRule) {
    const struct {
        const char* name;
        std::wstring value;
        int expected;
    } cases[] = {
        {"plain", L"42", 42},
        {"negative", L"-7", -7},
        {"plus sign", L"+8", 8},
        {"digits then letters", L"2500ms", 2500},
        {"digits then comment", L"12 ; twelve", 12},
        {"letters only", L"ms", -99},
        {"empty", L"", -99},
        {"sign only", L"-", -99},
        {"hex is read in base 10", L"0x10", 0},
        {"quoted number", L"\"5\"", 5},
    };
    for (const auto& c : cases) {
        // The value passes through the parser first, which is why the quoted number works: its
        // quotes are gone before the integer is read.
        SettingsFile file = parseSettingsText(L"[notifications]\nDurationMs=" + c.value + L"\n");
        EXPECT_EQ(lookupInt(file, L"Notifications", L"durationms", -99), c.expected) << c.name;
    }
    EXPECT_EQ(lookupInt(parseSettingsText(L"[a]\nx=1\n"), L"a", L"y", 17), 17) << "missing key";
    EXPECT_EQ(lookupInt(parseSettingsText(L"[a]\nx=1\n"), L"b", L"x", 17), 17) << "key of another section";
}

// The cut at the first semicolon comes before the trimming, and quotes do not protect a semicolon:
// the last row is cut inside its quotes and then loses the blank at its end. Only spaces and tabs
// are trimmed, so a carriage return stays.
TEST(CleanValue, CutsCommentAndTrimsSpacesAndTabs) {
    const struct {
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L"", L""},
        {L"plain", L"plain"},
        {L" \t a b \t ", L"a b"},
        {L"gruvbox ; my theme", L"gruvbox"},
        {L"a;b;c", L"a"},
        {L";only comment", L""},
        {L" \t \t", L""},
        {L"x\r", L"x\r"},
        {L"\"quoted ; part\"", L"\"quoted"},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanValue(c.in), c.out) << "input: [" << c.in << "]";
}

class SettingsFiles : public ::testing::Test {
protected:
    TempFolder folder;
    std::wstring ini() const { return folder.file(L"Tindral.ini"); }
    std::wstring categoryIn(const std::string& bytes) const {
        // EXPECT and not ASSERT, since an ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(folder.writeBytes(L"Tindral.ini", bytes));
        return getStringFromFile(ini(), L"sticky", L"default_category", absent);
    }
};

TEST_F(SettingsFiles, DecodesEveryEncoding) {
    // In code page 1252 the byte E4 is ä and 80 is the euro sign. On a system with another code
    // page the ANSI rows would fail for no fault of the reader, so the test stops here.
    ASSERT_EQ(GetACP(), 1252u) << "the ANSI case is written for code page 1252";
    const std::wstring text = L"[sticky]\r\ndefault_category=K\u00E4se\r\n";
    // The encoding is chosen for the file as a whole. In the row with one invalid byte, C3 A4
    // would be ä in UTF-8, but the FF in the comment below makes the file invalid, so the two
    // bytes are read as two ANSI characters.
    const struct {
        const char* name;
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"UTF-16LE with signature", utf16EntryFile(text), L"K\u00E4se"},
        {"UTF-16LE with odd last byte", utf16EntryFile(text) + "x", L"K\u00E4se"},
        {"UTF-16LE without signature is not read", utf16le(text), absent},
        {"UTF-8 without signature", "[sticky]\ndefault_category=K\xC3\xA4se\n", L"K\u00E4se"},
        {"UTF-8 with signature", "\xEF\xBB\xBF[sticky]\ndefault_category=K\xC3\xA4se\n", L"K\u00E4se"},
        {"invalid UTF-8 is read as ANSI", "[sticky]\ndefault_category=K\xE4se \x80\n", L"K\u00E4se \u20AC"},
        {"one invalid byte turns the whole file to ANSI",
         "[sticky]\ndefault_category=\xC3\xA4\n; \xFF\n", L"\u00C3\u00A4"},
        {"signature only", "\xEF\xBB\xBF", absent},
    };
    for (const auto& c : cases) EXPECT_EQ(categoryIn(c.bytes), c.expected) << c.name;
}

TEST_F(SettingsFiles, MissingEmptyAndUnreadableFilesGiveDefaults) {
    // Must come before the first write, while the folder holds no ini file.
    EXPECT_TRUE(parseSettings(ini()).values.empty()) << "missing";
    EXPECT_EQ(getIntFromFile(ini(), L"history", L"max_entries", 100), 100);

    ASSERT_TRUE(folder.writeBytes(L"Tindral.ini", ""));
    EXPECT_TRUE(parseSettings(ini()).values.empty()) << "empty";

    ASSERT_TRUE(folder.makeFolder(L"folder.ini"));
    EXPECT_TRUE(parseSettings(folder.file(L"folder.ini")).values.empty()) << "a folder";
}

TEST_F(SettingsFiles, ReadsAFileHeldOpenForWriting) {
    ASSERT_TRUE(folder.writeBytes(L"Tindral.ini", "[history]\nmax_entries=5\n"));
    // The handle has write access, so a reader that did not share writing itself would be refused
    // by Windows and fall back to 100.
    UniqueFile editor(CreateFileW(ini().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(editor);
    EXPECT_EQ(getIntFromFile(ini(), L"history", L"max_entries", 100), 5);
}

// 0xFFFFFF is 16,777,215 bytes: a file of that size is still read and gives 7, one byte more and
// the reader returns the default 100.
TEST_F(SettingsFiles, SizeLimitIs0xFFFFFFBytes) {
    const std::string content = "[history]\nmax_entries=7\n";
    for (const auto& [size, expected] : {std::pair<long long, int>{0xFFFFFF, 7}, {0x1000000, 100}}) {
        ASSERT_TRUE(folder.writeBytes(L"Tindral.ini", content));
        UniqueFile file(CreateFileW(ini().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER end{};
        end.QuadPart = size;
        // Moving the end of the file stretches it without writing the bytes in between; the
        // settings stay at its beginning, so only the size can decide the result.
        ASSERT_TRUE(SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.get()));
        // The file was opened without any sharing, so the reader could not open it while this
        // handle is alive.
        file.reset();
        EXPECT_EQ(getIntFromFile(ini(), L"history", L"max_entries", 100), expected) << "file of " << size << " bytes";
    }
}

class SettingsCacheTest : public SettingsFiles {
protected:
    SettingsCache cache;
    // The tick is a parameter in milliseconds, so a test picks the moment of each look at the
    // file.
    int maxEntriesAt(ULONGLONG tick) { return lookupInt(refreshSettingsCache(cache, ini(), tick), L"history", L"max_entries", 100); }
    // A failed ASSERT in here ends only this helper; the calling test records the failure but runs
    // on.
    void write(const char* value, ULONGLONG time) {
        ASSERT_TRUE(folder.writeBytes(L"Tindral.ini", std::string("[history]\nmax_entries=") + value + "\n"));
        // Must follow the writing of the bytes, which itself sets the time to the present.
        ASSERT_TRUE(setLastWriteTime(ini(), time));
    }
    // 86,400 seconds of 10,000,000 ticks each.
    static constexpr ULONGLONG day = 864000000000ULL;  // in FILETIME units
    static constexpr ULONGLONG someTime = 132000000000000000ULL;
};

// The first look at 50000 starts the second. At 50999 only 999 ms have passed, so the old value
// stays; at 51000 the file is examined. The skipped look must not restart the second, or 51000
// would be just 1 ms after it.
TEST_F(SettingsCacheTest, FollowsChangesOfTheFileTimeAtMostOncePerSecond) {
    write("10", someTime);
    EXPECT_EQ(maxEntriesAt(50000), 10);
    EXPECT_TRUE(cache.loaded);

    write("20", someTime + day);
    EXPECT_EQ(maxEntriesAt(50999), 10) << "examined less than a second ago";
    EXPECT_EQ(maxEntriesAt(51000), 20) << "a second later the new time is seen";

    // The file says 30 but the cache keeps 20, since only the time is compared and not the
    // content.
    write("30", someTime + day);  // new content, same time as the last parse
    EXPECT_EQ(maxEntriesAt(52000), 20) << "an unchanged time does not parse again";

    // The times are compared for being different, not for being newer, so a restored older copy of
    // the file is picked up as well.
    write("40", someTime);  // an older time is a change too
    EXPECT_EQ(maxEntriesAt(53000), 40);
}

TEST_F(SettingsCacheTest, SeesAFileCreatedLaterAndADeletedFile) {
    EXPECT_EQ(maxEntriesAt(1000), 100);
    // If a missing file did not count as loaded, the look at 1500 would be a first use and would
    // find the new file at once instead of waiting until 2000.
    EXPECT_TRUE(cache.loaded) << "a missing file still counts as loaded, with an empty map";

    write("15", someTime);
    EXPECT_EQ(maxEntriesAt(1500), 100);
    EXPECT_EQ(maxEntriesAt(2000), 15);

    ASSERT_TRUE(DeleteFileW(ini().c_str()));
    // The disappearance of the file counts as a change: the last values are not kept.
    EXPECT_EQ(maxEntriesAt(3000), 100) << "deleted: back to the defaults";
}

TEST_F(SettingsCacheTest, FirstUseAlwaysParses) {
    write("3", someTime);
    // At 5001 only 1 ms has passed since this tick, so without the test of the loaded flag the
    // empty cache would give 100.
    cache.lastCheckTick = 5000;  // not loaded: the tick alone must not skip the parse
    EXPECT_EQ(maxEntriesAt(5001), 3);
}
