# The manual page and the changelog, compressed as Debian keeps them.
set(TARVELO_RELEASE_DATE "Mon, 21 Dec 2026 12:00:00 +0000")
set(TARVELO_CHANGELOG_AUTHOR "${TARVELO_MAINTAINER}")
if(NOT TARVELO_CHANGELOG_AUTHOR)
    set(TARVELO_CHANGELOG_AUTHOR "The Tarvelo developers")
endif()
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
# The manual page is in English, with its Slovak translation in sk/.
set(compressed_docs)
function(tarvelo_compress source output)
    cmake_path(GET output PARENT_PATH folder)
    file(MAKE_DIRECTORY ${folder})
    add_custom_command(OUTPUT ${output} COMMAND ${GZIP} -9nc ${source} > ${output}
                       DEPENDS ${source} VERBATIM)
    set(compressed_docs ${compressed_docs} ${output} PARENT_SCOPE)
endfunction()
tarvelo_compress(${PROJECT_SOURCE_DIR}/packaging/tarvelo.6 ${CMAKE_BINARY_DIR}/doc/tarvelo.6.gz)
tarvelo_compress(${PROJECT_SOURCE_DIR}/packaging/sk/tarvelo.6
                 ${CMAKE_BINARY_DIR}/doc/sk/tarvelo.6.gz)
tarvelo_compress(${CMAKE_BINARY_DIR}/doc/changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_target(tarvelo_docs ALL DEPENDS ${compressed_docs})
install(FILES ${CMAKE_BINARY_DIR}/doc/tarvelo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/doc/sk/tarvelo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/sk/man6)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz docs/match-file.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
