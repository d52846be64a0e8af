# Printing, built into the desktop program's library.
target_sources(amortiva_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PrintLoan.cpp)
