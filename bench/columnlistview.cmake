# Speed of the column list view with a daily schedule of 36,500 payments.
add_executable(bench_columnlistview ${CMAKE_CURRENT_LIST_DIR}/bench_columnlistview.cpp)
target_link_libraries(bench_columnlistview PRIVATE amortiva::table benchmark::benchmark)
amortiva_warnings(bench_columnlistview)
