# The layer check over the product's sources, and the check itself on a small tree that breaks
# each of its rules once: it must name the file and the line of every break, and fail.
set(AMORTIVA_LAYER_CHECK ${PROJECT_SOURCE_DIR}/tools/layers/CheckLayers.cmake)
add_test(NAME layers
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${AMORTIVA_LAYER_CHECK})

set(AMORTIVA_LAYER_FIXTURE ${CMAKE_CURRENT_SOURCE_DIR}/data/layers)
foreach(break IN ITEMS
        "upward_include|low/Low.cpp:2: low/ includes high/High.h, but high/ is not below low/"
        "qt_in_qt_free|low/Low.h:3: low/ is Qt-free but includes <QtCore/QString>"
        "folder_in_no_layer|stray/CMakeLists.txt:1: stray/ is in no layer"
        "fails|3 break\\(s\\) of the layers")
    string(REPLACE "|" ";" break "${break}")
    list(GET break 0 name)
    list(GET break 1 expected)
    add_test(NAME layers_catches_${name}
        COMMAND ${CMAKE_COMMAND} -DROOT=${AMORTIVA_LAYER_FIXTURE}
            -DTABLE=${AMORTIVA_LAYER_FIXTURE}/layers.txt -P ${AMORTIVA_LAYER_CHECK})
    set_tests_properties(layers_catches_${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
endforeach()
