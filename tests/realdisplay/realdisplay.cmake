# The game on X servers of its own (Xvfb), drawn by Qt's X11 platform.
#
# realdisplay_check installs the game the ways a player does and starts it
# from its launcher: the window's pixels, the pointer's aim, a move played
# with a click, closing the window, the data folder, read-only and
# unpreparable data folders, at scale 1 and 2. The screen leaves room beside
# the doubled window for the pointer to wait outside it. The installed game
# runs on a session bus of the test's own, as on a desktop.
#
# placement_check opens the three windows and reads their frames: at their
# stored places on a large screen, moved inside a small one at scale 2, and
# the same under twm, a small window manager.
find_package(PkgConfig)
if(PkgConfig_FOUND)
    pkg_check_modules(TARVELO_XCB IMPORTED_TARGET xcb xcb-xtest)
endif()

if(TARGET PkgConfig::TARVELO_XCB)
    add_library(tarvelo_xdisplay STATIC ${CMAKE_CURRENT_LIST_DIR}/xdisplay.cpp)
    target_link_libraries(tarvelo_xdisplay PUBLIC Qt6::Gui PkgConfig::TARVELO_XCB
                          PRIVATE tarvelo_warnings)
    # What the checkers below share: failing and reporting, the client
    # area's places, installing, starting and stopping the game, and reading
    # the board from the screen.
    add_library(tarvelo_checker STATIC ${CMAKE_CURRENT_LIST_DIR}/checker.cpp
                ${CMAKE_CURRENT_LIST_DIR}/boardscreen.cpp ${CMAKE_CURRENT_LIST_DIR}/gamesession.cpp)
    target_link_libraries(tarvelo_checker PUBLIC tarvelo_xdisplay tarvelo_rules tarvelo_boardtext
                          PRIVATE tarvelo_warnings)

    add_executable(realdisplay_check ${CMAKE_CURRENT_LIST_DIR}/realdisplay_check.cpp)
    target_link_libraries(realdisplay_check PRIVATE tarvelo_windows tarvelo_checker
                          tarvelo_warnings)
    add_test(NAME realdisplay
             COMMAND xvfb-run -a -s "-screen 0 2560x1600x24"
                     ${TARVELO_SESSION_BUS} $<TARGET_FILE:realdisplay_check> ${PROJECT_BINARY_DIR}
                     ${PROJECT_SOURCE_DIR} ${CMAKE_COMMAND})
    set_tests_properties(realdisplay PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED debian_package)

    add_executable(placement_check ${CMAKE_CURRENT_LIST_DIR}/placement_check.cpp)
    target_link_libraries(placement_check PRIVATE tarvelo_testsupport tarvelo_checker
                          tarvelo_warnings)
    set(with_twm ${CMAKE_CURRENT_LIST_DIR}/with-twm.sh ${CMAKE_CURRENT_LIST_DIR}/twmrc)
    # name, screen, scale, window manager, expectation
    foreach(run IN ITEMS "large;2560x1600;1;;stored" "small_scale2;1600x1200;2;;inside"
                         "twm_large;2560x1600;1;twm;stored" "twm_small_scale2;1600x1200;2;twm;inside")
        list(GET run 0 name)
        list(GET run 1 screen)
        list(GET run 2 scale)
        list(GET run 3 manager)
        list(GET run 4 expectation)
        set(command $<TARGET_FILE:placement_check> ${expectation})
        set(environment QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=${scale})
        if(manager)
            set(command ${with_twm} ${command})
            list(APPEND environment TARVELO_EXPECT_WM=1)
        endif()
        add_test(NAME placement_${name}
                 COMMAND xvfb-run -a -s "-screen 0 ${screen}x24" ${command})
        set_tests_properties(placement_${name} PROPERTIES ENVIRONMENT "${environment}"
                             TIMEOUT 120)
    endforeach()
else()
    # Without the X client library's headers the tests cannot be built; they
    # then fail and say so rather than vanish from the suite.
    foreach(name realdisplay placement)
        add_test(NAME ${name}
                 COMMAND ${CMAKE_COMMAND} -E echo
                         "${name} needs pkg-config and the xcb headers (libxcb1-dev, libxcb-xtest0-dev)")
        set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "needs")
    endforeach()
endif()

# The installed game at scale factors 1, 1.5 and 2: every picture at the
# screen's resolution, and aiming from the physical pixels at scale 2.
if(TARGET PkgConfig::TARVELO_XCB)
    add_executable(screenratio_check ${CMAKE_CURRENT_LIST_DIR}/screenratio_check.cpp)
    target_link_libraries(screenratio_check PRIVATE tarvelo_windows tarvelo_checker tarvelo_warnings)
    add_test(NAME realdisplay_screenratio
             COMMAND xvfb-run -a -s "-screen 0 2560x1600x24"
                     ${TARVELO_SESSION_BUS} $<TARGET_FILE:screenratio_check> ${PROJECT_BINARY_DIR}
                     ${PROJECT_SOURCE_DIR} ${CMAKE_COMMAND})
    set_tests_properties(realdisplay_screenratio PROPERTIES TIMEOUT 120)

    # A whole match of two players with the keyboard alone.
    add_executable(keyboarddisplay_check ${CMAKE_CURRENT_LIST_DIR}/keyboarddisplay_check.cpp)
    target_link_libraries(keyboarddisplay_check PRIVATE tarvelo_checker tarvelo_warnings)
    add_test(NAME realdisplay_keyboard
             COMMAND xvfb-run -a -s "-screen 0 1600x1200x24"
                     ${TARVELO_SESSION_BUS} $<TARGET_FILE:keyboarddisplay_check>
                     ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${CMAKE_COMMAND})
    set_tests_properties(realdisplay_keyboard PROPERTIES TIMEOUT 300)

    # A match closed, ended and killed at random points and resumed, against
    # the same match played without a break; one game at a time.
    add_executable(resumedisplay_check ${CMAKE_CURRENT_LIST_DIR}/resumedisplay_check.cpp)
    target_link_libraries(resumedisplay_check PRIVATE tarvelo_testsupport tarvelo_keeper
                          tarvelo_checker tarvelo_warnings)
    add_test(NAME realdisplay_resume
             COMMAND xvfb-run -a -s "-screen 0 1600x1200x24"
                     ${TARVELO_SESSION_BUS} $<TARGET_FILE:resumedisplay_check>
                     ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${CMAKE_COMMAND})
    set_tests_properties(realdisplay_resume PROPERTIES TIMEOUT 300)
endif()
