// The reconcile of a statement against a 360-payment loan: every combination of the rounding
// choices walked over the schedule (at most 128 walks), and one rounded walk for comparison.
#include <benchmark/benchmark.h>

#include "engine/Reconcile.h"

using namespace amortiva;

namespace {

struct Fixture {
    loan l;
    StructuredSchedule s;
    std::vector<StatementRow> rows;
};

Fixture fixture() {
    Fixture f;
    f.l = loan(CDate(1, 1, 2024).JulianDay(), CDate(2, 1, 2024).JulianDay());
    f.l.setPV(240000, false);
    f.l.setNomAnRate(0.0825, false);
    f.l.setYears(30, false);
    f.l.setSFlag(loan::kSolvePayment, true);
    f.s = amortize(f.l, PaymentPlan{}, RatePlan{});
    const loanTable t =
        RoundingWalker(f.l, f.s, PaymentPlan{}).walk(presetPolicy(RoundingPreset::DailyActual));
    for (long p : {1L, 2L, 180L, 359L}) {
        const std::size_t k = std::size_t(p - 1);
        f.rows.push_back({p, 0, t.PaymentAmount[k], t.InterestPaid[k], t.PrincipalPaid[k],
                          t.PrincipalDue[k], 0});
    }
    return f;
}

void BM_Reconcile360(benchmark::State& state) {
    const Fixture f = fixture();
    int walks = 0;
    for (auto _ : state) {
        const ReconcileResult r = reconcile(f.l, f.s, PaymentPlan{}, f.rows);
        walks = r.walks;
        benchmark::DoNotOptimize(r.matches.data());
    }
    state.counters["walks"] = walks;
}

void BM_RoundedWalk360(benchmark::State& state) {
    const Fixture f = fixture();
    const RoundingWalker walker(f.l, f.s, PaymentPlan{});
    for (auto _ : state)
        benchmark::DoNotOptimize(walker.walk(presetPolicy(RoundingPreset::Statement)).count);
}

} // namespace

BENCHMARK(BM_Reconcile360)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundedWalk360)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
