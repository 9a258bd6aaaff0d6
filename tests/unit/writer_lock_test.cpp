// The writer lock of a store folder. Two locks in one process meet the same
// sharing rules as two processes would: the second open of the lock file
// fails while the first handle lives.
#include "support/temp_folder.h"
#include "wfx/store/writer_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

class WriterLockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
    std::wstring folder() const { return dir.path() + L"\\"; }
    TempFolder dir;
};

TEST_F(WriterLockTest, OneHolderPerFolderUntilItLetsGo) {
    WriterLock first = WriterLock::tryTake(folder());
    ASSERT_TRUE(first.held());
    EXPECT_FALSE(WriterLock::tryTake(folder()).held());
    EXPECT_FALSE(WriterLock::tryTake(folder()).held()) << "a refused attempt changes nothing";

    TempFolder elsewhere;
    EXPECT_TRUE(WriterLock::tryTake(elsewhere.path() + L"\\").held()) << "another folder has a lock of its own";

    first.release();
    EXPECT_FALSE(first.held());
    WriterLock second = WriterLock::tryTake(folder());
    EXPECT_TRUE(second.held());
}

TEST_F(WriterLockTest, AMovedLockStaysHeldOnce) {
    WriterLock first = WriterLock::tryTake(folder());
    WriterLock moved = std::move(first);
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(WriterLock::tryTake(folder()).held());
    moved = WriterLock();  // replacing the holder releases the lock
    EXPECT_TRUE(WriterLock::tryTake(folder()).held());
}

TEST_F(WriterLockTest, EverySpellingOfTheFolderMeetsTheSameLock) {
    WriterLock held = WriterLock::tryTake(folder());
    ASSERT_TRUE(held.held());
    std::wstring upper = folder();
    std::transform(upper.begin(), upper.end(), upper.begin(), [](wchar_t c) { return std::towupper(c); });
    std::wstring forward = folder();
    std::replace(forward.begin(), forward.end(), L'\\', L'/');
    const std::wstring spellings[] = {upper, forward, folder() + L".\\", dir.path() + L"\\\\"};
    for (const std::wstring& spelling : spellings) {
        EXPECT_FALSE(WriterLock::tryTake(spelling).held()) << toUtf8(spelling);
    }
}

TEST_F(WriterLockTest, TheLockFileLivesOnlyWhileHeld) {
    {
        WriterLock held = WriterLock::tryTake(folder());
        ASSERT_TRUE(held.held());
        EXPECT_TRUE(dir.exists(writerLockFileName));
    }
    EXPECT_FALSE(dir.exists(writerLockFileName));
    EXPECT_TRUE(dir.list().empty());
}

TEST_F(WriterLockTest, AStaleLockFileDoesNotBlock) {
    // A file of that name left behind (copied over from another machine, or
    // a file system without delete-on-close) is no lock: only an open
    // handle is.
    ASSERT_TRUE(dir.writeText(writerLockFileName, std::string("left behind")));
    EXPECT_TRUE(WriterLock::tryTake(folder()).held());
}

TEST_F(WriterLockTest, AFolderThatCannotHoldTheFileGivesNoLock) {
    EXPECT_FALSE(WriterLock::tryTake(folder() + L"missing\\").held());
}

}  // namespace
