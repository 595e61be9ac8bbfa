# SPDX-License-Identifier: GPL-3.0-or-later
# Copies DLLs into the package's folder layout without their symbol tables, which would be most
# of their size; a copy that has not changed keeps its date, so the installer is not made again.
# Usage: cmake -DSTRIP=... -DOUT=FOLDER -DFILES="SUBFOLDER=FILE;..." -P StrippedCopies.cmake
foreach(entry IN LISTS FILES)
    string(FIND "${entry}" "=" split)
    string(SUBSTRING "${entry}" 0 ${split} subfolder)
    math(EXPR split "${split} + 1")
    string(SUBSTRING "${entry}" ${split} -1 source)
    get_filename_component(name ${source} NAME)
    set(target ${OUT}/${subfolder}/${name})
    file(MAKE_DIRECTORY ${OUT}/${subfolder})
    execute_process(COMMAND ${STRIP} --strip-unneeded -o ${target}.new ${source}
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${STRIP} failed on ${source}")
    endif()
    file(COPY_FILE ${target}.new ${target} ONLY_IF_DIFFERENT)
    file(REMOVE ${target}.new)
endforeach()
