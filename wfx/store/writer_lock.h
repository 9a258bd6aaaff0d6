// The writer lock of a store folder. Several host processes may load the
// plug-in from one folder (two instances of the file manager, or two machines
// on one network share); only the one holding this lock writes the store's
// files, the others show what is on disk.
//
// The lock is a file in the folder, "Tindral_writer.lock", opened with no
// sharing and deleted when it is closed. A lock file rather than a named
// mutex: the file system enforces the sharing across processes and across
// machines on a share alike, every spelling of the folder's path (letter
// case, separators, a mapped drive or its UNC name) reaches the same file
// without normalising anything, and the system closes the handle when the
// process ends in any way, so a crashed or killed instance leaves no lock
// behind.
#pragma once
#include "shared/win_handles.h"

#include <string>

constexpr wchar_t writerLockFileName[] = L"Tindral_writer.lock";

class WriterLock {
public:
    // Not held.
    WriterLock() = default;

    // Tries to take the lock of the folder (a path ending in a separator).
    // The result is not held when another process, or another WriterLock of
    // this process, holds it, and when the lock file cannot be created (a
    // missing or read-only folder): nobody then writes through this lock.
    static WriterLock tryTake(const std::wstring& folder);

    bool held() const { return static_cast<bool>(file_); }
    // Gives the lock up; a later tryTake in any process may then succeed.
    void release() { file_.reset(); }

private:
    explicit WriterLock(UniqueFile file) : file_(std::move(file)) {}
    UniqueFile file_;
};
