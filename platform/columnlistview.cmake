# The column list view kit: a QTreeView over the schedule rows with the kit's column and list
# operations.
target_sources(amortiva_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ColumnListView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColumnListView.h
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleModel.h)
