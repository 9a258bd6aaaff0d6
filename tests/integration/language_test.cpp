// The drive in the user's language: the shipped language file beside the
// plug-in, the language chosen by the settings or by the file manager's own
// configuration, and folder names of every language resolving alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_session.h"

namespace {

using Lines = std::vector<std::string>;

// A plug-in folder with the shipped language file and the given settings.
struct LocalizedFolder : PluginFolder {
    explicit LocalizedFolder(const std::string& settings) : PluginFolder(settings) {
        auto lng = readFileBytes(repositoryRoot() + L"\\Tindral.lng");
        EXPECT_TRUE(lng.has_value());
        writeBytes(L"Tindral.lng", lng.value_or(""));
    }
};

TEST(Language, TheSettingChoosesGermanAndEveryLanguagesNamesResolve) {
    LocalizedFolder folder("[Settings]\r\nLanguage= DEU ; German texts\r\n");
    const std::string menu = "list \"\\! Men\xC3\xBC\"";
    const std::string english = "list \"\\! menu\\! Text blocks\"";
    const std::string german = "list \"\\! Men\xC3\xBC\\! Textbausteine\\Entwurf\"";
    HostRun run = runInitialised(folder, {"list \\", menu, english, german});
    EXPECT_EQ(listedNames(run, "list \\"), Lines{"! Men\xC3\xBC"}) << run.output;
    EXPECT_EQ(listedNames(run, menu),
              (Lines{"! Lookout pausieren", "! Verlauf leeren", "! StickyScraps", "! Pfade", "! Textbausteine",
                     "! Kommentare", "! Screenshots"}));
    EXPECT_EQ(listedNames(run, english), Lines{"Entwurf"}) << "the English names still lead to the folder";
    EXPECT_EQ(listedNames(run, german), Lines{"ERROR 18"}) << "an existing, empty drafts folder";
}

TEST(Language, AutoFollowsTheFileManagersLanguageIni) {
    LocalizedFolder folder("[Settings]\r\nLanguage=auto\r\n");
    folder.writeText(L"wincmd.ini", std::string("[Configuration]\r\nLanguageIni=C:\\tc\\LANGUAGE\\WCMD_DEU.LNG\r\n"));
    const std::string setIni = "setenv COMMANDER_INI \"" + toUtf8(folder.file(L"wincmd.ini")) + "\"";
    HostRun german = runHost(folder, setIni + "\ninit\nlist \\\n");
    EXPECT_EQ(listedNames(german, "list \\"), Lines{"! Men\xC3\xBC"}) << german.output;

    // Without the file manager's configuration the texts are English.
    HostRun english = runHost(folder, "setenv COMMANDER_INI\nsetenv COMMANDER_PATH\ninit\nlist \\\n");
    EXPECT_EQ(listedNames(english, "list \\"), Lines{"! menu"}) << english.output;
}

TEST(Language, NamesOfALanguageNotChosenStillResolve) {
    PluginFolder folder("[Settings]\r\nLanguage=eng\r\n");
    folder.writeText(L"Tindral_lang.ini",
                     std::string("[eng]\r\nRowPathFolder=! Paths\r\n[fra]\r\nRowPathFolder=! Chemins\r\n"
                                 "RowMenuFolder=! Le menu\r\n"));
    HostRun run = runInitialised(folder, {"list \"\\! Le menu\\! Chemins\"", "list \"\\! le menu\""});
    EXPECT_EQ(listedNames(run, "list \"\\! Le menu\\! Chemins\""), Lines{"ERROR 18"}) << run.output;
    EXPECT_EQ(listedNames(run, "list \"\\! le menu\""), Lines{"ERROR 3"}) << "names compare case-sensitively";
}

}  // namespace
