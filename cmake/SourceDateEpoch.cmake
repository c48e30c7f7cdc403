# SPDX-License-Identifier: MIT
# The one date that every shipped file carries (the manual page, the Debian
# changelog, the AppStream release, the packages' file times): the
# environment's SOURCE_DATE_EPOCH, else the last commit's time, else the time
# of this file's source tree, so that two builds of one commit agree.
#
# Out: TARNWICK_SOURCE_DATE_EPOCH (seconds), TARNWICK_RELEASE_DATE
# (YYYY-MM-DD), TARNWICK_RELEASE_DATE_RFC2822; TARNWICK_SOURCE_DATE_EPOCH_FILE,
# rewritten only when the date changes, for build steps to depend on; the
# environment's SOURCE_DATE_EPOCH, for string(TIMESTAMP) and the tools run here.

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch)
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE git_result ERROR_QUIET)
        if(NOT git_result EQUAL 0)
            set(epoch "")
        endif()
    endif()
endif()
if(NOT epoch)
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt epoch "%s" UTC)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${epoch}")
endif()
set(TARNWICK_SOURCE_DATE_EPOCH ${epoch})
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
set(TARNWICK_SOURCE_DATE_EPOCH_FILE ${CMAKE_BINARY_DIR}/source-date-epoch)
file(CONFIGURE OUTPUT ${TARNWICK_SOURCE_DATE_EPOCH_FILE} CONTENT "${epoch}\n")
string(TIMESTAMP TARNWICK_RELEASE_DATE "%Y-%m-%d" UTC)
# The month and day names in English whatever the locale, as a Debian
# changelog wants them.
execute_process(COMMAND date -u -R -d @${epoch}
    OUTPUT_VARIABLE TARNWICK_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
