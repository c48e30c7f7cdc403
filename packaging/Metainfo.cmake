# SPDX-License-Identifier: MIT
# Writes the AppStream metainfo file from its template, with the release's
# version and date (YYYY-MM-DD). AppStream takes a screenshot only as a web
# address, so the screenshot is listed only when the address where
# docs/screenshot.png is published is given.
function(tarnwick_write_metainfo template output version date screenshot_url)
    set(TARNWICK_METAINFO_VERSION "${version}")
    set(TARNWICK_METAINFO_DATE "${date}")
    set(TARNWICK_METAINFO_SCREENSHOTS "")
    if(screenshot_url)
        string(REPLACE "&" "&amp;" url "${screenshot_url}")
        string(REPLACE "<" "&lt;" url "${url}")
        string(CONCAT TARNWICK_METAINFO_SCREENSHOTS
            "  <screenshots>\n"
            "    <screenshot type=\"default\">\n"
            "      <caption>Devices with their serial numbers, named from the product "
            "catalogue</caption>\n"
            "      <image>${url}</image>\n"
            "    </screenshot>\n"
            "  </screenshots>\n")
    endif()
    configure_file("${template}" "${output}" @ONLY)
endfunction()

# As a script: cmake -DTEMPLATE=... -DOUTPUT=... -DVERSION=... -DRELEASE_DATE=...
#     [-DSCREENSHOT_URL=...] -P Metainfo.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    tarnwick_write_metainfo("${TEMPLATE}" "${OUTPUT}" "${VERSION}" "${RELEASE_DATE}" "${SCREENSHOT_URL}")
endif()
