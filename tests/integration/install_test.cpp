// The archives a user installs from, dist/Tindral.zip and dist/TindralLister.zip
// (scripts/build makes them after building both architectures): what they
// hold, the install file the file manager reads from each, and both plug-ins
// unpacked into the folders the file manager installs them to and loaded from
// there: a capture, the listing with its icons and columns, the viewer
// opening an entry and saving an edit of it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shared/plugin_paths.h"
#include "shared/version.h"
#include "support/host_session.h"
#include "support/temp_folder.h"
#include "support/viewer_session.h"

namespace {

using Names = std::vector<std::string>;

std::wstring distFile(const std::wstring& name) { return repositoryRoot() + L"\\dist\\" + name; }

std::string shellQuoted(const std::wstring& windowsPath) { return "'" + wineToLinux(windowsPath) + "'"; }

// The names in the archive, sorted; a failure when it cannot be read.
Names archiveNames(const std::wstring& archive) {
    const LinuxCommandResult listed = runLinuxCommand("unzip -Z1 " + shellQuoted(archive));
    EXPECT_EQ(listed.exitCode, 0) << toUtf8(archive) << " cannot be read (scripts/build makes it): " << listed.output;
    Names names;
    size_t start = 0;
    while (start < listed.output.size()) {
        const size_t end = std::min(listed.output.find('\n', start), listed.output.size());
        if (end > start) names.push_back(listed.output.substr(start, end - start));
        start = end + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
}

void unpack(const std::wstring& archive, const std::wstring& folder) {
    const LinuxCommandResult unpacked =
        runLinuxCommand("unzip -q -o " + shellQuoted(archive) + " -d " + shellQuoted(folder));
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
}

// A value of the install file, read as the file manager reads it.
std::string installValue(const std::wstring& infFile, const wchar_t* key) {
    wchar_t value[1024] = {};
    GetPrivateProfileStringW(L"plugininstall", key, L"", value, 1024, infFile.c_str());
    return toUtf8(value);
}

// "major.minor" of a file's version resource, or a text saying why not.
std::string fileVersion(const std::wstring& file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    std::vector<char> block(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed) {
        return "no version resource in " + toUtf8(file);
    }
    return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS));
}

std::string stringValue(const std::wstring& file, const wchar_t* name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    std::vector<char> block(size);
    wchar_t* text = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, block.data()) ||
        !VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) || !text) {
        return "";
    }
    return toUtf8(text);
}

Names iconNames() {
    Names names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(distFile(L"icons\\*.ico").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back("icons/" + toUtf8(found.cFileName));
    while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

struct ArchiveCase {
    const wchar_t* archive;
    const char* type;
    const char* file;  // the 32-bit file; the 64-bit one adds "64"
    const char* folder;
    Names names;  // besides the icons
    bool icons;
};

const std::vector<ArchiveCase> archives = {
    {L"Tindral.zip", "wfx", "Tindral.wfx", "Tindral",
     {"Tindral.ini.sample", "Tindral.lng", "Tindral.wfx", "Tindral.wfx64", "pluginst.inf"}, true},
    {L"TindralLister.zip", "wlx", "TindralLister.wlx", "TindralLister",
     {"TindralLister.wlx", "TindralLister.wlx64", "pluginst.inf"}, false},
};

// Each archive holds exactly its files, no Tindral.ini (an update would
// overwrite the user's), an install file that names a file of the archive
// with its 64-bit partner, and the plug-ins just built.
TEST(Install, EachArchiveHoldsItsFilesAndTheInstallFileTheHostReads) {
    for (const ArchiveCase& c : archives) {
        SCOPED_TRACE(toUtf8(c.archive));
        Names expected = c.names;
        if (c.icons) {
            const Names icons = iconNames();
            ASSERT_GT(icons.size(), 5u) << "the build draws the icons into dist/icons";
            expected.insert(expected.end(), icons.begin(), icons.end());
            std::sort(expected.begin(), expected.end());
        }
        const Names names = archiveNames(distFile(c.archive));
        EXPECT_EQ(names, expected);

        TempFolder unpacked;
        unpack(distFile(c.archive), unpacked.path());
        const std::wstring inf = unpacked.file(L"pluginst.inf");
        ASSERT_TRUE(unpacked.exists(L"pluginst.inf"));
        EXPECT_EQ(installValue(inf, L"type"), c.type);
        const std::string file = installValue(inf, L"file");
        EXPECT_EQ(file, c.file);
        EXPECT_NE(std::find(names.begin(), names.end(), file), names.end()) << file;
        EXPECT_NE(std::find(names.begin(), names.end(), file + "64"), names.end()) << file << "64";
        EXPECT_EQ(installValue(inf, L"defaultdir"), c.folder);
        EXPECT_EQ(installValue(inf, L"version"), TINDRAL_VERSION_TEXT);
        for (const wchar_t* key : {L"description", L"descriptiondeu"}) {
            const std::string text = installValue(inf, key);
            EXPECT_GT(text.size(), 40u) << toUtf8(key);
            EXPECT_NE(text.find(TINDRAL_VERSION_TEXT), std::string::npos) << text;
        }
        for (const std::string& binary : {file, file + "64"}) {
            const std::wstring path = unpacked.file(fromUtf8(binary));
            EXPECT_EQ(fileVersion(path), TINDRAL_VERSION_TEXT) << binary;
            EXPECT_EQ(stringValue(path, L"ProductVersion"), TINDRAL_VERSION_TEXT) << binary;
            EXPECT_EQ(stringValue(path, L"ProductName"), "Tindral") << binary;
            EXPECT_EQ(stringValue(path, L"OriginalFilename"), file) << binary;
        }
    }
    // The files of this architecture are those the build made, not older ones.
    TempFolder unpacked;
    unpack(distFile(L"Tindral.zip"), unpacked.path());
    unpack(distFile(L"TindralLister.zip"), unpacked.path());
    EXPECT_TRUE(unpacked.readBytes(fileSystemPluginFileName) == readFileBytes(PluginFolder::builtPluginPath()))
        << "dist/Tindral.zip is older than the plug-in; scripts/build makes it again";
    EXPECT_TRUE(unpacked.readBytes(listerPluginFileName) == readFileBytes(PluginFolder::builtListerPath()))
        << "dist/TindralLister.zip is older than the plug-in; scripts/build makes it again";
}

// Both archives unpacked as the file manager installs them, each into
// plugins\<type>\<defaultdir>\, the sample copied to Tindral.ini as the README
// tells (with the German texts chosen), and the plug-ins loaded from there.
TEST(Install, PluginsInstalledFromTheArchivesCaptureListAndView) {
    TempFolder commander;
    const std::wstring fileSystemFolder = commander.file(L"plugins\\wfx\\Tindral");
    const std::wstring listerFolder = commander.file(L"plugins\\wlx\\TindralLister");
    ASSERT_TRUE(commander.makeFolder(L"plugins\\wfx\\Tindral") && commander.makeFolder(L"plugins\\wlx\\TindralLister"));
    unpack(distFile(L"Tindral.zip"), fileSystemFolder);
    unpack(distFile(L"TindralLister.zip"), listerFolder);
    const std::string sample = readFileBytes(fileSystemFolder + L"\\Tindral.ini.sample").value_or("");
    ASSERT_NE(sample.find("Language=auto\n"), std::string::npos);
    std::string settings = sample;
    settings.replace(settings.find("Language=auto\n"), 14, "Language=deu\n");
    ASSERT_TRUE(writeFileBytes(fileSystemFolder + L"\\Tindral.ini", settings));

    TempFolder views;
    const std::string name = "Installed today_1.scrap";
    const std::string remote = scriptArgument("\\" + name);
    const std::string view = scriptPath(views.file(fromUtf8(name)));
    const std::string menuIcon = "icon \"\\! menu\"";
    const std::string installedIcon = "icon-file " + scriptPath(fileSystemFolder + L"\\icons\\menu.ico");
    const std::string diff = "content " + remote + " 1";
    const HostRun run = runHost(
        fileSystemFolder,
        scriptText({"init", "clip-hold 1000", "clip-text \"Installed today\"", waitListed("\\", name), "list \\", menuIcon,
                    installedIcon, "fields", "content " + remote + " 2",
                    "lister-plugin " + scriptPath(listerFolder + L"\\" + listerPluginFileName),
                    "get " + remote + " " + view, "lister-open " + view, "lister-state 1", "lister-key 1 ctrl+e",
                    "lister-key 1 ctrl+end", "lister-type 1 \" and edited\"", "lister-key 1 ctrl+s", "lister-state 1",
                    "clip-read", "clip-text Control", waitListed("\\", "Control_2.scrap"), "list \\", diff}));
    expectCleanViewerRun(run);
    SCOPED_TRACE("stand-in output:\n" + run.output);

    EXPECT_EQ(entryNames(run, "list \\"), Names{name});
    const Names icon = run.outputOf(menuIcon);
    ASSERT_EQ(icon.size(), 3u);
    EXPECT_EQ(icon[0], "result 1");
    EXPECT_EQ(icon[1], "icon 16x16");
    EXPECT_EQ(icon[2], run.outputOf(installedIcon).at(1)) << "the row's icon is not the installed menu.ico";
    const Names fields = run.outputOf("fields");
    for (const char* field : {"Edited", "Diff", "Source", "Age", "Verknuepft"}) {
        EXPECT_TRUE(std::any_of(fields.begin(), fields.end(), [&](const std::string& line) {
            return line.find(std::string("\t") + field + "\t") != std::string::npos;
        })) << field;
    }
    EXPECT_EQ(run.outputOf("content " + remote + " 2"), (Names{"result 11", "value tindral_host"}));

    // The viewer found the language file and the settings beside the
    // file-system plug-in, in the other folder.
    const ViewerState opened = viewerState(run, 1, 0);
    EXPECT_EQ(opened["text"], "Installed today");
    EXPECT_EQ(opened["part 3"], "Lesen");
    const ViewerState saved = viewerState(run, 1, 1);
    EXPECT_EQ(saved["text"], "Installed today and edited");
    EXPECT_EQ(run.outputOf("clip-read"), Names{"text Installed today and edited"});
    EXPECT_EQ(entryNames(run, "list \\", 1), (Names{"Control_2.scrap", name})) << "the saved edit was captured";
    EXPECT_EQ(run.outputOf(diff), (Names{"result 1", "value 11"}));
}

}  // namespace
