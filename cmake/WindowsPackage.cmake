# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows package: the program with the Qt and GCC runtime DLLs it runs on, the sample list,
# the user's read-me, the program's licence and the licence notices, as Mercat-<version>-win64.zip
# and as the installer Mercat-<version>-win64-setup.exe.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsRuntime.cmake)

install(TARGETS Mercat RUNTIME DESTINATION .)
# Qt as DLLs beside the program, so that a user can run it with a Qt of their own, with the one
# plugin of each kind it needs: the Windows platform and the native look of its controls.
set(runtime_dir ${CMAKE_BINARY_DIR}/runtime)
set(runtime_files
    .=$<TARGET_FILE:Qt6::Core> .=$<TARGET_FILE:Qt6::Gui> .=$<TARGET_FILE:Qt6::Widgets>
    platforms=$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
    styles=$<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)
set(runtime_copies ${runtime_dir}/Qt6Core.dll ${runtime_dir}/Qt6Gui.dll
    ${runtime_dir}/Qt6Widgets.dll ${runtime_dir}/platforms/qwindows.dll
    ${runtime_dir}/styles/qwindowsvistastyle.dll)
foreach(dll IN LISTS MERCAT_RUNTIME_DLLS)
    list(APPEND runtime_files .=${dll})
    get_filename_component(name ${dll} NAME)
    list(APPEND runtime_copies ${runtime_dir}/${name})
endforeach()
add_custom_target(windows_runtime ALL
    BYPRODUCTS ${runtime_copies}
    COMMAND ${CMAKE_COMMAND} -DSTRIP=${CMAKE_STRIP} -DOUT=${runtime_dir}
            "-DFILES=${runtime_files}" -P ${PROJECT_SOURCE_DIR}/cmake/StrippedCopies.cmake
    VERBATIM)
install(DIRECTORY ${runtime_dir}/ DESTINATION .)
install(FILES packaging/windows/Readme.txt examples/sample.mkl DESTINATION .)
# The program's own licence beside it, named as the read-me names it.
install(FILES COPYING DESTINATION . RENAME COPYING.txt)
install(DIRECTORY packaging/windows/licences/ DESTINATION licences)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Mercat)
set(CPACK_PACKAGE_FILE_NAME Mercat-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Debugging symbols would be most of the program: the package goes without them.
set(CPACK_STRIP_FILES ON)
include(CPack)

# The installer packs what the zip holds, staged by the same install rules.
file(GLOB licences CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/licences/*)
find_program(MAKENSIS makensis)
if(NOT MAKENSIS)
    message(FATAL_ERROR "makensis not found: install nsis (scripts/install-deps)")
endif()
set(installer_dir ${CMAKE_BINARY_DIR}/installer)
set(installer ${CMAKE_BINARY_DIR}/Mercat-${PROJECT_VERSION}-win64-setup.exe)
string(REPLACE "$" "$$" nsis_author "${MERCAT_AUTHOR_NAME}")
string(REPLACE "\"" "$\\\"" nsis_author "${nsis_author}")
file(CONFIGURE OUTPUT ${installer_dir}/settings.nsh CONTENT [[
!define VERSION "@PROJECT_VERSION@"
!define AUTHOR "@nsis_author@"
!define OUTFILE "@installer@"
!define ICON "@CMAKE_BINARY_DIR@/app/Mercat.ico"
!define README "Readme.txt"
!define LICENCE "@PROJECT_SOURCE_DIR@/COPYING"
!define FILES "@installer_dir@/files.nsh"
!define UNFILES "@installer_dir@/unfiles.nsh"
]] @ONLY)
add_custom_command(OUTPUT ${installer}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${installer_dir}/stage
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${installer_dir}/stage --strip
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${installer_dir}/stage -DFILES=${installer_dir}/files.nsh
            -DUNFILES=${installer_dir}/unfiles.nsh -P ${PROJECT_SOURCE_DIR}/cmake/InstallerFiles.cmake
    COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 -DSETTINGS=${installer_dir}/settings.nsh
            ${PROJECT_SOURCE_DIR}/packaging/windows/Mercat.nsi
    DEPENDS Mercat ${runtime_copies} ${CMAKE_BINARY_DIR}/app/Mercat.ico ${installer_dir}/settings.nsh
            ${PROJECT_SOURCE_DIR}/packaging/windows/Mercat.nsi
            ${PROJECT_SOURCE_DIR}/packaging/windows/Readme.txt ${PROJECT_SOURCE_DIR}/COPYING
            ${PROJECT_SOURCE_DIR}/cmake/InstallerFiles.cmake ${licences}
            ${PROJECT_SOURCE_DIR}/examples/sample.mkl
    VERBATIM)
add_custom_target(installer ALL DEPENDS ${installer})
