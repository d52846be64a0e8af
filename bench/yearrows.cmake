# bench_yearrows: schedules of 100,000 payments with 8,334 and 274 year rows, through the driver's
# latch, the table's latch message and the table's bulk collapse and save; included by
# bench/CMakeLists.txt.
add_executable(bench_yearrows ${CMAKE_CURRENT_LIST_DIR}/bench_yearrows.cpp)
target_link_libraries(bench_yearrows PRIVATE amortiva::table benchmark::benchmark)
amortiva_warnings(bench_yearrows)
