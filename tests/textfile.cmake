# Tests of the text file layer (toolkit/textfile.*).

add_executable(tst_textfile ${CMAKE_CURRENT_LIST_DIR}/tst_textfile.cpp)
target_link_libraries(tst_textfile PRIVATE tarvelo_toolkit Qt6::Test)
set_target_properties(tst_textfile PROPERTIES AUTOMOC ON)
if(TARGET tarvelo_warnings)
    target_link_libraries(tst_textfile PRIVATE tarvelo_warnings)
endif()
add_test(NAME tst_textfile COMMAND tst_textfile)
set_tests_properties(tst_textfile PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
                     SKIP_RETURN_CODE 77)

# Every call of the C library that the history cycle makes fails in turn:
# faultinjection.cpp takes the place of the library's file functions in this
# program only.
add_executable(tst_textfile_faults ${CMAKE_CURRENT_LIST_DIR}/tst_textfile_faults.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/faultinjection.cpp)
target_link_libraries(tst_textfile_faults PRIVATE tarvelo_toolkit Qt6::Test ${CMAKE_DL_LIBS})
set_target_properties(tst_textfile_faults PROPERTIES AUTOMOC ON)
if(TARGET tarvelo_warnings)
    target_link_libraries(tst_textfile_faults PRIVATE tarvelo_warnings)
endif()
add_test(NAME tst_textfile_faults COMMAND tst_textfile_faults)
set_tests_properties(tst_textfile_faults PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300
                     SKIP_RETURN_CODE 77)

# The fuzz target compiles the text file layer itself, so that the code under test is
# instrumented for coverage and AddressSanitizer; it needs no Qt.
set(TARVELO_LIBFUZZER_OK FALSE)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    include(CheckCXXSourceCompiles)
    include(CMakePushCheckState)
    cmake_push_check_state(RESET)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer,address")
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer,address")
    check_cxx_source_compiles(
        "#include <cstddef>
         #include <cstdint>
         extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }"
        TARVELO_HAVE_LIBFUZZER)
    cmake_pop_check_state()
    set(TARVELO_LIBFUZZER_OK ${TARVELO_HAVE_LIBFUZZER})
endif()

if(TARVELO_LIBFUZZER_OK)
    add_executable(fuzz_textfile
        ${CMAKE_CURRENT_LIST_DIR}/fuzz_textfile.cpp
        ${CMAKE_CURRENT_LIST_DIR}/faultinjection.cpp
        ${TARVELO_TEXTFILE_SOURCES})
    target_include_directories(fuzz_textfile PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../src)
    set_target_properties(fuzz_textfile PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_compile_options(fuzz_textfile PRIVATE -fsanitize=fuzzer,address -g)
    target_link_options(fuzz_textfile PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(fuzz_textfile PRIVATE ${CMAKE_DL_LIBS})
    if(TARGET tarvelo_warnings)
        target_link_libraries(fuzz_textfile PRIVATE tarvelo_warnings)
    endif()
    # A short bounded run: whichever limit comes first.
    add_test(NAME fuzz_textfile COMMAND fuzz_textfile -runs=20000 -max_total_time=60)
else()
    message(STATUS "fuzz_textfile skipped: needs Clang with -fsanitize=fuzzer "
                   "(compiler is ${CMAKE_CXX_COMPILER_ID})")
endif()

# Reading picture files (toolkit/picturefile.*): run-length encoded BMPs.
add_executable(tst_picturefile ${CMAKE_CURRENT_LIST_DIR}/tst_picturefile.cpp)
target_link_libraries(tst_picturefile PRIVATE tarvelo_toolkit Qt6::Test)
set_target_properties(tst_picturefile PROPERTIES AUTOMOC ON)
if(TARGET tarvelo_warnings)
    target_link_libraries(tst_picturefile PRIVATE tarvelo_warnings)
endif()
add_test(NAME tst_picturefile COMMAND tst_picturefile)
set_tests_properties(tst_picturefile PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
                     SKIP_RETURN_CODE 77)
