# bench_window: a document window's recalculation from the entry to the filled table, beside the
# Qt-free row building; included by bench/CMakeLists.txt.
add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/bench_window.cpp)
target_link_libraries(bench_window PRIVATE amortiva::app benchmark::benchmark)
amortiva_warnings(bench_window)
