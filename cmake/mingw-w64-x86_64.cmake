# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds for 64-bit Windows with Debian's mingw-w64, in its posix threading variant: GCC 12's
# win32 variant has no std::thread or std::future, which the tests use.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

# The Qt built for Windows, once it is there; passed on to CMake's trial builds too.
set(MERCAT_WINDOWS_QT "" CACHE PATH "Prefix of the Qt built for Windows")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MERCAT_WINDOWS_QT)

# Libraries, headers and packages come from the mingw-w64 tree and that Qt, programs from the
# host (Qt's moc, rcc and uic are the host's, at the same version).
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET} ${MERCAT_WINDOWS_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
