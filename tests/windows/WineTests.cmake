# SPDX-License-Identifier: GPL-3.0-or-later
# The tests of the Windows build run under wine: every test program through wine-run.sh, in new
# wine prefixes made for each test run. Qt's variables reach a Windows program under wine only
# as WINEQT_..., and Qt's offscreen platform on Windows reads its fonts from a folder.
include(${PROJECT_SOURCE_DIR}/cmake/WindowsRuntime.cmake)
set(wine_dir ${CMAKE_CURRENT_BINARY_DIR}/wine)
# The test programs find Qt's DLLs and GCC's runtimes where they were built, not beside them.
set(wine_dll_dirs ${MERCAT_WINDOWS_QT}/bin)
foreach(dll IN LISTS MERCAT_RUNTIME_DLLS)
    get_filename_component(dll_dir ${dll} DIRECTORY)
    list(APPEND wine_dll_dirs ${dll_dir})
endforeach()
list(REMOVE_DUPLICATES wine_dll_dirs)
list(JOIN wine_dll_dirs ":" wine_dll_path)
set(wine_run sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh --dlls ${wine_dll_path})
# Tests without a display share one prefix; those on an X server share another, one at a time.
set(wine_prefix ${wine_dir}/offscreen)
set(wine_x11_prefix ${wine_dir}/x11)
set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_run} ${wine_prefix})

find_path(wine_font_dir LiberationSans-Regular.ttf
    PATHS /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# A Russian Windows, as our users have: wine takes the user's locale (ru-RU, its date and time
# formats) and the ANSI code page (1251) from the Unix locale, here the Russian one the tests
# build. In UTF-8, since wine names files and windows in the encoding of that locale: without a
# UTF-8 one (LANG unset, as in containers and CI) Cyrillic names would turn into "?".
set(wine_locale LC_ALL=ru_RU.UTF-8 LOCPATH=${mercat_locale_dir})
# Without a console Qt on Windows logs to the debugger; the tests' output belongs to CTest.
set(wine_qt_environment ${wine_locale} WINEQT_QPA_FONTDIR=Z:${wine_font_dir}
    WINEQT_FORCE_STDERR_LOGGING=1)

# One more, on an X server, with Windows' black high-contrast colours.
set(wine_contrast_prefix ${wine_dir}/high-contrast)

add_test(NAME WinePrefixes
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wine-prefixes.sh ${wine_prefix} ${wine_x11_prefix}
            ${wine_contrast_prefix})
add_test(NAME WinePrefixesRemoved
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wine-prefixes.sh --remove ${wine_dir}
            ${wine_prefix} ${wine_x11_prefix} ${wine_contrast_prefix})
set_tests_properties(WinePrefixes PROPERTIES FIXTURES_SETUP wine TIMEOUT 600
    ENVIRONMENT "${wine_locale}" FIXTURES_REQUIRED RussianLocale)
set_tests_properties(WinePrefixesRemoved PROPERTIES FIXTURES_CLEANUP wine)

# The real program on the X server of a test script, which finds its window by process id.
set(mercat_program ${CMAKE_CURRENT_BINARY_DIR}/Mercat-under-wine.sh)
list(JOIN wine_run " " wine_run_command)
file(GENERATE OUTPUT ${mercat_program}
    CONTENT "#!/bin/sh\nexec ${wine_run_command} --display ${wine_x11_prefix} $<TARGET_FILE:Mercat> \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Test programs for a real X server: on Windows, under wine on a virtual X server of their own.
set(mercat_on_xvfb ${wine_run} --xvfb ${wine_x11_prefix})

# The grid's header, current cell and focus frame under Windows' black high-contrast colours,
# which Qt's windows platform takes for the palette the program starts with.
add_test(NAME WineHighContrastColours
    COMMAND ${wine_run} ${wine_contrast_prefix} reg import Z:${CMAKE_CURRENT_LIST_DIR}/high-contrast.reg)
set_tests_properties(WineHighContrastColours PROPERTIES FIXTURES_SETUP wine_high_contrast)
add_test(NAME GridPaintingTest.highContrast
    COMMAND ${wine_run} --xvfb ${wine_contrast_prefix} $<TARGET_FILE:GridPaintingTest>
            textReadsOnEveryTheme:default "focusFrame:default, name column"
            "focusFrame:default, flag column")
set_tests_properties(GridPaintingTest.highContrast PROPERTIES FIXTURES_REQUIRED wine_high_contrast
    ENVIRONMENT WINEQT_QPA_PLATFORM=windows)

# Every test under wine takes the prefixes' set-up, in whichever folder it is defined, but those
# that make prefixes of their own (wine-prefixes.sh, named by the property MERCAT_OWN_PREFIX),
# which start at once: each folder's mercat_test_environment() calls this, and the check below
# finds a folder that does not.
function(mercat_wine_tests)
    set_property(GLOBAL APPEND PROPERTY mercat_wine_test_dirs ${CMAKE_CURRENT_SOURCE_DIR})
    get_property(tests DIRECTORY PROPERTY TESTS)
    list(REMOVE_ITEM tests WinePrefixes WinePrefixesRemoved RussianLocale)
    foreach(test IN LISTS tests)
        get_test_property(${test} ENVIRONMENT environment)
        if(NOT environment)
            set(environment "")
        endif()
        list(TRANSFORM environment REPLACE "^QT_" "WINEQT_")
        list(APPEND environment ${wine_qt_environment})
        set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}")
        get_test_property(${test} MERCAT_OWN_PREFIX own_prefix)
        if(NOT own_prefix)
            set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED wine)
        endif()
        # A program that hangs under wine ends the test, not the test run.
        get_test_property(${test} TIMEOUT timeout)
        if(NOT timeout)
            set_tests_properties(${test} PROPERTIES TIMEOUT 300)
        endif()
    endforeach()
    # The tests on an X server share one prefix, whose wine server keeps the real Windows
    # clipboard and is ended by each: one at a time.
    if(CMAKE_CURRENT_SOURCE_DIR STREQUAL "${PROJECT_SOURCE_DIR}/tests/xvfb" AND tests)
        set_tests_properties(${tests} PROPERTIES RESOURCE_LOCK wine_x11)
    endif()
    # The clipboard test on Qt's windows platform, to reach the Win32 clipboard.
    if(TEST ClipboardCopyTest)
        set_target_properties(ClipboardCopyTest PROPERTIES
            CROSSCOMPILING_EMULATOR "${wine_run};--xvfb;${wine_x11_prefix}")
        set_tests_properties(ClipboardCopyTest PROPERTIES
            ENVIRONMENT "WINEQT_QPA_PLATFORM=windows;${wine_qt_environment}"
            RESOURCE_LOCK wine_x11 COST 30)
    endif()
endfunction()

function(mercat_wine_tests_checked)
    get_property(done GLOBAL PROPERTY mercat_wine_test_dirs)
    set(pending ${PROJECT_SOURCE_DIR})
    while(pending)
        list(POP_FRONT pending dir)
        get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
        if(tests AND NOT dir IN_LIST done)
            message(FATAL_ERROR "The tests of ${dir} do not call mercat_test_environment() at its end")
        endif()
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND pending ${subdirs})
    endwhile()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL mercat_wine_tests_checked)

# What Explorer reads from Mercat.exe, read back through Win32 under wine.
add_executable(ResourcesTest windows/ResourcesTest.cpp)
target_include_directories(ResourcesTest PRIVATE ${PROJECT_BINARY_DIR}/app)
target_link_libraries(ResourcesTest PRIVATE version)
add_test(NAME ResourcesTest COMMAND ResourcesTest Z:$<TARGET_FILE:Mercat>)

# The installer, in fresh wine prefixes of its own, per machine and per user.
add_test(NAME InstallerTest
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/OnXvfb.sh sh ${CMAKE_CURRENT_LIST_DIR}/InstallerTest.sh
        ${PROJECT_BINARY_DIR}/Mercat-${PROJECT_VERSION}-win64-setup.exe
        ${PROJECT_BINARY_DIR}/installer/stage ${PROJECT_SOURCE_DIR}/examples/sample.mkl
        "${MERCAT_AUTHOR_NAME}" ${CMAKE_CURRENT_BINARY_DIR}/installer)
set_tests_properties(InstallerTest PROPERTIES TIMEOUT 600 COST 70 SKIP_RETURN_CODE 77
    MERCAT_OWN_PREFIX TRUE)

# The packaged program's text at 96 to 192 DPI, with wine's own Windows fonts.
add_test(NAME FontScaleTest
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/OnXvfb.sh sh ${CMAKE_CURRENT_LIST_DIR}/FontScaleTest.sh
        ${PROJECT_BINARY_DIR}/installer/stage/Mercat.exe ${CMAKE_CURRENT_BINARY_DIR}/font-scale)
set_tests_properties(FontScaleTest PROPERTIES TIMEOUT 300 COST 40 SKIP_RETURN_CODE 77
    MERCAT_OWN_PREFIX TRUE)

# The packaged program on a laptop's screen at 100 % and on 1920 x 1080 at 150 % (144 DPI): as wide
# as designed, wholly on the screen with its status bar; the pictures stay in the build tree.
foreach(screen_dpi "1366x768 96" "1920x1080 144")
    separate_arguments(screen_dpi)
    list(GET screen_dpi 0 screen)
    list(GET screen_dpi 1 dpi)
    add_test(NAME WindowFitTest.${screen}.${dpi}dpi
        COMMAND sh ${PROJECT_SOURCE_DIR}/tests/OnXvfb.sh --screen ${screen}
            sh ${CMAKE_CURRENT_LIST_DIR}/WindowFitTest.sh
            ${PROJECT_BINARY_DIR}/installer/stage/Mercat.exe ${PROJECT_SOURCE_DIR}/examples/sample.mkl
            ${dpi} ${CMAKE_CURRENT_BINARY_DIR}/window-fit/${screen}-${dpi})
    set_tests_properties(WindowFitTest.${screen}.${dpi}dpi PROPERTIES TIMEOUT 300 COST 20
        SKIP_RETURN_CODE 77 MERCAT_OWN_PREFIX TRUE)
endforeach()
