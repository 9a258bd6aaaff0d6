// Which source paths the shell may be asked about for a program's icon. The
// shell opens what it is given: a path on a server makes it connect there
// and send the user's credentials while the panel waits, and the paths come
// from index files anyone can edit. Only a program file on a local drive,
// reached through ordinary folders, is let through. These are the decisions
// on plain values; the icons take the drive type and the attributes from
// the system (wfx/frame/icons.h).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Attributes of files whose content is fetched from elsewhere when they are
// opened (files kept in the cloud); the toolchain's headers lack them.
constexpr DWORD fileAttributeRecallOnOpen = 0x00040000;
constexpr DWORD fileAttributeRecallOnDataAccess = 0x00400000;

// Whether the path has the shape of a program on a drive letter, judged from
// the text alone: "X:\" and then components separated by single `\`, none
// empty, "." or "..", none ending in a dot or a blank, none holding `/`, `:`,
// `*`, `?`, `"`, `<`, `>`, `|` or a control character; the last one ends in
// ".exe" (any case) and is not a device name such as "NUL" or "COM1"; at
// most MAX_PATH - 1 characters in all. Network, device and relative paths
// (`\\server\…`, `\\?\…`, `\\.\…`, `\??\…`, "C:x.exe", "\x.exe") fail.
bool hasLocalProgramShape(const std::wstring& path);

// Whether a drive of this type (GetDriveTypeW) is in the machine itself:
// fixed, removable, optical or a RAM disk; not a network drive, nor a
// letter that names no drive.
bool isLocalDriveType(UINT driveType);

// The steps from the drive down to the file of a path of that shape, each a
// path of its own: "C:\A\B\x.exe" gives "C:\A", "C:\A\B", "C:\A\B\x.exe".
std::vector<std::wstring> pathSteps(const std::wstring& path);

// Whether a step with these attributes (GetFileAttributesW) may be passed:
// it exists, is neither a link or junction (which may lead to a server) nor
// a cloud file fetched when opened, and is a folder on the way or a file
// at the end.
bool isLocalStep(DWORD attributes, bool last);
