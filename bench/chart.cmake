# bench_chart: the loan charts of a 100-year daily schedule (36,500 payments) built and laid out
# in the window's chart view, beside filling the schedule table with the same rows; included by
# bench/CMakeLists.txt.
add_executable(bench_chart ${CMAKE_CURRENT_LIST_DIR}/bench_chart.cpp)
target_link_libraries(bench_chart PRIVATE amortiva::chart amortiva::table benchmark::benchmark)
amortiva_warnings(bench_chart)
