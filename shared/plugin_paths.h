// Paths both plug-ins agree on: their file names, the folder of a module
// file, and the range file the file-system plug-in leaves in the temporary
// folder for the viewer.
#pragma once
#include <cstdint>
#include <string>

// The file names the file manager gives the plug-ins of this architecture.
#ifdef _WIN64
inline constexpr wchar_t fileSystemPluginFileName[] = L"Tindral.wfx64";
inline constexpr wchar_t listerPluginFileName[] = L"TindralLister.wlx64";
#else
inline constexpr wchar_t fileSystemPluginFileName[] = L"Tindral.wfx";
inline constexpr wchar_t listerPluginFileName[] = L"TindralLister.wlx";
#endif

// The folder part of a module file name: cut after the last '\' or '/';
// a name without either separator is kept whole.
std::wstring folderOfModulePath(const std::wstring& moduleFileName);

// The user's temporary folder with its trailing separator (GetTempPathW);
// empty when Windows cannot tell.
std::wstring temporaryFolder();

// The temporary folder followed by "Tindral_range_<id>.txt"; empty when the
// temporary folder is unknown.
std::wstring rangeFilePath(uint32_t id);
