// Stopping a calculation and following its progress through a ComputeControl: a stopped run gives
// Cancelled and nothing else, a run to the end gives the same schedule as one without a control
// and reports the whole work done, and a cancel from another thread stops a long run midway.
#include "engine/ComputeControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "schedule/ScheduleDriver.h"

using namespace amortiva;

namespace {

long jd(int y, int m, int d) {
    return CDate(m, d, y).JulianDay();
}

// Daily payments from 01/15/2024, the payment unknown; with `recast`, an adjustable rate that
// moves at every payment, so that the payment is recast at each one.
struct DailyLoan {
    loan l;
    ScheduleInputs inputs;
};
DailyLoan dailyLoan(long payments, bool recast) {
    DailyLoan d{loan(jd(2024, 1, 14), jd(2024, 1, 15), 365, loan::kActuarial), {}};
    d.l.set(250000, 0.05, double(payments) / 365, 0, loan::kSolveType(loan::kSolvePayment), 365,
            365, 0, 365, loan::kActuarial);
    d.inputs.paymentStartDate = std::int32_t(jd(2024, 1, 15));
    if (recast) {
        d.inputs.rates.adjustable = true;
        d.inputs.rates.initialChangePeriod = 1;
        d.inputs.rates.changeInterval = 1;
        d.inputs.rates.initialRateIndex = 0.05;
        d.inputs.rates.indexChange = 1e-7;
    }
    return d;
}

struct Case {
    const char* name;
    long payments;
    bool recast;
};

class ControlledRun : public ::testing::TestWithParam<Case> {};

TEST_P(ControlledRun, ACancelledRunGivesNothingButTheLoanAsGiven) {
    const DailyLoan d = dailyLoan(GetParam().payments, GetParam().recast);
    ComputeControl control;
    control.cancel();
    MemoryLatch latch;
    std::vector<RowValues> values(3);
    const AmortizeResult r = amortizeLoan(d.l, d.inputs, true, latch, &values, &control);
    EXPECT_EQ(r.status, SolveStatus::Cancelled);
    EXPECT_FALSE(r.message.empty());
    EXPECT_TRUE(r.rows.empty());
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(r.solved);
    EXPECT_FALSE(r.summary.scheduleKnown);
    EXPECT_EQ(r.loan.PerPayment, d.l.PerPayment);
}

TEST_P(ControlledRun, ARunToItsEndIsTheSameScheduleAndReportsAllDone) {
    const DailyLoan d = dailyLoan(GetParam().payments, GetParam().recast);
    ComputeControl control;
    EXPECT_LT(control.progress(), 0); // nothing said yet
    MemoryLatch plainLatch, controlledLatch;
    const AmortizeResult plain = amortizeLoan(d.l, d.inputs, true, plainLatch);
    const AmortizeResult controlled =
        amortizeLoan(d.l, d.inputs, true, controlledLatch, nullptr, &control);
    ASSERT_EQ(plain.status, SolveStatus::Solved);
    ASSERT_EQ(controlled.status, SolveStatus::Solved);
    EXPECT_EQ(controlled.loan.PerPayment, plain.loan.PerPayment);
    ASSERT_EQ(controlled.rows.size(), plain.rows.size());
    for (std::size_t k = 0; k < plain.rows.size(); ++k)
        ASSERT_EQ(
            std::memcmp(controlled.rows[k].cells, plain.rows[k].cells, sizeof plain.rows[k].cells),
            0)
            << "row " << k;
    EXPECT_EQ(controlledLatch.entries(), plainLatch.entries());
    // The rows report up to their last block; the whole bar is then nearly full.
    EXPECT_GT(control.progress(), 0.95);
    EXPECT_LE(control.progress(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Daily, ControlledRun,
                         ::testing::Values(Case{"plain_36500", 36500, false},
                                           Case{"recast_2000", 2000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A recast at each of 60,000 daily payments takes many seconds to its end; a cancel from another
// thread stops it once it has begun.
TEST(ComputeControl, ACancelFromAnotherThreadStopsALongRun) {
    const DailyLoan d = dailyLoan(60000, true);
    ComputeControl control;
    AmortizeResult r;
    std::thread worker([&] {
        MemoryLatch latch;
        r = amortizeLoan(d.l, d.inputs, true, latch, nullptr, &control);
    });
    // Until the recasts report some progress (bounded, so that a fault cannot hang the test).
    for (int k = 0; k < 6000 && control.progress() <= 0; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double seen = control.progress();
    control.cancel();
    worker.join();
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, 0.95); // still in the solve: the run was stopped midway
    EXPECT_EQ(r.status, SolveStatus::Cancelled);
    EXPECT_TRUE(r.rows.empty());
}

} // namespace
