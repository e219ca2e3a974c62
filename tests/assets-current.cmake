# Draws every picture again into a fresh folder and fails when one differs
# from the committed copy in assets/, so that the pictures and their
# generator cannot drift apart.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${GENERATOR} ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the picture generator failed: ${result}")
endif()
file(GLOB drawn RELATIVE ${OUT} ${OUT}/*)
file(GLOB committed RELATIVE ${ASSETS} ${ASSETS}/*)
list(SORT drawn)
list(SORT committed)
if(NOT drawn STREQUAL committed)
    message(FATAL_ERROR "drawn pictures (${drawn}) differ from assets/ (${committed})")
endif()
foreach(picture IN LISTS drawn)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${picture}
                            ${ASSETS}/${picture} RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${picture} differs from the generator's drawing: "
                            "run genassets assets/ and commit the pictures")
    endif()
endforeach()
