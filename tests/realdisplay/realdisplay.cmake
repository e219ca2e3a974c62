# The installed game on an X server of its own (Xvfb, no window manager),
# drawn by Qt's X11 platform: the window's pixels, the pointer's aim, closing
# the window and the data folder, at scale 1 and 2. The screen leaves room
# beside the doubled window for the pointer to wait outside it.
find_package(PkgConfig)
if(PkgConfig_FOUND)
    pkg_check_modules(TARVELO_XCB IMPORTED_TARGET xcb)
endif()

if(TARGET PkgConfig::TARVELO_XCB)
    add_executable(tst_realdisplay
        ${CMAKE_CURRENT_LIST_DIR}/tst_realdisplay.cpp
        ${CMAKE_CURRENT_LIST_DIR}/xdisplay.cpp)
    target_link_libraries(tst_realdisplay PRIVATE tarvelo_core Qt6::Gui PkgConfig::TARVELO_XCB
                          tarvelo_warnings)
    add_test(NAME realdisplay
             COMMAND xvfb-run -a -s "-screen 0 2560x1600x24"
                     $<TARGET_FILE:tst_realdisplay> ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
                     ${CMAKE_COMMAND})
    set_tests_properties(realdisplay PROPERTIES TIMEOUT 120)
else()
    # Without the X client library's headers the test cannot be built; it
    # then fails and says so rather than vanish from the suite.
    add_test(NAME realdisplay
             COMMAND ${CMAKE_COMMAND} -E echo
                     "realdisplay needs pkg-config and the xcb library's headers (libxcb1-dev)")
    set_tests_properties(realdisplay PROPERTIES FAIL_REGULAR_EXPRESSION "needs")
endif()

# The installed game at scale factors 1, 1.5 and 2: every picture at the
# screen's resolution, and aiming from the physical pixels at scale 2.
if(TARGET PkgConfig::TARVELO_XCB)
    add_executable(tst_screenratio
        ${CMAKE_CURRENT_LIST_DIR}/tst_screenratio.cpp
        ${CMAKE_CURRENT_LIST_DIR}/xdisplay.cpp)
    target_link_libraries(tst_screenratio PRIVATE tarvelo_core Qt6::Gui PkgConfig::TARVELO_XCB
                          tarvelo_warnings)
    add_test(NAME realdisplay_screenratio
             COMMAND xvfb-run -a -s "-screen 0 2560x1600x24"
                     $<TARGET_FILE:tst_screenratio> ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
                     ${CMAKE_COMMAND})
    set_tests_properties(realdisplay_screenratio PROPERTIES TIMEOUT 120)
endif()
