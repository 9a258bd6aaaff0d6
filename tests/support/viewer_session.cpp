/*
 * Supports viewer tests from both ends: it prepares the surroundings of a run and turns the output
 * into values a test can compare. Scripts run through runHost, and viewerState and entryNames then
 * pick one command's printed lines out of the returned HostRun. The temporary folder and the shell
 * association change state outside the test object, environment variables and the registry, so
 * each saves the old state before its first write and puts it back at the end. openedFiles polls
 * the marker file that the registered command appends to.
 */
#include "viewer_session.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const wchar_t* const kClasses = L"Software\\Classes\\";

std::optional<std::wstring> defaultValue(HKEY key) {
    wchar_t value[512] = {};
    // Holding back one character keeps the zeroed last element untouched, so the text ends even if
    // the registry value was stored without a terminator.
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return std::nullopt;
    }
    return std::wstring(value);
}

bool setDefaultValue(const std::wstring& subKey, const std::wstring& value) {
    // The size is in bytes and counts the terminating zero, as REG_SZ data requires.
    return RegSetKeyValueW(HKEY_LOCAL_MACHINE, subKey.c_str(), nullptr, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Writes the lowest byte first, the order of BMP header fields: 54 in 4 bytes becomes 36 00 00 00
// in hexadecimal.
void append(std::string& bytes, unsigned value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

HostRun runViewerScript(const TempFolder& plugin, const std::vector<std::string>& commands) {
    HostRun run = runHost(plugin, scriptText(commands));
    expectCleanViewerRun(run);
    return run;
}

void expectCleanViewerRun(const HostRun& run) {
    expectCleanRun(run);
    // rfind with position 0 can match only at the start, so a line that mentions ERROR further on
    // passes.
    for (const std::string& line : run.lines()) EXPECT_NE(line.rfind("ERROR", 0), 0u) << line << "\n" << run.output;
}

std::vector<std::string> entryNames(const HostRun& run, const std::string& listCommand, size_t occurrence) {
    std::vector<std::string> names;
    for (const std::string& name : listedNames(run, listCommand, occurrence))
        if (name.rfind("!", 0) != 0) names.push_back(name);
    return names;
}

ViewerState::ViewerState(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        size_t cut = line.find(' ');
        // The search starts behind "part ", so "part 3 Read" is cut after the number and gives the
        // key "part 3" with the value "Read". Otherwise all parts would share the key "part" and
        // overwrite one another.
        if (line.rfind("part ", 0) == 0) cut = line.find(' ', 5);  // "part <i> <text>"
        if (cut == std::string::npos) values_[line] = "";
        else values_[line.substr(0, cut)] = line.substr(cut + 1);
    }
}

std::string ViewerState::operator[](const std::string& key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? "<missing>" : found->second;
}

bool ViewerState::closed() const { return (*this)["viewer"] == "closed"; }

ViewerState viewerState(const HostRun& run, int viewer, size_t occurrence) {
    return ViewerState(run.outputOf("lister-state " + std::to_string(viewer), occurrence));
}

std::optional<Box> parseBox(const std::string& value) {
    Box box;
    char visibility[16] = {};
    // The width 15 leaves room for the terminator in the 16-character buffer. All five fields must
    // be read; a last word other than "visible" counts as hidden.
    if (sscanf(value.c_str(), "%d %d %d %d %15s", &box.x, &box.y, &box.width, &box.height, visibility) != 5) {
        return std::nullopt;
    }
    box.visible = std::string(visibility) == "visible";
    return box;
}

namespace {
std::wstring environmentValue(const wchar_t* name) {
    wchar_t buffer[1024] = {};
    const DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
    // An unset variable gives length 0 and so an empty string, which TearDown takes as the sign to
    // delete the variable again.
    return length < 1024 ? std::wstring(buffer, length) : std::wstring();
}
}  // namespace

void PrivateTemporaryFolder::SetUp() {
    previousTmp_ = environmentValue(L"TMP");
    previousTemp_ = environmentValue(L"TEMP");
    // Must be worked out before TMP changes below. The process identifier keeps programs that run
    // at the same time apart.
    folder_ = windowsTemporaryFolder() + L"tindral-viewer-" + std::to_wstring(GetCurrentProcessId());
    // Identifiers are reused, so a folder of an earlier program may still be there and would make
    // CreateDirectoryW fail.
    removeRecursively(folder_);
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr)) << "could not create " << toUtf8(folder_);
    SetEnvironmentVariableW(L"TMP", folder_.c_str());
    SetEnvironmentVariableW(L"TEMP", folder_.c_str());
    // Asks Windows again to prove that the new variables take effect; GetTempPathW looks at TMP
    // first, then TEMP.
    ASSERT_EQ(windowsTemporaryFolder(), folder_ + L"\\");
}

void PrivateTemporaryFolder::TearDown() {
    SetEnvironmentVariableW(L"TMP", previousTmp_.empty() ? nullptr : previousTmp_.c_str());
    SetEnvironmentVariableW(L"TEMP", previousTemp_.empty() ? nullptr : previousTemp_.c_str());
    // With no buffer the call returns the size needed, which is 0 only when the variable does not
    // exist; its value plays no part.
    if (!folder_.empty() && GetEnvironmentVariableW(L"TINDRAL_KEEP_TEMP", nullptr, 0) == 0) removeRecursively(folder_);
}

std::wstring windowsTemporaryFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, length);
}

std::string scriptPath(const std::wstring& path) { return "\"" + toUtf8(path) + "\""; }

std::string bmpFile(int width, int height, COLORREF (*pixel)(int x, int y)) {
    // Rounds each row up to a multiple of 4 bytes, as the format demands: a width of 3 needs 9
    // bytes and takes 12.
    const unsigned rowBytes = (static_cast<unsigned>(width) * 3 + 3) & ~3u;
    const unsigned imageBytes = rowBytes * static_cast<unsigned>(height);
    std::string bmp = "BM";
    append(bmp, 54 + imageBytes, 4);
    append(bmp, 0, 4);
    // The pixels start after the 14-byte file header and the 40-byte info header.
    append(bmp, 54, 4);
    append(bmp, 40, 4);
    append(bmp, static_cast<unsigned>(width), 4);
    append(bmp, static_cast<unsigned>(height), 4);  // positive: bottom-up
    append(bmp, 1, 2);
    append(bmp, 24, 2);
    append(bmp, 0, 4);  // BI_RGB
    append(bmp, imageBytes, 4);
    append(bmp, 2835, 4);
    append(bmp, 2835, 4);
    append(bmp, 0, 8);
    // A positive height means the bottom row is stored first, so the rows are visited backwards
    // while the callback still sees y = 0 as the top.
    for (int row = height - 1; row >= 0; --row) {
        std::string line;
        for (int x = 0; x < width; ++x) {
            const COLORREF colour = pixel(x, row);
            // The format stores blue, green, red, the reverse of the order in a COLORREF.
            line += static_cast<char>(GetBValue(colour));
            line += static_cast<char>(GetGValue(colour));
            line += static_cast<char>(GetRValue(colour));
        }
        line.resize(rowBytes, '\0');
        bmp += line;
    }
    return bmp;
}

ShellOpenProbe::ShellOpenProbe(const std::wstring& extension, const std::wstring& markerFile)
    : extension_(extension), programId_(L"TindralTestOpenProbe" + extension) {
    HKEY key = nullptr;
    // The old state has to be read before setDefaultValue overwrites it; the destructor chooses
    // its way of restoring from these two members.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kClasses + extension_).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        extensionExisted_ = true;
        previousDefault_ = defaultValue(key);
        RegCloseKey(key);
    }
    const std::wstring command = L"cmd.exe /c echo %1>>\"" + markerFile + L"\"";
    // The program's command is written first, and the extension is pointed at it only if that
    // worked.
    registered_ = setDefaultValue(kClasses + programId_ + L"\\shell\\open\\command", command) &&
                  setDefaultValue(kClasses + extension_, programId_);
}

ShellOpenProbe::~ShellOpenProbe() {
    // A key that was not there goes as a whole. One that was gets its saved default back or, with
    // none saved, loses only the default value, so its other contents stay.
    if (!extensionExisted_) {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kClasses + extension_).c_str());
    } else if (previousDefault_) {
        setDefaultValue(kClasses + extension_, *previousDefault_);
    } else {
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, (kClasses + extension_).c_str(), nullptr);
    }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kClasses + programId_).c_str());
}

std::vector<std::wstring> openedFiles(const std::wstring& markerFile, size_t expected, DWORD waitMs) {
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    std::vector<std::wstring> paths;
    for (;;) {
        // Each round reads the whole file again, so paths kept from the last round would appear
        // twice.
        paths.clear();
        const std::string bytes = readFileBytes(markerFile).value_or("");
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string::npos) end = bytes.size();
            std::string line = bytes.substr(start, end - start);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (!line.empty()) paths.push_back(fromUtf8(line));
            start = end + 1;
        }
        // The file is read at least once even with a wait of 0. After the deadline the list may be
        // shorter than expected, so callers must check its size.
        if (paths.size() >= expected || GetTickCount64() >= deadline) return paths;
        Sleep(50);
    }
}
