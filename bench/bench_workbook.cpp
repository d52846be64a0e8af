// The workbook export against the csv export of the same rows: 36,500 daily payments (100 years,
// 365 payments and compoundings a year) solved once, then written to a file through the safe
// writer as comma-delimited lines and as an .xlsx workbook, with and without its Charts sheet.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "calendar/CDate.h"
#include "document/LoanWorkbook.h"
#include "platform/SafeFile.h"
#include "schedule/ScheduleDriver.h"
#include "schedule/ScheduleExport.h"

namespace {

struct Schedule {
    Schedule() : doc(CDate(1, 15, 2024)) {
        const CDate loanStart(1, 15, 2024);
        CDate first = loanStart;
        first.AddTimePeriod(365, 1);
        loan l(loanStart.JulianDay(), first.JulianDay(), 365, loan::kActuarial);
        l.set(250'000, 0.0675, 100, 0, loan::kSolvePayment, 365, 365, 0, 365, loan::kActuarial);
        amortiva::MemoryLatch latch;
        result = amortiva::amortizeLoan(l, amortiva::ScheduleInputs{first.JulianDay(), 0, 0}, true,
                                        latch, &values);
        char name[] = "/tmp/amortiva-bench-XXXXXX";
        folder = ::mkdtemp(name) ? name : "/tmp";
    }
    ~Schedule() { std::system(("rm -rf '" + folder + "'").c_str()); }
    amortiva::DocumentState doc;
    amortiva::AmortizeResult result;
    std::vector<amortiva::RowValues> values;
    std::string folder;
};

Schedule& schedule() {
    static Schedule s;
    return s;
}

void BM_Csv(benchmark::State& state) {
    Schedule& s = schedule();
    const QString path = QString::fromStdString(s.folder + "/schedule.csv");
    amortiva::LineFormat format = amortiva::allColumns();
    format.separator = ',';
    for (auto _ : state) {
        const bool written = amortiva::writeFileSafely(
            path,
            [&s, &format](const amortiva::PieceWriter& write) {
                return write(amortiva::headerLine(format)) &&
                       amortiva::writeScheduleLines(
                           std::int32_t(s.result.rows.size()),
                           [&s](std::int32_t i) { return &s.result.rows[std::size_t(i)]; },
                           format, write);
            },
            "text/csv", nullptr);
        if (!written)
            state.SkipWithError("the csv was not written");
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * s.result.rows.size());
}

void BM_Workbook(benchmark::State& state, bool charts) {
    Schedule& s = schedule();
    const QString path = QString::fromStdString(s.folder + "/schedule.xlsx");
    amortiva::LoanWorkbookRequest request;
    request.charts = charts;
    const amortiva::WorkbookSchedule figures{s.result.loan, s.result.summary, s.result.rows,
                                             s.values, s.result.annualRates};
    for (auto _ : state) {
        QString error;
        if (!amortiva::writeLoanWorkbook(path, s.doc, figures, request, CDate(1, 15, 2024),
                                         &error))
            state.SkipWithError(error.toStdString().c_str());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * s.result.rows.size());
}

BENCHMARK(BM_Csv)->Name("export/daily-36500/csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Workbook, charts, true)
    ->Name("export/daily-36500/xlsx")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Workbook, bare, false)
    ->Name("export/daily-36500/xlsx-no-charts")
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
