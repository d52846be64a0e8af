// Speed of a document window's whole recalculation: from the Enter in "Number of Payments:" (with
// automatic calculation on) to the filled table, against building the same rows without Qt.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLineEdit>

#include "app/AmortivaApp.h"
#include "codes/CommandCodes.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "schedule/ScheduleDriver.h"
#include "table/AmortizeTableView.h"
#include "window/AmortivaWindow.h"

namespace {

using namespace amortiva;

struct Case {
    std::int32_t perYear;
    long payments;
};

// Dividing the two gives the term in years: 360 / 12 = 30 and 36500 / 365 = 100.
const Case kMonthly{12, 360};
const Case kDaily{365, 36500};

// Delivers only queued MessageEvents, for whichever object they were posted to. Other posted
// events, such as layout requests, are not sent by this call.
void settle() {
    for (int k = 0; k < 3; ++k)
        QCoreApplication::sendPostedEvents(nullptr, MessageEvent::eventType());
}

// A frequency other than 12 takes the daily commands. The window is a bare pointer that the caller
// must end with Quit().
AmortivaWindow* loanWindow(const Case& c) {
    auto* w = new AmortivaWindow(QRect(50, 50, 1150, 700));
    w->show();
    Message m(c.perYear == 12 ? code::PAmo : code::PAda);
    w->MessageReceived(m);
    Message compound(c.perYear == 12 ? code::COmo : code::COda);
    w->MessageReceived(compound);
    LoanInputBox* box = w->loanBox();
    box->loanBalance()->SetText("250000");
    box->annualRate()->SetText("6.5");
    for (auto* field : {box->loanBalance(), box->annualRate()}) {
        Message entry(field == box->loanBalance() ? code::LBen : code::ARen);
        entry.AddPointer("source", static_cast<QObject*>(field));
        w->MessageReceived(entry);
    }
    // Sent once, after the balance and rate entries; the settle that follows keeps messages queued
    // by this setup out of the first timed iteration.
    Message toggle(code::MCau);
    w->MessageReceived(toggle);
    settle();
    return w;
}

// Settles before returning, so work the entry posts as messages counts towards the measured time.
void enterPayments(AmortivaWindow* w, long payments) {
    NumberInputControl* field = w->loanBox()->numberOfPayments();
    field->SetText(QString::number(payments));
    Message entry(code::NPen);
    entry.AddPointer("source", static_cast<QObject*>(field));
    w->MessageReceived(entry);
    settle();
}

void BM_WindowEnterToFilledTable(benchmark::State& state, Case c) {
    AmortivaWindow* w = loanWindow(c);
    for (auto _ : state) {
        enterPayments(w, c.payments);
        benchmark::DoNotOptimize(w->ScheduleItemCount());
    }
    // The table holds year rows beside the payment rows, so a filled one has more than 360 items
    // for 360 payments; a count equal to the payments is a failure too.
    if (w->ScheduleItemCount() <= c.payments)
        state.SkipWithError("the table was not filled");
    state.SetItemsProcessed(state.iterations() * c.payments);
    w->Quit();
    settle();
}

void BM_RowsWithoutQt(benchmark::State& state, Case c) {
    for (auto _ : state) {
        loan l(CDate(1, 15, 2024).JulianDay(), CDate(2, 15, 2024).JulianDay());
        l.setNPPerYear(c.perYear, false);
        l.setCompoundPerYear(c.perYear, false);
        l.setPV(250000, false);
        // A fraction here, where the window's rate field takes the same rate as the percentage
        // 6.5.
        l.setNomAnRate(0.065, false);
        // The cast keeps a part year when the payments don't divide evenly: 366 daily payments
        // give about 1.003 years, not 1.
        l.setYears(double(c.payments) / c.perYear, true);
        MemoryLatch latch;
        AmortizeResult r = amortizeLoan(l, {l.PaymentStartDate.JulianDay(), 0, 0}, true, latch);
        benchmark::DoNotOptimize(r.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * c.payments);
}

BENCHMARK_CAPTURE(BM_RowsWithoutQt, monthly_360, kMonthly)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowEnterToFilledTable, monthly_360, kMonthly)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RowsWithoutQt, daily_36500, kDaily)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowEnterToFilledTable, daily_36500, kDaily)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform while the application object is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    AmortivaApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
