# The layer check on a tree of three headers (tests/data/layers/tree), one table per case:
# each case passes only when the check fails for the fault it names, or passes when none.
set(layer_cases
    # case             expected in the output (empty: the check passes)
    "upward|low/Low.h: includes high/High.h \\(low may not use high\\)"
    "unordered|low uses high, which is not listed above it"
    "one-layer|"
    "nested|"
    "nested-upward|low/Low.h: includes low/deep/Deep.h \\(low may not use low/deep\\)"
    "library-header|low/Low.h: includes <SDL.h> \\(low may not use SDL\\)"
)
foreach(layer_case IN LISTS layer_cases)
    string(REPLACE "|" ";" parts "${layer_case}")
    list(GET parts 0 name)
    list(LENGTH parts n)
    set(expected "")
    if(n GREATER 1)
        list(GET parts 1 expected)
    endif()
    add_test(NAME LayerCheck.${name}
             COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/data/layers/tree
                     -DLAYERS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/data/layers/${name}.cmake
                     -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
    if(expected)
        # A failing check passes the case only with its own message.
        set_tests_properties(LayerCheck.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
    endif()
endforeach()
# The game's own tree against its table.
add_test(NAME LayerCheck.tree
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                 -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
