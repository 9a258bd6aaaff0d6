// Which program a clipboard change came from, and the list of programs whose
// pictures are not kept.
#pragma once
#include <windows.h>
#include <string>

// The calls by which the captures learn the clipboard's owner, and the wait
// between two questions (see wfx/core/seam.h).
struct SourceCalls {
    std::wstring (*ownerName)();
    std::wstring (*ownerPath)();
    void(WINAPI* wait)(DWORD milliseconds);
};
SourceCalls& sourceCalls();

// Full path of the executable of the process that owns the clipboard.
// Returns the empty string when there is no owner window, its process cannot
// be opened, or its path does not fit 260 characters. Asks the system anew on
// every call.
std::wstring clipboardOwnerPath();

// The part of clipboardOwnerPath() after its last '\' or '/'; empty on the
// same failures.
std::wstring clipboardOwnerName();

// The part of a path after its last '\' or '/'; the whole text when it holds
// neither separator.
std::wstring fileNameOfPath(const std::wstring& path);

// Whether `source` equals (ignoring case) an item of a comma-separated list.
// Items are trimmed of blanks and tabs, empty items are skipped, and an item
// holding a folder is compared by its file name only. An empty source is
// never listed.
bool sourceListed(const std::wstring& list, const std::wstring& source);

// Whether pictures from this program are left alone: sourceListed over the
// first 1023 characters of [image_capture] Exclude.
bool imageSourceExcluded(const std::wstring& source);
