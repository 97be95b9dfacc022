# Builds a private MIME database from our package file and checks that *.pmo is registered for
# application/x-zozazurozi without the case-sensitive flag.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/packages)
file(COPY ${MIME_XML} DESTINATION ${WORK_DIR}/packages)
execute_process(COMMAND ${UPDATE_MIME_DATABASE} ${WORK_DIR} RESULT_VARIABLE result
                OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "update-mime-database failed: ${result}")
endif()
file(STRINGS ${WORK_DIR}/globs2 globs REGEX "application/x-zozazurozi")
if(NOT globs MATCHES ":application/x-zozazurozi:\\*\\.pmo$")
    message(FATAL_ERROR "*.pmo glob missing or case-sensitive: '${globs}'")
endif()
file(STRINGS ${WORK_DIR}/icons icons REGEX "application/x-zozazurozi")
if(NOT icons STREQUAL "application/x-zozazurozi:zozazurozi")
    message(FATAL_ERROR "icon not registered: '${icons}'")
endif()
