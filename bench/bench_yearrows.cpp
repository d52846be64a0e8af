// Schedules with many year rows: 100,000 monthly payments from 01/01/1000 (8,334 year rows) beside
// 100,000 daily ones (274 year rows). Every year row looks up and may add its latch key, so the
// time per row must not grow with the number of years: the two sizes should take about the same.
// Measured through the driver's memory latch (amortiva-cli), through the table's latch message on
// a recalculation (the window), and for the window's save and bulk collapse of every year.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <memory>

#include "schedule/ScheduleDriver.h"
#include "table/AmortizeTableView.h"

namespace {

struct Shape {
    const char* name;
    int perYear;
};

constexpr Shape kShapes[] = {{"monthly-100000", 12}, {"daily-100000", 365}};
constexpr long kPayments = 100'000;
const CDate kStart(1, 1, 1000);

loan makeLoan(const Shape& s) {
    const long paymentStart = kStart.JulianDay();
    loan l(paymentStart, paymentStart, 365, loan::kActuarial);
    l.set(250'000, 0.0675, double(kPayments) / s.perYear, 0, loan::kSolvePayment, s.perYear,
          s.perYear, 0, 365, loan::kActuarial);
    return l;
}

amortiva::AmortizeResult amortize(const Shape& s, amortiva::Latch& latch) {
    loan l = makeLoan(s);
    return amortiva::amortizeLoan(l, {std::int32_t(kStart.JulianDay()), 0, 0}, true, latch);
}

// Time per row (per year row with `perYearRow`), as a counter shown in seconds.
void setCounters(benchmark::State& state, const std::vector<AmorTableItem>& rows,
                 bool perYearRow = false) {
    const auto years = std::count_if(rows.begin(), rows.end(),
                                     [](const AmorTableItem& r) { return r.isSuperItem(); });
    const double items = perYearRow ? double(years) : double(rows.size());
    state.counters["year_rows"] = double(years);
    state.counters[perYearRow ? "per_year_row" : "per_row"] = benchmark::Counter(
        items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * std::int64_t(items));
}

bool checkShape(benchmark::State& state, const amortiva::AmortizeResult& r) {
    if (r.rows.size() < std::size_t(kPayments)) {
        state.SkipWithError("the loan did not give 100,000 payments");
        return false;
    }
    return true;
}

// amortiva-cli: solve, amortize and build the rows with a fresh latch, which gets every key.
void BM_DriverFreshLatch(benchmark::State& state, const Shape& s) {
    amortiva::AmortizeResult once;
    {
        amortiva::MemoryLatch latch;
        once = amortize(s, latch);
    }
    if (!checkShape(state, once))
        return;
    for (auto _ : state) {
        amortiva::MemoryLatch latch;
        amortiva::AmortizeResult r = amortize(s, latch);
        benchmark::DoNotOptimize(r.rows.data());
    }
    setCounters(state, once.rows);
}

// The window's recalculation: the rows built through the table's latch message, which already
// holds every year.
void BM_WindowLatch(benchmark::State& state, const Shape& s) {
    amortiva::Message message;
    amortiva::MessageLatch latch(message);
    const amortiva::AmortizeResult once = amortize(s, latch);
    if (!checkShape(state, once))
        return;
    for (auto _ : state) {
        amortiva::AmortizeResult r = amortize(s, latch);
        benchmark::DoNotOptimize(r.rows.data());
    }
    setCounters(state, once.rows);
}

// The table filled with the rows, then Collapse All (or Expand All) through the latch and the
// latch array a save writes: work for each year row, timed per year row.
void BM_TableCollapseAndSave(benchmark::State& state, const Shape& s) {
    AmortizeTableView table;
    std::vector<AmorTableItem> rows;
    {
        const amortiva::AmortizeResult r = amortize(s, table.DriverLatch());
        if (!checkShape(state, r))
            return;
        rows = r.rows;
    }
    table.AddList(&rows);
    bool collapse = true;
    for (auto _ : state) {
        table.Arrange(collapse ? AmortizeTableView::kCollapseAll : AmortizeTableView::kExpandAll,
                      table.FullListCountItems());
        amortiva::Message saved;
        table.GetLatchArray(saved);
        benchmark::DoNotOptimize(saved.CountNames());
        collapse = !collapse;
    }
    setCounters(state, rows, true);
    // The 'LOmo' notices have no window to go to.
    QCoreApplication::removePostedEvents(nullptr);
}

void registerAll() {
    for (const Shape& s : kShapes) {
        benchmark::RegisterBenchmark((std::string("driver-fresh-latch/") + s.name).c_str(),
                                     BM_DriverFreshLatch, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("window-latch/") + s.name).c_str(),
                                     BM_WindowLatch, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("table-collapse-save/") + s.name).c_str(),
                                     BM_TableCollapseAndSave, s)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
