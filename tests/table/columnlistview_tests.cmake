# Tests of the column list view kit, on the offscreen platform.
amortiva_add_gui_test(test_columnlistview
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_columnlistview.cpp
    LIBS amortiva::table)
# Once more where fontconfig's "monospace" is a proportional face.
add_test(NAME test_columnlistview_proportional_monospace COMMAND test_columnlistview)
set_tests_properties(test_columnlistview_proportional_monospace PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=UTC;FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/tests/data/fonts-monospace-proportional.conf")
