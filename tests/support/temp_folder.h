// Temporary folders and file helpers for the test programs, and the mapping
// between Wine's Windows paths and the Linux paths behind them.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "shared/plugin_paths.h"

// The repository root as a Windows path (drive Z: is the Linux root), without
// a trailing separator, e.g. "Z:\work\main".
std::wstring repositoryRoot();

// "/a/b" -> "Z:\a\b". A relative Linux path is taken as it stands with its
// separators turned round.
std::wstring linuxToWine(const std::string& linuxPath);
// The Linux path behind a Windows path (any drive Wine knows); empty when Wine
// cannot map it.
std::string wineToLinux(const std::wstring& windowsPath);

std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);

// Whole-file helpers on absolute paths. readFileBytes gives nullopt when the
// file cannot be read; writeFileBytes creates missing parent folders and
// returns false when the file cannot be written.
std::optional<std::string> readFileBytes(const std::wstring& path);
bool writeFileBytes(const std::wstring& path, const std::string& bytes);
bool pathExists(const std::wstring& path);
// Removes a file or a folder with everything in it; false when something stayed.
bool removeRecursively(const std::wstring& path);

// A fresh, uniquely named folder under the Windows temporary folder, removed
// with its contents at destruction unless the environment variable
// TINDRAL_KEEP_TEMP is set. Relative names below may contain sub-folders
// ("history\a.txt"); missing folders are created on writing.
class TempFolder {
public:
    TempFolder();
    virtual ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder without a trailing separator; empty when it could not be created.
    const std::wstring& path() const { return path_; }
    // path() + "\" + relative name.
    std::wstring file(const std::wstring& relative) const;

    bool writeBytes(const std::wstring& relative, const std::string& bytes) const;
    bool writeText(const std::wstring& relative, const std::string& utf8) const { return writeBytes(relative, utf8); }
    bool writeText(const std::wstring& relative, const std::wstring& text) const { return writeBytes(relative, toUtf8(text)); }
    // nullopt when the file does not exist or cannot be read.
    std::optional<std::string> readBytes(const std::wstring& relative) const;
    bool exists(const std::wstring& relative) const;
    // Names of the files and folders directly in the folder (or a sub-folder),
    // sorted; empty when it does not exist.
    std::vector<std::wstring> list(const std::wstring& relative = L"") const;
    bool makeFolder(const std::wstring& relative) const;

private:
    std::wstring path_;
};

// A temporary folder holding copies of the built file-system plug-in
// ("Tindral.wfx64", "Tindral.wfx" on x86) and Lister plug-in
// ("TindralLister.wlx64", "TindralLister.wlx"), optionally with a settings
// file "Tindral.ini".
class PluginFolder : public TempFolder {
public:
    PluginFolder();
    explicit PluginFolder(const std::string& settingsText);
    // Where the plug-in copy lives.
    std::wstring pluginPath() const { return file(fileSystemPluginFileName); }
    std::wstring listerPath() const { return file(listerPluginFileName); }
    // The built plug-ins as Windows paths.
    static std::wstring builtPluginPath();
    static std::wstring builtListerPath();
};
