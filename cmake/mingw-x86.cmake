# Cross toolchain: 32-bit Windows. Built and checked statically only: these
# machines cannot run 32-bit Windows programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TINDRAL_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TINDRAL_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TINDRAL_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TINDRAL_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TINDRAL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
