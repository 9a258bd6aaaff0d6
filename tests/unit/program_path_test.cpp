// The decisions on plain values behind the program icons: which paths have
// the shape of a local program, which drives are in the machine, and which
// folders and files on the way may be passed.
#include "wfx/frame/program_path.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds literal paths, drive types and file attributes to the decision functions, so no test needs
// a particular disk or network. hasLocalProgramShape judges the text of a path, isLocalDriveType
// the kind of drive, pathSteps lists the places on the way, and isLocalStep judges the attributes
// of one such place. What cannot be shown to be local is refused.
TEST(LocalProgramShape, OnlyProgramsOnADriveLetterThroughPlainFolders) {
    // Three characters of root and 246 of folder name make 249. "\ppppp.exe" adds 10 and gives
    // 259, the longest path that fits MAX_PATH with its terminating null; one more p gives 260 and
    // is refused.
    const std::wstring folder = L"C:\\" + std::wstring(246, L'f');
    // The path is judged as written, so forms that Windows would reinterpret are refused: it drops
    // trailing dots and spaces, and reads "C:tool.exe" relative to the current folder of that
    // drive. A device name counts up to the first dot with trailing spaces ignored, as in
    // "NUL.txt.exe" and "nul .exe"; superscript digits count as well, but "com10" is an ordinary
    // name. The path with an embedded null is joined from pieces because a plain literal would end
    // at the null.
    const struct {
        std::wstring path;
        bool local;
    } cases[] = {
        {L"C:\\Windows\\notepad.exe", true},
        {L"d:\\x.EXE", true},
        {L"C:\\Program Files (x86)\\Tool 2\\tool.v2.exe", true},
        {L"C:\\PROGRA~1\\Tool\\tool.exe", true},
        {L"C:\\Tools\\console.exe", true},  // names that only begin like a device
        {L"C:\\Tools\\com10.exe", true},
        {L"C:\\Tools\\comx.exe", true},
        {L"C:\\nul\\tool.exe", true},  // a device name matters only at the end
        {L"C:\\Tools\\\u00e4rger.exe", true},
        {folder + L"\\ppppp.exe", true},  // MAX_PATH - 1 characters
        {folder + L"\\pppppp.exe", false},
        // Not on a drive letter.
        {L"\\\\server\\share\\tool.exe", false},
        {L"\\\\?\\UNC\\server\\share\\tool.exe", false},
        {L"\\\\?\\C:\\tool.exe", false},
        {L"\\\\.\\C:\\tool.exe", false},
        {L"\\??\\C:\\tool.exe", false},
        {L"\\\\host@8080\\DavWWWRoot\\tool.exe", false},
        {L"\\tool.exe", false},
        {L"C:tool.exe", false},
        {L"tool.exe", false},
        {L"1:\\tool.exe", false},
        {L"CC:\\tool.exe", false},
        {L"C:\\", false},
        {L"", false},
        // Components the system would read otherwise than they stand.
        {L"C:/Tools/tool.exe", false},
        {L"C:\\Tools/tool.exe", false},
        {L"C:\\\\Tools\\tool.exe", false},
        {L"C:\\Tools\\\\tool.exe", false},
        {L"C:\\Tools\\..\\tool.exe", false},
        {L"C:\\.\\tool.exe", false},
        {L"C:\\Tools.\\tool.exe", false},
        {L"C:\\Tools \\tool.exe", false},
        {L"C:\\Tools\\tool.exe:stream", false},
        {L"C:\\Tools\\tool.exe:x.exe", false},
        {L"C:\\Tools\\t*.exe", false},
        {L"C:\\Tools\\t?.exe", false},
        {L"C:\\Tools\\\"t\".exe", false},
        {L"C:\\Tools\\<t>.exe", false},
        {L"C:\\Tools\\t|u.exe", false},
        {L"C:\\Tools\\t\tu.exe", false},
        {std::wstring(L"C:\\tool.exe") + L'\0' + L"\\\\server\\x.exe", false},
        // Devices, whatever the folder and the extension.
        {L"C:\\Tools\\nul.exe", false},
        {L"C:\\Tools\\NUL.txt.exe", false},
        {L"C:\\Tools\\nul .exe", false},
        {L"C:\\Tools\\Con.exe", false},
        {L"C:\\Tools\\prn.exe", false},
        {L"C:\\Tools\\aux.exe", false},
        {L"C:\\Tools\\CONIN$.exe", false},
        {L"C:\\Tools\\conout$.exe", false},
        {L"C:\\Tools\\COM1.exe", false},
        {L"C:\\Tools\\lpt9.exe", false},
        {L"C:\\Tools\\COM\u00b9.exe", false},
        // Other kinds of file.
        {L"C:\\Tools\\tool.lnk", false},
        {L"C:\\Tools\\tool.exe.lnk", false},
        {L"C:\\Tools\\tool.url", false},
        {L"C:\\Tools\\tool.ico", false},
        {L"C:\\Tools\\tool.dll", false},
        {L"C:\\Tools\\tool.exe ", false},
        {L"C:\\Tools\\tool.exe.", false},
        {L"C:\\Tools\\.exe", false},
        {L"C:\\Tools\\tool", false},
        {L"C:\\Tools\\", false},
    };
    for (const auto& c : cases) EXPECT_EQ(hasLocalProgramShape(c.path), c.local) << toUtf8(c.path);
}

TEST(LocalProgramShape, DrivesInTheMachineOnly) {
    // The values are those reported by GetDriveType. An unknown type or a missing root is refused
    // just like a network drive.
    const std::pair<UINT, bool> cases[] = {
        {DRIVE_FIXED, true},   {DRIVE_REMOVABLE, true},    {DRIVE_CDROM, true},   {DRIVE_RAMDISK, true},
        {DRIVE_REMOTE, false}, {DRIVE_NO_ROOT_DIR, false}, {DRIVE_UNKNOWN, false},
    };
    for (const auto& [type, local] : cases) EXPECT_EQ(isLocalDriveType(type), local) << type;
}

TEST(LocalProgramShape, EveryFolderOnTheWayIsAStep) {
    // Each step is a full path from the drive on, outermost first, so it can be looked up by
    // itself. The root "C:\" is not listed, a space does not split a name, and the program itself
    // is the last step.
    const std::vector<std::wstring> steps = {L"C:\\A", L"C:\\A\\B c", L"C:\\A\\B c\\x.exe"};
    EXPECT_EQ(pathSteps(L"C:\\A\\B c\\x.exe"), steps);
    // Directly under the root there is no folder to pass, which leaves the file as the one step.
    EXPECT_EQ(pathSteps(L"C:\\x.exe"), std::vector<std::wstring>{L"C:\\x.exe"});
}

TEST(LocalProgramShape, StepsArePlainLocalFoldersAndAPlainFileAtTheEnd) {
    const DWORD folder = FILE_ATTRIBUTE_DIRECTORY;
    const DWORD file = FILE_ATTRIBUTE_ARCHIVE;
    const struct {
        const char* what;
        DWORD attributes;
        // `last` marks the end of the path, where a file is required; before it a folder is
        // required. The same attributes can thus pass in one position and fail in the other.
        bool last, passed;
    } cases[] = {
        {"a folder on the way", folder, false, true},
        {"a read-only system folder on the way", folder | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM, false, true},
        {"the file at the end", file, true, true},
        {"a file without other attributes", FILE_ATTRIBUTE_NORMAL, true, true},
        {"a hidden compressed file", file | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_COMPRESSED, true, true},
        {"nothing there", INVALID_FILE_ATTRIBUTES, true, false},
        {"nothing there on the way", INVALID_FILE_ATTRIBUTES, false, false},
        {"a file on the way", file, false, false},
        {"a folder at the end", folder, true, false},
        {"a junction on the way", folder | FILE_ATTRIBUTE_REPARSE_POINT, false, false},
        {"a link at the end", file | FILE_ATTRIBUTE_REPARSE_POINT, true, false},
        {"an offline file", file | FILE_ATTRIBUTE_OFFLINE, true, false},
        {"a placeholder fetched when opened", file | fileAttributeRecallOnOpen, true, false},
        {"a placeholder fetched when read", file | fileAttributeRecallOnDataAccess, true, false},
        {"a folder fetched when read", folder | fileAttributeRecallOnDataAccess, false, false},
    };
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must not pass
    // for a folder. Reparse points may lead to another place, a network share among them, and
    // offline or recall attributes mean that access may fetch the data from elsewhere. Read-only,
    // hidden, system and compressed do not matter.
    for (const auto& c : cases) EXPECT_EQ(isLocalStep(c.attributes, c.last), c.passed) << c.what;
}

}  // namespace
