// Speed of the schedule's view with a daily schedule over 100 years (36,500 payment rows and
// about 100 year rows): building the rows against handing them to the view, expanding every
// year at once or one by one, sorting by a column, painting, and reading a full selection.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

#include "schedule/ScheduleDriver.h"
#include "table/ColumnListView.h"
#include "bench/OffscreenBenchMain.h"

namespace {

constexpr long kYears = 100;

// Lets the benchmark finish the view's pending layout inside the timed region.
class BenchView : public ColumnListView {
public:
    void layoutNow() { executeDelayedItemsLayout(); }
};

loan dailyLoan() {
    loan l(CDate(12, 1, 2019).JulianDay(), CDate(1, 1, 2020).JulianDay());
    l.setNPPerYear(365, false);
    l.setCompoundPerYear(365, false);
    l.setPV(500000, false);
    l.setNomAnRate(0.05, false);
    l.setYears(double(kYears), true);
    return l;
}

amortiva::ScheduleInputs dailyInputs() {
    return {CDate(1, 1, 2020).JulianDay(), 0, 0};
}

std::vector<AmorTableItem> dailyRows() {
    loan l = dailyLoan();
    amortiva::MemoryLatch latch;
    return amortiva::amortizeLoan(l, dailyInputs(), true, latch).rows;
}

void addScheduleColumns(ColumnListView& view) {
    using C = CLVColumn;
    view.AddColumn(C("", 20, C::kExpander | C::kNotMovable | C::kLockedAtStart, 20));
    view.AddColumn(
        C("", 20, C::kNotMovable | C::kNotResizable | C::kLockedAtStart | C::kMergeWithRight, 20));
    view.AddColumn(
        C("Year", 50, C::kSortable | C::kNotMovable | C::kNotResizable | C::kLockedAtStart, 50));
    view.AddColumn(C("Pmt.#", 45, C::kSortable | C::kTruncateWithEllipsis, 20));
    const struct {
        const char* label;
        float width;
    } rest[] = {{"Date", 60},
                {"Beginning Bal.", 85},
                {"Payment", 80},
                {"Cumul. Pmt.", 85},
                {"Accrued Int.", 80},
                {"Interest Paid", 80},
                {"Cumul. Int. Paid", 85},
                {"Principal Paid", 80},
                {"Cumul. Pr. Paid", 85},
                {"Interest Due", 80},
                {"Principal Due", 80},
                {"Ending Bal.", 80}};
    for (const auto& c : rest)
        view.AddColumn(C(c.label, c.width, C::kSortable, 20));
    view.SetSortFunction(&AmorTableItem::MyCompare);
}

struct Fixture {
    std::vector<AmorTableItem> rows = dailyRows();
    BenchView view;

    Fixture() {
        addScheduleColumns(view);
        view.resize(1150, 700);
        view.show();
        QApplication::processEvents();
    }
    void load() {
        view.AddList(&rows);
        view.layoutNow();
    }
};

// Made on first use (after the application exists) and destroyed before it.
std::unique_ptr<Fixture> sharedFixture;

Fixture& fixture() {
    if (!sharedFixture)
        sharedFixture = std::make_unique<Fixture>();
    return *sharedFixture;
}

void BM_BuildRows(benchmark::State& state) {
    std::size_t count = 0;
    for (auto _ : state) {
        loan l = dailyLoan();
        amortiva::MemoryLatch latch;
        amortiva::AmortizeResult r = amortiva::amortizeLoan(l, dailyInputs(), true, latch);
        count = r.rows.size();
        benchmark::DoNotOptimize(r.rows.data());
    }
    state.counters["rows"] = double(count);
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond);

// AddList with every year expanded (as the driver builds them), laid out for display.
void BM_AddList(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.view.MakeEmpty();
        f.load();
    }
    state.counters["rows"] = double(f.view.FullListCountItems());
    state.counters["visible"] = double(f.view.CountItems());
}
BENCHMARK(BM_AddList)->Unit(benchmark::kMillisecond);

void BM_ExpandAll(benchmark::State& state) {
    Fixture& f = fixture();
    f.load();
    for (auto _ : state) {
        state.PauseTiming();
        f.view.CollapseAll();
        f.view.layoutNow();
        state.ResumeTiming();
        f.view.ExpandAll();
        f.view.layoutNow();
    }
    state.counters["visible"] = double(f.view.CountItems());
}
BENCHMARK(BM_ExpandAll)->Unit(benchmark::kMillisecond);

// The window's Expand All visits every row and expands each year row in turn.
void BM_ExpandEachYear(benchmark::State& state) {
    Fixture& f = fixture();
    f.load();
    for (auto _ : state) {
        state.PauseTiming();
        f.view.CollapseAll();
        f.view.layoutNow();
        state.ResumeTiming();
        for (std::int32_t i = 0; i < f.view.FullListCountItems(); ++i)
            if (f.view.FullListItemAt(i)->superItem)
                f.view.Expand(i);
        f.view.layoutNow();
    }
    state.counters["visible"] = double(f.view.CountItems());
}
BENCHMARK(BM_ExpandEachYear)->Unit(benchmark::kMillisecond);

void BM_CollapseEachYear(benchmark::State& state) {
    Fixture& f = fixture();
    f.load();
    for (auto _ : state) {
        state.PauseTiming();
        f.view.ExpandAll();
        f.view.layoutNow();
        state.ResumeTiming();
        for (std::int32_t i = 0; i < f.view.FullListCountItems(); ++i)
            if (f.view.FullListItemAt(i)->superItem)
                f.view.Collapse(i);
        f.view.layoutNow();
    }
    state.counters["visible"] = double(f.view.CountItems());
}
BENCHMARK(BM_CollapseEachYear)->Unit(benchmark::kMillisecond);

// Alternates the direction so every iteration reorders all rows; column 4 is "Date".
void BM_SortByColumn(benchmark::State& state) {
    Fixture& f = fixture();
    f.load();
    f.view.ExpandAll();
    bool ascending = true;
    for (auto _ : state) {
        f.view.SetSortKey(std::int32_t(state.range(0)), ascending);
        f.view.layoutNow();
        ascending = !ascending;
    }
    f.view.SetSortKey(-1);
}
BENCHMARK(BM_SortByColumn)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond);

void BM_PaintViewport(benchmark::State& state) {
    Fixture& f = fixture();
    f.load();
    f.view.ExpandAll();
    f.view.layoutNow();
    for (auto _ : state)
        f.view.viewport()->repaint();
}
BENCHMARK(BM_PaintViewport)->Unit(benchmark::kMillisecond);

// Select All, then the selection as visible indices, as Copy reads it.
void BM_SelectAllAndRead(benchmark::State& state) {
    Fixture& f = fixture();
    f.load();
    f.view.ExpandAll();
    std::size_t count = 0;
    for (auto _ : state) {
        f.view.SelectAll();
        count = f.view.CurrentSelection().size();
    }
    f.view.DeselectAll();
    state.counters["selected"] = double(count);
}
BENCHMARK(BM_SelectAllAndRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runOffscreenBenchmarks(argc, argv, [] { sharedFixture.reset(); });
}
