// Amortization: payment timing, the odd first period, the three methods, and the re-solves
// that make the unknown agree with the schedule.
#include "engine/loan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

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
    // The first payment, 807.995, is below the 1,172.322 of interest the first row accrues: it
    // pays 807.995 of it, and 364.326 joins the balance.
    const double accrued = l.AccumInt + (100000 + l.AccumInt) * l.PerRate;
    EXPECT_NEAR(t.AccruedInterest[0], accrued, 1e-9);
    EXPECT_NEAR(accrued, 1172.322, 0.0005);
    EXPECT_NEAR(l.PerPayment, 807.995, 0.0005);
    EXPECT_EQ(t.InterestPaid[0], t.PaymentAmount[0]);
    EXPECT_EQ(t.PrincipalPaid[0], 0);
    EXPECT_NEAR(t.InterestCapitalized[0], accrued - l.PerPayment, 1e-9);
    EXPECT_NEAR(t.PrincipalDue[0], 100000 + 364.326, 0.0005);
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

// The identities every schedule keeps, whatever the method, the unknown or the dates: one row
// per payment, each payment its interest paid plus its principal paid, interest paid never more
// than the payment and principal paid never below 0, every payment the level one but the last
// (LastPayment), running totals that are the sums of the rows, each row starting at the
// principal the one before left (beginning - principal paid + capitalized), interest accrued
// and carried in = paid + carried on + capitalized (the U.S. Rule never capitalizes), and the
// last row ending at the ending balance.
::testing::AssertionResult keepsItsIdentities(const loan& l, const loanTable& t) {
    constexpr double kMill = 1e-6; // far below the printed third decimal
    auto fail = [&](unsigned r, const std::string& what, double got, double want) {
        return ::testing::AssertionFailure()
               << "row " << r << ": " << what << " is " << got << ", expected " << want;
    };
    if (!l.Solved)
        return ::testing::AssertionFailure() << "not solved, failure " << int(l.Failure);
    if (t.count == 0 || t.count != unsigned(l.TotalPayPeriods))
        return ::testing::AssertionFailure() << t.count << " rows for " << l.TotalPayPeriods;
    // Sums kept to the last digit (the rounding of each addition carried along).
    struct Sum {
        double sum = 0, lost = 0;
        void operator+=(double v) {
            const double s = sum + v;
            lost += std::fabs(sum) >= std::fabs(v) ? (sum - s) + v : (v - s) + sum;
            sum = s;
        }
        operator double() const { return sum + lost; }
    };
    Sum interest, principal, payments;
    for (unsigned r = 0; r < t.count; ++r) {
        for (double v : {t.BegBalance[r], t.InterestPaid[r], t.PrincipalPaid[r], t.PaymentAmount[r],
                         t.InterestDue[r], t.AccruedInterest[r], t.PrincipalDue[r]})
            if (!std::isfinite(v))
                return fail(r, "a figure", v, 0);
        const double pay = r + 1 == t.count ? l.LastPayment : l.PerPayment;
        if (std::fabs(t.PaymentAmount[r] - pay) > kMill)
            return fail(r, "the payment", t.PaymentAmount[r], pay);
        if (std::fabs(t.InterestPaid[r] + t.PrincipalPaid[r] - t.PaymentAmount[r]) > kMill)
            return fail(r, "interest + principal", t.InterestPaid[r] + t.PrincipalPaid[r],
                        t.PaymentAmount[r]);
        const double capitalized = t.InterestCapitalized[r];
        if (t.InterestPaid[r] > t.PaymentAmount[r] + kMill)
            return fail(r, "Interest Paid", t.InterestPaid[r], t.PaymentAmount[r]);
        if (t.PrincipalPaid[r] < 0)
            return fail(r, "Principal Paid", t.PrincipalPaid[r], 0);
        if (capitalized < 0 || (l.ComputeMethod == loan::kUSRule && capitalized > kMill))
            return fail(r, "capitalized interest", capitalized, 0);
        interest += t.InterestPaid[r];
        principal += t.PrincipalPaid[r];
        payments += t.PaymentAmount[r];
        if (std::fabs(t.CumInterestPaid[r] - interest) > kMill)
            return fail(r, "Cumul. Int. Paid", t.CumInterestPaid[r], interest);
        if (std::fabs(t.CumPrincipalPaid[r] - principal) > kMill)
            return fail(r, "Cumul. Pr. Paid", t.CumPrincipalPaid[r], principal);
        if (std::fabs(t.CumPayment[r] - payments) > kMill)
            return fail(r, "Cumul. Pmt.", t.CumPayment[r], payments);
        if (std::fabs(t.BegBalance[r] - t.PrincipalPaid[r] + capitalized - t.PrincipalDue[r]) >
            kMill)
            return fail(r, "principal left", t.BegBalance[r] - t.PrincipalPaid[r] + capitalized,
                        t.PrincipalDue[r]);
        if (r + 1 < t.count && std::fabs(t.BegBalance[r + 1] - t.PrincipalDue[r]) > kMill)
            return fail(r + 1, "Beginning Bal.", t.BegBalance[r + 1], t.PrincipalDue[r]);
        if (t.InterestDue[r] < 0)
            return fail(r, "Interest Due", t.InterestDue[r], 0);
        // Interest paid is what accrued plus what was carried in, less what is carried on.
        const double carriedIn = r > 0 ? t.InterestDue[r - 1] : 0;
        const double paid = t.AccruedInterest[r] + carriedIn - t.InterestDue[r] - capitalized;
        if (std::fabs(t.InterestPaid[r] - paid) > kMill)
            return fail(r, "Interest Paid", t.InterestPaid[r], paid);
        // After the first row, interest accrues on the principal owed (Rule of 78: by digits,
        // so the last two rows' interest stand 1 : 2).
        const double rate = l.ComputeMethod == loan::kRuleOf78 ? 0.0 : l.PerRate;
        if (r > 0 && rate > 0 &&
            std::fabs(t.AccruedInterest[r] - t.BegBalance[r] * rate) >
                kMill * std::max(1.0, std::fabs(t.BegBalance[r])))
            return fail(r, "Accrued Int.", t.AccruedInterest[r], t.BegBalance[r] * rate);
    }
    if (l.ComputeMethod == loan::kRuleOf78 && t.count > 2 &&
        std::fabs(2 * t.InterestPaid[t.count - 1] - t.InterestPaid[t.count - 2]) > kMill)
        return fail(t.count - 1, "twice the last interest", 2 * t.InterestPaid[t.count - 1],
                    t.InterestPaid[t.count - 2]);
    const unsigned last = t.count - 1;
    const double ending = t.BegBalance[last] - t.PrincipalPaid[last] + t.InterestCapitalized[last] +
                          t.InterestDue[last];
    if (std::fabs(ending - l.FV) > kMill)
        return fail(last, "Ending Bal.", ending, l.FV);
    if (std::fabs(t.CumPayment[last] - (t.CumPrincipalPaid[last] + t.CumInterestPaid[last])) >
        kMill)
        return fail(last, "total payments", t.CumPayment[last],
                    t.CumPrincipalPaid[last] + t.CumInterestPaid[last]);
    return ::testing::AssertionSuccess();
}

// Where the first payment falls, relative to the loan start.
enum class FirstPayment {
    OnePeriodLater,      // a regular first period
    OnTheLoanDate,       // in advance, no odd days
    BeforeOnePeriod,     // in advance with odd days
    OnePeriodAndOddDays, // in arrears, odd days before the first period
    ThreePeriodsAndDays, // in arrears, two extra periods and odd days
    MonthEnd,            // from a 31st, one period later cut to a shorter month's end
    AfterPrepaidDays,    // one period after the start, but interest starts 5 days later
};

struct Frequency {
    int perYear, compound;
    long payments;
};

using IdentityParam = std::tuple<int, loan::kSolveType, Frequency, FirstPayment>;

class IdentityTest : public ::testing::TestWithParam<IdentityParam> {};

TEST_P(IdentityTest, EveryScheduleKeepsItsIdentities) {
    const auto& [method, unknown, f, first] = GetParam();
    const int periodDays = std::max(1, 365 / f.perYear);
    CDate start(first == FirstPayment::MonthEnd ? 1 : 2, first == FirstPayment::MonthEnd ? 31 : 10,
                2024);
    CDate pay = start;
    int prepaid = 0;
    switch (first) {
    case FirstPayment::OnePeriodLater:
    case FirstPayment::MonthEnd:
        pay.AddTimePeriod(f.perYear, 1);
        break;
    case FirstPayment::OnTheLoanDate:
        break;
    case FirstPayment::BeforeOnePeriod:
        pay += std::max(1, periodDays / 2);
        break;
    case FirstPayment::OnePeriodAndOddDays:
        pay.AddTimePeriod(f.perYear, 1);
        pay += std::max(1, periodDays / 3);
        break;
    case FirstPayment::ThreePeriodsAndDays:
        pay.AddTimePeriod(f.perYear, 3);
        pay += std::max(1, periodDays / 4);
        break;
    case FirstPayment::AfterPrepaidDays:
        pay.AddTimePeriod(f.perYear, 1);
        prepaid = std::min(5, int(pay.JulianDay() - start.JulianDay()));
        break;
    }
    // A balloon for every other case.
    const double balloon = int(first) % 2 ? 25000 : 0;
    Terms terms{start.JulianDay(), pay.JulianDay(), method, f.perYear, f.compound};
    terms.fv = balloon;
    terms.payments = f.payments;
    terms.prepaidDays = prepaid;
    loan base = make(terms);
    loanTable baseRows = base.amortize();
    ASSERT_TRUE(keepsItsIdentities(base, baseRows));

    // The other unknowns from the payment as a borrower would enter it: to the cent.
    terms.unknown = unknown;
    terms.pmt = std::round(base.PerPayment * 100) / 100;
    loan l = make(terms);
    if (unknown == loan::kSolvePV)
        l.setPV(0, false);
    if (unknown == loan::kSolveFV)
        l.setFV(0, false);
    if (unknown == loan::kSolveTerm)
        l.setYears(0, false);
    if (unknown == loan::kSolveRate)
        l.setNomAnRate(0, false);
    loanTable t = l.amortize();
    EXPECT_TRUE(keepsItsIdentities(l, t));
    EXPECT_EQ(l.FVAdjust, 0);
    // Solved back from the payment to the cent, each unknown lands next to the terms it came
    // from.
    switch (unknown) {
    case loan::kSolveRate:
        EXPECT_NEAR(l.NomAnRate, 0.09, 1e-4);
        break;
    case loan::kSolveTerm:
        EXPECT_NEAR(l.TotalPayPeriods, f.payments, 1);
        EXPECT_NEAR(l.LastPayment, base.PerPayment, 0.01 * f.payments + 1);
        break;
    case loan::kSolvePV:
        EXPECT_NEAR(l.PV, 100000, 0.01 * f.payments);
        break;
    case loan::kSolveFV:
        EXPECT_NEAR(l.FV, balloon, 0.01 * f.payments * 2);
        break;
    default:
        break;
    }
}

std::string identityName(const ::testing::TestParamInfo<IdentityParam>& info) {
    const auto& [method, unknown, f, first] = info.param;
    const char* methods[] = {"Actuarial", "USRule", "RuleOf78"};
    std::string u = unknown == loan::kSolvePayment ? "Payment"
                    : unknown == loan::kSolveRate  ? "Rate"
                    : unknown == loan::kSolveTerm  ? "Term"
                    : unknown == loan::kSolvePV    ? "Amount"
                                                   : "EndingBalance";
    const char* firsts[] = {"Regular",          "OnLoanDate",          "BeforeOnePeriod",
                            "OnePeriodAndDays", "ThreePeriodsAndDays", "MonthEnd",
                            "Prepaid"};
    return std::string(methods[method]) + "_" + u + "_" + std::to_string(f.perYear) + "_" +
           firsts[int(first)];
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, IdentityTest,
    ::testing::Combine(::testing::Values(loan::kActuarial, loan::kUSRule, loan::kRuleOf78),
                       ::testing::Values(loan::kSolvePayment, loan::kSolveRate, loan::kSolveTerm,
                                         loan::kSolvePV, loan::kSolveFV),
                       ::testing::Values(Frequency{12, 12, 60}, Frequency{1, 1, 10},
                                         Frequency{4, 2, 20}, Frequency{26, 365, 52},
                                         Frequency{52, 52, 104}, Frequency{365, 365, 730}),
                       ::testing::Values(FirstPayment::OnePeriodLater, FirstPayment::OnTheLoanDate,
                                         FirstPayment::BeforeOnePeriod,
                                         FirstPayment::OnePeriodAndOddDays,
                                         FirstPayment::ThreePeriodsAndDays, FirstPayment::MonthEnd,
                                         FirstPayment::AfterPrepaidDays)),
    identityName);

// Loans checked against spreadsheet functions, published figures and their own rows: the
// solved value, the first row's interest and the last payment, to the printed mill.
struct Reproduction {
    const char* name;
    int method;
    loan::kSolveType unknown;
    double pv, ratePercent, pmt;
    long payments;
    double fv;
    int perYear, compound;
    long loanStart, paymentStart;
    double solved;                       // the unknown (the rate in percent, the count)
    double firstInterest = std::nan(""); // row 1's interest, when checked
    double lastPayment = std::nan("");   // the last payment, when checked
};

class ReproductionTest : public ::testing::TestWithParam<Reproduction> {};

TEST_P(ReproductionTest, GivesThePublishedFigures) {
    const Reproduction& c = GetParam();
    Terms terms{c.loanStart, c.paymentStart, c.method, c.perYear, c.compound};
    terms.pv = c.pv;
    terms.ratePercent = c.ratePercent;
    terms.pmt = c.pmt;
    terms.payments = c.payments;
    terms.fv = c.fv;
    terms.unknown = c.unknown;
    loan l = make(terms);
    loanTable t = l.amortize();
    ASSERT_TRUE(keepsItsIdentities(l, t));
    const double solved = c.unknown == loan::kSolvePayment ? l.PerPayment
                          : c.unknown == loan::kSolveRate  ? l.NomAnRate * 100
                          : c.unknown == loan::kSolveTerm  ? double(l.TotalPayPeriods)
                          : c.unknown == loan::kSolvePV    ? l.PV
                                                           : l.FV;
    EXPECT_NEAR(solved, c.solved, 0.0005);
    if (!std::isnan(c.firstInterest)) {
        EXPECT_NEAR(t.InterestPaid[0], c.firstInterest, 0.0005);
    }
    if (!std::isnan(c.lastPayment)) {
        EXPECT_NEAR(l.LastPayment, c.lastPayment, 0.0005);
    }
}

constexpr auto kAct = loan::kActuarial, kUS = loan::kUSRule, k78 = loan::kRuleOf78;
constexpr auto kPmt = loan::kSolvePayment, kRate = loan::kSolveRate, kTerm = loan::kSolveTerm,
               kFV = loan::kSolveFV;
const double kNone = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Loans, ReproductionTest,
    ::testing::Values(
        // First payment one month after a month-end start: PMT 699.215, IPMT 625.000.
        Reproduction{"MonthEnd", kAct, kPmt, 100000, 7.5, 0, 360, 0, 12, 12, jd(2024, 3, 31),
                     jd(2024, 4, 30), 699.215, 625.000},
        Reproduction{"AnnualLeapDay", kAct, kPmt, 100000, 7.5, 0, 10, 0, 1, 1, jd(2024, 2, 29),
                     jd(2025, 2, 28), 14568.593, 7500.000},
        Reproduction{"QuarterlyMonthEnd", kAct, kPmt, 100000, 8, 0, 8, 0, 4, 4, jd(2024, 3, 31),
                     jd(2024, 6, 30), 13650.980, 2000.000},
        Reproduction{"SemiannualMonthEnd", kAct, kPmt, 100000, 8, 0, 8, 0, 2, 2, jd(2024, 8, 31),
                     jd(2025, 2, 28), 14852.783, 4000.000},
        // The U.S. Rule with nothing carried pays what the Actuarial method pays.
        Reproduction{"USRule", kUS, kPmt, 100000, 6, 0, 12, 0, 12, 12, jd(2024, 1, 1),
                     jd(2024, 2, 1), 8606.643, 500.000},
        Reproduction{"USRuleBalloon", kUS, kPmt, 100000, 6, 0, 12, 50000, 12, 12, jd(2024, 1, 1),
                     jd(2024, 2, 1), 4553.321, 500.000},
        // 14 odd days carried, unearning, into the first payment.
        Reproduction{"USRuleCarried", kUS, kPmt, 100000, 6, 0, 12, 0, 12, 12, jd(2024, 1, 1),
                     jd(2024, 2, 15), 8626.351, 730.137},
        // 900 against 1,000 of interest a month: 120 x 100 is carried, the principal stays.
        Reproduction{"USRuleEndingBalance", kUS, kFV, 100000, 12, 900, 120, 0, 12, 12,
                     jd(2024, 1, 1), jd(2024, 2, 1), 112000.000, 900.000},
        Reproduction{"RuleOf78Balloon", k78, kPmt, 100000, 6, 0, 12, 50000, 12, 12, jd(2024, 1, 1),
                     jd(2024, 2, 1), 4553.321, 713.824},
        Reproduction{"RuleOf78OnTheLoanDate", k78, kPmt, 1000, 10, 0, 1, 0, 12, 12, jd(2024, 1, 1),
                     jd(2024, 1, 1), 1000.000, 0.000},
        // A single advance repaid once after 255 days.
        Reproduction{"SingleAdvance", kAct, kRate, 1000, 0, 1080, 1, 0, 1, 1, jd(1978, 1, 3),
                     jd(1978, 9, 15), 11.451, 80.000},
        // 209 payments; the last one settles the balance.
        Reproduction{"Term", kAct, kTerm, 250000, 6.5, 2000, 0, 0, 12, 12, jd(2024, 1, 1),
                     jd(2024, 2, 1), 209, 1354.167, 2491.741},
        Reproduction{"TermUSRule", kUS, kTerm, 250000, 6.5, 2000, 0, 0, 12, 12, jd(2024, 1, 1),
                     jd(2024, 2, 1), 209, 1354.167, 2491.741},
        Reproduction{"TermRuleOf78", k78, kTerm, 250000, 6.5, 2000, 0, 0, 12, 12, jd(2024, 1, 1),
                     jd(2024, 2, 1), 209, kNone, 2491.741},
        Reproduction{"ZeroRate", kAct, kPmt, 12000, 0, 0, 12, 0, 12, 12, jd(2024, 1, 1),
                     jd(2024, 2, 1), 1000.000, 0.000},
        Reproduction{"ZeroRateUSRule", kUS, kPmt, 12000, 0, 0, 12, 0, 12, 12, jd(2024, 1, 1),
                     jd(2024, 2, 1), 1000.000, 0.000},
        Reproduction{"ZeroRateRuleOf78", k78, kPmt, 12000, 0, 0, 12, 0, 12, 12, jd(2024, 1, 1),
                     jd(2024, 2, 1), 1000.000, 0.000},
        Reproduction{"ZeroRateSolved", kAct, kRate, 12000, 0, 1000, 12, 0, 12, 12, jd(2024, 1, 1),
                     jd(2024, 2, 1), 0.000, 0.000},
        // Long U.S. Rule schedules end at the ending balance, as the Actuarial ones do.
        Reproduction{"USRuleDaily100000", kUS, kPmt, 100000, 7.5, 0, 100000, 0, 365, 365,
                     jd(2024, 1, 1), jd(2024, 1, 2), 20.548},
        Reproduction{"ActuarialDaily100000", kAct, kPmt, 100000, 7.5, 0, 100000, 0, 365, 365,
                     jd(2024, 1, 1), jd(2024, 1, 2), 20.548},
        Reproduction{"USRuleDaily30000", kUS, kPmt, 100000, 7.5, 0, 30000, 0, 365, 365,
                     jd(2024, 1, 1), jd(2024, 1, 2), 20.591},
        // The same with the first payment a month after the start: 31 daily periods.
        Reproduction{"USRuleDaily100000LateStart", kUS, kPmt, 100000, 7.5, 0, 100000, 0, 365, 365,
                     jd(2024, 1, 1), jd(2024, 2, 1), 20.558},
        Reproduction{"USRuleDaily30000LateStart", kUS, kPmt, 100000, 7.5, 0, 30000, 0, 365, 365,
                     jd(2024, 1, 1), jd(2024, 2, 1), 20.670},
        Reproduction{"USRuleMonthly360", kUS, kPmt, 100000, 7.5, 0, 360, 0, 12, 12, jd(2024, 1, 1),
                     jd(2024, 2, 1), 699.215, 625.000}),
    [](const ::testing::TestParamInfo<Reproduction>& info) { return info.param.name; });

struct FailedSolve {
    const char* name;
    double pv, pmt;
    long payments;
    long loanStart, paymentStart;
    loan::SolveFailure failure;
};

class FailedSolveTest : public ::testing::TestWithParam<FailedSolve> {};

TEST_P(FailedSolveTest, SaysWhyAndBuildsNothing) {
    const FailedSolve& c = GetParam();
    Terms terms{c.loanStart, c.paymentStart};
    terms.pv = c.pv;
    terms.pmt = c.pmt;
    terms.payments = c.payments;
    terms.unknown = loan::kSolveRate;
    loan l = make(terms);
    loanTable t = l.amortize();
    EXPECT_FALSE(l.Solved);
    EXPECT_EQ(l.Failure, c.failure);
    EXPECT_EQ(t.count, 0u);
}

INSTANTIATE_TEST_SUITE_P(Loans, FailedSolveTest,
                         ::testing::Values(
                             // Paid back in full on the day it is lent: every rate fits.
                             FailedSolve{"RateDoesNotMatter", 100000, 100000, 1, jd(2020, 1, 15),
                                         jd(2020, 1, 15), loan::SolveFailure::RateDoesNotMatter},
                             // 360 x 100 repays 100,000 only at about -5.9 %.
                             FailedSolve{"NegativeRate", 100000, 100, 360, jd(2024, 1, 1),
                                         jd(2024, 2, 1), loan::SolveFailure::NegativeRate},
                             FailedSolve{"NoRate", 100000, 100001, 1, jd(2020, 1, 15),
                                         jd(2020, 1, 15), loan::SolveFailure::NoRate}),
                         [](const ::testing::TestParamInfo<FailedSolve>& info) {
                             return info.param.name;
                         });

struct Uncomputable {
    const char* name;
    loan::kSolveType unknown;
    double pv, ratePercent, pmt;
    long payments;
    int perYear;
};

class UncomputableTest : public ::testing::TestWithParam<Uncomputable> {};

// Figures a double cannot hold are a failure that says so, never NaN or infinite figures.
TEST_P(UncomputableTest, FailsInsteadOfGivingNaN) {
    const Uncomputable& c = GetParam();
    Terms terms{jd(2024, 1, 1), jd(2024, 1, 1), loan::kActuarial, c.perYear, c.perYear};
    CDate ps = CDate::fromJulianDay(terms.loanStart);
    ps.AddTimePeriod(c.perYear, 1);
    terms.paymentStart = ps.JulianDay();
    terms.unknown = c.unknown;
    terms.pv = c.pv;
    terms.ratePercent = c.ratePercent;
    terms.pmt = c.pmt;
    terms.payments = c.payments;
    loan l = make(terms);
    loanTable t = l.amortize();
    EXPECT_FALSE(l.Solved);
    EXPECT_EQ(l.Failure, loan::SolveFailure::NotComputable);
    EXPECT_EQ(t.count, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Loans, UncomputableTest,
    ::testing::Values(
        // The totals of 360 payments on 1e308 pass the largest double.
        Uncomputable{"HugeAmount", loan::kSolvePayment, 1e308, 7.5, 0, 360, 12},
        // 1,000 % daily for 100,000 days: the balance would grow past any double.
        Uncomputable{"EndingBalanceOverflows", loan::kSolveFV, 100000, 1000, 1, 100000, 365},
        Uncomputable{"NoPayments", loan::kSolvePayment, 100000, 7.5, 0, 0, 12}),
    [](const ::testing::TestParamInfo<Uncomputable>& info) { return info.param.name; });

} // namespace
