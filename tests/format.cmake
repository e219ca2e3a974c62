# Fails when clang-format would change one of the project's C++ files, and
# names the files it would change. The files are looked up when the test
# runs, so that a new file is checked without configuring again. The
# templates that configure_file fills in (*.h.in) are left out: their
# @NAME@ placeholders are no C++ that clang-format could lay out.
if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format is not installed (Debian package clang-format)")
endif()
file(GLOB_RECURSE sources LIST_DIRECTORIES false
     ${SOURCE}/src/*.cpp ${SOURCE}/src/*.h
     ${SOURCE}/tests/*.cpp ${SOURCE}/tests/*.h
     ${SOURCE}/tools/*.cpp ${SOURCE}/tools/*.h
     ${SOURCE}/bench/*.cpp ${SOURCE}/bench/*.h
     ${SOURCE}/packaging/*.cpp ${SOURCE}/packaging/*.h)
list(SORT sources)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror --style=file ${sources}
                WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE result ERROR_VARIABLE complaints)
set(unformatted)
if(NOT result EQUAL 0)
    # Each complaint begins with "<file>:<line>:<column>: error".
    string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error" places "${complaints}")
    foreach(place IN LISTS places)
        string(REGEX REPLACE ":[0-9]+:[0-9]+: error$" "" source "${place}")
        file(RELATIVE_PATH name ${SOURCE} ${source})
        list(APPEND unformatted ${name})
    endforeach()
    list(REMOVE_DUPLICATES unformatted)
    if(NOT unformatted)
        message(FATAL_ERROR "clang-format failed: ${complaints}")
    endif()
endif()
if(unformatted)
    list(JOIN unformatted "\n  " names)
    message(FATAL_ERROR "clang-format would change:\n  ${names}\n"
                        "run clang-format -i on them")
endif()
list(LENGTH sources count)
message(STATUS "${count} files formatted")
