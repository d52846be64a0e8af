# amortiva_bench: the calculation core's benchmarks (solve, amortize, build rows) against a
# bare-loop baseline; included by bench/CMakeLists.txt.
add_executable(amortiva_bench ${CMAKE_CURRENT_LIST_DIR}/bench_engine.cpp)
target_link_libraries(amortiva_bench PRIVATE amortiva::document benchmark::benchmark)
amortiva_warnings(amortiva_bench)
