# SPDX-License-Identifier: MIT
# Run by cpack once the files are staged, before the packages are made: takes
# the compilers' version notes (.comment) out of every ELF file, which the
# stripping leaves in.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND objcopy --remove-section=.comment "${file}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
