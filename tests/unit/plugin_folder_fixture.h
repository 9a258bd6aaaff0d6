// A fixture for unit tests of plug-in code that reads files beside the
// plug-in: every such file is pointed at a fresh folder of the test's own.
#pragma once
#include "shared/language.h"
#include "wfx/frame/module.h"
#include "wfx/frame/plugin_settings.h"

#include <windows.h>
#include <gtest/gtest.h>
#include <string>

class PluginFolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"tindral_unit_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                  std::to_wstring(GetTickCount64()) + L"_" + std::to_wstring(counter()++) + L"\\";
        CreateDirectoryW(folder_.c_str(), nullptr);
        setPluginFolderForTesting(folder_);
        resetSettingsCache();
        languageTable() = LanguageTable{};
    }
    void TearDown() override {
        removeTree(folder_);
        languageTable() = LanguageTable{};
        resetSettingsCache();
    }
    // Writes "Tindral.ini" (UTF-8) and makes the cached getters see it at once.
    void writeSettings(const std::wstring& text) {
        writeFile(L"Tindral.ini", text);
        resetSettingsCache();
    }
    void writeFile(const std::wstring& name, const std::wstring& text) {
        int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
        HANDLE h = CreateFileW((folder_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
    }
    const std::wstring& folder() const { return folder_; }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    static void removeTree(const std::wstring& dir) {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((dir + L"*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") continue;
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(dir + name + L"\\");
                else
                    DeleteFileW((dir + name).c_str());
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        RemoveDirectoryW(dir.c_str());
    }
    std::wstring folder_;
};
