# SPDX-License-Identifier: MIT
# Run by the install: writes the desktop entry for the folder the program is
# actually installed into, which `cmake --install --prefix` may change after
# configuration, and installs it.
#
# In: TARNWICK_PROGRAM, the installed program's absolute path;
#     TARNWICK_DESKTOP_TEMPLATE, the entry's template, named as the entry
#     plus ".in"; TARNWICK_DESKTOP_STAGING_DIR, a folder to write it in;
#     TARNWICK_APPLICATIONS_DIR, where the entry goes.

# Exec is a command line: a path with reserved characters is quoted, with
# the quoting's own escapes, and then escaped again as a desktop-entry string.
if(TARNWICK_PROGRAM MATCHES "^[-A-Za-z0-9/._+,:@=]+$")
    set(TARNWICK_EXEC "${TARNWICK_PROGRAM}")
else()
    set(quoted "${TARNWICK_PROGRAM}")
    foreach(character "\\" "\"" "`" "$")
        string(REPLACE "${character}" "\\${character}" quoted "${quoted}")
    endforeach()
    string(REPLACE "\\" "\\\\" TARNWICK_EXEC "\"${quoted}\"")
endif()
string(REPLACE "%" "%%" TARNWICK_EXEC "${TARNWICK_EXEC}")
string(REPLACE "\\" "\\\\" TARNWICK_TRY_EXEC "${TARNWICK_PROGRAM}")

# One staging folder per destination, so that installs to different places
# (cpack and a test, say) can run at the same time.
string(MD5 destination "$ENV{DESTDIR}|${TARNWICK_APPLICATIONS_DIR}|${TARNWICK_PROGRAM}")
get_filename_component(entry_name "${TARNWICK_DESKTOP_TEMPLATE}" NAME_WLE)
set(staged "${TARNWICK_DESKTOP_STAGING_DIR}/${destination}/${entry_name}")
configure_file("${TARNWICK_DESKTOP_TEMPLATE}" "${staged}" @ONLY)
file(INSTALL "${staged}" DESTINATION "${TARNWICK_APPLICATIONS_DIR}")
