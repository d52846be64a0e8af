# amortiva_bench_analysis: the four analysis models over 360 monthly and 36,500 daily payments,
# beside one schedule of the same loan through the driver; included by bench/CMakeLists.txt.
add_executable(amortiva_bench_analysis ${CMAKE_CURRENT_LIST_DIR}/bench_analysis.cpp)
target_link_libraries(amortiva_bench_analysis PRIVATE amortiva::schedule benchmark::benchmark)
amortiva_warnings(amortiva_bench_analysis)
