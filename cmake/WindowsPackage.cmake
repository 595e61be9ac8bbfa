# The Windows package: Mercat-<version>-win64.zip with the program, the sample list, the README
# and the licence notices of what the program contains.
install(TARGETS Mercat RUNTIME DESTINATION .)
install(FILES README.md examples/sample.mkl DESTINATION .)
install(DIRECTORY packaging/windows/ DESTINATION licences)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Mercat)
set(CPACK_PACKAGE_FILE_NAME Mercat-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Debugging symbols are most of a static program: the package goes without them.
set(CPACK_STRIP_FILES ON)
include(CPack)
