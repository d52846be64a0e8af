// Amortization: payment timing, the odd first period, the three methods, and the re-solves
// that make the unknown agree with the schedule.
#include "engine/loan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/TimeValue.h"

using namespace amortiva;

namespace {

long jd(int y, int m, int d) {
    return CDate(m, d, y).JulianDay();
}

struct Terms {
    long loanStart, paymentStart;
    int method = loan::kActuarial;
    int perYear = 12;
    int compound = 12;
    double pv = 100000, ratePercent = 9, pmt = 0, fv = 0;
    long payments = 360;
    int prepaidDays = 0;
    loan::kSolveType unknown = loan::kSolvePayment;
};

loan make(const Terms& t) {
    loan l(t.loanStart, t.paymentStart, 365, t.method);
    l.setNPPerYear(t.perYear, false);
    l.setCompoundPerYear(t.compound, false);
    l.setPV(t.pv, false);
    l.setNomAnRate(t.ratePercent / 100, false);
    l.setPerPayment(t.pmt, false);
    l.setFV(t.fv, false);
    l.setYears(double(t.payments) / t.perYear, false);
    l.setPrePaidIntDays(t.prepaidDays, false);
    l.setSFlag(t.unknown, true);
    return l;
}

constexpr double kCents = 1e-6; // amounts agree far below a printed mill

TEST(Amortize, RegularFirstPeriodInArrears) {
    loan l = make({jd(2024, 1, 15), jd(2024, 2, 15)});
    loanTable t = l.amortize();
    EXPECT_EQ(l.SFlag & loan::kAdvance, 0);
    EXPECT_EQ(l.AccumInt, 0);
    ASSERT_EQ(t.count, 360u);
    EXPECT_NEAR(t.InterestPaid[0], 100000 * l.PerRate, kCents);
    EXPECT_NEAR(t.PrincipalDue[359], 0, kCents);
    EXPECT_NEAR(t.CumPayment[359], 360 * l.PerPayment, 1e-6);
    for (unsigned r = 1; r < t.count; ++r)
        ASSERT_DOUBLE_EQ(t.BegBalance[r], t.PrincipalDue[r - 1]);
}

TEST(Amortize, PaymentOnTheLoanDateIsInAdvance) {
    loan l = make({jd(2024, 1, 15), jd(2024, 1, 15)});
    loanTable t = l.amortize();
    EXPECT_EQ(l.SFlag & loan::kAdvance, 1);
    EXPECT_EQ(l.AccumInt, 0);
    EXPECT_EQ(t.InterestPaid[0], 0);
    EXPECT_DOUBLE_EQ(t.PrincipalPaid[0], l.PerPayment);
    EXPECT_NEAR(t.PrincipalDue[359], 0, kCents);
}

TEST(Amortize, OddDaysBeforeOnePeriodAccrueSimpleInterest) {
    // 45 days, monthly: one period (15 February to 15 March) and 14 odd days before it.
    const long ls = jd(2023, 1, 30), ps = ls + 45;
    loan l = make({ls, ps});
    loanTable t = l.amortize();
    EXPECT_EQ(l.SFlag & loan::kAdvance, 0);
    unsigned long w, o;
    CDate::PeriodDays(CDate::fromJulianDay(ls), CDate::fromJulianDay(ps), w, o, 12);
    ASSERT_EQ(w, 1u);
    EXPECT_NEAR(l.AccumInt, double(o) * l.DailyRate * 100000, 1e-9);
    EXPECT_NEAR(t.InterestPaid[0], l.AccumInt + (100000 + l.AccumInt) * l.PerRate, 1e-9);
    // The payment was re-solved to carry the odd interest: the loan still pays off.
    EXPECT_NEAR(t.PrincipalDue[359], 0, kCents);
}

class TwoPeriodsTest : public ::testing::TestWithParam<int> {};

TEST_P(TwoPeriodsTest, ExtraPeriodCompoundsOrNot) {
    const int method = GetParam();
    const long ls = jd(2023, 1, 10), ps = ls + 75;
    loan l = make({ls, ps, method});
    l.amortize();
    unsigned long w, o;
    CDate::PeriodDays(CDate::fromJulianDay(ls), CDate::fromJulianDay(ps), w, o, 12);
    ASSERT_EQ(w, 2u);
    const double t0 = double(o) * l.DailyRate * 100000;
    const double extra = method == loan::kUSRule ? 100000 * l.PerRate : (100000 + t0) * l.PerRate;
    EXPECT_NEAR(l.AccumInt, t0 + extra, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Methods, TwoPeriodsTest,
                         ::testing::Values(loan::kActuarial, loan::kUSRule, loan::kRuleOf78));

struct MonthEndCase {
    long loanStart, paymentStart;
    int perYear;
};

class EndOfMonthTest : public ::testing::TestWithParam<std::tuple<int, MonthEndCase>> {};

// A first payment exactly one period after the start, cut to a shorter month's end, is a
// regular first period: no odd interest, and the first row's interest is one period's.
TEST_P(EndOfMonthTest, OnePeriodCutToTheMonthEndIsRegular) {
    const auto& [method, c] = GetParam();
    Terms terms{c.loanStart, c.paymentStart, method, c.perYear, c.perYear};
    terms.payments = 8;
    loan l = make(terms);
    loanTable t = l.amortize();
    EXPECT_EQ(l.SFlag & loan::kAdvance, 0);
    EXPECT_EQ(l.AccumInt, 0);
    if (method != loan::kRuleOf78) {
        EXPECT_NEAR(t.InterestPaid[0], 100000 * l.PerRate, 1e-9);
    }
    EXPECT_NEAR(l.PerPayment, payment(0.09, 0, c.perYear, c.perYear, 8.0 / c.perYear, 0, 100000),
                1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, EndOfMonthTest,
    ::testing::Combine(::testing::Values(loan::kActuarial, loan::kUSRule, loan::kRuleOf78),
                       ::testing::Values(MonthEndCase{jd(2005, 1, 31), jd(2005, 2, 28), 12},
                                         MonthEndCase{jd(2024, 3, 31), jd(2024, 4, 30), 12},
                                         MonthEndCase{jd(2024, 2, 29), jd(2025, 2, 28), 1},
                                         MonthEndCase{jd(2024, 3, 31), jd(2024, 6, 30), 4},
                                         MonthEndCase{jd(2024, 8, 31), jd(2025, 2, 28), 2})));

TEST(Amortize, MonthEndStartMatchesTheSpreadsheet) {
    // 100,000 at 7.5 % over 360 months, made 03/31/2024, first payment 04/30/2024: PMT and
    // IPMT give 699.215 and 625.000.
    Terms terms{jd(2024, 3, 31), jd(2024, 4, 30)};
    terms.ratePercent = 7.5;
    loan l = make(terms);
    loanTable t = l.amortize();
    EXPECT_NEAR(l.PerPayment, 699.2145, 0.0005);
    EXPECT_NEAR(t.InterestPaid[0], 625.000, 1e-9);
}

TEST(Amortize, RuleOf78SpreadsTheFinanceChargeBySumOfDigits) {
    Terms terms{jd(2024, 1, 15), jd(2024, 2, 15), loan::kRuleOf78};
    terms.payments = 12;
    terms.pv = 5000;
    loan l = make(terms);
    loanTable t = l.amortize();
    const double sod = 12 * 13 / 2.0;
    double total = 0;
    for (unsigned r = 0; r < 12; ++r)
        total += t.InterestPaid[r];
    for (unsigned r = 0; r < 12; ++r)
        EXPECT_NEAR(t.InterestPaid[r], total * (12 - r) / sod, 1e-9) << r;
    // The finance charge is the actuarial one.
    EXPECT_NEAR(total, 12 * l.PerPayment - 5000, 1e-6);
}

TEST(Amortize, RuleOf78InAdvanceCarriesNoFirstInterest) {
    Terms terms{jd(2024, 1, 15), jd(2024, 1, 15), loan::kRuleOf78};
    terms.payments = 12;
    loan l = make(terms);
    loanTable t = l.amortize();
    EXPECT_EQ(t.InterestPaid[0], 0);
    EXPECT_GT(t.InterestPaid[1], t.InterestPaid[2]);
}

TEST(Amortize, USRuleDefersUnpaidInterest) {
    // 100,000 at 9 % costs 750 a month; 600 does not cover it for the first rows.
    Terms terms{jd(2024, 1, 15), jd(2024, 3, 30), loan::kUSRule};
    terms.unknown = loan::kSolveFV;
    terms.pmt = 600;
    terms.payments = 24;
    loan l = make(terms);
    loanTable t = l.amortize();
    ASSERT_GT(l.AccumInt, 0);
    const double interest = 100000 * l.PerRate;
    unsigned deferred = 0;
    while (deferred < t.count && t.InterestDue[deferred] > 0) {
        EXPECT_EQ(t.PrincipalPaid[deferred], 0);
        EXPECT_EQ(t.InterestPaid[deferred], 600);
        EXPECT_EQ(t.PrincipalDue[deferred], 100000);
        if (deferred > 0) {
            EXPECT_GT(t.InterestDue[deferred], t.InterestDue[deferred - 1]);
        }
        ++deferred;
    }
    EXPECT_EQ(deferred, t.count); // 600 never catches up with 750
    EXPECT_NEAR(t.InterestDue[0], interest + l.AccumInt - 600, 1e-9);
}

TEST(Amortize, USRuleFirstRegularRowPaysTheCarriedInterest) {
    // Three periods before the first payment: two periods of simple interest carried in.
    Terms terms{jd(2024, 1, 1), jd(2024, 4, 1), loan::kUSRule};
    terms.unknown = loan::kSolveFV;
    terms.pmt = 1200;
    terms.payments = 24;
    loan l = make(terms);
    loanTable t = l.amortize();
    const double interest = 100000 * l.PerRate;
    EXPECT_NEAR(l.AccumInt, 2 * interest, 1e-9);
    unsigned k = 0;
    while (k < t.count && t.InterestDue[k] > 0)
        ++k;
    ASSERT_GT(k, 0u);
    ASSERT_LT(k, t.count);
    EXPECT_NEAR(t.InterestPaid[k], interest + t.InterestDue[k - 1], 1e-9);
    EXPECT_NEAR(t.PrincipalPaid[k], 1200 - interest - t.InterestDue[k - 1], 1e-9);
    EXPECT_NEAR(t.PrincipalDue[k], 100000 - t.PrincipalPaid[k], 1e-9);
}

TEST(Amortize, USRuleWithNothingCarriedIsTheActuarialSchedule) {
    // Every payment covers its period's interest, so no interest goes unpaid and the U.S. Rule
    // pays exactly what the Actuarial method does: 100,000 at 6 % in 12 payments is 8606.643
    // and leaves nothing owing; with a balloon of 50,000 it ends at 50,000.
    for (double balloon : {0.0, 50000.0}) {
        Terms terms{jd(2024, 1, 1), jd(2024, 2, 1), loan::kUSRule};
        terms.ratePercent = 6;
        terms.payments = 12;
        terms.fv = balloon;
        loan l = make(terms);
        loanTable t = l.amortize();
        EXPECT_EQ(l.FVAdjust, 0);
        EXPECT_NEAR(l.PerPayment, payment(0.06, 0, 12, 12, 1, balloon, 100000), 1e-9) << balloon;
        ASSERT_EQ(t.count, 12u);
        EXPECT_NEAR(t.BegBalance[11] - t.PrincipalPaid[11] + t.InterestDue[11], balloon, 1e-9);
    }
    Terms terms{jd(2024, 1, 1), jd(2024, 2, 1), loan::kUSRule};
    terms.ratePercent = 6;
    terms.payments = 12;
    loan l = make(terms);
    l.amortize();
    EXPECT_NEAR(l.PerPayment, 8606.643, 0.0005);
}

TEST(Amortize, SecondRunGivesTheSameTable) {
    for (auto unknown : {loan::kSolvePayment, loan::kSolveRate, loan::kSolveTerm, loan::kSolvePV,
                         loan::kSolveFV}) {
        Terms terms{jd(2024, 1, 15), jd(2024, 3, 1), loan::kActuarial};
        terms.pmt = 900;
        terms.unknown = unknown;
        loan l = make(terms);
        loanTable first = l.amortize();
        const double pv = l.PV;
        loanTable second = l.amortize();
        EXPECT_EQ(l.PV, pv) << unknown;
        ASSERT_EQ(first.count, second.count) << unknown;
        for (unsigned r = 0; r < first.count; ++r)
            ASSERT_EQ(first.InterestPaid[r], second.InterestPaid[r]) << unknown << ' ' << r;
    }
}

struct OddRateCase {
    long loanStart, paymentStart;
    int method, perYear, compound;
    long payments;
    double pmt;
};

class OddPeriodRateTest : public ::testing::TestWithParam<OddRateCase> {};

// A solved rate agrees with the odd-period interest it accrues: the amount plus that interest,
// worked out at the solved rate, is exactly what the payments are worth at that rate.
TEST_P(OddPeriodRateTest, RateAgreesWithItsOwnOddInterest) {
    const OddRateCase& c = GetParam();
    Terms terms{c.loanStart, c.paymentStart, c.method, c.perYear, c.compound};
    terms.pv = 5000;
    terms.pmt = c.pmt;
    terms.payments = c.payments;
    terms.unknown = loan::kSolveRate;
    loan l = make(terms);
    loanTable t = l.amortize();
    ASSERT_TRUE(l.Solved);
    const double r = l.NomAnRate;
    const double i = PeriodicInterest(r, c.perYear, c.compound, l.Years);
    unsigned long w, o;
    CDate::PeriodDays(CDate::fromJulianDay(c.loanStart), CDate::fromJulianDay(c.paymentStart), w, o,
                      c.perYear);
    const bool advance = (l.SFlag & loan::kAdvance) != 0;
    double odd = double(o) * r / 365 * 5000;
    if (!advance) {
        double x = 5000 + odd;
        for (unsigned long k = 2; k <= w; ++k) {
            odd += c.method == loan::kUSRule ? 5000 * i : x * i;
            x *= 1 + i;
        }
    }
    EXPECT_NEAR(l.AccumInt, odd, 1e-9);
    // The U.S. Rule carries the odd interest unpaid to the first payment without interest on
    // it: it counts one period discounted. The other methods compound it into the amount.
    const double owed = c.method == loan::kUSRule && !advance ? 5000 + odd / (1 + i) : 5000 + odd;
    EXPECT_NEAR(pv(r * 100, l.SFlag, c.pmt, c.perYear, c.compound, l.Years, 0), owed, 1e-8);
    EXPECT_NEAR(t.PrincipalDue[t.count - 1], 0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Loans, OddPeriodRateTest,
    ::testing::Values(
        // Weekly with four odd days.
        OddRateCase{jd(2024, 1, 1), jd(2024, 1, 12), loan::kActuarial, 52, 52, 52, 105},
        OddRateCase{jd(2024, 1, 1), jd(2024, 1, 12), loan::kActuarial, 52, 365, 52, 105},
        // Monthly, two periods and odd days, each method.
        OddRateCase{jd(2024, 1, 10), jd(2024, 3, 25), loan::kActuarial, 12, 12, 36, 170},
        OddRateCase{jd(2024, 1, 10), jd(2024, 3, 25), loan::kUSRule, 12, 12, 36, 170},
        OddRateCase{jd(2024, 1, 10), jd(2024, 3, 25), loan::kRuleOf78, 12, 12, 36, 170},
        // In advance: the first payment falls before one period has passed.
        OddRateCase{jd(2024, 1, 1), jd(2024, 1, 20), loan::kActuarial, 12, 12, 24, 240}));

TEST(Amortize, RateAgreeingWithOddInterestLiesBetweenThePlainAndTheOnceResolvedRate) {
    // Weekly, four odd days. Ignoring them gives the highest rate; charging their interest at
    // that rate and solving once more overshoots downwards; the consistent rate lies between.
    Terms terms{jd(2024, 1, 1), jd(2024, 1, 12), loan::kActuarial, 52, 52};
    terms.pv = 5000;
    terms.pmt = 105;
    terms.payments = 52;
    terms.unknown = loan::kSolveRate;
    loan l = make(terms);
    const double plain = l.NomAnRate;
    loan once = make(terms);
    once.setAccumInt(4 * plain / 365 * 5000, true);
    const double resolved = once.NomAnRate;
    l.amortize();
    ASSERT_TRUE(l.Solved);
    EXPECT_LT(l.NomAnRate, plain);
    EXPECT_GT(l.NomAnRate, resolved);
}

struct SingleAdvanceCase {
    long loanStart, paymentStart;
    int perYear;
    double pv, pmt;
    double ratePercent; // the simple-interest rate of the odd days
};

class SingleAdvanceTest : public ::testing::TestWithParam<SingleAdvanceCase> {};

// One payment before a whole period has passed: the payment is the amount and its odd days'
// simple interest, so the rate is the one whose odd-day interest makes up the difference.
TEST_P(SingleAdvanceTest, RateIsTheOddDaysRate) {
    const SingleAdvanceCase& c = GetParam();
    Terms terms{c.loanStart, c.paymentStart, loan::kActuarial, c.perYear, c.perYear};
    terms.pv = c.pv;
    terms.pmt = c.pmt;
    terms.payments = 1;
    terms.unknown = loan::kSolveRate;
    loan l = make(terms);
    loanTable t = l.amortize();
    ASSERT_TRUE(l.Solved);
    EXPECT_EQ(l.Failure, loan::SolveFailure::None);
    EXPECT_NEAR(l.NomAnRate * 100, c.ratePercent, 1e-9);
    ASSERT_EQ(t.count, 1u);
    EXPECT_NEAR(t.InterestPaid[0], c.pmt - c.pv, 1e-9);
    EXPECT_NEAR(t.BegBalance[0] - t.PrincipalPaid[0], 0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Loans, SingleAdvanceTest,
                         ::testing::Values(SingleAdvanceCase{jd(2024, 1, 1), jd(2024, 1, 20), 12,
                                                             1000, 1010, 10.0 * 365 / 19 / 10},
                                           // A single advance of 1,000 repaid with 1,080 after 255
                                           // days: 11.45 %, and 11.451 % reproduces the payment.
                                           SingleAdvanceCase{jd(1978, 1, 3), jd(1978, 9, 15), 1,
                                                             1000, 1080, 80.0 * 365 / 255 / 10}));

TEST(Amortize, SingleAdvanceRateReproducesThePayment) {
    Terms terms{jd(1978, 1, 3), jd(1978, 9, 15), loan::kActuarial, 1, 1};
    terms.pv = 1000;
    terms.pmt = 1080;
    terms.payments = 1;
    terms.unknown = loan::kSolveRate;
    loan l = make(terms);
    l.amortize();
    ASSERT_TRUE(l.Solved);
    EXPECT_NEAR(l.NomAnRate * 100, 11.45, 0.005);
    terms.unknown = loan::kSolvePayment;
    terms.ratePercent = 11.451;
    loan check = make(terms);
    check.amortize();
    EXPECT_NEAR(check.PerPayment, 1080, 0.0005);
}

TEST(Amortize, LoanAmountIncludesItsOwnOddInterest) {
    for (int method : {loan::kActuarial, loan::kUSRule, loan::kRuleOf78}) {
        Terms terms{jd(2024, 1, 10), jd(2024, 3, 25), method};
        terms.pmt = 900;
        terms.unknown = loan::kSolvePV;
        terms.pv = 0;
        loan l = make(terms);
        loanTable t = l.amortize();
        const double amount = l.PV;
        EXPECT_GT(l.AccumInt, 0) << method;
        if (method == loan::kUSRule) {
            // The first payments do not cover the carried interest, which earns nothing: the
            // amount is the one whose own schedule the payments pay off.
            ASSERT_EQ(t.count, 360u);
            EXPECT_GT(t.InterestDue[0], 0);
            EXPECT_NEAR(t.BegBalance[359] - t.PrincipalPaid[359] + t.InterestDue[359], 0, 1e-9);
        } else {
            EXPECT_NEAR(amount + l.AccumInt, pv(l.NomAnRate * 100, l.SFlag, 900, 12, 12, 30, 0),
                        1e-7)
                << method;
        }
        unsigned long w, o;
        CDate::PeriodDays(CDate::fromJulianDay(jd(2024, 1, 10)),
                          CDate::fromJulianDay(jd(2024, 3, 25)), w, o, 12);
        const double t0 = double(o) * l.DailyRate * amount;
        const double extra =
            method == loan::kUSRule ? amount * l.PerRate : (amount + t0) * l.PerRate;
        EXPECT_NEAR(l.AccumInt, t0 + extra, 1e-7) << method;
    }
}

TEST(Amortize, RefusesSchedulesBeyondTheLimit) {
    Terms terms{jd(2024, 1, 1), jd(2024, 1, 2)};
    terms.perYear = 365;
    terms.payments = loan::kMaxPayments + 1;
    loan l = make(terms);
    loanTable t = l.amortize();
    EXPECT_EQ(t.count, 0u);
    EXPECT_GT(l.TotalPayPeriods, loan::kMaxPayments);
}

TEST(Amortize, PaymentBelowInterestDoesNotAmortize) {
    Terms terms{jd(2024, 1, 15), jd(2024, 2, 15)};
    terms.unknown = loan::kSolveFV;
    terms.pmt = 500; // interest is 750 a month
    terms.payments = 12;
    loan l = make(terms);
    loanTable t = l.amortize();
    for (unsigned r = 1; r < t.count; ++r)
        EXPECT_GT(t.BegBalance[r], t.BegBalance[r - 1]);
}

} // namespace
