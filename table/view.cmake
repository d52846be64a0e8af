# amortiva_table_view: the schedule table on the column list view, its row icons and the delimited
# lines of export, clipboard and printing; included by table/CMakeLists.txt when the GUI is built.
add_library(amortiva_table_view STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AmortizeTableView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AmortizeTableView.h
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleExport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleExport.h
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleIcons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleIcons.h)
add_library(amortiva::table_view ALIAS amortiva_table_view)
target_link_libraries(amortiva_table_view PUBLIC amortiva::platform)
amortiva_warnings(amortiva_table_view)
