# Installs the built tree into a fresh prefix and checks what a package or a school's deployment
# takes from there: every file in its place, the menu entry and the metadata naming the same
# application and file type, and the installed tree passing appstreamcli, desktop-file-validate
# and man's own checks where those are installed.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/usr
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(share ${WORK_DIR}/usr/share)
set(expected
    ${WORK_DIR}/usr/bin/Vezodoziri3
    ${WORK_DIR}/usr/bin/pmo-render
    ${WORK_DIR}/usr/${SOLID_MODULE}
    ${share}/applications/${APP_ID}.desktop
    ${share}/metainfo/${APP_ID}.metainfo.xml
    ${share}/icons/hicolor/scalable/apps/zozazurozi.svg
    ${share}/mime/packages/zozazurozi.xml
    ${share}/man/man1/Vezodoziri3.1
    ${share}/man/man1/pmo-render.1
    ${share}/man/de/man1/pmo-render.1)
foreach(path IN LISTS expected)
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()

# The installed pmo-render finds its model module in the package's own library folder, from its
# own place in the tree: a drawing of one line (forward 100) becomes an STL of whole facets.
set(line ${WORK_DIR}/line.pmo)
execute_process(COMMAND printf "\\001\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\131\\100\\000\\000\\000\\000\\001\\000\\000\\000"
                OUTPUT_FILE ${line} RESULT_VARIABLE result)
file(SIZE ${line} size)
if(NOT result EQUAL 0 OR NOT size EQUAL 24)
    message(FATAL_ERROR "the drawing of one line was not written: ${result}, ${size} bytes")
endif()
execute_process(COMMAND ${WORK_DIR}/usr/bin/pmo-render ${line} -o ${WORK_DIR}/line.stl
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE result ERROR_VARIABLE out)
if(NOT result EQUAL 0 OR NOT EXISTS ${WORK_DIR}/line.stl)
    message(FATAL_ERROR "the installed pmo-render made no STL: ${result}\n${out}")
endif()
file(SIZE ${WORK_DIR}/line.stl size)
math(EXPR facets "(${size} - 84) / 50")
math(EXPR whole "84 + 50 * ${facets}")
if(facets LESS 1 OR NOT whole EQUAL size)
    message(FATAL_ERROR "the installed pmo-render's STL has ${size} bytes, no whole facets")
endif()

# The file type the MIME package defines is the one the entry opens and the metadata provides.
file(READ ${share}/mime/packages/zozazurozi.xml mime)
string(REGEX MATCH "mime-type type=\"([^\"]+)\"" found "${mime}")
set(type ${CMAKE_MATCH_1})
file(STRINGS ${share}/applications/${APP_ID}.desktop entry_types REGEX "^MimeType=")
string(REPLACE "\\;" ";" entry_types "${entry_types}")
if(type STREQUAL "" OR NOT entry_types STREQUAL "MimeType=${type};")
    message(FATAL_ERROR "the menu entry opens '${entry_types}', not ${type}")
endif()
file(READ ${share}/metainfo/${APP_ID}.metainfo.xml metainfo)
foreach(part "<id>${APP_ID}</id>" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
             "<mediatype>${type}</mediatype>" "<binary>Vezodoziri3</binary>"
             "<binary>pmo-render</binary>")
    string(FIND "${metainfo}" "${part}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the metadata lacks ${part}")
    endif()
endforeach()

if(APPSTREAMCLI)
    execute_process(COMMAND ${APPSTREAMCLI} validate-tree --pedantic --no-net ${WORK_DIR}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0 OR out MATCHES "[EWIP]: ")
        message(FATAL_ERROR "appstreamcli validate-tree: ${result}\n${out}")
    endif()
endif()
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${share}/applications/${APP_ID}.desktop
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0 OR out MATCHES "error:|warning:")
        message(FATAL_ERROR "desktop-file-validate: ${result}\n${out}")
    endif()
endif()
# man reports mistakes of the roff source on stderr (as lintian's check does).
if(MAN_PROGRAM)
    foreach(page man1/Vezodoziri3.1 man1/pmo-render.1 de/man1/pmo-render.1)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80
                                ${MAN_PROGRAM} --warnings -E UTF-8 -l -Tutf8 -Z ${share}/man/${page}
                        RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE out)
        if(NOT result EQUAL 0 OR NOT out STREQUAL "")
            message(FATAL_ERROR "man ${page}: ${result}\n${out}")
        endif()
    endforeach()
endif()
