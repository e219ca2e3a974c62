# The match database: the matches and their moves in SQLite, through its C
# library, over the rules alone, under the data folder's lock; no Qt.
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
add_library(tarvelo_records STATIC src/records/matchstore.cpp src/records/matchrecorder.cpp
            src/records/matchfile.cpp src/records/replay.cpp src/records/matchstatistics.cpp)
target_include_directories(tarvelo_records PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tarvelo_records PUBLIC tarvelo_rules Threads::Threads
                      PRIVATE tarvelo_files SQLite::SQLite3 tarvelo_warnings)
