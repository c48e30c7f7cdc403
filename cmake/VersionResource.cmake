# SPDX-License-Identifier: MIT
# A Windows program's version resource, with the project's version, for any
# folder that makes a program: each folder writes its own.
enable_language(RC)

# Gives TARGET, the program NAME.exe, a version resource saying DESCRIPTION.
function(tarnwick_version_resource target name description)
    set(version_name ${name})
    set(version_description ${description})
    set(resource ${CMAKE_CURRENT_BINARY_DIR}/${name}-version.rc)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VersionInfo.rc.in ${resource} @ONLY)
    target_sources(${target} PRIVATE ${resource})
endfunction()
