/*
 * Gives each test a folder of its own under the Windows temporary folder and removes it
 * afterwards, and holds the path, text and file helpers this rests on. TempFolder turns relative
 * names into full paths with file() and passes them to the free functions, which work on Windows
 * paths. PluginFolder builds on it by copying the built plug-ins into the new folder. A folder
 * that could not be made leaves path_ empty after recording a test failure, and the writing
 * methods then return false.
 */
#include "temp_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "shared/win_handles.h"

#ifndef TINDRAL_SOURCE_UNIX
#error "TINDRAL_SOURCE_UNIX must name the repository root"
#endif
#ifndef TINDRAL_LISTER_UNIX
#error "TINDRAL_LISTER_UNIX must name the built Lister plug-in"
#endif
#ifndef TINDRAL_DLL_UNIX
#error "TINDRAL_DLL_UNIX must name the built plug-in"
#endif

namespace {

// Stops at three characters so that a drive root keeps its separator: "C:\Temp\" becomes
// "C:\Temp", but "Z:\" stays.
std::wstring withoutTrailingSeparators(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

// "Z:\a\b" gives "Z:\a", and "Z:\a" gives "Z:" without a separator; a bare name gives an empty
// string.
std::wstring parentOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates the folder and its missing parents; false when it is not there afterwards.
bool makeFolders(const std::wstring& path) {
    if (path.empty() || isFolder(path)) return true;
    const std::wstring parent = parentOf(path);
    // A parent of two characters is a bare drive such as "Z:", which cannot be created, so the
    // recursion ends there.
    if (!parent.empty() && parent.size() > 2 && !makeFolders(parent)) return false;
    // The second check accepts a folder that someone else created since the first one.
    return CreateDirectoryW(path.c_str(), nullptr) || isFolder(path);
}

}  // namespace

std::string toUtf8(const std::wstring& text) {
    // The conversion call treats a length of 0 as an error, so empty text is answered here. The
    // first call below only measures; with an explicit length no terminator is counted and
    // embedded nulls survive.
    if (text.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr, nullptr);
    return result;
}

// Measures and then fills, as toUtf8 does. Without the strict flag, invalid bytes are replaced
// rather than making the call fail.
std::wstring fromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

// Relies on Wine's usual mapping of Z: to the Unix root: "/tmp/a" becomes "Z:\tmp\a". A relative
// path only has its slashes turned.
std::wstring linuxToWine(const std::string& linuxPath) {
    std::wstring path = fromUtf8(linuxPath);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return !path.empty() && path[0] == L'\\' ? L"Z:" + path : path;
}

std::string wineToLinux(const std::wstring& windowsPath) {
    // Wine's kernel32 maps any drive to its Unix folder; the result is
    // allocated on the process heap.
    using UnixNameFunction = char*(__cdecl*)(const wchar_t*);
    // Only Wine's kernel32 exports this function. Where it is absent, the code below can translate
    // Z: paths alone.
    const auto unixName = reinterpret_cast<UnixNameFunction>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (unixName) {
        if (char* name = unixName(windowsPath.c_str())) {
            std::string result(name);
            HeapFree(GetProcessHeap(), 0, name);
            return result;
        }
        // Wine knows the function but could not map the path; the Z: rule is not tried then.
        return {};
    }
    if (windowsPath.size() < 2 || (windowsPath[0] != L'Z' && windowsPath[0] != L'z') || windowsPath[1] != L':') return {};
    std::wstring rest = windowsPath.substr(2);
    std::replace(rest.begin(), rest.end(), L'\\', L'/');
    // "Z:\tmp\a" gives "/tmp/a", and a bare "Z:" gives "/".
    return toUtf8(rest.empty() ? L"/" : rest);
}

std::wstring repositoryRoot() {
    return withoutTrailingSeparators(linuxToWine(TINDRAL_SOURCE_UNIX));
}

std::optional<std::string> readFileBytes(const std::wstring& path) {
    // All three share modes are granted, so a file that another process holds open for writing can
    // be read as long as that process shares reading.
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    // ReadFile takes a 32-bit count; files above 2 GB minus one byte are refused, so the casts
    // below lose nothing.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7fffffff) return std::nullopt;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD done = 0;
    // An empty file skips the read and yields an empty string, which callers can tell from
    // nullopt. A short read counts as a failure.
    if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) ||
                           done != bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

bool writeFileBytes(const std::wstring& path, const std::string& bytes) {
    if (!makeFolders(parentOf(path))) return false;
    // Share mode 0 makes the open fail while another handle to the file is in use.
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD done = 0;
    // CREATE_ALWAYS has already emptied the file, so there is nothing to write for empty bytes.
    return bytes.empty() ||
           (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size());
}

bool pathExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Deletes depth first. A path that does not exist counts as removed.
bool removeRecursively(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    // A read-only attribute would make the delete fail.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(path.c_str()) != 0;
    WIN32_FIND_DATAW data{};
    UniqueFind find(FindFirstFileW((path + L"\\*").c_str(), &data));
    bool ok = true;
    if (find) {
        do {
            const std::wstring name = data.cFileName;
            // The recursive call stands before "&& ok", so the remaining entries are still removed
            // after one has failed.
            if (name != L"." && name != L"..") ok = removeRecursively(path + L"\\" + name) && ok;
        } while (FindNextFileW(find.get(), &data));
    }
    // The search handle keeps the folder open and has to be closed before the folder can be
    // removed.
    find.reset();
    return RemoveDirectoryW(path.c_str()) != 0 && ok;
}

TempFolder::TempFolder() {
    // Shared by all instances in the process, so that two folders of one run get different names.
    static std::atomic<unsigned> counter{0};
    wchar_t base[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH, base);
    if (length == 0 || length > MAX_PATH) {
        ADD_FAILURE() << "no Windows temporary folder";
        return;
    }
    const std::wstring root = withoutTrailingSeparators(base);
    makeFolders(root);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = root + L"\\tindral_test_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                       std::to_wstring(counter++) + L"_" + std::to_wstring(GetTickCount64() % 100000);
        // Creation fails on a name that exists, so success means the folder is new and empty. The
        // next attempt draws a new counter value. The tick part helps to avoid folders left by an
        // earlier process with the same id.
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
    }
    ADD_FAILURE() << "could not create a temporary folder under " << toUtf8(root);
}

TempFolder::~TempFolder() {
    // With a size of 0 the call returns the size needed, which is non-zero once the variable
    // exists, whatever its value; the folder is then kept for inspection.
    if (path_.empty() || GetEnvironmentVariableW(L"TINDRAL_KEEP_TEMP", nullptr, 0) != 0) return;
    removeRecursively(path_);
}

std::wstring TempFolder::file(const std::wstring& relative) const {
    return relative.empty() ? path_ : path_ + L"\\" + relative;
}

bool TempFolder::writeBytes(const std::wstring& relative, const std::string& bytes) const {
    // Without the check, an empty path_ would turn "a" into "\a", a file in the root of the
    // current drive.
    return !path_.empty() && writeFileBytes(file(relative), bytes);
}

std::optional<std::string> TempFolder::readBytes(const std::wstring& relative) const {
    return readFileBytes(file(relative));
}

bool TempFolder::exists(const std::wstring& relative) const {
    return pathExists(file(relative));
}

bool TempFolder::makeFolder(const std::wstring& relative) const {
    return !path_.empty() && makeFolders(file(relative));
}

// Names of files and folders directly inside, not deeper. A missing folder gives an empty list,
// the same as an empty one.
std::vector<std::wstring> TempFolder::list(const std::wstring& relative) const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    UniqueFind find(FindFirstFileW((file(relative) + L"\\*").c_str(), &data));
    if (!find) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find.get(), &data));
    // The order of the search depends on the file system; sorting by code unit gives tests a fixed
    // order, with "B" before "a".
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring PluginFolder::builtPluginPath() {
    return linuxToWine(TINDRAL_DLL_UNIX);
}

std::wstring PluginFolder::builtListerPath() {
    return linuxToWine(TINDRAL_LISTER_UNIX);
}

PluginFolder::PluginFolder() {
    if (path().empty()) return;
    // ADD_FAILURE does not leave the constructor, so the second copy is tried even when this one
    // fails.
    if (!CopyFileW(builtPluginPath().c_str(), pluginPath().c_str(), FALSE)) {
        ADD_FAILURE() << "could not copy the plug-in " << toUtf8(builtPluginPath()) << " (error " << GetLastError() << ")";
    }
    if (!CopyFileW(builtListerPath().c_str(), listerPath().c_str(), FALSE)) {
        ADD_FAILURE() << "could not copy the Lister plug-in " << toUtf8(builtListerPath()) << " (error " << GetLastError()
                      << ")";
    }
}

// The delegated constructor has finished the folder and the copies before the settings are
// written.
PluginFolder::PluginFolder(const std::string& settingsText) : PluginFolder() {
    if (!writeText(L"Tindral.ini", settingsText)) ADD_FAILURE() << "could not write Tindral.ini";
}
