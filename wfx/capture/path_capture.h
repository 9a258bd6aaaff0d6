// Copied files as path lines: the file list on the clipboard (CF_HDROP) is
// walked once, each path filtered by extension and folder and converted into
// the chosen notation, and the lines joined into one text. What is kept of
// it is decided by the capture chain (wfx/capture/capture_chain.h), as for a
// copied text.
#pragma once
#include "shared/settings_table.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The notation of converted paths; the value is stored as the entry's
// resolvedFormat.
enum class PathFormat : uint32_t { Local = 0, ForwardSlash = 1, Unc = 2, FileUri = 3, Wsl = 4 };

// ---- Pure rules -------------------------------------------------------------

// The format a [path_resolve] Format value names: its first 15 characters,
// cut at ';', trimmed, lower-cased and compared with "local",
// "forwardslash", "unc", "fileuri" and "wsl". Any other word gives Local.
PathFormat pathFormatOfValue(const std::wstring& value);

// A filter list from a setting value: the first `limit` characters, trimmed
// of blanks and tabs, split at ';', empty items dropped, items lower-cased
// (not trimmed again). An empty value gives an empty list.
std::vector<std::wstring> allowListOfValue(const std::wstring& value, size_t limit);

// Whether a path passes the filters: with extensions given, the part from the
// path's last '.' (lower-cased, dot included) must equal one of them; with
// folders given, the lower-cased path must begin with one of them completed
// by a trailing '\'. Empty lists let everything through.
bool pathAllowedBy(std::wstring_view path, const std::vector<std::wstring>& extensions,
                   const std::vector<std::wstring>& folders);

// The conversions that need no system call. Unc is left to convertPath;
// here it gives the path unchanged.
std::wstring convertPathText(const std::wstring& path, PathFormat format);

// Whether a CF_HDROP block of `size` bytes holds a whole file list: a
// DROPFILES header whose list starts inside the block and ends, with its
// empty name, before the block does (wide or ANSI names as the header says).
// False for a null block or any list that runs off its end.
bool dropListFitsBlock(const void* block, size_t size);

// Walks the names of a CF_HDROP block once, front to back, handing each to
// `take` (wide names as they stand, single-byte names converted from the
// ANSI code page; the view lasts for the call only); an empty name ends the
// list. Stopped when `take` returned
// false; Broken when the list runs off the block or a name cannot be
// converted, after handing over the names before the fault.
enum class DropWalk { Whole, Stopped, Broken };
DropWalk walkDropList(const void* block, size_t size, const std::function<bool(std::wstring_view name)>& take);

// The filters and notation a file-list capture applies.
struct PathRules {
    PathFormat format = PathFormat::Local;
    std::vector<std::wstring> extensions;
    std::vector<std::wstring> folders;
};
// [path_resolve] Format, AllowExtensions (511 characters at most) and
// AllowFolders (1023 at most) of the settings.
PathRules pathRulesOf(const TindralSettings& options);

// Puts the allowed paths of a CF_HDROP block into `text`, converted and
// joined by CR LF (no line break after the last), read in one walk. TooLong
// as soon as the text passes `limit` code units: the rest of the list is not
// read. Broken for a block that is not a whole list. `text` is empty unless
// Taken, and empty too when every path was filtered out.
enum class PathLinesStatus { Taken, TooLong, Broken };
PathLinesStatus pathLinesOfDropList(const void* block, size_t size, const PathRules& rules, size_t limit,
                                    std::wstring& text);

// The longest path text a capture keeps: [history] max_chars when above 0,
// and never more than an entry file can hold.
size_t pathTextLimit(int maxChars);

// ---- System calls --------------------------------------------------------------

// The universal (network) name of a path as WNetGetUniversalNameW gives it
// into a 512-byte buffer; nothing when Windows knows none or it does not fit.
std::optional<std::wstring> systemUniversalName(const std::wstring& path);

// The lookup convertPath uses for Unc (see wfx/core/seam.h).
struct PathCalls {
    std::optional<std::wstring> (*universalName)(const std::wstring& path);
};
PathCalls& pathCalls();

// One path in the notation `format`; Unc falls back to the path unchanged
// when no universal name is known.
std::wstring convertPath(const std::wstring& path, PathFormat format);

// Copied files as the capture finds them: the path lines, the notation they
// were written in, and the program they came from.
struct FoundPaths {
    const std::wstring& text;  // in the capture's kept buffer, until releaseLargePathBuffer()
    PathFormat format = PathFormat::Local;
    std::wstring source;
    std::wstring sourcePath;
};

// Reads the clipboard's file list into path lines. Nothing when the clipboard
// cannot be opened, holds no file list or a broken one, when privacy marks
// keep it out (and [Settings] RespectClipboardExclude is on), when the lines
// would pass pathTextLimit, or when every path is filtered out.
std::optional<FoundPaths> findClipboardFileList(const TindralSettings& options);

// Lets go of the kept buffer when the last list made it very large. The
// buffer is kept because fresh memory costs a page fault per page at first
// touch, and a long list makes megabytes of text.
void releaseLargePathBuffer();
