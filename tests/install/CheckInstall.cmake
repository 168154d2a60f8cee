# Installs the build into a fresh prefix and checks what a desktop and a shell find there: the
# desktop entry naming a program on the prefix's bin, its icon, the manual pages, the completion,
# the station's unit, and programs that, started through their links, find the files beside them.
# Variables: BUILD (the build folder), PREFIX (a folder to install into; emptied first).
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install failed: ${errors}")
endif()

set(entry ${PREFIX}/share/applications/dnxcopy.desktop)
foreach(file ${entry} ${PREFIX}/share/icons/hicolor/scalable/apps/dnxcopy.svg
             ${PREFIX}/share/man/man1/dnxcopy.1.gz ${PREFIX}/share/man/man1/dnxcopy-cli.1.gz
             ${PREFIX}/share/bash-completion/completions/dnxcopy-cli
             ${PREFIX}/lib/systemd/system/dnxcopy-station@.service
             ${PREFIX}/share/doc/dnxcopy/copyright)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
file(STRINGS ${entry} exec REGEX "^Exec=")
file(STRINGS ${entry} icon REGEX "^Icon=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" program "${exec}")
if(NOT icon STREQUAL "Icon=dnxcopy" OR NOT EXISTS ${PREFIX}/bin/${program})
    message(FATAL_ERROR "the entry's ${exec} / ${icon} find nothing under ${PREFIX}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env DNXCOPY_USER_DIR=${PREFIX}/user ${PREFIX}/bin/dnxcopy-cli players RESULT_VARIABLE result OUTPUT_VARIABLE players
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR players STREQUAL "")
    message(FATAL_ERROR "the installed dnxcopy-cli found no player definitions (${result}): ${errors}")
endif()

# Every file the programs read from their own folder in the build is installed beside them.
file(GLOB_RECURSE program_files RELATIVE ${BUILD}/bin ${BUILD}/bin/AutoCopy/* ${BUILD}/bin/*.lng ${BUILD}/bin/*.ctl)
foreach(file ${program_files})
    if(NOT EXISTS "${PREFIX}/lib/dnxcopy/${file}")
        message(FATAL_ERROR "not installed beside the programs: ${file}")
    endif()
endforeach()
