# Printing. amortiva_report lays out and prints the loan report on any paged paint device (Qt Gui
# only, so the command line can write the report as PDF); the window's "Page Setup…" and
# "Print…" with their dialogs go into the desktop program's library.
add_library(amortiva_report STATIC
    ${CMAKE_CURRENT_LIST_DIR}/LoanPrintJob.cpp ${CMAKE_CURRENT_LIST_DIR}/LoanPrintJob.h
    ${CMAKE_CURRENT_LIST_DIR}/LoanReport.cpp ${CMAKE_CURRENT_LIST_DIR}/LoanReport.h
    ${CMAKE_CURRENT_LIST_DIR}/PageSettings.cpp ${CMAKE_CURRENT_LIST_DIR}/PageSettings.h
    ${CMAKE_CURRENT_LIST_DIR}/PrintDestination.cpp ${CMAKE_CURRENT_LIST_DIR}/PrintDestination.h)
add_library(amortiva::report ALIAS amortiva_report)
target_include_directories(amortiva_report PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(amortiva_report PUBLIC amortiva::table_core amortiva::message Qt6::Gui)
amortiva_warnings(amortiva_report)

target_sources(amortiva_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PrintLoan.cpp ${CMAKE_CURRENT_LIST_DIR}/PrintLoan.h)
target_link_libraries(amortiva_gui PUBLIC amortiva::report)
