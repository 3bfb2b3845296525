# Cross-building a tool for Windows x86-64 on Linux with mingw-w64 against the
# exchange library of this folder:
#   cmake -S TOOL -B BUILD --toolchain <this folder>/lib/cmake/jww_exchange/jww-exchange-mingw-w64.cmake
# Libraries, headers and packages are looked for only in the package and in
# mingw-w64's own folder, so that nothing of the build machine slips in; the
# tool's tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The package's own folder is a root too: find_package(jww_exchange) finds
# it with the search confined to the roots.
get_filename_component(JWW_EXCHANGE_ROOT "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${JWW_EXCHANGE_ROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The 64-bit loader needs no 32-bit support from the kernel.
find_program(JWW_EXCHANGE_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(JWW_EXCHANGE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${JWW_EXCHANGE_WINE}")
endif()
