# The installed game on a headless Wayland compositor (weston), drawn by
# Qt's Wayland platform: the board to the pixel, the history window and the
# settings dialog chosen from the menu over the accessibility bus.
if(TARGET tarvelo_checker)
    add_executable(wayland_check ${CMAKE_CURRENT_LIST_DIR}/wayland_check.cpp)
    target_link_libraries(wayland_check PRIVATE tarvelo_checker tarvelo_rules tarvelo_warnings)
    target_include_directories(wayland_check PRIVATE ${PROJECT_SOURCE_DIR}/tests/realdisplay)
    add_test(NAME wayland
             COMMAND ${TARVELO_SESSION_BUS} ${CMAKE_CURRENT_LIST_DIR}/with-weston.sh 1280x1024
                     $<TARGET_FILE:wayland_check> ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
                     ${CMAKE_COMMAND} ${PROJECT_SOURCE_DIR}/tests/atspi/reader.py)
    set_tests_properties(wayland PROPERTIES TIMEOUT 120)
else()
    add_test(NAME wayland
             COMMAND ${CMAKE_COMMAND} -E echo
                     "wayland needs the checkers' support, which needs the xcb headers")
    set_tests_properties(wayland PROPERTIES FAIL_REGULAR_EXPRESSION "needs")
endif()
