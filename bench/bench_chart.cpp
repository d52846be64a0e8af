// Speed of the loan charts on a daily schedule over 100 years (36,500 payment rows, 101 year
// rows), beside filling the schedule table with the same rows, which is what a recalculation does
// anyway: the table's refill (rows built through the latch, handed to the view, laid out), and
// the charts' build from the rows' values (the figures, both charts with their series and axes,
// laid out in a shown view). Drawing the charts once is measured too, thinned to the screen's
// pixel columns as the view does and with every point, to show what the thinning saves.
#include <benchmark/benchmark.h>

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QXYSeries>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsLayout>

#include <memory>

#include "chart/ChartData.h"
#include "chart/LoanChartView.h"
#include "chart/LoanCharts.h"
#include "table/AmortizeTableView.h"
#include "bench/OffscreenBenchMain.h"

namespace {

const CDate kPaymentStart(1, 1, 2020);
constexpr std::int32_t kFrequency = 365;

loan dailyLoan() {
    loan l(CDate(12, 31, 2019).JulianDay(), kPaymentStart.JulianDay(), 365, loan::kActuarial);
    l.set(500000, 0.05, 100, 0, loan::kSolveType(loan::kSolvePayment), kFrequency, kFrequency, 0,
          365, loan::kActuarial);
    return l;
}

class BenchTable : public AmortizeTableView {
public:
    void layoutNow() {
        executeDelayedItemsLayout();
        QCoreApplication::sendPostedEvents(nullptr, amortiva::MessageEvent::eventType());
    }
};

struct Fixture {
    loanTable schedule;
    amortiva::AmortizeResult result;
    std::vector<amortiva::RowValues> values;
    std::vector<AmorTableItem> rows;
    BenchTable table;
    amortiva::LoanChartView charts;

    Fixture() {
        loan l = dailyLoan();
        amortiva::MemoryLatch latch;
        result = amortiva::amortizeLoan(l, {std::int32_t(kPaymentStart.JulianDay())}, true, latch,
                                        &values);
        loan copy = result.loan;
        schedule = copy.amortize();
        table.resize(1150, 700);
        table.show();
        charts.resize(1150, 700);
        charts.show();
        QApplication::processEvents();
    }
};

std::unique_ptr<Fixture> sharedFixture; // made after the application, destroyed before it

Fixture& fixture() {
    if (!sharedFixture)
        sharedFixture = std::make_unique<Fixture>();
    return *sharedFixture;
}

void setCounters(benchmark::State& state, const Fixture& f) {
    state.counters["payments"] = double(f.schedule.count);
    state.SetItemsProcessed(state.iterations() * std::int64_t(f.schedule.count));
}

// The baseline: the table's refill after a recalculation, as bench_tableview's BM_Refill.
void BM_FillTable(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.table.MakeEmpty();
        amortiva::buildScheduleRows(f.schedule, kPaymentStart, kFrequency, f.table.DriverLatch(),
                                    f.rows);
        f.table.AddList(&f.rows);
        f.table.layoutNow();
    }
    setCounters(state, f);
}
BENCHMARK(BM_FillTable)->Unit(benchmark::kMillisecond);

// The charts of the same rows: their figures, both charts built (the balance line thinned to the
// screen's pixel columns) and laid out in the shown view.
void BM_BuildCharts(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.charts.setData(amortiva::loanChartData(f.values, f.result.annualRates, {}, {}));
        for (QChart* chart : {f.charts.balanceChart(), f.charts.yearChart()})
            chart->layout()->activate();
    }
    state.counters["points"] =
        double(static_cast<QXYSeries*>(f.charts.balanceChart()->series().front())->count());
    setCounters(state, f);
}
BENCHMARK(BM_BuildCharts)->Unit(benchmark::kMillisecond);

// One drawing of both charts into a pixmap of the view's size: thinned (0) or every point (1).
void BM_DrawCharts(benchmark::State& state) {
    Fixture& f = fixture();
    const amortiva::LoanChartData data =
        amortiva::loanChartData(f.values, f.result.annualRates, {}, {});
    QChartView view;
    view.resize(1150, 400);
    std::unique_ptr<QChart> owned(amortiva::makeBalanceChart(data, state.range(0) ? 0 : 1366));
    view.setChart(owned.release());
    view.show();
    QApplication::processEvents();
    QPixmap pixmap(view.size());
    for (auto _ : state) {
        QPainter painter(&pixmap);
        view.render(&painter);
    }
    state.counters["points"] =
        double(static_cast<QXYSeries*>(view.chart()->series().front())->count());
    setCounters(state, f);
}
BENCHMARK(BM_DrawCharts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runOffscreenBenchmarks(argc, argv, [] { sharedFixture.reset(); });
}
