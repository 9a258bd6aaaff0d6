# Cross toolchain: 32-bit Windows, posix thread model. Its programs run under
# emulated 32-bit Wine (scripts/wine32-run).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TINDRAL_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TINDRAL_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TINDRAL_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TINDRAL_TRIPLE}-windres)
# SSE2 floating point: every processor the 32-bit file manager runs on today
# has it, and x87 code is many times slower under the emulator.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_FIND_ROOT_PATH /usr/${TINDRAL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine32-run)
