// Copied files as history entries: the file list on the clipboard (CF_HDROP)
// is filtered by extension and folder, each path is converted into the chosen
// notation, and the lines go through the same decision chain as a copied text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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
bool pathAllowedBy(const std::wstring& path, const std::vector<std::wstring>& extensions,
                   const std::vector<std::wstring>& folders);

// The conversions that need no system call. Unc is left to convertPath;
// here it gives the path unchanged.
std::wstring convertPathText(const std::wstring& path, PathFormat format);

// The converted paths joined by CR LF, without a line break after the last.
std::wstring joinPathLines(const std::vector<std::wstring>& lines);

// Whether a CF_HDROP block of `size` bytes can be handed to DragQueryFileW:
// it holds a DROPFILES header whose list starts inside the block and ends,
// with its empty name, before the block does (wide or ANSI names as the
// header says). False for a null block or any list that runs off its end.
bool dropListFitsBlock(const void* block, size_t size);

// ---- Settings and system calls -----------------------------------------------

// [path_resolve] Format as a PathFormat (Local by default).
PathFormat pathFormat();
// [path_resolve] AllowExtensions (511 characters at most) and AllowFolders
// (1023 at most) as lists.
std::vector<std::wstring> allowedExtensions();
std::vector<std::wstring> allowedFolders();
// The path passes the current filters.
bool pathAllowed(const std::wstring& path);

// The universal (network) name of a path as WNetGetUniversalNameW gives it
// into a 512-byte buffer; nothing when Windows knows none or it does not fit.
// Tests install another lookup; a null lookup restores the system's.
using UniversalNameLookup = std::optional<std::wstring> (*)(const std::wstring& path);
std::optional<std::wstring> systemUniversalName(const std::wstring& path);
void setUniversalNameLookupForTesting(UniversalNameLookup lookup);

// One path in the notation `format`; Unc falls back to the path unchanged
// when no universal name is known.
std::wstring convertPath(const std::wstring& path, PathFormat format);

// Reads the clipboard's file list and adds the converted, allowed paths as
// one history entry marked as a path entry with the current format. Does
// nothing when the clipboard cannot be opened, holds no usable file list, or
// every path is filtered out.
void captureFileList();
