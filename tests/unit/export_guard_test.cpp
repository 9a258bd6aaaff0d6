// The guard every export is built from: nothing thrown inside may reach the
// file manager, and each export answers with its interface's failure.
#include "shared/export_guard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

TEST(ExportGuard, ThrownFailuresBecomeTheInterfaceResult) {
    EXPECT_EQ(guarded(4, []() -> int { throw std::bad_alloc(); }), 4);
    EXPECT_EQ(guarded(4, []() -> int { throw 17; }), 4) << "not only standard exceptions";
    EXPECT_EQ(guarded(4, [] { return 0; }), 0);

    SetLastError(0);
    HANDLE failed = guardedWithError(INVALID_HANDLE_VALUE, ERROR_NOT_ENOUGH_MEMORY,
                                     []() -> HANDLE { throw std::runtime_error("listing broke"); });
    EXPECT_EQ(failed, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));

    SetLastError(ERROR_NO_MORE_FILES);
    HANDLE ok = guardedWithError(INVALID_HANDLE_VALUE, ERROR_NOT_ENOUGH_MEMORY, [] {
        SetLastError(ERROR_NO_MORE_FILES);  // an empty listing reports its own reason
        return INVALID_HANDLE_VALUE;
    });
    EXPECT_EQ(ok, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES)) << "a body that returns keeps its own error";

    bool ran = false;
    guardedVoid([&] {
        ran = true;
        throw std::bad_alloc();
    });
    EXPECT_TRUE(ran);
}

}  // namespace
