# The translation catalogues, one per language beside the texts' own Slovak,
# compiled by Qt's lrelease into translations/ of the build tree and
# installed in share/tarvelo/translations; the game and the notice find them
# from their own folder, and the library below chooses and loads them.
include(GNUInstallDirs)
set(TARVELO_CATALOGUES translations/tarvelo_en.ts)
set_source_files_properties(${TARVELO_CATALOGUES} PROPERTIES
    OUTPUT_LOCATION ${CMAKE_BINARY_DIR}/translations)
file(RELATIVE_PATH TARVELO_TRANSLATIONS_FROM_PROGRAM ${CMAKE_INSTALL_FULL_LIBEXECDIR}/tarvelo
     ${CMAKE_INSTALL_FULL_DATADIR}/tarvelo/translations)
add_library(tarvelo_language STATIC src/toolkit/language.cpp)
target_include_directories(tarvelo_language PUBLIC src)
target_compile_definitions(tarvelo_language PRIVATE
    TARVELO_TRANSLATIONS_FROM_PROGRAM="${TARVELO_TRANSLATIONS_FROM_PROGRAM}")
target_link_libraries(tarvelo_language PUBLIC Qt6::Core PRIVATE tarvelo_warnings)
