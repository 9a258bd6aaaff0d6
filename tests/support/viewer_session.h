// Helpers for tests that drive the Lister plug-in through the host stand-in's
// viewer commands: reading `lister-state`, the files the file-system plug-in
// leaves for the viewer, and a shell association that records what is opened.
#pragma once
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_session.h"

// Runs the commands (one a line) in the stand-in and records a test failure
// when it timed out, crashed, ended with a non-zero code or printed an ERROR
// line: viewer tests expect every command to work.
HostRun runViewerScript(const TempFolder& plugin, const std::vector<std::string>& commands);
// The checks of runViewerScript, for a run of the stand-in in the background.
void expectCleanViewerRun(const HostRun& run);

// The entries of a root listing: the names the n-th `list` command with that
// line printed, without the rows and folders (their names start with "!").
std::vector<std::string> entryNames(const HostRun& run, const std::string& listCommand, size_t occurrence = 0);

// The lines of one `lister-state` as keys and values: "text" -> the text,
// "part 3" -> "Read", "editor" -> "0 0 400 254 visible", ...
class ViewerState {
public:
    explicit ViewerState(const std::vector<std::string>& lines);
    // The value, or "<missing>" when the state has no such line.
    std::string operator[](const std::string& key) const;
    // The viewer's windows are closed ("viewer closed" in place of the window's lines).
    bool closed() const;

private:
    std::map<std::string, std::string> values_;
};

// The n-th `lister-state <viewer>` of the run.
ViewerState viewerState(const HostRun& run, int viewer, size_t occurrence = 0);

// A rectangle as lister-state prints it: "x y width height visible|hidden".
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = false;
};
std::optional<Box> parseBox(const std::string& value);

// Gives the test program, and the stand-ins it starts, a temporary folder of
// their own (TMP and TEMP) for as long as the program runs. The file-system
// plug-in leaves range files named by entry identifier there, and every test
// program of the prefix would otherwise share them: a range left by one
// program's text block would select text in another's viewer. Register it
// with ::testing::AddGlobalTestEnvironment.
class PrivateTemporaryFolder : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    std::wstring folder_;
    std::wstring previousTmp_, previousTemp_;
};

// The Windows temporary folder (GetTempPathW), with its trailing separator.
std::wstring windowsTemporaryFolder();

// A path as one argument of a stand-in script line.
std::string scriptPath(const std::wstring& path);

// A 24-bit bottom-up BMP file of width x height whose pixel at (x, y) (y = 0
// the top row) has the colour pixel(x, y).
std::string bmpFile(int width, int height, COLORREF (*pixel)(int x, int y));

// Registers "open" for files with the extension (".bmp", ".probe") in the
// Wine prefix's machine-wide classes (Wine's shell does not read the user's)
// as a command that appends the opened file's path to `markerFile`; restores
// what was there at destruction.
class ShellOpenProbe {
public:
    ShellOpenProbe(const std::wstring& extension, const std::wstring& markerFile);
    ~ShellOpenProbe();
    ShellOpenProbe(const ShellOpenProbe&) = delete;
    ShellOpenProbe& operator=(const ShellOpenProbe&) = delete;
    bool registered() const { return registered_; }

private:
    std::wstring extension_;
    std::wstring programId_;
    std::optional<std::wstring> previousDefault_;  // the extension key's old default value
    bool extensionExisted_ = false;
    bool registered_ = false;
};

// The paths a ShellOpenProbe's marker file holds, one per line; waits up to
// `waitMs` for at least `expected` lines, since the shell starts the command
// as a process of its own.
std::vector<std::wstring> openedFiles(const std::wstring& markerFile, size_t expected, DWORD waitMs);
