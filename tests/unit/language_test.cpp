/*
 * Tests the way from a language setting to a displayed text: choosing the code, parsing the
 * sections of a language file, building the table and looking texts up in it, with English and
 * then the caller's default as fallbacks. The first tests work on strings in memory, the
 * LanguageFiles tests on real files in a temporary folder, and the last ones on the language file
 * in the repository root. The language table and the environment variables belong to the whole
 * process, so tests change them through guards that clean up when they go out of scope.
 */
#include "shared/language.h"

#include "shared/text_files.h"
#include "support/scoped_fake.h"
#include "tests/support/temp_folder.h"
#include "wfx/frame/content_fields.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <regex>
#include <set>

namespace {

// Sets (or removes) an environment variable of this process for one test.
class EnvironmentOverride {
public:
    // The old value has to be read before the new one is set, as the destructor has no other
    // source for it. No value means that the variable is removed for the test.
    EnvironmentOverride(const wchar_t* name, const std::optional<std::wstring>& value) : name_(name) {
        // Windows limits an environment variable to 32767 characters, so this buffer holds the
        // longest one with its terminator.
        wchar_t buffer[32768];
        DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
        // On success the call returns the length without the terminator, and for a buffer that is
        // too small the size it needs. A result of 0 is treated as not set.
        if (n > 0 && n < 32768) old_ = std::wstring(buffer, n);
        SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
    }
    // A null pointer deletes the variable, so one that did not exist before the test is gone again
    // after it.
    ~EnvironmentOverride() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
    // A copy would restore the variable a second time, possibly after another guard has changed
    // it.
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard. The tests pass string
    // literals.
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

// Sets languageTable() for one test and empties it afterwards.
class TableOverride {
public:
    explicit TableOverride(LanguageTable table) { languageTable() = std::move(table); }
    // The previous table is not put back. The next test finds an empty one, whatever was there
    // before.
    ~TableOverride() { languageTable() = LanguageTable{}; }
};

// Sorting makes the result independent of word order, since a translation may turn "{l}, {c}"
// around. Repeated placeholders are kept, so their number is compared too.
std::vector<std::wstring> placeholdersOf(const std::wstring& text) {
    std::vector<std::wstring> found;
    // Matches exactly one lower-case letter in braces. Being static, the expression is built once
    // and not for each of the many texts.
    static const std::wregex placeholder(L"\\{[a-z]\\}");
    for (std::wsregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
        found.push_back(it->str());
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

TEST(LanguageCodeFromSetting, TrimsCutsAndLowers) {
    // The last two cases fix the order of the steps: the value is cut to 31 characters before the
    // blanks are trimmed. After 31 blanks nothing of deu is left, and after 28 blanks only the
    // first three letters of deutsch remain. The word auto gives an empty code only as a whole, so
    // autom stays a code of its own.
    const struct {
        std::wstring value;
        std::wstring code;
    } cases[] = {
        {L"DEU ; comment", L"deu"},
        {L" \tfra\r\n", L"fra"},
        {L"deu;x", L"deu"},
        {L"auto", L""},
        {L" AUTO ; follow TC", L""},
        {L"", L""},
        {L"  ; nothing", L""},
        {L"autom", L"autom"},
        {std::wstring(31, L' ') + L"deu", L""},
        {std::wstring(28, L' ') + L"deutsch", L"deu"},
    };
    for (const auto& c : cases) EXPECT_EQ(languageCodeFromSetting(c.value), c.code) << "[" << c.value << "]";
}

TEST(LanguageCodeFromLanguageIni, TakesTheSuffixOfTheFileName) {
    // The code is what stands between the last underscore of the file name and a final .lng.
    // Underscores in folder names do not count, as my_files shows, and both kinds of slash end the
    // folder part. A missing or empty suffix means the built-in English. Only the final extension
    // is dropped, so chs.v2 keeps its dot.
    const struct {
        std::wstring value;
        std::wstring code;
    } cases[] = {
        {L"WCMD_DEU.LNG", L"deu"},
        {L"C:\\totalcmd\\LANGUAGE\\wcmd_fra.lng", L"fra"},
        {L"%COMMANDER_PATH%/Language/WCMD_ITA.LNG", L"ita"},
        {L"  WCMD_NLD.LNG \r", L"nld"},
        {L"WCMD_DEU", L"deu"},
        {L"WCMD_DEU \t", L"deu"},
        {L"my_lang_ESP.lng", L"esp"},
        {L"wcmd.lng", L"eng"},
        {L"C:\\my_files\\wcmd.lng", L"eng"},
        {L"WCMD_.LNG", L"eng"},
        {L"", L"eng"},
        {L"wcmd_chs.v2.lng", L"chs.v2"},
    };
    for (const auto& c : cases) EXPECT_EQ(languageCodeFromLanguageIni(c.value), c.code) << "[" << c.value << "]";
}

TEST(UnescapeLanguageText, NewlinesAndBackslashes) {
    // Escapes are read from left to right, and a doubled backslash is used up as a pair. Two
    // backslashes and an n therefore give one backslash and a plain n, while three and an n give a
    // backslash and a line break. Unknown escapes and a single backslash at the end stay as they
    // are.
    const struct {
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L"plain", L"plain"},
        {L"a\\nb", L"a\r\nb"},
        {L"a\\\\b", L"a\\b"},
        {L"\\\\n", L"\\n"},
        {L"\\\\\\n", L"\\\r\n"},
        {L"tab\\t", L"tab\\t"},
        {L"end\\", L"end\\"},
        {L"\\n\\n", L"\r\n\r\n"},
        {L"C:\\path", L"C:\\path"},
    };
    for (const auto& c : cases) EXPECT_EQ(unescapeLanguageText(c.in), c.out) << "[" << c.in << "]";
}

TEST(ParseLanguageText, SectionsAndKeyLines) {
    // The text mixes CR LF and plain LF, and each odd line has its own check below. The header
    // with the missing bracket stands inside the second [eng] part, and the empty header opens a
    // section with an empty name.
    const std::wstring text =
        L"Orphan=before any section\r\n"
        L"; a comment\r\n"
        L"\r\n"
        L"[ENG]\r\n"
        L"RowPause=! Pause Lookout\r\n"
        L"  Spaced \t=  \ttext with trailing blanks  \r\n"
        L"UploadFailed=Failed: \r\n"
        L"=no key\r\n"
        L"   =still no key\r\n"
        L"Twice=first\r\n"
        L"Twice=second\r\n"
        L"Equals=a=b\r\n"
        L"Empty=\r\n"
        L"Lines=one\\ntwo\r\n"
        L"   ; indented comment=x\r\n"
        L"no equals sign\r\n"
        L"  [deu]  \n"
        L"RowPause=! Lookout pausieren\n"
        L"rowpause=lower-case key\n"
        L"[eng]\n"
        L"Added=later\n"
        L"[fra\n"
        L"Broken=header\n"
        L"[]\n"
        L"Last=no line end";
    LanguageSections sections = parseLanguageText(text);

    // The names are collected before any section is accessed by operator[], because that operator
    // would add a name it does not find. The empty name comes from the empty header and not from
    // the orphan line, which is dropped.
    std::set<std::wstring> names;
    for (const auto& [name, section] : sections) names.insert(name);
    EXPECT_EQ(names, (std::set<std::wstring>{L"", L"deu", L"eng"}));

    const LanguageSection& eng = sections[L"eng"];
    EXPECT_EQ(eng.count(L"Orphan"), 0u);
    EXPECT_EQ(eng.at(L"RowPause"), L"! Pause Lookout");
    // Blanks are removed around the key and in front of the text, but not behind it. Texts such as
    // the next one need their last blank, because a value is appended to them.
    EXPECT_EQ(eng.at(L"Spaced"), L"text with trailing blanks  ");
    EXPECT_EQ(eng.at(L"UploadFailed"), L"Failed: ");
    EXPECT_EQ(eng.count(L""), 0u);
    // Of two lines with the same key the later one wins.
    EXPECT_EQ(eng.at(L"Twice"), L"second");
    // The line is split at its first equals sign, so the text may contain more of them.
    EXPECT_EQ(eng.at(L"Equals"), L"a=b");
    // An empty text is kept as an entry. It is translate that later treats it like a missing one.
    EXPECT_EQ(eng.at(L"Empty"), L"");
    EXPECT_EQ(eng.at(L"Lines"), L"one\r\ntwo");
    EXPECT_EQ(eng.count(L"; indented comment"), 0u);
    EXPECT_EQ(eng.at(L"Added"), L"later") << "a repeated header continues the section";
    EXPECT_EQ(eng.at(L"Broken"), L"header") << "an unclosed header is no header";
    // The nine keys are RowPause, Spaced, UploadFailed, Twice, Equals, Empty, Lines, Added and
    // Broken. The total catches any line that got in without a check of its own.
    EXPECT_EQ(eng.size(), 9u);

    const LanguageSection& deu = sections[L"deu"];
    EXPECT_EQ(deu.at(L"RowPause"), L"! Lookout pausieren");
    EXPECT_EQ(deu.at(L"rowpause"), L"lower-case key") << "keys are case-sensitive";
    EXPECT_EQ(deu.size(), 2u);

    EXPECT_EQ(sections[L""].at(L"Last"), L"no line end");
}

TEST(ParseLanguageText, EmptyAndSectionlessTexts) {
    EXPECT_TRUE(parseLanguageText(L"").empty());
    EXPECT_TRUE(parseLanguageText(L"Key=value\nOther=text").empty());
    LanguageSections headerOnly = parseLanguageText(L"[deu]");
    // The size must be checked before the lookup below, which would itself create the section if
    // the header had been ignored.
    ASSERT_EQ(headerOnly.size(), 1u);
    EXPECT_TRUE(headerOnly[L"deu"].empty());
}

TEST(BuildLanguageTable, PicksPrimaryAndEnglish) {
    LanguageSections sections{{L"eng", {{L"A", L"a"}}}, {L"deu", {{L"A", L"ä"}}}, {L"fra", {}}};

    // Keeping all sections is what lets textsInAllLanguages search languages other than the chosen
    // one. The empty French section counts among the three.
    LanguageTable all = buildLanguageTable(L"deu", sections, KeptSections::All);
    EXPECT_EQ(all.code, L"deu");
    EXPECT_EQ(all.primary.at(L"A"), L"ä");
    EXPECT_EQ(all.fallback.at(L"A"), L"a");
    EXPECT_EQ(all.sections.size(), 3u);

    // Primary and English texts do not depend on the kept sections: they are filled even when the
    // section list stays empty.
    LanguageTable chosen = buildLanguageTable(L"deu", sections, KeptSections::ChosenOnly);
    EXPECT_EQ(chosen.primary.at(L"A"), L"ä");
    EXPECT_EQ(chosen.fallback.at(L"A"), L"a");
    EXPECT_TRUE(chosen.sections.empty());

    // A language without a section keeps its code and gets an empty primary part, so every lookup
    // ends at English.
    LanguageTable unknown = buildLanguageTable(L"ita", sections, KeptSections::All);
    EXPECT_EQ(unknown.code, L"ita");
    EXPECT_TRUE(unknown.primary.empty());
    EXPECT_EQ(unknown.fallback.at(L"A"), L"a");

    LanguageTable noEnglish = buildLanguageTable(L"deu", {{L"deu", {{L"A", L"ä"}}}}, KeptSections::All);
    EXPECT_TRUE(noEnglish.fallback.empty());
}

TEST(Translate, FallsBackToEnglishThenToTheDefault) {
    // [eng] stands on both sides of [deu], so the English text for Both comes from the second part
    // and must still lose to the German one.
    TableOverride table(buildLanguageTable(
        L"deu",
        parseLanguageText(L"[eng]\nOnlyEng=english\nEmptyBoth=\nEmptyDeu=english too\n"
                          L"[deu]\nBoth=deutsch\nEmptyDeu=\nEmptyBoth=\n"
                          L"[eng]\nBoth=english\n"),
        KeptSections::All));
    EXPECT_EQ(translate(L"Both", L"default"), L"deutsch");
    EXPECT_EQ(translate(L"OnlyEng", L"default"), L"english");
    // An empty text counts as untranslated at both levels: this key moves on to English, and the
    // next one, empty in both, moves on to the default.
    EXPECT_EQ(translate(L"EmptyDeu", L"default"), L"english too");
    EXPECT_EQ(translate(L"EmptyBoth", L"default"), L"default");
    EXPECT_EQ(translate(L"Missing", L"default"), L"default");
    EXPECT_EQ(translate(L"both", L"default"), L"default") << "keys are case-sensitive";
}

TEST(Translate, BeforeLoadingAndDefaultsStayValid) {
    TableOverride table(LanguageTable{});
    // translate returns a reference, and with an empty table it refers to the default. It must not
    // point into the temporary string made for this call, which is gone at the end of the
    // statement.
    const std::wstring& first = translate(L"Key", L"first default");
    // The same key with another default must give that other default, so a stored default cannot
    // be found by its key alone.
    const std::wstring& second = translate(L"Key", L"second default");
    // Two hundred further defaults, Key0 to Key199, make storage that moves or reuses its strings
    // show up as changed text in the checks below.
    for (int i = 0; i < 200; ++i) translate(L"Key" + std::to_wstring(i), L"filler");
    EXPECT_EQ(first, L"first default");
    EXPECT_EQ(second, L"second default");
}

TEST(TextsInAllLanguages, NonEmptyTextOfEverySection) {
    TableOverride table(buildLanguageTable(
        L"eng", parseLanguageText(L"[eng]\nRowPause=! Pause\n[deu]\nRowPause=! Pausieren\n[fra]\nRowPause=\n[ita]\n"),
        KeptSections::All));
    std::vector<std::wstring> texts = textsInAllLanguages(L"RowPause");
    // The order of the languages is not part of the promise, so the result is sorted before it is
    // compared.
    std::sort(texts.begin(), texts.end());
    // French has the key with an empty text and Italian does not have it, so only two of the four
    // sections add something.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"! Pause", L"! Pausieren"}));
    EXPECT_TRUE(textsInAllLanguages(L"Unknown").empty());
    // The chosen language is English, yet the German text is recognised as well. The comparison is
    // exact, including upper and lower case.
    EXPECT_TRUE(isTextOfKeyInAnyLanguage(L"RowPause", L"! Pausieren"));
    EXPECT_TRUE(isTextOfKeyInAnyLanguage(L"RowPause", L"! Pause"));
    EXPECT_FALSE(isTextOfKeyInAnyLanguage(L"RowPause", L"! pausieren"));
    EXPECT_FALSE(isTextOfKeyInAnyLanguage(L"RowPause", L"")) << "an empty text is no text";
    EXPECT_FALSE(isTextOfKeyInAnyLanguage(L"Unknown", L"! Pause"));
}

TEST(FillPlaceholder, ReplacesEveryOccurrenceOnce) {
    const struct {
        // Inserted text is not searched again: replacing {k} by {k}{k} ends after one pass, and an
        // {l} brought in by a value stays. An empty placeholder changes nothing, although an empty
        // search string would match at every position.
        std::wstring text, placeholder, value, out;
    } cases[] = {
        {L"{n} min ago", L"{n}", L"5", L"5 min ago"},
        {L"{c} chars, {c} again", L"{c}", L"12", L"12 chars, 12 again"},
        {L"{n}{n}", L"{n}", L"", L""},
        {L"no placeholder", L"{n}", L"5", L"no placeholder"},
        {L"{k} - active", L"{k}", L"{k}{k}", L"{k}{k} - active"},
        {L"{l}, {c}", L"{c}", L"{l}", L"{l}, {l}"},
        {L"text {n}", L"", L"x", L"text {n}"},
        {L"", L"{n}", L"x", L""},
        {L"{n", L"{n}", L"x", L"{n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fillPlaceholder(c.text, c.placeholder, c.value), c.out) << "[" << c.text << "]";
}

TEST(FillNumber, UnsignedDecimal) {
    EXPECT_EQ(fillNumber(L"{h} h {m} min", L"{h}", 0), L"0 h {m} min");
    // The calls can be nested because each one leaves the other placeholders alone. The hours are
    // not broken down into days, so 26 stays 26.
    EXPECT_EQ(fillNumber(fillNumber(L"{h} h {m} min", L"{h}", 26), L"{m}", 7), L"26 h 7 min");
    // This is the largest 64-bit value. The 4294967296 below is one more than 32 bits can hold and
    // would turn into 0 if it were cut.
    EXPECT_EQ(fillNumber(L"{n}", L"{n}", 18446744073709551615ULL), L"18446744073709551615");
    EXPECT_EQ(fillNumber(L"{n} / {n}", L"{n}", 4294967296ULL), L"4294967296 / 4294967296");
}

class LanguageFiles : public ::testing::Test {
protected:
    // Every test gets a folder of its own, so files written by one test are not there in the next.
    TempFolder folder;
    std::wstring settings() const { return folder.file(L"Tindral.ini"); }
    std::wstring wincmd() const { return folder.file(L"tc\\wincmd.ini"); }
    void writeSettings(const std::string& language) {
        // A failed ASSERT in a helper leaves only the helper. The test goes on and reports its own
        // failures as well.
        ASSERT_TRUE(folder.writeText(L"Tindral.ini", "[Settings]\r\nLanguage=" + language + "\r\n"));
    }
    void writeWincmd(const std::string& languageIni) {
        ASSERT_TRUE(folder.writeText(L"tc\\wincmd.ini", "[Configuration]\r\nLanguageIni=" + languageIni + "\r\n"));
    }
};

TEST_F(LanguageFiles, SettingWinsOverTheFileManager) {
    writeSettings("DEU ; my language");
    writeWincmd("WCMD_FRA.LNG");
    // The variable leads to a configuration that says French, so the test would notice if it were
    // asked before the setting.
    EnvironmentOverride ini(L"COMMANDER_INI", wincmd());
    EXPECT_EQ(chooseLanguageCode(settings()), L"deu");
}

TEST_F(LanguageFiles, AutoFollowsTheFileManager) {
    writeWincmd("C:\\totalcmd\\LANGUAGE\\WCMD_FRA.LNG");
    const std::wstring tcFolder = folder.file(L"tc");
    // The cases fix the order of the sources. A COMMANDER_INI that is set is final: if its file is
    // missing, the answer is eng and COMMANDER_PATH is not tried. The two long values mark the
    // limit: 519 characters count as set and end at eng, while 520 count as unset and let
    // COMMANDER_PATH lead to fra.
    const struct {
        const char* name;
        const char* setting;  // nullptr: no settings file
        std::optional<std::wstring> commanderIni;
        std::optional<std::wstring> commanderPath;
        std::wstring code;
    } cases[] = {
        {"COMMANDER_INI", "auto", wincmd(), std::nullopt, L"fra"},
        {"no settings file", nullptr, wincmd(), std::nullopt, L"fra"},
        {"empty setting", "", wincmd(), std::nullopt, L"fra"},
        {"COMMANDER_PATH", "Auto", std::nullopt, tcFolder, L"fra"},
        {"COMMANDER_INI before COMMANDER_PATH", "auto", folder.file(L"missing.ini"), tcFolder, L"eng"},
        {"too long COMMANDER_INI counts as unset", "auto", std::wstring(520, L'x'), tcFolder, L"fra"},
        {"519 characters still count as set", "auto", std::wstring(519, L'x'), tcFolder, L"eng"},
        {"neither variable", "auto", std::nullopt, std::nullopt, L"eng"},
        {"unreadable configuration", "auto", folder.file(L"missing.ini"), std::nullopt, L"eng"},
    };
    for (const auto& c : cases) {
        // All cases share one folder, so the settings file of the previous case has to go first.
        // Otherwise the case without a settings file would read the old one.
        DeleteFileW(settings().c_str());
        if (c.setting) writeSettings(c.setting);
        // Both variables are set or removed in each round and restored at its end. This keeps the
        // result the same on a machine where the file manager has set them.
        EnvironmentOverride ini(L"COMMANDER_INI", c.commanderIni);
        EnvironmentOverride path(L"COMMANDER_PATH", c.commanderPath);
        EXPECT_EQ(chooseLanguageCode(settings()), c.code) << c.name;
    }
}

TEST_F(LanguageFiles, BuiltInEnglishOfTheFileManager) {
    writeSettings("auto");
    EnvironmentOverride ini(L"COMMANDER_INI", wincmd());
    // The configuration is rewritten in each round. The last value shows that the file really is
    // read again and that eng is not simply the answer to everything.
    for (const char* value : {"", "wcmd.lng", "WCMD_ITA.LNG"}) {
        writeWincmd(value);
        EXPECT_EQ(chooseLanguageCode(settings()), std::string(value) == "WCMD_ITA.LNG" ? L"ita" : L"eng") << value;
    }
}

TEST_F(LanguageFiles, LngFileBeforeLangIni) {
    // With neither file present the function still returns a path, the one of the _lang.ini file,
    // so the caller has to cope with a missing file.
    EXPECT_EQ(languageFilePath(folder.path() + L"\\", L"Tindral"), folder.file(L"Tindral_lang.ini"))
        << "neither exists";
    ASSERT_TRUE(folder.writeText(L"Tindral_lang.ini", "[eng]\n"));
    EXPECT_EQ(languageFilePath(folder.path() + L"\\", L"Tindral"), folder.file(L"Tindral_lang.ini"));
    // Both files exist from here on, and the .lng file wins although the other one was there
    // first.
    ASSERT_TRUE(folder.writeText(L"Tindral.lng", "[eng]\n"));
    EXPECT_EQ(languageFilePath(folder.path() + L"\\", L"Tindral"), folder.file(L"Tindral.lng"));
    EXPECT_EQ(languageFilePath(folder.path(), L"Tindral"), folder.file(L"Tindral.lng"))
        << "a folder without its trailing separator";
}

TEST_F(LanguageFiles, ReadsTheChosenLanguageFromTheFile) {
    writeSettings("deu");
    // The file starts with a UTF-8 signature, which must be gone before parsing, or the first line
    // would not be seen as a header. The upper-case header must be found under deu. The literal is
    // split before its last letter, because the hex escape would otherwise take the e as another
    // digit.
    ASSERT_TRUE(folder.writeText(L"Tindral_lang.ini",
                                 "\xEF\xBB\xBF[eng]\nRowPause=! Pause Lookout\nOnlyEnglish=english\n"
                                 "[DEU]\nRowPause=! Lookout pausieren\nUmlaut=Gr\xC3\xB6\xC3\x9F" "e\n"));

    LanguageTable all = readLanguageTable(folder.path() + L"\\", L"Tindral", settings(), KeptSections::All);
    EXPECT_EQ(all.code, L"deu");
    EXPECT_EQ(all.primary.at(L"RowPause"), L"! Lookout pausieren");
    EXPECT_EQ(all.primary.at(L"Umlaut"), L"Gr\u00F6\u00DFe");
    EXPECT_EQ(all.fallback.at(L"OnlyEnglish"), L"english");
    EXPECT_EQ(all.sections.size(), 2u);

    // The chosen and English texts must be the same as in the full table. Only the list of all
    // sections is missing.
    LanguageTable lister = readLanguageTable(folder.path() + L"\\", L"Tindral", settings(), KeptSections::ChosenOnly);
    EXPECT_EQ(lister.primary, all.primary);
    EXPECT_EQ(lister.fallback, all.fallback);
    EXPECT_TRUE(lister.sections.empty());

    // Without a language file the code is still taken from the setting and all texts are empty, so
    // translate would answer with its defaults.
    DeleteFileW(folder.file(L"Tindral_lang.ini").c_str());
    LanguageTable none = readLanguageTable(folder.path() + L"\\", L"Tindral", settings(), KeptSections::All);
    EXPECT_EQ(none.code, L"deu");
    EXPECT_TRUE(none.primary.empty());
    EXPECT_TRUE(none.fallback.empty());
    EXPECT_TRUE(none.sections.empty());
}

// The only test that calls loadLanguage: the table is filled once per process.
TEST_F(LanguageFiles, LoadLanguageFillsTheTableOnce) {
    // Declared before the first ASSERT, so the table is emptied even if the test ends early.
    const ScopeExit clearTable([] { languageTable() = LanguageTable{}; });
    writeSettings("deu");
    ASSERT_TRUE(folder.writeText(L"Tindral.lng", "[eng]\nRowPause=! Pause Lookout\n[deu]\nRowPause=! Pausieren\n"));
    const LanguageTable& loaded = loadLanguage(folder.path() + L"\\", L"Tindral", settings());
    // The addresses are compared because loadLanguage must return the shared table itself and not
    // a copy, as translate reads that table.
    EXPECT_EQ(&loaded, &languageTable());
    EXPECT_EQ(translate(L"RowPause", L"default"), L"! Pausieren");
    // Two texts can be found only if loadLanguage keeps the sections of all languages.
    EXPECT_EQ(textsInAllLanguages(L"RowPause").size(), 2u);

    // The second folder differs in both language and text, so a reload would change the code as
    // well as the looked-up text.
    TempFolder other;
    ASSERT_TRUE(other.writeText(L"Tindral.ini", "[Settings]\nLanguage=eng\n"));
    ASSERT_TRUE(other.writeText(L"Tindral.lng", "[eng]\nRowPause=other\n"));
    const LanguageTable& again = loadLanguage(other.path() + L"\\", L"Tindral", other.file(L"Tindral.ini"));
    EXPECT_EQ(again.code, L"deu") << "a second load changes nothing";
    EXPECT_EQ(translate(L"RowPause", L"default"), L"! Pausieren");
}

// Every text the plug-ins look up, with the English default at its call site.
const std::pair<const wchar_t*, const wchar_t*> knownTexts[] = {
    {L"RowPause", L"! Pause Lookout"},
    {L"RowResume", L"! Resume Lookout"},
    {L"RowClearHistory", L"! Clear history"},
    {L"RowStickyFolder", L"! StickyScraps"},
    {L"RowPathFolder", L"! Paths"},
    {L"RowTextbausteinFolder", L"! Text blocks"},
    {L"RowCommentsOverview", L"! Comments"},
    {L"RowScreenshots", L"! Screenshots"},
    {L"RowMenuFolder", L"! menu"},
    {L"FolderDraft", L"Draft"},
    {L"ConfirmDeleteEntry", L"Delete from the otherwise immutable history? Deleted entries cannot be restored."},
    {L"ConfirmClearHistory",
     L"Remove ALL entries from the history? StickyScraps, text blocks and screenshots stay untouched. This cannot "
     L"be undone."},
    {L"HistoryCleared", L"History cleared."},
    {L"StoreReadOnlyOtherWriter",
     L"Another running Total Commander keeps this Tindral store. Entries can be changed there only; nothing was "
     L"changed here."},
    {L"StoreReadOnlyUnreadable",
     L"An index file of the Tindral store could not be read, so it is left untouched and its entries cannot be "
     L"changed until it can be read again. Nothing was changed."},
    {L"StoreReadOnlyNotLoaded", L"The Tindral store has not been loaded, so nothing can be changed yet. Nothing was changed."},
    {L"PropCommentNotSaved",
     L"The comment could not be written to the Tindral store, so it was not saved. Your text stays in the editor."},
    {L"ThemeContrastWarning",
     L"WARNING: FontBrightness/BackgroundBrightness combination has too little contrast - safe fallback in use."},
    {L"AgeJustNow", L"just now"},
    {L"AgeMinutes", L"{n} min ago"},
    {L"AgeHours", L"{n} h ago"},
    {L"AgeDays", L"{n} days ago"},
    {L"AgeWeeks", L"{n} weeks ago"},
    {L"DurationHoursMinutes", L"{h} h {m} min"},
    {L"HotkeyOff", L"off"},
    {L"HotkeyInvalid", L"{k} - not understood"},
    {L"HotkeyActive", L"{k} - active"},
    {L"HotkeyOtherTc", L"{k} - held by Tindral in another TC"},
    {L"HotkeyBusy", L"{k} - already used by another program"},
    {L"PopupTitle", L"Tindral - pick a clip"},
    {L"PopupEmpty", L"(history is empty)"},
    {L"PopupSticky", L"StickyScraps"},
    {L"PropertiesTitle", L"Tindral - Properties"},
    {L"OverviewTitle", L"Tindral - Overview"},
    {L"CommentsOverviewTitle", L"Tindral - Comments"},
    {L"OkButton", L"OK"},
    {L"PropEditComment", L"edit"},
    {L"PropEditCommentHint",
     L"Edit a short note for recognition - changes only the comment, not the content itself."},
    {L"NoEntry", L"No entry selected.\r\n"},
    {L"PropSource", L"Source"},
    {L"PropUnknown", L"unknown"},
    {L"PropCategory", L"Category"},
    {L"PropComment", L"Comment"},
    {L"PropNoComment", L"(no comment)"},
    {L"PropPinned", L"Pinned"},
    {L"PropCaptured", L"Captured"},
    {L"PropSize", L"Size"},
    {L"PropChars", L"characters"},
    {L"PropLines", L"lines"},
    {L"PropFileSize", L"File size"},
    {L"PropEdited", L"Edited"},
    {L"PropNotEdited", L"not yet"},
    {L"PropContentHeading", L"Content:"},
    {L"PropContentContinues", L"\r\n[... {n} more characters: the viewer shows the whole text]"},
    {L"CommentDialogTitle", L"Tindral - Comment"},
    {L"UploadButton", L"Upload"},
    {L"UploadCheckingConn", L"Checking connection\u2026"},
    {L"UploadInProgress", L"Uploading\u2026"},
    {L"UploadThreadFailed", L"Could not be started."},
    {L"UploadConnOk", L"Connected"},
    {L"UploadConnFailed", L"Not reachable"},
    {L"UploadDoneCopied", L"Uploaded, URL copied: "},
    {L"UploadFailed", L"Failed: "},
    {L"OvBuildPublic", L"public build"},
    {L"OvPluginFolder", L"Folder"},
    {L"OvRuntimeHeading", L"Runtime"},
    {L"OvSinceStart", L"Since Lookout start"},
    {L"OvLastScrap", L"Last scrap"},
    {L"OvSessionHeading", L"This session"},
    {L"OvClipsThisSession", L"Clips copied"},
    {L"OvClipsInHistory", L"Clips in history"},
    {L"OvHotkey", L"Popup hotkey"},
    {L"OvSourceHeading", L"Source ranking"},
    {L"OvStorageHeading", L"Disk usage"},
    {L"OvHistorySize", L"History on disk"},
    {L"OvPersistOff", L"disabled (memory only)"},
    {L"OvPinnedSize", L"StickyScraps + text blocks"},
    {L"OvScreenshotsSize", L"Screenshots"},
    {L"OvStorageLocation", L"Location"},
    {L"OvPluginRoot", L"plugin folder"},
    {L"OvStickyHeading", L"StickyScraps"},
    {L"OvStickyCount", L"Pinned scraps"},
    {L"OvStickyCategories", L"Categories"},
    {L"OvEditHeading", L"Edits"},
    {L"OvEditedCount", L"Edited entries"},
    {L"OvAvgDistance", L"Avg. lev(a,b)"},
    {L"OvPathHeading", L"Path resolution"},
    {L"OvPathNone", L"Path resolution: no entries under \"! Paths\" yet."},
    {L"CommentsOverviewHint",
     L"Add/change a comment: Alt+Enter on a pinned scrap or text block, then \"edit\"."},
    {L"CommentsOverviewNone", L"No text block or StickyScrap has a comment yet."},
    {L"LstPosition", L"Ln {l}, Col {c}"},
    {L"LstCounts", L"{c} chars, {l} lines"},
    {L"LstModeEdit", L"Edit"},
    {L"LstModeRead", L"Read"},
    {L"LstLevTooLarge", L"(large)"},
};

// The file also holds the file manager's translations of the content
// columns' names, which are no keys of the plug-in.
bool isContentColumnName(const std::wstring& key) {
    // Asks for the columns one by one until the end marker, so new columns are covered without a
    // change here. The loop relies on supportedField returning ftNoMoreFields at some index.
    for (int index = 0;; ++index) {
        char name[32] = {};
        if (supportedField(index, name, nullptr, sizeof name) == ftNoMoreFields) return false;
        // The name is widened character by character without a code page, which fits plain ASCII
        // names.
        if (key == std::wstring(name, name + strlen(name))) return true;
    }
}

class ShippedLanguageFile : public ::testing::Test {
protected:
    void SetUp() override {
        path = repositoryRoot() + L"\\Tindral.lng";
        // The raw bytes are read for the encoding test, and the decoded text below serves the
        // tests of the sections.
        bytes = readFileBytes(path);
        // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
        // bytes without checking again.
        ASSERT_TRUE(bytes) << "Tindral.lng missing in the repository root";
        sections = parseLanguageText(readUtf8File(path));
    }
    std::wstring path;
    std::optional<std::string> bytes;
    LanguageSections sections;
};

TEST_F(ShippedLanguageFile, IsStrictUtf8WithoutSignature) {
    // The conversion below returns 0 for an empty input as well as for bad bytes, so the empty
    // case is ruled out first.
    ASSERT_FALSE(bytes->empty());
    EXPECT_NE(bytes->compare(0, 3, "\xEF\xBB\xBF"), 0);
    // With MB_ERR_INVALID_CHARS the call fails at a malformed sequence instead of replacing it.
    // Without an output buffer it only counts characters, and any count above 0 means that the
    // whole file could be decoded.
    EXPECT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes->data(), static_cast<int>(bytes->size()),
                                  nullptr, 0),
              0);
}

TEST_F(ShippedLanguageFile, EnglishSectionHoldsEveryDefault) {
    const LanguageSection& eng = sections[L"eng"];
    for (const auto& [key, text] : knownTexts) {
        auto it = eng.find(key);
        if (it == eng.end()) {
            // Records the failure and goes on, so one run lists all missing keys and not just the
            // first.
            ADD_FAILURE() << "[eng] lacks " << key;
            continue;
        }
        EXPECT_EQ(it->second, text) << key;
    }
    // The other direction: a key in the file that no entry of the list names is reported too, so a
    // text that is no longer used or a misspelt key does not stay unnoticed.
    std::set<std::wstring> known;
    for (const auto& entry : knownTexts) known.insert(entry.first);
    for (const auto& [key, text] : eng) {
        if (isContentColumnName(key)) continue;
        EXPECT_EQ(known.count(key), 1u) << "[eng] has an unknown key " << key;
    }
}

TEST_F(ShippedLanguageFile, GermanTranslatesEveryKeyWithItsPlaceholders) {
    const LanguageSection& eng = sections[L"eng"];
    const LanguageSection& deu = sections[L"deu"];
    ASSERT_FALSE(eng.empty());
    for (const auto& [key, english] : eng) {
        auto it = deu.find(key);
        // An empty German text counts as missing, because translate would show the English one in
        // its place.
        if (it == deu.end() || it->second.empty()) {
            ADD_FAILURE() << "[deu] lacks " << key;
            continue;
        }
        const std::wstring& german = it->second;
        EXPECT_EQ(placeholdersOf(german), placeholdersOf(english)) << key;
        // A text that ends in a blank has a value appended to it, so losing the blank in one
        // language would join the two.
        EXPECT_EQ(german.back() == L' ', english.back() == L' ') << key << ": text followed by a value";
        // The size is checked first because size() - 2 would wrap around for a single character,
        // and substr throws for a start behind the end.
        EXPECT_EQ(german.size() >= 2 && german.substr(german.size() - 2) == L"\r\n",
                  english.size() >= 2 && english.substr(english.size() - 2) == L"\r\n")
            << key << ": line end";
    }
    // Finds German keys without an English counterpart, such as one left over after a rename,
    // which the loop over the English keys cannot see.
    for (const auto& [key, text] : deu) {
        if (isContentColumnName(key)) continue;
        EXPECT_EQ(eng.count(key), 1u) << "[deu] has a key unknown in [eng]: " << key;
    }
}
