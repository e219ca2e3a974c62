# Whole matches against the computer in the installed game, on an X server
# that the test starts itself (Xvfb -displayfd), with the pointer moves and
# the clicks of player 1 given through XTEST.
if(TARGET tarvelo_checker)
    add_executable(computerdisplay_check ${CMAKE_CURRENT_LIST_DIR}/computerdisplay_check.cpp)
    target_link_libraries(computerdisplay_check PRIVATE tarvelo_rules tarvelo_checker
                          tarvelo_warnings)
    add_test(NAME realdisplay_computer
             COMMAND ${TARVELO_SESSION_BUS} $<TARGET_FILE:computerdisplay_check>
                     ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${CMAKE_COMMAND})
    set_tests_properties(realdisplay_computer PROPERTIES TIMEOUT 300)
else()
    add_test(NAME realdisplay_computer
             COMMAND ${CMAKE_COMMAND} -E echo
                     "realdisplay_computer needs pkg-config and the headers of xcb and xcb-xtest (libxcb1-dev, libxcb-xtest0-dev)")
    set_tests_properties(realdisplay_computer PROPERTIES FAIL_REGULAR_EXPRESSION "needs")
endif()
