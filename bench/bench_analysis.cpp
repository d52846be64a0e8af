// Benchmarks of the analysis models: Extra Payment (shorter term, and lower payment with an extra
// on every payment, which solves the payment again after each one) and Refinancing, each on the
// loan's own schedule solved through the driver, beside that one schedule alone. A 360-payment
// monthly loan and 36,500 daily payments; items are payments of the loan.
#include <benchmark/benchmark.h>

#include "calendar/CDate.h"
#include "engine/loan.h"
#include "schedule/Analysis.h"
#include "schedule/ScheduleDriver.h"

namespace {

struct Shape {
    const char* name;
    int perYear;
    double years;
};

constexpr Shape kShapes[] = {{"monthly-360", 12, 30}, {"daily-36500", 365, 100}};
const CDate kLoanStart(1, 15, 2024);

long paymentStart(const Shape& s) {
    CDate d = kLoanStart;
    d.AddTimePeriod(s.perYear, 1);
    return d.JulianDay();
}

loan makeLoan(const Shape& s) {
    loan l(kLoanStart.JulianDay(), paymentStart(s), 365, loan::kActuarial);
    l.set(250'000, 0.0675, s.years, 0, loan::kSolvePayment, s.perYear, s.perYear, 0, 365,
          loan::kActuarial);
    return l;
}

amortiva::AnalysisPlan extraPlan(const Shape& s, amortiva::AnalysisPlan::Effect effect) {
    amortiva::AnalysisPlan p;
    p.model = amortiva::AnalysisPlan::Model::ExtraPayment;
    p.extra = 1200.0 / s.perYear;
    p.effect = effect;
    p.lumps = {{12, 5000}};
    return p;
}

amortiva::AnalysisPlan refinancePlan(const Shape& s) {
    amortiva::AnalysisPlan p;
    p.model = amortiva::AnalysisPlan::Model::Refinancing;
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

void schedule(benchmark::State& state, const Shape& s) {
    const loan l = makeLoan(s);
    const amortiva::ScheduleInputs in(std::int32_t(paymentStart(s)));
    for (auto _ : state) {
        amortiva::MemoryLatch latch;
        benchmark::DoNotOptimize(amortiva::amortizeLoan(l, in, false, latch));
    }
    setItems(state, s);
}

void model(benchmark::State& state, const Shape& s, const amortiva::AnalysisPlan& plan) {
    const loan l = makeLoan(s);
    const amortiva::ScheduleInputs in(std::int32_t(paymentStart(s)));
    for (auto _ : state) {
        amortiva::AnalysisResult r = amortiva::runAnalysis(l, in, plan);
        if (!r.ok()) {
            state.SkipWithError(r.message.c_str());
            break;
        }
        benchmark::DoNotOptimize(r);
    }
    setItems(state, s);
}

} // namespace

int main(int argc, char** argv) {
    using Effect = amortiva::AnalysisPlan::Effect;
    for (const Shape& s : kShapes) {
        const std::string size = s.name;
        benchmark::RegisterBenchmark(("schedule/" + size).c_str(), schedule, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("extra-term/" + size).c_str(), model, s,
                                     extraPlan(s, Effect::ShorterTerm))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("extra-payment/" + size).c_str(), model, s,
                                     extraPlan(s, Effect::LowerPayment))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("refinance/" + size).c_str(), model, s, refinancePlan(s))
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
