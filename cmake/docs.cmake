# The manual page and the changelog, compressed as Debian keeps them.
set(TARVELO_RELEASE_DATE "Mon, 21 Dec 2026 12:00:00 +0000")
set(TARVELO_CHANGELOG_AUTHOR "${TARVELO_MAINTAINER}")
if(NOT TARVELO_CHANGELOG_AUTHOR)
    set(TARVELO_CHANGELOG_AUTHOR "The Tarvelo developers")
endif()
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
set(compressed_docs)
foreach(doc ${PROJECT_SOURCE_DIR}/packaging/tarvelo.6 ${CMAKE_BINARY_DIR}/doc/changelog)
    cmake_path(GET doc FILENAME name)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/${name}.gz
                       COMMAND ${GZIP} -9nc ${doc} > ${CMAKE_BINARY_DIR}/doc/${name}.gz
                       DEPENDS ${doc} VERBATIM)
    list(APPEND compressed_docs ${CMAKE_BINARY_DIR}/doc/${name}.gz)
endforeach()
add_custom_target(tarvelo_docs ALL DEPENDS ${compressed_docs})
install(FILES ${CMAKE_BINARY_DIR}/doc/tarvelo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
