// The structured schedule: payment series and adjustable rates in the rows, every unknown
// solved on those rows, each checked from first principles and against the plain schedule.
#include "engine/StructuredSchedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "engine/TimeValue.h"

using namespace amortiva;

namespace {

using Series = PaymentPlan::Series;

long jd(int y, int m, int d) {
    return CDate(m, d, y).JulianDay();
}

struct Terms {
    long loanStart = jd(2024, 1, 15), paymentStart = jd(2024, 2, 15);
    int method = loan::kActuarial;
    int perYear = 12, compound = 12;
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

// Every payment the regular one, through a series that names it.
PaymentPlan levelSeries(Series series) {
    PaymentPlan p;
    p.series = series;
    p.skipCount = 0; // Skip Payment: make every payment, of the regular amount
    return p;
}

PaymentPlan interestOnly(long periods) {
    PaymentPlan p;
    p.series = Series::InterestOnly;
    p.startingPeriod = 1;
    p.numberOfPeriods = periods;
    return p;
}

RatePlan arm(long initial, long interval, double first, double later, double cap) {
    RatePlan r;
    r.adjustable = true;
    r.initialChangePeriod = initial;
    r.changeInterval = interval;
    r.maxInitialChange = first;
    r.maxSubsequentChange = later;
    r.rateCapFloor = cap;
    return r;
}

// The identities of every schedule: payment = interest + principal, running totals that are
// the sums of the rows, each row starting where the one before ended, interest paid = accrued
// + carried in - carried on, each row's interest (after the first) its balance times its own
// periodic rate, and the last row ending at the ending balance.
::testing::AssertionResult keepsItsIdentities(const loan& l, const StructuredSchedule& s) {
    const loanTable& t = s.table;
    constexpr double kMill = 1e-6;
    auto fail = [&](unsigned r, const std::string& what, double got, double want) {
        return ::testing::AssertionFailure()
               << "row " << r << ": " << what << " is " << got << ", expected " << want;
    };
    if (!l.Solved)
        return ::testing::AssertionFailure()
               << "not solved, failure " << int(l.Failure) << ": " << s.message;
    if (t.count == 0 || t.count != unsigned(l.TotalPayPeriods) || s.AnnualRate.size() != t.count ||
        s.Marks.size() != t.count)
        return ::testing::AssertionFailure() << t.count << " rows for " << l.TotalPayPeriods;
    long double interest = 0, principal = 0, payments = 0;
    for (unsigned r = 0; r < t.count; ++r) {
        for (double v : {t.BegBalance[r], t.InterestPaid[r], t.PrincipalPaid[r], t.PaymentAmount[r],
                         t.InterestDue[r], t.AccruedInterest[r], t.PrincipalDue[r]})
            if (!std::isfinite(v))
                return fail(r, "a figure", v, 0);
        if (std::fabs(t.InterestPaid[r] + t.PrincipalPaid[r] - t.PaymentAmount[r]) > kMill)
            return fail(r, "interest + principal", t.InterestPaid[r] + t.PrincipalPaid[r],
                        t.PaymentAmount[r]);
        interest += t.InterestPaid[r];
        principal += t.PrincipalPaid[r];
        payments += t.PaymentAmount[r];
        if (std::fabs(t.CumInterestPaid[r] - double(interest)) > kMill)
            return fail(r, "Cumul. Int. Paid", t.CumInterestPaid[r], double(interest));
        if (std::fabs(t.CumPrincipalPaid[r] - double(principal)) > kMill)
            return fail(r, "Cumul. Pr. Paid", t.CumPrincipalPaid[r], double(principal));
        if (std::fabs(t.CumPayment[r] - double(payments)) > kMill)
            return fail(r, "Cumul. Pmt.", t.CumPayment[r], double(payments));
        if (std::fabs(t.BegBalance[r] - t.PrincipalPaid[r] - t.PrincipalDue[r]) > kMill)
            return fail(r, "principal left", t.BegBalance[r] - t.PrincipalPaid[r],
                        t.PrincipalDue[r]);
        if (r + 1 < t.count && t.BegBalance[r + 1] != t.PrincipalDue[r])
            return fail(r + 1, "Beginning Bal.", t.BegBalance[r + 1], t.PrincipalDue[r]);
        if (t.InterestDue[r] < 0)
            return fail(r, "Interest Due", t.InterestDue[r], 0);
        const double carriedIn = r > 0 ? t.InterestDue[r - 1] : 0;
        const double paid = t.AccruedInterest[r] + carriedIn - t.InterestDue[r];
        if (std::fabs(t.InterestPaid[r] - paid) > kMill)
            return fail(r, "Interest Paid", t.InterestPaid[r], paid);
        const double i = PeriodicInterest(s.AnnualRate[r], l.NPPerYear, l.CompoundPerYear, 0);
        if (r > 0 && std::fabs(t.AccruedInterest[r] - t.BegBalance[r] * i) >
                         1e-12 * std::max(1.0, std::fabs(t.BegBalance[r])))
            return fail(r, "Accrued Int.", t.AccruedInterest[r], t.BegBalance[r] * i);
        const bool negative = t.PaymentAmount[r] < t.AccruedInterest[r];
        if (negative != bool(s.Marks[r] & kNegativeAmortization))
            return fail(r, "the negative amortization mark", s.Marks[r], negative);
        if (r > 0 &&
            (t.PaymentAmount[r] != t.PaymentAmount[r - 1]) != bool(s.Marks[r] & kPaymentChange))
            return fail(r, "the payment change mark", s.Marks[r], 0);
        if (r > 0 && (s.AnnualRate[r] != s.AnnualRate[r - 1]) != bool(s.Marks[r] & kRateChange))
            return fail(r, "the rate change mark", s.Marks[r], 0);
    }
    const unsigned last = t.count - 1;
    const double ending = t.PrincipalDue[last] + t.InterestDue[last];
    if (std::fabs(ending - l.FV) > kMill)
        return fail(last, "Ending Bal.", ending, l.FV);
    if (l.LastPayment != t.PaymentAmount[last])
        return fail(last, "LastPayment", l.LastPayment, t.PaymentAmount[last]);
    return ::testing::AssertionSuccess();
}

// --- The plain case -------------------------------------------------------------------------

enum class FirstPayment { OnePeriodLater, OnTheLoanDate, BeforeOnePeriod, OddDays, ThreePeriods };

struct Frequency {
    int perYear, compound;
    long payments;
};

Terms termsFor(int method, loan::kSolveType unknown, const Frequency& f, FirstPayment first) {
    const int periodDays = std::max(1, 365 / f.perYear);
    CDate start(2, 10, 2024), pay = start;
    switch (first) {
    case FirstPayment::OnePeriodLater:
        pay.AddTimePeriod(f.perYear, 1);
        break;
    case FirstPayment::OnTheLoanDate:
        break;
    case FirstPayment::BeforeOnePeriod:
        pay += std::max(1, periodDays / 2);
        break;
    case FirstPayment::OddDays:
        pay.AddTimePeriod(f.perYear, 1);
        pay += std::max(1, periodDays / 3);
        break;
    case FirstPayment::ThreePeriods:
        pay.AddTimePeriod(f.perYear, 3);
        pay += std::max(1, periodDays / 4);
        break;
    }
    Terms t;
    t.loanStart = start.JulianDay();
    t.paymentStart = pay.JulianDay();
    t.method = method;
    t.perYear = f.perYear;
    t.compound = f.compound;
    t.payments = f.payments;
    t.fv = int(first) % 2 ? 25000 : 0;
    // The other unknowns from the payment as a borrower would enter it: to the cent.
    loan base = make(t);
    base.amortize();
    t.pmt = std::round(base.PerPayment * 100) / 100;
    t.unknown = unknown;
    return t;
}

loan makeUnknown(const Terms& t) {
    loan l = make(t);
    if (t.unknown == loan::kSolvePV)
        l.setPV(0, false);
    if (t.unknown == loan::kSolveFV)
        l.setFV(0, false);
    if (t.unknown == loan::kSolveTerm)
        l.setYears(0, false);
    if (t.unknown == loan::kSolveRate)
        l.setNomAnRate(0, false);
    return l;
}

double solvedValue(const loan& l) {
    switch (l.unknown()) {
    case loan::kSolvePayment:
        return l.PerPayment;
    case loan::kSolveRate:
        return l.NomAnRate;
    case loan::kSolveTerm:
        return l.TotalPayPeriods;
    case loan::kSolvePV:
        return l.PV;
    default:
        return l.FV;
    }
}

using PlainParam = std::tuple<int, loan::kSolveType, Frequency, FirstPayment>;

class PlainTest : public ::testing::TestWithParam<PlainParam> {};

// "Regular" and "Fixed" are the loan's own schedule, every figure to the bit.
TEST_P(PlainTest, RegularSeriesAndFixedRateAreThePlainScheduleBitForBit) {
    const auto& [method, unknown, f, first] = GetParam();
    const Terms terms = termsFor(method, unknown, f, first);
    loan plain = makeUnknown(terms), l = makeUnknown(terms);
    const loanTable want = plain.amortize();
    const StructuredSchedule got = amortiva::amortize(l, PaymentPlan{}, RatePlan{});
    EXPECT_FALSE(got.structured);
    ASSERT_EQ(got.table.count, want.count);
    const std::vector<double> loanTable::*columns[] = {
        &loanTable::BegBalance,    &loanTable::InterestPaid,     &loanTable::CumInterestPaid,
        &loanTable::PrincipalPaid, &loanTable::CumPrincipalPaid, &loanTable::PaymentAmount,
        &loanTable::CumPayment,    &loanTable::InterestDue,      &loanTable::AccruedInterest,
        &loanTable::PrincipalDue};
    for (auto column : columns)
        EXPECT_EQ(got.table.*column, want.*column);
    for (double field :
         {l.PV - plain.PV, l.NomAnRate - plain.NomAnRate, l.PerPayment - plain.PerPayment,
          l.FV - plain.FV, l.LastPayment - plain.LastPayment, l.AccumInt - plain.AccumInt})
        EXPECT_EQ(field, 0);
    EXPECT_EQ(l.Solved, plain.Solved);
    EXPECT_EQ(int(l.SFlag), int(plain.SFlag));
}

// A series whose every payment is the regular one, under an adjustable rate that never
// changes, walks the plain rows forward: the same figures, the same solved value.
class LevelSeriesTest : public ::testing::TestWithParam<PlainParam> {};

TEST_P(LevelSeriesTest, SeriesOfRegularPaymentsGivesThePlainRows) {
    const auto& [method, unknown, f, first] = GetParam();
    const Terms terms = termsFor(method, unknown, f, first);
    loan plain = makeUnknown(terms);
    const loanTable want = plain.amortize();
    ASSERT_TRUE(plain.Solved);
    RatePlan steady = arm(12, 12, 0, 0, 0); // index and margin 0, no limit: no change
    for (Series series : {Series::AmountStep, Series::PercentStep, Series::SkipPayment}) {
        for (bool adjustable : {false, true}) {
            if (adjustable && unknown == loan::kSolveRate)
                continue;
            SCOPED_TRACE(int(series) * 10 + adjustable);
            loan l = makeUnknown(terms);
            const StructuredSchedule got =
                amortiva::amortize(l, levelSeries(series), adjustable ? steady : RatePlan{});
            ASSERT_TRUE(got.structured);
            ASSERT_TRUE(keepsItsIdentities(l, got));
            ASSERT_EQ(got.table.count, want.count);
            const double scale = std::max(1.0, std::fabs(solvedValue(plain)));
            EXPECT_NEAR(solvedValue(l), solvedValue(plain), 1e-9 * scale);
            EXPECT_NEAR(l.LastPayment, plain.LastPayment, 1e-6);
            for (unsigned r = 0; r < want.count; ++r) {
                ASSERT_NEAR(got.table.BegBalance[r], want.BegBalance[r], 1e-6) << r;
                ASSERT_NEAR(got.table.InterestPaid[r], want.InterestPaid[r], 1e-6) << r;
                ASSERT_NEAR(got.table.InterestDue[r], want.InterestDue[r], 1e-6) << r;
                ASSERT_NEAR(got.table.PaymentAmount[r], want.PaymentAmount[r], 1e-6) << r;
            }
        }
    }
}

std::string plainName(const ::testing::TestParamInfo<PlainParam>& info) {
    const auto& [method, unknown, f, first] = info.param;
    const char* methods[] = {"Actuarial", "USRule", "RuleOf78"};
    const std::string u = unknown == loan::kSolvePayment ? "Payment"
                          : unknown == loan::kSolveRate  ? "Rate"
                          : unknown == loan::kSolveTerm  ? "Term"
                          : unknown == loan::kSolvePV    ? "Amount"
                                                         : "EndingBalance";
    const char* firsts[] = {"Regular", "OnLoanDate", "BeforeOnePeriod", "OddDays", "ThreePeriods"};
    return std::string(methods[method]) + "_" + u + "_" + std::to_string(f.perYear) + "_" +
           firsts[int(first)];
}

const auto kUnknowns = ::testing::Values(loan::kSolvePayment, loan::kSolveRate, loan::kSolveTerm,
                                         loan::kSolvePV, loan::kSolveFV);
const auto kFrequencies =
    ::testing::Values(Frequency{12, 12, 60}, Frequency{1, 1, 10}, Frequency{4, 2, 20},
                      Frequency{26, 365, 52}, Frequency{365, 365, 730});
const auto kFirstPayments = ::testing::Values(
    FirstPayment::OnePeriodLater, FirstPayment::OnTheLoanDate, FirstPayment::BeforeOnePeriod,
    FirstPayment::OddDays, FirstPayment::ThreePeriods);

INSTANTIATE_TEST_SUITE_P(Schedules, PlainTest,
                         ::testing::Combine(::testing::Values(loan::kActuarial, loan::kUSRule,
                                                              loan::kRuleOf78),
                                            kUnknowns, kFrequencies, kFirstPayments),
                         plainName);

// The Rule of 78 is refused with a series (below).
INSTANTIATE_TEST_SUITE_P(Schedules, LevelSeriesTest,
                         ::testing::Combine(::testing::Values(loan::kActuarial, loan::kUSRule),
                                            kUnknowns, kFrequencies, kFirstPayments),
                         plainName);

} // namespace
