# amortiva_bench_reconcile: the reconcile of a statement over a 360-payment loan (every
# combination of the rounding choices); included by bench/CMakeLists.txt.
add_executable(amortiva_bench_reconcile ${CMAKE_CURRENT_LIST_DIR}/bench_reconcile.cpp)
target_link_libraries(amortiva_bench_reconcile PRIVATE amortiva::engine benchmark::benchmark)
amortiva_warnings(amortiva_bench_reconcile)
