#include "wfx/store/writer_lock.h"

WriterLock WriterLock::tryTake(const std::wstring& folder) {
    const std::wstring path = folder + writerLockFileName;
    // No sharing at all: any second open, from this process or another, fails
    // with a sharing violation while this handle lives.
    return WriterLock(UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                                             FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr)));
}
