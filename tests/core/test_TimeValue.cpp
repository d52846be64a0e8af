// Closed forms and rates of the time-value functions.
#include "engine/TimeValue.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace amortiva;

namespace {

TEST(PeriodicInterest, FollowsTheCompoundingFrequency) {
    const double r = 0.075;
    EXPECT_NEAR(PeriodicInterest(r, 12, 12, 30), r / 12, 1e-16);
    EXPECT_NEAR(PeriodicInterest(r, 12, 2, 30), std::pow(1 + r / 2, 1.0 / 6) - 1, 1e-16);
    EXPECT_NEAR(PeriodicInterest(r, 12, 0, 30), std::exp(r / 12) - 1, 1e-16);
    EXPECT_NEAR(PeriodicInterest(r, 12, -3, 30), std::exp(r / 12) - 1, 1e-16);
    EXPECT_NEAR(PeriodicInterest(r, 52, 365, 30), std::pow(1 + r / 365, 365.0 / 52) - 1, 1e-16);
}

TEST(PaymentCount, RoundsHalvesToEven) {
    EXPECT_EQ(paymentCount(1, 2.5), 2);
    EXPECT_EQ(paymentCount(1, 3.5), 4);
    EXPECT_EQ(paymentCount(12, 30), 360);
    EXPECT_EQ(paymentCount(26, 360.0 / 26), 360);
    EXPECT_EQ(paymentCount(12, std::nan("")), 0);
}

TEST(Payment, MatchesAPublishedMortgageTable) {
    // 100,000 at 7.5 % over 30 years, monthly: 699.21 in every standard mortgage table.
    EXPECT_NEAR(payment(0.075, 0, 12, 12, 30, 0, 100000), 699.21, 0.005);
}

TEST(Payment, TimingBitAloneDividesByOnePlusTheRate) {
    const double i = PeriodicInterest(0.09, 12, 12, 5);
    const double arrears = payment(0.09, 58, 12, 12, 5, 0, 20000);
    EXPECT_DOUBLE_EQ(payment(0.09, 0, 12, 12, 5, 0, 20000), arrears);
    EXPECT_NEAR(payment(0.09, 59, 12, 12, 5, 0, 20000), arrears / (1 + i), 1e-10);
}

struct LoanCase {
    double rate; // fraction
    int timing, p, m;
    double years, fv, pv;
};

class ClosedFormTest : public ::testing::TestWithParam<LoanCase> {};

TEST_P(ClosedFormTest, PaymentRepaysPresentValueAndLeavesFutureValue) {
    const LoanCase& c = GetParam();
    const double pmt = payment(c.rate, c.timing, c.p, c.m, c.years, c.fv, c.pv);
    EXPECT_NEAR(pv(c.rate * 100, c.timing, pmt, c.p, c.m, c.years, c.fv), c.pv, 1e-7 * c.pv);
    EXPECT_NEAR(fv(c.rate * 100, c.timing, pmt, c.p, c.m, c.years, c.pv), c.fv, 1e-7 * c.pv);
}

INSTANTIATE_TEST_SUITE_P(Loans, ClosedFormTest,
                         ::testing::Values(LoanCase{0.075, 0, 12, 12, 30, 0, 100000},
                                           LoanCase{0.075, 1, 12, 12, 30, 0, 100000},
                                           LoanCase{0.12, 0, 52, 365, 3, 0, 8000},
                                           LoanCase{0.05, 0, 12, 2, 10, 25000, 150000},
                                           LoanCase{0.05, 1, 4, 0, 7, 0, 5000},
                                           LoanCase{0.30, 0, 365, 365, 100, 0, 1000}));

TEST(ClosedForms, ZeroRateTakesTheLimits) {
    // 24 payments repaying 12,000 down to 2,400 at 0 %: (12,000 - 2,400) / 24 = 400.
    EXPECT_DOUBLE_EQ(payment(0, 0, 12, 12, 2, 2400, 12000), 400);
    EXPECT_DOUBLE_EQ(payment(0, 1, 12, 0, 2, 2400, 12000), 400);
    EXPECT_DOUBLE_EQ(pv(0, 0, 400, 12, 12, 2, 2400), 12000);
    EXPECT_DOUBLE_EQ(fv(0, 0, 400, 12, 12, 2, 12000), 2400);
    EXPECT_DOUBLE_EQ(uspv(0, 24), 24);
    EXPECT_DOUBLE_EQ(usfv(0, 24), 24);
}

TEST(EffectiveRate, ContinuousAndDiscrete) {
    EXPECT_NEAR(nai2eai(0.08), std::exp(0.08) - 1, 1e-15);
    EXPECT_NEAR(nai2eai(0.08, 12), std::pow(1 + 0.08 / 12, 12) - 1, 1e-15);
    EXPECT_NEAR(nai2eai(0.08, 1), 0.08, 1e-15);
}

TEST(Factors, AgreeWithEachOther) {
    const double i = 0.01;
    const int n = 24;
    EXPECT_NEAR(spfv(i, n) * sppv(i, n), 1.0, 1e-15);
    EXPECT_NEAR(usfv(i, n) * sppv(i, n), uspv(i, n), 1e-12);
    EXPECT_NEAR(fv(1000.0, 0.01, 12, 2), 1000 * spfv(i, n), 1e-9);
}

} // namespace
