# SPDX-License-Identifier: MIT
# Manual pages from scdoc sources, as Debian ships them.
find_program(SCDOC scdoc REQUIRED)

# Writes section 1 page NAME from SOURCE (an scdoc file, configured first so
# that its footer can name the version) as NAME.1.gz in the current binary
# folder, and installs it with the install COMPONENT. Compressed without a time stamp;
# scdoc dates the page from SOURCE_DATE_EPOCH.
function(tarnwick_man_page name source component)
    set(configured ${CMAKE_CURRENT_BINARY_DIR}/${name}.1.scd)
    set(roff ${CMAKE_CURRENT_BINARY_DIR}/${name}.1)
    configure_file(${source} ${configured} @ONLY)
    add_custom_command(OUTPUT ${roff}.gz
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TARNWICK_SOURCE_DATE_EPOCH}
                sh -c "\"$0\" <\"$1\" >\"$2\" && gzip -9nf \"$2\"" ${SCDOC} ${configured} ${roff}
        DEPENDS ${configured} ${TARNWICK_SOURCE_DATE_EPOCH_FILE}
        COMMENT "Writing the manual page ${name}.1"
        VERBATIM)
    add_custom_target(${name}_man_page ALL DEPENDS ${roff}.gz)
    install(FILES ${roff}.gz DESTINATION ${TARNWICK_XDG_DATA_DIR}/man/man1 COMPONENT ${component})
endfunction()
