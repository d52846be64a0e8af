// Speed of the schedule table's own work on a daily schedule over 100 years (36,500 payment rows,
// about 100 year rows), beside building the rows: a recalculation's refill through the latch
// with every year opened and the rows sorted, Expand/Invert All through the latch, export to a
// file and Copy of every row. The bare column list view is measured in bench_columnlistview.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

#include "table/AmortizeTableView.h"
#include "bench/OffscreenBenchMain.h"

namespace {

constexpr long kYears = 100;
const CDate kPaymentStart(1, 1, 2020);
constexpr std::int32_t kFrequency = 365;
constexpr std::int32_t kDateColumn = 4;

loanTable dailyTable() {
    loan l(CDate(12, 1, 2019).JulianDay(), kPaymentStart.JulianDay());
    l.setNPPerYear(kFrequency, false);
    l.setCompoundPerYear(kFrequency, false);
    l.setPV(500000, false);
    l.setNomAnRate(0.05, false);
    l.setYears(double(kYears), true);
    return l.amortize();
}

// Finishes the view's pending layout inside the timed region.
class BenchTable : public AmortizeTableView {
public:
    void layoutNow() {
        executeDelayedItemsLayout();
        // The 'LOmo' notices have no window to go to here; deliver (and drop) them, but leave
        // painting out (bench_columnlistview measures it).
        QCoreApplication::sendPostedEvents(nullptr, amortiva::MessageEvent::eventType());
    }
};

struct Fixture {
    loanTable schedule = dailyTable();
    std::vector<AmorTableItem> rows;
    BenchTable table;
    // The latch of a document saved with every year closed.
    amortiva::Message allClosed;

    Fixture() {
        table.resize(1150, 700);
        table.show();
        QApplication::processEvents();
        refill();
        table.Arrange(AmortizeTableView::kCollapseAll, table.FullListCountItems());
        table.GetLatchArray(allClosed);
    }
    // What the window does after each amortization: empty the table, rebuild the rows through
    // the table's latch and hand them over.
    void refill() {
        table.MakeEmpty();
        amortiva::buildScheduleRows(schedule, kPaymentStart, kFrequency, table.DriverLatch(), rows);
        table.AddList(&rows);
        table.layoutNow();
    }
};

std::unique_ptr<Fixture> sharedFixture; // made after the application, destroyed before it

Fixture& fixture() {
    if (!sharedFixture)
        sharedFixture = std::make_unique<Fixture>();
    return *sharedFixture;
}

void setRowCounters(benchmark::State& state, const Fixture& f) {
    state.counters["rows"] = double(f.table.FullListCountItems());
    state.SetItemsProcessed(state.iterations() * f.table.FullListCountItems());
}

// The baseline: the rows alone, from the same schedule, read through a latch message that
// already holds every year (as on every recalculation after the first).
void BM_BuildRows(benchmark::State& state) {
    Fixture& f = fixture();
    amortiva::Message latch = f.allClosed;
    amortiva::MessageLatch adapter(latch);
    std::vector<AmorTableItem> rows;
    for (auto _ : state) {
        amortiva::buildScheduleRows(f.schedule, kPaymentStart, kFrequency, adapter, rows);
        benchmark::DoNotOptimize(rows.data());
    }
    setRowCounters(state, f);
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond);

// Rows rebuilt into a table whose latch has every year closed, then Expand All, then a sort by
// Date (alternating direction, so every iteration reorders), each laid out for display.
void BM_RefillExpandAllSort(benchmark::State& state) {
    Fixture& f = fixture();
    bool ascending = true;
    for (auto _ : state) {
        f.table.SetLatch(f.allClosed);
        f.refill();
        f.table.Arrange(AmortizeTableView::kExpandAll, f.table.FullListCountItems());
        f.table.layoutNow();
        f.table.SetSortKey(kDateColumn, ascending);
        f.table.layoutNow();
        ascending = !ascending;
    }
    state.counters["visible"] = double(f.table.CountItems());
    setRowCounters(state, f);
    f.table.SetSortKey(-1);
}
BENCHMARK(BM_RefillExpandAllSort)->Unit(benchmark::kMillisecond);

// The refill alone, every year closed by the latch.
void BM_Refill(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.table.SetLatch(f.allClosed);
        f.refill();
    }
    state.counters["visible"] = double(f.table.CountItems());
    setRowCounters(state, f);
}
BENCHMARK(BM_Refill)->Unit(benchmark::kMillisecond);

// Expand All (mode 1) from every year closed, and Invert All (mode 3) back and forth: each
// visits the whole full list and keeps the latch.
void BM_Arrange(benchmark::State& state) {
    Fixture& f = fixture();
    const int mode = int(state.range(0));
    f.table.SetLatch(f.allClosed);
    f.refill();
    for (auto _ : state) {
        if (mode == AmortizeTableView::kExpandAll) {
            state.PauseTiming();
            f.table.Arrange(AmortizeTableView::kCollapseAll, f.table.FullListCountItems());
            f.table.layoutNow();
            state.ResumeTiming();
        }
        f.table.Arrange(mode, f.table.FullListCountItems());
        f.table.layoutNow();
    }
    setRowCounters(state, f);
}
BENCHMARK(BM_Arrange)
    ->Arg(AmortizeTableView::kExpandAll)
    ->Arg(AmortizeTableView::kInvertAll)
    ->Unit(benchmark::kMillisecond);

// Every row of the full list as comma-delimited lines, written and renamed into place.
void BM_Export(benchmark::State& state) {
    Fixture& f = fixture();
    f.refill();
    QTemporaryDir dir;
    amortiva::Message save(amortiva::code::SAVE);
    save.AddRef("directory", dir.path());
    save.AddString("name", "schedule.csv");
    for (auto _ : state)
        if (!f.table.ExportTable(amortiva::code::MFec, save))
            state.SkipWithError("the export failed");
    state.SetBytesProcessed(state.iterations() * QFileInfo(dir.filePath("schedule.csv")).size());
    setRowCounters(state, f);
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

// Select All with every year open, then Copy: the selection read back, the lines and the
// clipboard.
void BM_SelectAllCopy(benchmark::State& state) {
    Fixture& f = fixture();
    f.refill();
    f.table.Arrange(AmortizeTableView::kExpandAll, f.table.FullListCountItems());
    f.table.layoutNow();
    for (auto _ : state) {
        f.table.SelectAll();
        f.table.Copy();
    }
    f.table.DeselectAll();
    setRowCounters(state, f);
}
BENCHMARK(BM_SelectAllCopy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runOffscreenBenchmarks(argc, argv, [] { sharedFixture.reset(); });
}
