# Cross build for 32-bit Windows, 7 and later, with Debian's mingw-w64, tests
# run by 32-bit Wine (wine32, in a prefix made with WINEARCH=win32):
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# A DOS host under NTVDM runs only on 32-bit Windows, and those run no
# 64-bit program.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLET i686-w64-mingw32)
# 32-bit Wine: `wine`, never wine64.
set(WINE_NAMES wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
