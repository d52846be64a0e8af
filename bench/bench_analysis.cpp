// Benchmarks of the analysis models, each over 360 monthly and 36,500 daily payments beside one
// schedule of the same loan built by the driver (solve, amortize, rows and their values): Extra
// Payment (shorter term, and lower payment with an extra on every payment, which solves the
// payment again after each one) and Refinancing on the loan's own schedule, Loan Comparison of
// two and of four loans and Debt Consolidation of ten debts into one loan.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "calendar/CDate.h"
#include "engine/loan.h"
#include "schedule/Analysis.h"
#include "schedule/ScheduleDriver.h"

namespace {

using namespace amortiva;

struct Shape {
    const char* name;
    int perYear;
    int years;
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

AnalysisPlan extraPlan(const Shape& s, AnalysisPlan::Effect effect) {
    AnalysisPlan p;
    p.model = AnalysisModel::ExtraPayment;
    p.extra = 1200.0 / s.perYear;
    p.effect = effect;
    p.lumps = {{12, 5000}};
    return p;
}

AnalysisPlan refinancePlan(const Shape& s) {
    AnalysisPlan p;
    p.model = AnalysisModel::Refinancing;
    p.refinanceAfter = s.perYear;
    p.newRate = 0.0575;
    p.newPayments = long(s.perYear * s.years) - s.perYear;
    p.closingCosts = 4000;
    p.discountRate = 0.04;
    return p;
}

void setItems(benchmark::State& state, const Shape& s) {
    state.SetItemsProcessed(state.iterations() * std::int64_t(s.perYear * s.years));
}

void oneSchedule(benchmark::State& state, const Shape& s) {
    const ComparedLoan given = shapedLoan(s, 0.0675);
    for (auto _ : state) {
        MemoryLatch latch;
        std::vector<RowValues> values;
        benchmark::DoNotOptimize(
            amortizeLoan(given.terms, given.inputs, true, latch, &values).summary);
    }
    setItems(state, s);
}

void model(benchmark::State& state, const Shape& s, const AnalysisPlan& plan) {
    const ComparedLoan given = shapedLoan(s, 0.0675);
    for (auto _ : state) {
        AnalysisResult r = runAnalysis(given.terms, given.inputs, plan);
        if (!r.ok()) {
            state.SkipWithError(r.message.c_str());
            break;
        }
        benchmark::DoNotOptimize(r);
    }
    setItems(state, s);
}

void compare(benchmark::State& state, const Shape& s, int count) {
    std::vector<ComparedLoan> loans;
    for (int k = 0; k < count; ++k)
        loans.push_back(shapedLoan(s, 0.06 + 0.0025 * k));
    loans[1].inputs.pointsPaid = 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(compareLoans(loans, {10, 0.05}).cheapest);
    setItems(state, s);
}

void consolidate(benchmark::State& state, const Shape& s) {
    ConsolidationTerms terms;
    for (int k = 0; k < 10; ++k)
        terms.debts.push_back(Debt{5'000.0 + 2'500 * k, 0.12 + 0.01 * k, 150.0 + 50 * k});
    terms.fee = 750;
    const ComparedLoan newLoan = shapedLoan(s, 0.0675);
    for (auto _ : state)
        benchmark::DoNotOptimize(consolidateDebts(terms, newLoan.terms, newLoan.inputs).costSaved);
    setItems(state, s);
}

const bool kRegistered = [] {
    using Effect = AnalysisPlan::Effect;
    for (const Shape& s : kShapes) {
        const std::string size = s.name;
        benchmark::RegisterBenchmark(("schedule/" + size).c_str(), oneSchedule, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("extra-term/" + size).c_str(), model, s,
                                     extraPlan(s, Effect::ShorterTerm))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("extra-payment/" + size).c_str(), model, s,
                                     extraPlan(s, Effect::LowerPayment))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("refinance/" + size).c_str(), model, s, refinancePlan(s))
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
