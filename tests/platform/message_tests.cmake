# Tests of the message container, its flattened form, and message dispatch.
amortiva_add_test(test_message
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_message.cpp
    LIBS amortiva::platform Qt6::Core)
target_compile_definitions(test_message PRIVATE
    AMORTIVA_TEST_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/../data")

amortiva_add_gui_test(test_dispatch
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dispatch.cpp
    LIBS amortiva::platform Qt6::Widgets)

amortiva_add_test(test_SafeFile
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_SafeFile.cpp
    LIBS amortiva::platform Qt6::Core)
