# bench_tableview: the schedule table's refill through its latch, bulk expansion, sorting, export
# and copy on a 100-year daily schedule, beside building the rows; included by bench/CMakeLists.txt.
add_executable(bench_tableview ${CMAKE_CURRENT_LIST_DIR}/bench_tableview.cpp)
target_link_libraries(bench_tableview PRIVATE amortiva::table benchmark::benchmark)
amortiva_warnings(bench_tableview)
