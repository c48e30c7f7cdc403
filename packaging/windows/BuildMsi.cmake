# SPDX-License-Identifier: MIT
# Builds the Windows installer with wixl from Tarnwick.wxs beside this file:
#
#   cmake -DSTAGE=DIR [-DINSTALL_FROM=BUILD] -DARCH=x86|x64 -DVERSION=X.Y.Z
#         -DICON=FILE -DEPOCH=SECONDS -DOUTPUT=FILE.msi -P BuildMsi.cmake
#
# With INSTALL_FROM, the build's install rules (stripped, as in the ZIP) first
# fill STAGE. Two runs on the same files give the same bytes: the files' times
# and the installer's dates are EPOCH (the build's SOURCE_DATE_EPOCH), and
# every GUID that is not fixed in Tarnwick.wxs is derived.
cmake_minimum_required(VERSION 3.25)

foreach(variable STAGE ARCH VERSION ICON EPOCH OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "BuildMsi.cmake: -D${variable}=... is missing")
    endif()
endforeach()
foreach(program wixl msibuild faketime touch)
    find_program(${program}_path ${program} REQUIRED)
endforeach()

set(epoch ${EPOCH})

if(DEFINED INSTALL_FROM)
    file(REMOVE_RECURSE ${STAGE})
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${INSTALL_FROM} --prefix ${STAGE} --strip
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
file(GLOB staged LIST_DIRECTORIES false ${STAGE}/*)
list(SORT staged)
# The cabinet keeps each file's time.
execute_process(COMMAND ${touch_path} -d @${epoch} ${staged} COMMAND_ERROR_IS_FATAL ANY)

# Any fixed name would do as the namespace; this one is Tarnwick's own.
set(namespace 6D3C0138-466E-4782-ADB5-598C7948BDA0)
string(UUID product_code NAMESPACE ${namespace} NAME "product ${ARCH} ${VERSION}" TYPE SHA1 UPPER)
# wixl takes the files' names relative to the folder of its source: both go
# beside the stage.
get_filename_component(work ${STAGE} DIRECTORY)
get_filename_component(stage_name ${STAGE} NAME)
file(COPY_FILE ${CMAKE_CURRENT_LIST_DIR}/Tarnwick.wxs ${work}/Tarnwick.wxs)
file(COPY_FILE ${ICON} ${work}/Tarnwick.ico)
set(defines -D Arch=${ARCH} -D Version=${VERSION} -D ProductCode=${product_code}
            -D Stage=${stage_name})
# Components keep their GUIDs from version to version.
foreach(component Program ListProgram Catalogue InstallFolder Documents)
    string(UUID guid NAMESPACE ${namespace} NAME "component ${ARCH} ${component}" TYPE SHA1 UPPER)
    list(APPEND defines -D ${component}Guid=${guid})
endforeach()
# The package code names these exact bytes: it changes with any file in it.
set(contents "${ARCH} ${VERSION}")
foreach(file ${staged} ${CMAKE_CURRENT_LIST_DIR}/Tarnwick.wxs ${ICON})
    file(SHA256 ${file} hash)
    string(APPEND contents " ${hash}")
endforeach()
string(UUID package_code NAMESPACE ${namespace} NAME "${contents}" TYPE SHA1 UPPER)

# wixl and msibuild write the current time into the summary information,
# and wixl a random package code; faketime stops their clock at the epoch.
execute_process(COMMAND date -u -d @${epoch} "+%Y-%m-%d %H:%M:%S"
                OUTPUT_VARIABLE frozen OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(at_epoch ${CMAKE_COMMAND} -E env TZ=UTC ${faketime_path} -f ${frozen})
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${at_epoch} ${wixl_path} -a ${ARCH} ${defines} -o ${OUTPUT}
                        ${work}/Tarnwick.wxs
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "wixl failed: ${errors}")
endif()
# What wixl cannot say. The action that sets the uninstall entry's folder is
# an immediate one: wixl makes it deferred, where nothing reads the property. The
# catalogue is never overwritten, as Wine's installer would overwrite an
# edited one that Windows' keeps: an upgrade keeps it, edited or not;
# uninstalling removes it. wixl reads no version resources: the programs'
# versions, which decide that an upgrade replaces them, are the ones their
# resources carry.
if(ARCH STREQUAL x64)
    set(template "x64;1033")
    set(never_overwrite 384) # msidbComponentAttributes64bit | ...NeverOverwrite
else()
    set(template "Intel;1033")
    set(never_overwrite 128)
endif()
execute_process(COMMAND ${at_epoch} ${msibuild_path} ${OUTPUT}
                        -q "UPDATE CustomAction SET Type = 51 WHERE Action = 'SetInstallLocation'"
                        -q "UPDATE Component SET Attributes = ${never_overwrite} WHERE Component = 'Catalogue'"
                        -q "UPDATE File SET Version = '${VERSION}.0' WHERE File = 'Tarnwick.exe' OR File = 'tarnwick_list.exe'"
                        -s "Tarnwick ${VERSION}" "The Tarnwick developers" "${template}" "{${package_code}}"
                COMMAND_ERROR_IS_FATAL ANY)
