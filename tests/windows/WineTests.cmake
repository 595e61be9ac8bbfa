# The tests of the Windows build run under wine: every test program through wine-run.sh, in new
# wine prefixes made for each test run. Qt's variables reach a Windows program under wine only
# as WINEQT_..., and Qt's offscreen platform on Windows reads its fonts from a folder.
set(wine_dir ${CMAKE_CURRENT_BINARY_DIR}/wine)
set(wine_run sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
# Tests without a display share one prefix; those on an X server share another, one at a time.
set(wine_prefix ${wine_dir}/offscreen)
set(wine_x11_prefix ${wine_dir}/x11)
set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_run} ${wine_prefix})

find_path(wine_font_dir LiberationSans-Regular.ttf
    PATHS /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# Without a console Qt on Windows logs to the debugger; the tests' output belongs to CTest.
set(wine_qt_environment WINEQT_QPA_FONTDIR=Z:${wine_font_dir} WINEQT_FORCE_STDERR_LOGGING=1)

add_test(NAME WinePrefixes
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wine-prefixes.sh ${wine_prefix} ${wine_x11_prefix})
add_test(NAME WinePrefixesRemoved COMMAND ${CMAKE_COMMAND} -E rm -rf ${wine_dir})
set_tests_properties(WinePrefixes PROPERTIES FIXTURES_SETUP wine TIMEOUT 600)
set_tests_properties(WinePrefixesRemoved PROPERTIES FIXTURES_CLEANUP wine)

# The real program on the X server of a test script, which finds its window by process id.
set(mercat_program ${CMAKE_CURRENT_BINARY_DIR}/Mercat-under-wine.sh)
list(JOIN wine_run " " wine_run_command)
file(GENERATE OUTPUT ${mercat_program}
    CONTENT "#!/bin/sh\nexec ${wine_run_command} --display ${wine_x11_prefix} $<TARGET_FILE:Mercat> \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Test programs for a real X server: on Windows, under wine on a virtual X server of their own.
set(mercat_on_xvfb ${wine_run} --xvfb ${wine_x11_prefix})

# Tests on an X server, where wine keeps the real Windows clipboard, one at a time.
set(wine_x11_tests SmokeTest ClipboardXvfbTest ClipboardCopyTest WindowStartTest)

function(mercat_wine_tests)
    get_property(tests DIRECTORY PROPERTY TESTS)
    list(REMOVE_ITEM tests WinePrefixes WinePrefixesRemoved)
    foreach(test IN LISTS tests)
        get_test_property(${test} ENVIRONMENT environment)
        if(NOT environment)
            set(environment "")
        endif()
        list(TRANSFORM environment REPLACE "^QT_" "WINEQT_")
        list(APPEND environment ${wine_qt_environment})
        set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}" FIXTURES_REQUIRED wine)
        # A program that hangs under wine ends the test, not the test run.
        get_test_property(${test} TIMEOUT timeout)
        if(NOT timeout)
            set_tests_properties(${test} PROPERTIES TIMEOUT 300)
        endif()
        if(TARGET ${test})
            qt_import_plugins(${test} INCLUDE Qt6::QOffscreenIntegrationPlugin)
        endif()
    endforeach()
    foreach(test IN LISTS wine_x11_tests)
        if(TEST ${test})
            set_tests_properties(${test} PROPERTIES RESOURCE_LOCK wine_x11)
        endif()
    endforeach()
    # The clipboard test on Qt's windows platform, to reach the Win32 clipboard.
    set_target_properties(ClipboardCopyTest PROPERTIES
        CROSSCOMPILING_EMULATOR "${wine_run};--xvfb;${wine_x11_prefix}")
    set_tests_properties(ClipboardCopyTest PROPERTIES
        ENVIRONMENT "WINEQT_QPA_PLATFORM=windows;${wine_qt_environment}")
endfunction()
cmake_language(DEFER CALL mercat_wine_tests)

# The COM back end's own test, here built with the rest of the Windows program.
add_executable(ComAutomationTest com/ComAutomationTest.cpp)
target_link_libraries(ComAutomationTest PRIVATE mercat_core ole32 oleaut32 uuid)
add_test(NAME ComAutomationTest COMMAND ComAutomationTest)
