# amortiva_bench_workbook: the .xlsx workbook export against the csv export of the same rows;
# included by bench/CMakeLists.txt.
add_executable(amortiva_bench_workbook ${CMAKE_CURRENT_LIST_DIR}/bench_workbook.cpp)
target_link_libraries(amortiva_bench_workbook PRIVATE amortiva::document benchmark::benchmark)
amortiva_warnings(amortiva_bench_workbook)
