# A player's build, configured as the README and ./play configure it, on a
# machine without the benchmark library: it configures, does not turn
# warnings into errors, has no target but the game's, and builds with the
# compiler flags of a release, which are not those of the checks' build. The
# check builds it with warnings as errors, as it builds everything.
# Usage: cmake -DSOURCE=<source dir> -DOUT=<scratch dir> -P playersbuild.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${OUT} -DCMAKE_BUILD_TYPE=Release
                        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "a player's build does not configure without the benchmark library:\n"
                        "${output}")
endif()
# The compiler flags, as the Makefile or the Ninja generator writes them.
file(GLOB_RECURSE flag_files ${OUT}/CMakeFiles/*/flags.make ${OUT}/build.ninja)
foreach(flag_file IN LISTS flag_files)
    file(STRINGS ${flag_file} werror REGEX "-Werror")
    if(werror)
        message(FATAL_ERROR "a player's build turns warnings into errors (${flag_file})")
    endif()
endforeach()
if(NOT flag_files)
    message(FATAL_ERROR "a player's build has no compiler flags to look at")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DTARVELO_WERROR=ON ${OUT}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "a player's build does not configure with warnings as errors:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${OUT} --target help
                RESULT_VARIABLE status OUTPUT_VARIABLE targets)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list the targets of a player's build")
endif()
string(REGEX MATCHALL "\\.\\.\\. [A-Za-z0-9_]+" found "${targets}")
list(TRANSFORM found REPLACE "^\\.\\.\\. " "")
set(extra)
foreach(target IN LISTS found)
    if(target MATCHES "^(tst_|bench|tarvelo_bench|tarvelo_budgets|tarvelo_bare|genassets|fuzz|placement|realdisplay|screenratio|computerdisplay|tarvelo_checker|tarvelo_xdisplay)")
        list(APPEND extra ${target})
    endif()
endforeach()
if(extra)
    message(FATAL_ERROR "a player's build has targets beyond the game: ${extra}")
endif()
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${OUT} --parallel ${cores}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "a player's build does not build:\n${output}")
endif()
file(REMOVE_RECURSE ${OUT})
message(STATUS "a player's build: ${found}")
