# Cross-building for 64-bit Windows with Debian's MinGW-w64: `cmake -DCMAKE_TOOLCHAIN_FILE=<this>`.
# The -posix compilers, as the unsuffixed names are the -win32 thread model, which has no std::thread
# or std::mutex. Programs of the build run under Wine, in the build's own prefix (cmake/wine-run.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(smoothing_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${smoothing_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${smoothing_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${smoothing_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${smoothing_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and test discovery run every .exe through this; its argument is the build's Wine folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
