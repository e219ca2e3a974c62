# The notice and the launchers, for the build tree and for an install.

# Shown by the launcher when the player's data folder cannot be prepared.
# Its text, from the launcher's arguments, in the player's language.
add_library(tarvelo_noticetext STATIC packaging/noticetext.cpp)
target_include_directories(tarvelo_noticetext PUBLIC packaging)
target_link_libraries(tarvelo_noticetext PUBLIC tarvelo_language PRIVATE tarvelo_warnings)
add_executable(tarvelo_notice packaging/notice.cpp)
set_target_properties(tarvelo_notice PROPERTIES OUTPUT_NAME tarvelo-notice)
target_link_libraries(tarvelo_notice PRIVATE Qt6::Widgets tarvelo_noticetext tarvelo_warnings)
add_dependencies(tarvelo_notice tarvelo_lrelease)

# The launcher runs the game in the player's data folder; it finds the game,
# the notice and the pictures relative to its own folder. One is made for
# the build tree, beside the binary and its copied pictures, and one for
# each place an install keeps it.
list(TRANSFORM TARVELO_PICTURES REPLACE "^(.+)$" "\"\\1\"" OUTPUT_VARIABLE quoted_pictures)
list(JOIN quoted_pictures ", " LAUNCHER_PICTURE_LIST)
function(tarvelo_add_launcher target folder output)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/launcherpaths.h.in
                   ${CMAKE_BINARY_DIR}/launchers/${target}/launcherpaths.h @ONLY)
    add_executable(${target} ${PROJECT_SOURCE_DIR}/packaging/launcher.cpp)
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/launchers/${target})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output}
                          RUNTIME_OUTPUT_DIRECTORY ${folder})
    # Nothing of the C++ library is used: it is not loaded either.
    target_link_options(${target} PRIVATE -Wl,--as-needed)
    target_link_libraries(${target} PRIVATE tarvelo_warnings)
endfunction()

set(LAUNCHER_GAME tarvelo)
set(LAUNCHER_NOTICE tarvelo-notice)
set(LAUNCHER_PICTURES .)
tarvelo_add_launcher(tarvelo_launcher ${CMAKE_BINARY_DIR} tarvelo-launcher)
add_dependencies(tarvelo_launcher tarvelo tarvelo_notice)
