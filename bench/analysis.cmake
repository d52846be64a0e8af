# amortiva_bench_analysis: the analysis models against the one schedule they start from; included
# by bench/CMakeLists.txt.
add_executable(amortiva_bench_analysis ${CMAKE_CURRENT_LIST_DIR}/bench_analysis.cpp)
target_link_libraries(amortiva_bench_analysis PRIVATE amortiva::schedule benchmark::benchmark)
amortiva_warnings(amortiva_bench_analysis)
