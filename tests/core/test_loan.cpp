// Solving a loan for each of its five unknowns, and the derived rates.
#include "engine/loan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

#include "engine/TimeValue.h"

using namespace amortiva;

namespace {

// Checks the loan solver from outside: a test fills in a loan, names one unknown, solves it, and
// compares the answer with a formula, a hand-worked figure or the inputs it started from. makeLoan
// passes false to its setters, so nothing is computed until recalc runs or a setter is called with
// true. recalc returns whether a solution was found, and Failure gives the reason when it was not.
// Several tests are round trips, where one loan yields a payment and a second gets that payment
// back with another quantity unknown. The tests share no state.
constexpr long kJan1st2024 = 2460311;

// A loan of `pv` at `ratePercent` over `payments` payments of `perYear` a year, compounded
// `compound` times a year, solving for `flag`.
loan makeLoan(loan::kSolveType flag, double pv, double ratePercent, long payments, int perYear,
              int compound = 12, double pmt = 0, double fv = 0) {
    loan l(kJan1st2024, kJan1st2024 + 31);
    l.setNPPerYear(perYear, false);
    l.setCompoundPerYear(compound, false);
    l.setPV(pv, false);
    // The loan keeps its rate as a fraction, so 6 percent is stored as 0.06.
    l.setNomAnRate(ratePercent / 100, false);
    // The cast keeps the division from truncating: 1 payment at 12 a year is 1/12 of a year, not
    // 0. Term tests pass 0 payments, which starts them at 0 years.
    l.setYears(double(payments) / perYear, false);
    l.setPerPayment(pmt, false);
    l.setFV(fv, false);
    l.setSFlag(flag, false);
    return l;
}

// Rounds to three decimals, so 9.241767 becomes 9.242 padded to 15 characters; comparing two such
// strings compares the rates as displayed.
std::string shown(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%15.3f", v);
    return text;
}

TEST(Loan, NewLoanSolvesForThePaymentInAdvance) {
    loan l(kJan1st2024, kJan1st2024 + 31);
    EXPECT_EQ(l.SFlag, 59);
    EXPECT_EQ(l.NPPerYear, 12);
    EXPECT_EQ(l.CompoundPerYear, 12);
    // Without payments there is no payment to solve: that is a failure, not a figure.
    EXPECT_FALSE(l.Solved);
    EXPECT_EQ(l.Failure, loan::SolveFailure::NotComputable);
}

TEST(Loan, SettersSolveOnlyWhenAsked) {
    loan l = makeLoan(loan::kSolvePayment, 1000, 12, 12, 12);
    EXPECT_FALSE(l.setPV(2000, false));
    // Still the 0 that makeLoan put there, so the new amount was stored without a solve.
    EXPECT_EQ(l.PerPayment, 0);
    EXPECT_TRUE(l.setPV(2000, true));
    EXPECT_GT(l.PerPayment, 0);
}

TEST(Loan, AdvanceTimingDividesThePaymentByOnePlusTheRate) {
    loan arrears = makeLoan(loan::kSolvePayment, 50000, 6, 120, 12);
    loan advance =
        makeLoan(loan::kSolveType(loan::kSolvePayment | loan::kAdvance), 50000, 6, 120, 12);
    arrears.recalc();
    advance.recalc();
    // A payment made one period earlier earns one period's interest. At 6 % monthly the rate is
    // 0.005, so about 555.10 in arrears becomes 555.10 / 1.005 = 552.34 in advance.
    EXPECT_NEAR(advance.PerPayment, arrears.PerPayment / (1 + arrears.PerRate), 1e-10);
}

TEST(Loan, DerivesRatesAndCount) {
    // The final 0 selects continuous compounding, which is why the expected rates use exp; 26
    // payments at 26 a year make a one-year term.
    loan l = makeLoan(loan::kSolvePayment, 1000, 10, 26, 26, 0);
    l.setDayCountBasis(360, false);
    l.recalc();
    EXPECT_EQ(l.TotalPayPeriods, 26);
    EXPECT_NEAR(l.EffAnRate, std::exp(0.10) - 1, 1e-15);
    EXPECT_NEAR(l.PerRate, std::exp(0.10 / 26) - 1, 1e-15);
    // The daily rate is simple, the nominal rate over the day basis, and does not follow the
    // compounding.
    EXPECT_DOUBLE_EQ(l.DailyRate, 0.10 / 360);
}

TEST(Loan, BasisChangeLeavesTheFrequenciesAlone) {
    loan l = makeLoan(loan::kSolvePayment, 1000, 10, 365, 365, 365);
    l.setDayCountBasis(360, true);
    EXPECT_EQ(l.NPPerYear, 365);
    EXPECT_EQ(l.CompoundPerYear, 365);
}

TEST(Loan, SetIgnoresTheMethodArgument) {
    loan l(kJan1st2024, kJan1st2024 + 31);
    l.set(1000, 0.1, 1, 0, loan::kSolvePayment, 12, 12, 0, 365, loan::kRuleOf78);
    EXPECT_EQ(l.ComputeMethod, loan::kActuarial);
    // There is no recalc before this check, so set must solve by itself.
    EXPECT_NEAR(l.PerPayment, payment(0.1, 0, 12, 12, 1, 0, 1000), 1e-12);
}

TEST(Loan, ClosedFormUnknownsAgree) {
    loan base = makeLoan(loan::kSolvePayment, 120000, 6.5, 180, 12, 12, 0, 20000);
    base.recalc();
    // The unknown is passed as 0 here and in the next loan, so a figure near the original can only
    // come from the solve.
    loan amount = makeLoan(loan::kSolvePV, 0, 6.5, 180, 12, 12, base.PerPayment, 20000);
    amount.recalc();
    EXPECT_NEAR(amount.PV, 120000, 1e-6);
    loan ending = makeLoan(loan::kSolveFV, 120000, 6.5, 180, 12, 12, base.PerPayment, 0);
    ending.recalc();
    EXPECT_NEAR(ending.FV, 20000, 1e-6);
}

// One loan whose rate is known beforehand. Cases are filled by position, so the field order
// matters; a compound of 0 means continuous compounding.
struct RateCase {
    double ratePercent;
    long payments;
    int perYear, compound;
    double pv, fv;
    bool advance;
};

class RateSolveTest : public ::testing::TestWithParam<RateCase> {};

// The payment of a loan at a known rate, solved back for the rate, gives that rate to the
// double's precision, not just to the search's 1/10,000 tolerance.
TEST_P(RateSolveTest, RecoversTheRateExactly) {
    const RateCase& c = GetParam();
    // Adds the timing flag to both loans, since a payment worked out in advance would give another
    // rate if solved in arrears. The cast is needed because OR-ing the flags yields an integer.
    const auto flag = [&](loan::kSolveType f) {
        return loan::kSolveType(f | (c.advance ? loan::kAdvance : 0));
    };
    loan known = makeLoan(flag(loan::kSolvePayment), c.pv, c.ratePercent, c.payments, c.perYear,
                          c.compound, 0, c.fv);
    known.recalc();
    loan l = makeLoan(flag(loan::kSolveRate), c.pv, 0, c.payments, c.perYear, c.compound,
                      known.PerPayment, c.fv);
    EXPECT_TRUE(l.recalc());
    // The tolerance scales with the rate: 2.5e-6 percentage points at 2500 %, but 5e-11 at 0.05 %.
    EXPECT_NEAR(l.NomAnRate * 100, c.ratePercent, 1e-9 * c.ratePercent);
    EXPECT_EQ(shown(l.NomAnRate * 100), shown(c.ratePercent));
    // Discounting at the solved rate must return the amount lent. This pv takes the rate in
    // percent, whereas payment above is given a fraction.
    EXPECT_NEAR(pv(l.NomAnRate * 100, l.SFlag, l.PerPayment, c.perYear, c.compound, l.Years, c.fv),
                c.pv, 1e-9 * c.pv);
}

// The cases vary timing, compounding against payment frequency, an ending balance and the size of
// the rate. The last is extreme: 2500 / 1200 is about 2.08, or 208 % per payment.
INSTANTIATE_TEST_SUITE_P(Loans, RateSolveTest,
                         ::testing::Values(RateCase{9.241767, 360, 12, 12, 200000, 0, false},
                                           RateCase{9.241767, 360, 12, 12, 200000, 0, true},
                                           RateCase{14.96, 52, 52, 365, 5000, 0, false},
                                           RateCase{3.25, 84, 12, 2, 30000, 10000, false},
                                           RateCase{0.05, 12, 12, 12, 1000, 0, false},
                                           RateCase{45.5, 24, 12, 0, 2500, 0, false},
                                           RateCase{2500, 36, 12, 12, 1000, 0, false}));

TEST(Loan, FailedRateSearchIsReportedAsFailure) {
    // Twelve payments of 1 never repay 100,000.
    loan l = makeLoan(loan::kSolveRate, 100000, 0, 12, 12, 12, 1);
    EXPECT_FALSE(l.recalc());
    EXPECT_FALSE(l.Solved);
    EXPECT_EQ(l.Failure, loan::SolveFailure::NegativeRate);
    // A failed search overwrites the starting rate of 0, so check Solved or Failure before using
    // NomAnRate.
    EXPECT_DOUBLE_EQ(l.NomAnRate, -0.01);
}

TEST(Loan, OnlyANegativeRateIsRefused) {
    // 12 payments of 800 repay 10,000 only at a negative rate; 360 payments of 100 repay
    // 100,000 only at about -5.9 %.
    for (auto [pv, pmt, payments] : {std::tuple{10000.0, 800.0, 12L}, {100000.0, 100.0, 360L}}) {
        // Both loans pay back less than was lent: 12 x 800 = 9,600 and 360 x 100 = 36,000.
        loan l = makeLoan(loan::kSolveRate, pv, 0, payments, 12, 12, pmt);
        EXPECT_FALSE(l.recalc()) << pv;
        EXPECT_EQ(l.Failure, loan::SolveFailure::NegativeRate) << pv;
    }
}

TEST(Loan, RateSolveCanGiveZero) {
    // 12 x 1,000 is exactly the 12,000 lent, so the rate is 0. Starting at 5 % shows that the zero
    // was solved for, and it must count as a success.
    loan l = makeLoan(loan::kSolveRate, 12000, 5, 12, 12, 12, 1000);
    EXPECT_TRUE(l.recalc());
    EXPECT_EQ(l.Failure, loan::SolveFailure::None);
    EXPECT_EQ(l.NomAnRate, 0);
}

TEST(Loan, RateThatChangesNothingIsNotSolved) {
    // One payment in advance, no odd days: the payment is the amount at every rate.
    loan l =
        makeLoan(loan::kSolveType(loan::kSolveRate | loan::kAdvance), 100000, 0, 1, 12, 12, 100000);
    EXPECT_FALSE(l.recalc());
    EXPECT_EQ(l.Failure, loan::SolveFailure::RateDoesNotMatter);
    // A payment that differs from the amount fits no rate at all.
    l.setPerPayment(100001, false);
    EXPECT_FALSE(l.recalc());
    // The same loan is solved again, so the new reason must replace the old one: before, every
    // rate fitted; now none does.
    EXPECT_EQ(l.Failure, loan::SolveFailure::NoRate);
}

struct ZeroRateCase {
    loan::kSolveType unknown;
    int method;
};

class ZeroRateTest : public ::testing::TestWithParam<ZeroRateCase> {};

// At 0 % the formulas take their limits: 24 payments of (12,000 - 2,400) / 24 = 400.
TEST_P(ZeroRateTest, ComputesWithTheLimits) {
    const ZeroRateCase& c = GetParam();
    loan l = makeLoan(c.unknown, 12000, 0, 24, 12, 12, 400, 2400);
    l.setComputeMethod(c.method, false);
    // The loan starts out complete and consistent; the unknown is then cleared so that it has to
    // be recomputed. The rate needs no such step, being 0 already.
    if (c.unknown == loan::kSolvePV)
        l.setPV(0, false);
    if (c.unknown == loan::kSolvePayment)
        l.setPerPayment(0, false);
    if (c.unknown == loan::kSolveFV)
        l.setFV(0, false);
    if (c.unknown == loan::kSolveTerm)
        l.setYears(0, false);
    // Stops here on failure, because the figures below mean nothing without a solution. For the
    // other unknowns, 24 x 400 + 2,400 = 12,000 and 9,600 / 400 = 24.
    ASSERT_TRUE(l.recalc());
    EXPECT_NEAR(l.PV, 12000, 1e-9);
    EXPECT_NEAR(l.PerPayment, 400, 1e-9);
    EXPECT_NEAR(l.FV, 2400, 1e-9);
    EXPECT_EQ(l.TotalPayPeriods, 24);
    EXPECT_EQ(l.NomAnRate, 0);
    EXPECT_EQ(l.PerRate, 0);
    EXPECT_EQ(l.EffAnRate, 0);
}

INSTANTIATE_TEST_SUITE_P(Unknowns, ZeroRateTest,
                         ::testing::Values(ZeroRateCase{loan::kSolvePayment, loan::kActuarial},
                                           ZeroRateCase{loan::kSolvePayment, loan::kUSRule},
                                           ZeroRateCase{loan::kSolvePayment, loan::kRuleOf78},
                                           ZeroRateCase{loan::kSolvePV, loan::kActuarial},
                                           ZeroRateCase{loan::kSolvePV, loan::kUSRule},
                                           ZeroRateCase{loan::kSolveFV, loan::kActuarial},
                                           ZeroRateCase{loan::kSolveFV, loan::kUSRule},
                                           ZeroRateCase{loan::kSolveTerm, loan::kActuarial},
                                           ZeroRateCase{loan::kSolveTerm, loan::kUSRule},
                                           ZeroRateCase{loan::kSolveRate, loan::kActuarial},
                                           ZeroRateCase{loan::kSolveRate, loan::kUSRule}));

// The payment that pays off `pv` at `ratePercent` in exactly `exactPayments` (not whole).
double paymentForTerm(double pv, double ratePercent, double exactPayments) {
    // Assumes monthly payments in arrears with monthly compounding. The rate must not be 0, which
    // would divide 0 by 0. For 150,000 at 6 % over 360 payments, 750 / (1 - 1.005^-360) is about
    // 899.33.
    const double i = ratePercent / 100 / 12;
    return pv * i / (1 - std::pow(1 + i, -exactPayments));
}

struct TermCase {
    double exactPayments;
    long expected;
};

class TermSolveTest : public ::testing::TestWithParam<TermCase> {};

TEST_P(TermSolveTest, RoundsTheExactTermToWholePayments) {
    const TermCase& c = GetParam();
    loan l = makeLoan(loan::kSolveTerm, 150000, 6, 0, 12, 12,
                      paymentForTerm(150000, 6, c.exactPayments));
    EXPECT_TRUE(l.recalc());
    EXPECT_EQ(l.TotalPayPeriods, c.expected);
    // Years is taken from the rounded count, not the exact term: 327.44 payments give 327 / 12 =
    // 27.25 years.
    EXPECT_DOUBLE_EQ(l.Years, double(c.expected) / 12);
}

// Fractions fall on both sides of one half to pin rounding to nearest. At 3000.4 payments the
// payment exceeds the 750 monthly interest by only about 0.0002.
INSTANTIATE_TEST_SUITE_P(Terms, TermSolveTest,
                         ::testing::Values(TermCase{327.44, 327}, TermCase{327.6, 328},
                                           TermCase{360, 360}, TermCase{12.2, 12}, TermCase{1.3, 1},
                                           TermCase{3000.4, 3000}));

TEST(Loan, TermSolveInAdvanceCountsTheEarlyPayments) {
    loan known = makeLoan(loan::kSolveType(loan::kSolvePayment | loan::kAdvance), 40000, 8, 48, 12);
    known.recalc();
    // Carries kAdvance like the loan that produced the payment, and starts with a term of 0 so
    // that 48 has to be solved for.
    loan l = makeLoan(loan::kSolveType(loan::kSolveTerm | loan::kAdvance), 40000, 8, 0, 12, 12,
                      known.PerPayment);
    EXPECT_TRUE(l.recalc());
    EXPECT_EQ(l.TotalPayPeriods, 48);
}

TEST(Loan, TermSolveFailsWhenThePaymentDoesNotCoverTheInterest) {
    // 10,000 at 12 % costs 100 a month in interest.
    for (double pmt : {100.0, 99.0, 10.0}) {
        // 100 is the boundary: it pays the interest exactly and the balance never falls. Below
        // that the balance grows.
        loan l = makeLoan(loan::kSolveTerm, 10000, 12, 0, 12, 12, pmt);
        EXPECT_FALSE(l.recalc()) << pmt;
        // Failure leaves -1 in Years, which must not be read as a term.
        EXPECT_EQ(l.Years, -1) << pmt;
    }
}

TEST(Loan, TermSolveReachesLongTerms) {
    // 10,000 at 1 % costs 8.333 a month in interest: 8.34 takes about 713 years.
    loan l = makeLoan(loan::kSolveTerm, 10000, 1, 0, 12, 12, 8.34);
    EXPECT_TRUE(l.recalc());
    // The payment beats the interest by under 0.007, giving ln(8.34 / 0.00667) / ln(1 + 0.01 /
    // 12), or about 8,562 payments.
    EXPECT_GT(l.Years, 700);
    EXPECT_LT(l.Years, 720);
}

} // namespace
