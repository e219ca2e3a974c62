# Tests of the match files (records/matchfile.*).

# Match files written and read back, and damaged and hostile ones refused:
# no window, no Qt but the test's own.
add_executable(tst_matchfile tst_matchfile.cpp)
target_link_libraries(tst_matchfile PRIVATE tarvelo_records Qt6::Test tarvelo_warnings)
add_test(NAME tst_matchfile COMMAND tst_matchfile)
set_tests_properties(tst_matchfile PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)

# The match file reader under libFuzzer: whole files and single lines put into
# a valid one, every match it takes within its bounds and written back as it
# was read. It compiles the records' sources itself, for coverage and
# AddressSanitizer, with SQLite beneath the store's board check.
if(TARVELO_LIBFUZZER_OK)
    add_executable(fuzz_matchfile ${CMAKE_CURRENT_LIST_DIR}/fuzz_matchfile.cpp
                                  ${PROJECT_SOURCE_DIR}/src/records/matchfile.cpp
                                  ${PROJECT_SOURCE_DIR}/src/records/matchstore.cpp
                                  ${PROJECT_SOURCE_DIR}/src/records/replay.cpp
                                  ${PROJECT_SOURCE_DIR}/src/rules/rules.cpp)
    target_include_directories(fuzz_matchfile PRIVATE ${PROJECT_SOURCE_DIR}/src)
    set_target_properties(fuzz_matchfile PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_compile_options(fuzz_matchfile PRIVATE -fsanitize=fuzzer,address -g)
    target_link_options(fuzz_matchfile PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(fuzz_matchfile PRIVATE tarvelo_files SQLite::SQLite3 Threads::Threads)
    if(TARGET tarvelo_warnings)
        target_link_libraries(fuzz_matchfile PRIVATE tarvelo_warnings)
    endif()
    # A bounded run; lines up to the longest a file may have, and a read that
    # takes more than 10 s counts as a fault.
    add_test(NAME fuzz_matchfile COMMAND fuzz_matchfile -max_total_time=60 -timeout=10
                                         -max_len=300000)
else()
    message(STATUS "fuzz_matchfile skipped: needs Clang with -fsanitize=fuzzer "
                   "(compiler is ${CMAKE_CXX_COMPILER_ID})")
endif()
