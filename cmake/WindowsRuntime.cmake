# SPDX-License-Identifier: GPL-3.0-or-later
# The DLLs of GCC's runtimes that the program and Qt's DLLs share: the C++ library, the GCC
# support library and the threads library, as the cross compiler finds them.
set(MERCAT_RUNTIME_DLLS "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} knows no ${dll}")
    endif()
    file(REAL_PATH ${path} path)
    list(APPEND MERCAT_RUNTIME_DLLS ${path})
endforeach()
