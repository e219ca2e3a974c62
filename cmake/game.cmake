# The game: its libraries, the program, and its pictures beside it.

# The rules of the board and its geometry: plain C++ that neither draws nor
# waits, shared by the game, the picture generator and the tests.
add_library(tarvelo_rules STATIC src/rules/rules.cpp src/rules/boardgeometry.cpp
            src/rules/keyboardaim.cpp)
target_include_directories(tarvelo_rules PUBLIC src)
target_link_libraries(tarvelo_rules PRIVATE tarvelo_warnings)

# The computer opponent's choice of a slot, over the rules alone.
add_library(tarvelo_choice STATIC src/choice/choice.cpp)
target_link_libraries(tarvelo_choice PUBLIC tarvelo_rules PRIVATE tarvelo_warnings)

include(cmake/translations.cmake)

# The text file layer, compiled on its own by the fuzz target too.
set(TARVELO_TEXTFILE_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/src/toolkit/atomicreplace.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/toolkit/fileio.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/toolkit/folderlock.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/toolkit/inplacewrite.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/toolkit/statefolder.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/toolkit/textfile.cpp)
# The files of the data folder written safely, one writer at a time: no Qt,
# so that the match database takes the same lock as the history.
add_library(tarvelo_files STATIC ${TARVELO_TEXTFILE_SOURCES})
target_include_directories(tarvelo_files PUBLIC src)
target_link_libraries(tarvelo_files PRIVATE tarvelo_warnings)

add_library(tarvelo_toolkit STATIC
    src/toolkit/canvas.cpp
    src/toolkit/celldrawing.cpp
    src/toolkit/picturefile.cpp
    src/toolkit/picturesahead.cpp
    src/toolkit/platform.cpp
    src/toolkit/tapplication.cpp
    src/toolkit/tform.cpp
    src/toolkit/timage.cpp
    src/toolkit/tpicture.cpp
    src/toolkit/ttimer.cpp)
target_include_directories(tarvelo_toolkit PUBLIC src)
target_link_libraries(tarvelo_toolkit PUBLIC Qt6::Widgets tarvelo_language tarvelo_files
                      PRIVATE tarvelo_warnings)

# The match history as text and file: no window needs it.
add_library(tarvelo_history STATIC src/history/history.cpp src/history/historywriter.cpp)
target_link_libraries(tarvelo_history PUBLIC tarvelo_toolkit PRIVATE tarvelo_warnings)

include(cmake/records.cmake)

# The game engine: the game object over the rules, drawing on and switching
# the controls that its maker hands it, and knowing no window of its own.
add_library(tarvelo_engine STATIC src/engine/hraunit.cpp)
target_link_libraries(tarvelo_engine PUBLIC tarvelo_rules tarvelo_toolkit tarvelo_history
                      PRIVATE tarvelo_warnings)

# The windows and their handlers. The settings dialog offers the computer's
# levels.
add_library(tarvelo_windows STATIC
    src/windows/menubarstyle.cpp
    src/windows/scorefeedback.cpp
    src/windows/unit1.cpp src/windows/unit1.ui
    src/windows/unit2.cpp src/windows/unit2.ui
    src/windows/unit3.cpp src/windows/unit3.ui
    src/windows/unit4.cpp src/windows/unit4.ui
    src/windows/unit5.cpp src/windows/unit5.ui
    src/windows/replaywindow.cpp src/windows/replaywindow.ui
    src/windows/unit6.cpp src/windows/unit6.ui)
# The statistics and replay windows read the match database.
target_link_libraries(tarvelo_windows PUBLIC tarvelo_engine tarvelo_choice tarvelo_records
                      PRIVATE tarvelo_warnings)
# The about box shows the version.
target_compile_definitions(tarvelo_windows PRIVATE TARVELO_VERSION="${PROJECT_VERSION}")
# The window classes derive from their generated layouts; users of the
# windows see those headers too, in the include folder of the target's
# autogen folder.
set_target_properties(tarvelo_windows PROPERTIES
    AUTOGEN_BUILD_DIR ${CMAKE_CURRENT_BINARY_DIR}/autogen/tarvelo_windows)
target_include_directories(tarvelo_windows PUBLIC
    $<TARGET_PROPERTY:tarvelo_windows,AUTOGEN_BUILD_DIR>/include)
# The pause picture is compiled in with the window layouts, with its
# high-resolution variants and its English one: one resource tree, so that
# the English picture stands in for the other of the same name. The icon's
# sizes are a tree of their own, apart from the large pause pictures, so
# that the pages the icon is read from hold nothing else.
target_sources(tarvelo_windows PRIVATE src/windows/icons.qrc)
add_library(tarvelo_pausepictures OBJECT src/windows/layouts.qrc)
target_link_libraries(tarvelo_pausepictures PRIVATE Qt6::Core tarvelo_warnings)
set_target_properties(tarvelo_pausepictures PROPERTIES POSITION_INDEPENDENT_CODE ON)
# The pause pictures take 1.3 MB, and the program reads them only when it
# pauses. As large data they are linked after the rest of the program, in a
# segment of their own, so that the pages read at start-up (and mapped with
# their neighbours) hold none of them; where the compiler cannot, they stay
# among the program's other constants.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag("-mcmodel=medium -mlarge-data-threshold=65536" TARVELO_HAS_LARGE_DATA)
if(TARVELO_HAS_LARGE_DATA)
    target_compile_options(tarvelo_pausepictures PRIVATE
                           -mcmodel=medium -mlarge-data-threshold=65536)
endif()
target_link_libraries(tarvelo_windows PRIVATE tarvelo_pausepictures)

# What a screen reader reads of the game: it follows the game through the
# main window's signals.
add_library(tarvelo_access STATIC src/access/accessibility.cpp)
target_link_libraries(tarvelo_access PUBLIC tarvelo_windows PRIVATE tarvelo_warnings)

# The computer opponent, in the place of player 2.
add_library(tarvelo_computer STATIC src/computer/computer.cpp src/computer/opponent.cpp)
target_link_libraries(tarvelo_computer PUBLIC tarvelo_windows tarvelo_choice
                      PRIVATE tarvelo_warnings)

# Every match kept in the match database: saved at every move, resumed,
# taken back.
add_library(tarvelo_keeper STATIC src/keeper/matchkeeper.cpp src/keeper/replays.cpp)
target_link_libraries(tarvelo_keeper PUBLIC tarvelo_windows tarvelo_records PRIVATE tarvelo_warnings)

# The program: its command line, one game at a time, and its entry, which
# makes the windows, the screen reader's view, the computer and the keeper.
add_library(tarvelo_app STATIC src/app/options.cpp src/app/session.cpp)
target_link_libraries(tarvelo_app PUBLIC tarvelo_computer tarvelo_access tarvelo_keeper
                      PRIVATE tarvelo_warnings)
# --version prints it; the program's entry is built into more than one binary.
target_compile_definitions(tarvelo_app PUBLIC TARVELO_VERSION="${PROJECT_VERSION}")

add_executable(tarvelo src/app/project1.cpp)
target_link_libraries(tarvelo PRIVATE tarvelo_app Fontconfig::Fontconfig tarvelo_warnings)
qt_add_lrelease(tarvelo TS_FILES ${TARVELO_CATALOGUES} QM_FILES_OUTPUT_VARIABLE TARVELO_QM_FILES)

# The program reads its pictures from its working directory; keep a copy
# beside the binary so the build directory can run it.
foreach(picture IN LISTS TARVELO_PICTURES)
    add_custom_command(TARGET tarvelo POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TARVELO_ASSETS_DIR}/${picture}
                $<TARGET_FILE_DIR:tarvelo>/${picture})
endforeach()
