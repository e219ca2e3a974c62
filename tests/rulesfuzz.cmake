# The rules under libFuzzer: settled boards and moves from the fuzzer's bytes, every move's
# insertion and resolution checked against ruleproperties.h. Like fuzz_textfile it compiles
# its sources itself, so that the rules are instrumented for coverage and AddressSanitizer, and
# needs Clang with libFuzzer (TARVELO_LIBFUZZER_OK, from textfile.cmake) and no Qt.
if(TARVELO_LIBFUZZER_OK)
    add_executable(fuzz_rules ${CMAKE_CURRENT_LIST_DIR}/fuzz_rules.cpp
                              ${PROJECT_SOURCE_DIR}/src/rules/rules.cpp)
    target_include_directories(fuzz_rules PRIVATE ${PROJECT_SOURCE_DIR}/src)
    set_target_properties(fuzz_rules PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_compile_options(fuzz_rules PRIVATE -fsanitize=fuzzer,address -g)
    target_link_options(fuzz_rules PRIVATE -fsanitize=fuzzer,address)
    if(TARGET tarvelo_warnings)
        target_link_libraries(fuzz_rules PRIVATE tarvelo_warnings)
    endif()
    # A bounded run; a move that never ends counts as a fault after 10 s.
    add_test(NAME fuzz_rules COMMAND fuzz_rules -max_total_time=60 -timeout=10)
else()
    message(STATUS "fuzz_rules skipped: needs Clang with -fsanitize=fuzzer "
                   "(compiler is ${CMAKE_CXX_COMPILER_ID})")
endif()
