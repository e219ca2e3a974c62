# Whole matches against the computer in the installed game, on an X server
# that the test starts itself (Xvfb -displayfd), with the pointer moves and
# the clicks of player 1 given through XTEST. A match plays in real time,
# with the computer's moments and half-second aims, so each level is a test
# of its own and the four run side by side.
if(TARGET tarvelo_checker)
    add_executable(computerdisplay_check ${CMAKE_CURRENT_LIST_DIR}/computerdisplay_check.cpp)
    target_link_libraries(computerdisplay_check PRIVATE tarvelo_rules tarvelo_checker
                          tarvelo_warnings)
    foreach(level easy normal strong master)
        add_test(NAME realdisplay_computer_${level}
                 COMMAND ${TARVELO_SESSION_BUS} $<TARGET_FILE:computerdisplay_check>
                         ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${CMAKE_COMMAND}
                         --level=${level})
        set_tests_properties(realdisplay_computer_${level} PROPERTIES TIMEOUT 300)
    endforeach()
    # The computer chosen in the settings, kept across a start, and let go.
    add_test(NAME realdisplay_computer_settings
             COMMAND ${TARVELO_SESSION_BUS} $<TARGET_FILE:computerdisplay_check>
                     ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${CMAKE_COMMAND}
                     --opponent-in-settings)
    set_tests_properties(realdisplay_computer_settings PROPERTIES TIMEOUT 300)
else()
    add_test(NAME realdisplay_computer
             COMMAND ${CMAKE_COMMAND} -E echo
                     "realdisplay_computer needs pkg-config and the headers of xcb and xcb-xtest (libxcb1-dev, libxcb-xtest0-dev)")
    set_tests_properties(realdisplay_computer PROPERTIES FAIL_REGULAR_EXPRESSION "needs")
endif()
