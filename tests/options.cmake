# The command line as a program takes it: the usage and exit status 2 for
# anything the game does not take, also through the launcher, which passes
# the status on; --help and --version on stdout with status 0. One match
# file is taken (tst_computer reads it), a second is not.
#
#   cmake -DGAME=<tarvelo> -DLAUNCHER=<tarvelo-launcher> -DWORK=<dir> -P options.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/runtime)
file(CHMOD ${WORK}/runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# Runs the program with the arguments after `expected`; the exit status must
# be `expected`, stdout must match `out` and stderr `err` ("" for empty).
function(expect program expected out err)
    # In the C locale the game speaks its own Slovak.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK}/data LANGUAGE= LC_ALL=C
                            QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${WORK}/runtime
                            ${program} ${ARGN}
                    WORKING_DIRECTORY ${WORK}
                    RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr
                    TIMEOUT 60)
    set(problems "")
    if(NOT status STREQUAL expected)
        string(APPEND problems " status ${status}, expected ${expected};")
    endif()
    foreach(stream IN ITEMS out err)
        set(text "${std${stream}}")
        set(pattern "${${stream}}")
        if(pattern STREQUAL "")
            if(NOT text STREQUAL "")
                string(APPEND problems " std${stream} not empty;")
            endif()
        elseif(NOT text MATCHES "${pattern}")
            string(APPEND problems " std${stream} does not match \"${pattern}\";")
        endif()
    endforeach()
    get_filename_component(name ${program} NAME)
    if(problems)
        message(SEND_ERROR "${name} ${ARGN}:${problems}\nstdout: ${stdout}\nstderr: ${stderr}")
    else()
        message(STATUS "${name} ${ARGN}: ${status}")
    endif()
endfunction()

set(usage "Usage: [^\n]*tarvelo \\[options\\] \\[SÚBOR\\].*--help.*--version.*--computer <easy\\|normal\\|strong\\|master>")
expect(${GAME} 2 "" "Unknown option 'no-such-option'.*${usage}" --no-such-option)
expect(${GAME} 2 "" "Unknown option 'x'.*${usage}" -x)
expect(${GAME} 2 "" "Neznáma úroveň počítača: hard.*${usage}" --computer=hard)
expect(${GAME} 2 "" "Neznáma úroveň počítača: .*${usage}" --computer=)
expect(${GAME} 2 "" "Neznámy argument: strong.*${usage}" --computer strong)
expect(${GAME} 2 "" "Neznámy argument: b.tarvelo.*${usage}" a.tarvelo b.tarvelo)
expect(${LAUNCHER} 2 "" "Neznámy argument: b.tarvelo.*${usage}" a.tarvelo b.tarvelo)
expect(${GAME} 0 "${usage}" "" --help)
expect(${GAME} 0 "^Tarvelo [0-9]+\\.[0-9]+\\.[0-9]+\n$" "" --version)
expect(${LAUNCHER} 2 "" "Unknown option 'no-such-option'.*${usage}" --no-such-option)
expect(${LAUNCHER} 0 "${usage}" "" --help)

# An option that ends the program before the game starts opens no match
# database: the game opens it only once it is to show a match.
foreach(folder IN ITEMS ${WORK} ${WORK}/data/tarvelo)
    if(EXISTS ${folder}/Zapasy.sqlite)
        message(SEND_ERROR "${folder}/Zapasy.sqlite was made by a start that showed no match")
    endif()
endforeach()
