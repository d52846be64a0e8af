// Benchmarks of the analysis models: Loan Comparison of two and of four loans and Debt
// Consolidation of ten debts into one loan, each over 360 monthly and 36,500 daily payments,
// beside one schedule of the same loan built by the driver (solve, amortize, rows and their
// values), which every compared loan and the new loan of a consolidation cost at least.
#include <benchmark/benchmark.h>

#include <vector>

#include "calendar/CDate.h"
#include "engine/loan.h"
#include "schedule/DebtConsolidation.h"
#include "schedule/LoanComparison.h"
#include "schedule/ScheduleDriver.h"

namespace {

using namespace amortiva;

struct Shape {
    const char* name;
    int perYear;
    double years;
};

constexpr Shape kShapes[] = {{"monthly-360", 12, 30}, {"daily-36500", 365, 100}};

const CDate kLoanStart(1, 15, 2024);

// 250,000 at `rate` (fraction), the payment unknown, the first payment one period on.
ComparedLoan shapedLoan(const Shape& s, double rate, const char* name = "loan") {
    const long start = CDate(kLoanStart).AddTimePeriod(s.perYear, 1).JulianDay();
    loan l(kLoanStart.JulianDay(), start);
    l.setNPPerYear(s.perYear, false);
    l.setCompoundPerYear(s.perYear, false);
    l.setPV(250'000, false);
    l.setNomAnRate(rate, false);
    l.setYears(s.years, true);
    return ComparedLoan{name, l, ScheduleInputs(std::int32_t(start))};
}

void oneSchedule(benchmark::State& state, const Shape& s) {
    const ComparedLoan given = shapedLoan(s, 0.0675);
    for (auto _ : state) {
        MemoryLatch latch;
        std::vector<RowValues> values;
        benchmark::DoNotOptimize(
            amortizeLoan(given.terms, given.inputs, true, latch, &values).summary);
    }
}

void compare(benchmark::State& state, const Shape& s, int count) {
    std::vector<ComparedLoan> loans;
    for (int k = 0; k < count; ++k)
        loans.push_back(shapedLoan(s, 0.06 + 0.0025 * k));
    loans[1].inputs.pointsPaid = 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(compareLoans(loans, {10, 0.05}).cheapest);
}

void consolidate(benchmark::State& state, const Shape& s) {
    ConsolidationTerms terms;
    for (int k = 0; k < 10; ++k)
        terms.debts.push_back(Debt{5'000.0 + 2'500 * k, 0.12 + 0.01 * k, 150.0 + 50 * k});
    terms.fee = 750;
    const ComparedLoan newLoan = shapedLoan(s, 0.0675);
    for (auto _ : state)
        benchmark::DoNotOptimize(consolidateDebts(terms, newLoan.terms, newLoan.inputs).costSaved);
}

const bool kRegistered = [] {
    for (const Shape& s : kShapes) {
        const std::string size = s.name;
        benchmark::RegisterBenchmark(("schedule/" + size).c_str(), oneSchedule, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("compare-2/" + size).c_str(), compare, s, 2)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("compare-4/" + size).c_str(), compare, s, 4)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("consolidate-10/" + size).c_str(), consolidate, s)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
