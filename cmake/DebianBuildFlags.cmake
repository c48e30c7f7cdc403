# SPDX-License-Identifier: MIT
# The compile and link flags that Debian's own packages are built with, all
# hardening features on: fortified functions, strong stack protector, PIE,
# read-only relocations and immediate binding. dpkg-buildflags also maps the
# folder it runs in to "." in file names (-ffile-prefix-map), so it runs in
# the source folder; the build folder gets a map of its own, so that neither
# folder's path reaches the binaries.
#
# They come first, so that the build type's own flags (-O, -g) still decide.

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags is missing: install dpkg-dev, or configure with -DTARNWICK_DEBIAN_BUILD_FLAGS=OFF")
endif()

function(tarnwick_debian_flags variable output)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${DPKG_BUILDFLAGS} --get ${variable}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    set(${output} "${flags}" PARENT_SCOPE)
endfunction()

tarnwick_debian_flags(CPPFLAGS cppflags)
tarnwick_debian_flags(CXXFLAGS cxxflags)
tarnwick_debian_flags(CFLAGS cflags)
tarnwick_debian_flags(LDFLAGS ldflags)
set(TARNWICK_DEBIAN_CXXFLAGS "${cppflags} ${cxxflags} -ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
set(TARNWICK_DEBIAN_LDFLAGS "${ldflags}")

string(PREPEND CMAKE_CXX_FLAGS "${TARNWICK_DEBIAN_CXXFLAGS} ")
# C too, for the code that wayland-scanner writes (app/keeper/, which turns
# C on): these hold over the flags that turning it on sets in the cache.
set(CMAKE_C_FLAGS "${cppflags} ${cflags} -ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
foreach(kind EXE SHARED MODULE)
    string(PREPEND CMAKE_${kind}_LINKER_FLAGS "${TARNWICK_DEBIAN_LDFLAGS} ")
endforeach()
