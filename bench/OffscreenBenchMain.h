// The main of a benchmark of widgets: the benchmarks run inside an offscreen application, and
// `release` (the benchmark's shared fixture) goes before the application does.
#pragma once

#include <QtCore/QByteArray>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

template <class Release> int runOffscreenBenchmarks(int argc, char** argv, Release release) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    release();
    benchmark::Shutdown();
    return 0;
}
