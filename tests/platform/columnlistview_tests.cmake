# Tests of the column list view kit, on the offscreen platform.
amortiva_add_gui_test(test_columnlistview
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_columnlistview.cpp
    LIBS amortiva::platform)
