// The icons the host's panel shows: rows and fixed folders get the icon files
// of the "icons" folder beside the plug-in, an entry the icon of the program
// it was copied from (when that is a file on a local drive), pinned entries
// and screenshots filed together the "linked" icon, and everything else the
// fallback icon. Every icon handed
// out is kept for the life of the process and never destroyed, so the host
// must not destroy it either (it is given with FS_ICON_EXTRACTED); the caches
// only ever hold icons that are alive.
#pragma once
#include "wfx/store/entry_store.h"

#include <windows.h>
#include <string>

constexpr int fsIconUseDefault = 0;
constexpr int fsIconExtracted = 1;

// The calls that make icons, and those that look at a program's file
// before the shell is asked for its icon (see wfx/core/seam.h).
struct IconCalls {
    // A 16 x 16 icon loaded from an icon file; null when it cannot be loaded.
    HICON (*iconFromFile)(const wchar_t* path);
    // The shell's small icon of a file; null when the shell gives none.
    HICON (*programIcon)(const wchar_t* path);
    // GetDriveTypeW of a drive's root ("C:\\").
    UINT (*driveType)(const wchar_t* root);
    // GetFileAttributesW of a file or folder; INVALID_FILE_ATTRIBUTES when
    // there is none.
    DWORD (*fileAttributes)(const wchar_t* path);
};
IconCalls& iconCalls();

// What an object of the drive shows, decided from its name and the store.
struct IconPlan {
    const wchar_t* iconFile = nullptr;  // a row or fixed folder: this icon file and nothing else
    bool linked = false;                // try the "linked" icon first
    std::wstring sourcePath;            // then the icon of this program
};

// The row or fixed folder the last component of the name is (in any language
// of the language file, whatever folder it is in), else the entry it names.
IconPlan iconPlanFor(EntryStore& s, const std::wstring& remoteName);

// The icon of the plan; null means the host's own default icon.
HICON iconFor(const IconPlan& plan);

// The icon file "<plug-in folder>icons\<name>.ico", loaded once: every later
// call gives the same icon, or null again when the first load failed, even
// if the file has changed since.
HICON loadIconFile(const std::wstring& name);

// How many distinct program paths the source icon cache holds. One machine
// has a few dozen programs one copies from, but an edited index may name
// thousands, and every icon is a window-system object (and two bitmaps)
// counted against quotas of about 10,000 per process that the host shares.
// Icons handed to the host are never destroyed, so the cache is not
// trimmed: once it is full, a program not yet in it shows the fallback
// icon. 256 icons take at most about 3% of those quotas.
constexpr size_t maxSourceIconPaths = 256;

// The shell's icon of the program at this full path. Only an existing
// program file on a local drive is asked about (see program_path.h); any
// other path, and any new path once the cache is full, gives null at once,
// with no call to the shell. A path that was looked at is remembered with
// its result, a failure too, and not looked at again.
HICON sourceIcon(const std::wstring& path);

// Chosen at the first call and kept: the icon file that [Settings]
// FallbackSourceIcon names (its first 259 characters, cut at ';' and
// trimmed; a relative path is taken from the current folder), else the
// "alien_fallback" icon file; null when neither loads.
HICON fallbackIcon();

// Empties the three caches, for tests only: the icons in them are dropped,
// not destroyed, as a caller may still hold them.
void forgetIconsForTesting();
