// The structured schedule: payment series and adjustable rates in the rows, every unknown
// solved on those rows, each checked from first principles and against the plain schedule.
#include "engine/StructuredSchedule.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/TimeValue.h"

using namespace amortiva;

namespace {

using Series = PaymentPlan::Series;

// Takes year, month, day, while CDate takes month, day, year, so the arguments are reordered here.
// Code that builds a CDate directly, as termsFor does with (2, 10, 2024) for 10 February, must
// keep the month first.
long jd(int y, int m, int d) {
    return CDate(m, d, y).JulianDay();
}

// The entries of one loan, defaulting to 100,000 at 9 % over 360 monthly payments, the first one
// month after the loan date. The rate is held in percent, whereas the loan and the RatePlan limits
// work in fractions; make() does the division. A test changes just the fields it needs, so a new
// default here shifts the worked figures of the tests below.
struct Terms {
    long loanStart = jd(2024, 1, 15), paymentStart = jd(2024, 2, 15);
    int method = loan::kActuarial;
    int perYear = 12, compound = 12;
    double pv = 100000, ratePercent = 9, pmt = 0, fv = 0;
    long payments = 360;
    int prepaidDays = 0;
    loan::kSolveType unknown = loan::kSolvePayment;
};

// Turns Terms into a loan that has its entries but is not yet solved. The unknown is set last,
// after all the entries are in. The value sitting in the unknown's own field is passed on as well;
// makeUnknown() is the variant that clears it.
loan make(const Terms& t) {
    loan l(t.loanStart, t.paymentStart, 365, t.method);
    l.setNPPerYear(t.perYear, false);
    l.setCompoundPerYear(t.compound, false);
    l.setPV(t.pv, false);
    l.setNomAnRate(t.ratePercent / 100, false);
    l.setPerPayment(t.pmt, false);
    l.setFV(t.fv, false);
    // The loan takes its term in years, so 360 payments at 12 a year become 30. The cast keeps a
    // fraction when the count is not a whole number of years, and a count of 0 gives a term of 0,
    // which the term tests use as the blank entry.
    l.setYears(double(t.payments) / t.perYear, false);
    l.setPrePaidIntDays(t.prepaidDays, false);
    l.setSFlag(t.unknown, true);
    return l;
}

// Every payment the regular one, through a series that names it.
PaymentPlan levelSeries(Series series) {
    // Sets just the series and the skip count, so the step series count on the defaults of
    // PaymentPlan meaning no step and a start at the regular payment. A changed default there
    // would show up as failures in LevelSeriesTest.
    PaymentPlan p;
    p.series = series;
    p.skipCount = 0; // Skip Payment: make every payment, of the regular amount
    return p;
}

// A count of 0 periods runs the series to the last payment, as the interest-only-to-the-end case
// below relies on.
PaymentPlan interestOnly(long periods, long first = 1) {
    PaymentPlan p;
    p.series = Series::InterestOnly;
    p.startingPeriod = first;
    p.numberOfPeriods = periods;
    return p;
}

// Reads like the usual shorthand for such loans: arm(60, 12, 0.02, 0.02, 0.05) holds the rate for
// 60 payments, changes it at payment 61 and every 12 payments after, by at most 2 points a time
// and 5 points over the loan's life. A limit of 0 means no limit. Index and margin keep their
// defaults, which the tests treat as the worst case; indexed() fills them in.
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

// Whether two figures show alike with `decimals` decimals (the table's "%.3f" for amounts,
// "%.6f" for rates in percent).
bool showAlike(double a, double b, int decimals) {
    char x[400], y[400];
    std::snprintf(x, sizeof x, "%.*f", decimals, a == 0 ? 0.0 : a);
    std::snprintf(y, sizeof y, "%.*f", decimals, b == 0 ? 0.0 : b);
    auto unsignedZero = [](char* t) {
        return t[0] == '-' && std::strspn(t + 1, "0.") == std::strlen(t + 1) ? t + 1 : t;
    };
    return std::strcmp(unsignedZero(x), unsignedZero(y)) == 0;
}

// The identities of every schedule: payment = interest paid + principal paid, interest paid
// never more than a payment of 0 or more and principal paid never below 0 then, running totals
// that are the sums of the rows, each row starting where the one before ended, beginning -
// principal paid + capitalized = principal due, accrued + carried in = paid + carried on +
// capitalized (the U.S. Rule carries and never capitalizes), each row's interest (after the
// first) its balance times its own periodic rate, the marks where the shown figures change, and
// the last row ending at the ending balance.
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
        const double capitalized = t.InterestCapitalized[r];
        if (t.PaymentAmount[r] >= 0 && t.InterestPaid[r] > t.PaymentAmount[r] + kMill)
            return fail(r, "Interest Paid", t.InterestPaid[r], t.PaymentAmount[r]);
        if (t.PaymentAmount[r] >= 0 && t.PrincipalPaid[r] < 0)
            return fail(r, "Principal Paid", t.PrincipalPaid[r], 0);
        if (capitalized < 0 || (l.ComputeMethod == loan::kUSRule && capitalized > kMill))
            return fail(r, "capitalized interest", capitalized, 0);
        interest += t.InterestPaid[r];
        principal += t.PrincipalPaid[r];
        payments += t.PaymentAmount[r];
        if (std::fabs(t.CumInterestPaid[r] - double(interest)) > kMill)
            return fail(r, "Cumul. Int. Paid", t.CumInterestPaid[r], double(interest));
        if (std::fabs(t.CumPrincipalPaid[r] - double(principal)) > kMill)
            return fail(r, "Cumul. Pr. Paid", t.CumPrincipalPaid[r], double(principal));
        if (std::fabs(t.CumPayment[r] - double(payments)) > kMill)
            return fail(r, "Cumul. Pmt.", t.CumPayment[r], double(payments));
        if (std::fabs(t.BegBalance[r] - t.PrincipalPaid[r] + capitalized - t.PrincipalDue[r]) >
            kMill)
            return fail(r, "principal left", t.BegBalance[r] - t.PrincipalPaid[r] + capitalized,
                        t.PrincipalDue[r]);
        if (r + 1 < t.count && t.BegBalance[r + 1] != t.PrincipalDue[r])
            return fail(r + 1, "Beginning Bal.", t.BegBalance[r + 1], t.PrincipalDue[r]);
        if (t.InterestDue[r] < 0)
            return fail(r, "Interest Due", t.InterestDue[r], 0);
        const double carriedIn = r > 0 ? t.InterestDue[r - 1] : 0;
        const double paid = t.AccruedInterest[r] + carriedIn - t.InterestDue[r] - capitalized;
        if (std::fabs(t.InterestPaid[r] - paid) > kMill)
            return fail(r, "Interest Paid", t.InterestPaid[r], paid);
        const double i = PeriodicInterest(s.AnnualRate[r], l.NPPerYear, l.CompoundPerYear, 0);
        if (r > 0 && std::fabs(t.AccruedInterest[r] - t.BegBalance[r] * i) >
                         1e-12 * std::max(1.0, std::fabs(t.BegBalance[r])))
            return fail(r, "Accrued Int.", t.AccruedInterest[r], t.BegBalance[r] * i);
        // The marks compare what the table shows. The last payment, which also settles the
        // rounding of the solve, may differ from the plans' payment by up to half a mill.
        const double settled = r + 1 == t.count ? 0.0005 : 0;
        const double belowInterest = t.AccruedInterest[r] - t.PaymentAmount[r];
        const bool negative =
            belowInterest > 0 && !showAlike(t.PaymentAmount[r], t.AccruedInterest[r], 3);
        if (std::fabs(belowInterest) > settled &&
            negative != bool(s.Marks[r] & kNegativeAmortization))
            return fail(r, "the negative amortization mark", s.Marks[r], negative);
        const double change = r > 0 ? std::fabs(t.PaymentAmount[r] - t.PaymentAmount[r - 1]) : 0;
        const bool changed = r > 0 && !showAlike(t.PaymentAmount[r], t.PaymentAmount[r - 1], 3);
        if (r > 0 && (change > settled || change == 0) &&
            changed != bool(s.Marks[r] & kPaymentChange))
            return fail(r, "the payment change mark", s.Marks[r], changed);
        if (r > 0 && !showAlike(s.AnnualRate[r] * 100, s.AnnualRate[r - 1] * 100, 6) !=
                         bool(s.Marks[r] & kRateChange))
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

// Compounding is separate from the payment frequency, so a case can compound more often than it
// pays, or less often.
struct Frequency {
    int perYear, compound;
    long payments;
};

// Builds a consistent set of entries for whichever unknown is asked. It solves the plain payment
// first, rounds it to the cent and only then names the unknown, so the remaining unknowns have a
// solution close to the 100,000, the 9 % and the term that went in.
Terms termsFor(int method, loan::kSolveType unknown, const Frequency& f, FirstPayment first) {
    // The approximate length of a period in whole days: 30 for monthly payments, 14 for 26 a year,
    // 1 for daily. The lower bound of 1 matters again in the cases below, where a fraction of a
    // short period would round down to 0 days.
    const int periodDays = std::max(1, 365 / f.perYear);
    CDate start(2, 10, 2024), pay = start;
    switch (first) {
    case FirstPayment::OnePeriodLater:
        pay.AddTimePeriod(f.perYear, 1);
        break;
    case FirstPayment::OnTheLoanDate:
        break;
    case FirstPayment::BeforeOnePeriod:
        // Half a period: 15 days for monthly payments, giving 25 February. With daily payments
        // half a day becomes 1, a full period, so that combination no longer has a short first
        // period.
        pay += std::max(1, periodDays / 2);
        break;
    // One period and about a third of another: 10 March plus 10 days is 20 March for monthly
    // payments.
    case FirstPayment::OddDays:
        pay.AddTimePeriod(f.perYear, 1);
        pay += std::max(1, periodDays / 3);
        break;
    // Three periods and about a quarter of another: 10 May plus 7 days is 17 May for monthly
    // payments.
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
    // The ending balance follows the position of the first-payment case in its enum: OnTheLoanDate
    // and OddDays, at 1 and 3, leave 25,000 and the others 0. Reordering FirstPayment would
    // silently move the balance to other cases.
    t.fv = int(first) % 2 ? 25000 : 0;
    // The other unknowns from the payment as a borrower would enter it: to the cent.
    loan base = make(t);
    // Must run while t.unknown still has its default, the payment. Setting the requested unknown
    // earlier would solve for that instead, with a payment of 0.
    base.amortize();
    t.pmt = std::round(base.PerPayment * 100) / 100;
    t.unknown = unknown;
    return t;
}

// Clears the field being solved for, so a test cannot pass because the solver found the answer
// already in place. The payment is left as it stands in the Terms; PlanTest::terms() sets it to 0
// itself.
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

// Lets one comparison serve all five unknowns. The results differ widely in size, from a rate such
// as 0.09 to an amount of 100,000, so callers scale their tolerance to the value.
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
    // Two loans with the same entries, because amortize writes its results back into the loan it
    // is given.
    loan plain = makeUnknown(terms), l = makeUnknown(terms);
    const loanTable want = plain.amortize();
    const StructuredSchedule got = amortiva::amortize(l, PaymentPlan{}, RatePlan{});
    // Default plans must take the loan's own path. Were the structured walk used here, the
    // bit-for-bit comparison below would be asking it to repeat the plain arithmetic exactly.
    EXPECT_FALSE(got.structured);
    ASSERT_EQ(got.table.count, want.count);
    // Pointers to members let a single loop compare whole columns with exact equality. A column
    // added to loanTable is not covered until it is listed here.
    const std::vector<double> loanTable::*columns[] = {
        &loanTable::BegBalance,    &loanTable::InterestPaid,     &loanTable::CumInterestPaid,
        &loanTable::PrincipalPaid, &loanTable::CumPrincipalPaid, &loanTable::PaymentAmount,
        &loanTable::CumPayment,    &loanTable::InterestDue,      &loanTable::AccruedInterest,
        &loanTable::PrincipalDue};
    for (auto column : columns)
        EXPECT_EQ(got.table.*column, want.*column);
    // The differences are taken first and compared with 0, so a NaN fails even when both loans
    // have it, since NaN - NaN is not 0.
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
    RatePlan steady = arm(12, 12, 0, 0, 0); // the index at the loan's rate, no margin: no change
    steady.initialRateIndex = terms.ratePercent / 100;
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

// GoogleTest needs a unique name of letters, digits and underscores for each case. The name shows
// payments per year but not compounding, so a second Frequency with the same perYear would produce
// duplicates. The method constant is used directly as an array index, so the three methods must
// keep the values 0, 1 and 2 in this order.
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
// Besides equal payment and compounding periods, this has compounding half as often as payments (4
// and 2) and far more often (26 and 365). The terms come to 5, 10, 5, 2 and 2 years.
const auto kFrequencies =
    ::testing::Values(Frequency{12, 12, 60}, Frequency{1, 1, 10}, Frequency{4, 2, 20},
                      Frequency{26, 365, 52}, Frequency{365, 365, 730});
const auto kFirstPayments = ::testing::Values(
    FirstPayment::OnePeriodLater, FirstPayment::OnTheLoanDate, FirstPayment::BeforeOnePeriod,
    FirstPayment::OddDays, FirstPayment::ThreePeriods);

// Three methods, five unknowns, five frequencies and five first payments give 375 cases. The Rule
// of 78 belongs here because default plans leave the loan to its own schedule.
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

// --- Plans in the schedule ------------------------------------------------------------------

PaymentPlan amountStep(double start, double change, double perLevel, long first, long periods) {
    // A start of 0 stands for the regular payment. The step is added once per full level:
    // amountStep(500, 50, 12, 1, 60) pays 500 for payments 1 to 12, 550 for 13 to 24, and 700 for
    // 49 to 60.
    PaymentPlan p;
    p.series = Series::AmountStep;
    p.startingAmount = start;
    p.amountChange = change;
    p.numberPerLevel = perLevel;
    p.startingPeriod = first;
    p.numberOfPeriods = periods;
    return p;
}

// The change compounds from level to level instead of adding up: with 0.075 and 12 per level,
// payments 25 to 36 are the start times 1.075 squared, or 1.155625. A start of 0 is again the
// regular payment.
PaymentPlan percentStep(double start, double change, double perLevel, long periods) {
    PaymentPlan p;
    p.series = Series::PercentStep;
    p.startingAmount = start;
    p.percentChange = change;
    p.numberPerLevel = perLevel;
    p.numberOfPeriods = periods;
    return p;
}

// A repeating cycle that starts with the payments made. skip(0, 0, 9, 3, 1, 288) makes nine
// regular payments, then three of 0, and begins again at payment 13. A make amount of 0 means the
// regular payment, while a skipped amount of 0 really is nothing paid.
PaymentPlan skip(double make, double skipped, long makeCount, long skipCount, long first,
                 long periods) {
    PaymentPlan p;
    p.series = Series::SkipPayment;
    p.makeAmount = make;
    p.skipAmount = skipped;
    p.makeCount = makeCount;
    p.skipCount = skipCount;
    p.startingPeriod = first;
    p.numberOfPeriods = periods;
    return p;
}

// The payment is this much principal plus whatever interest is owed, so it falls as the balance
// does. Near the end the principal is limited to the balance that is left.
PaymentPlan fixedPrincipal(double amount, long periods) {
    PaymentPlan p;
    p.series = Series::FixedPrincipal;
    p.principalAmount = amount;
    p.numberOfPeriods = periods;
    return p;
}

// The payments are those of a note with its own balance and rate, independent of this loan's
// balance. For 20,000 at 6 % with 500 of principal, the first is 500 + 20,000 * 0.06 / 12 = 600
// and the next, on 19,500, is 597.50.
PaymentPlan existingFixed(double balance, double principal, double rate, long first, long periods) {
    PaymentPlan p;
    p.series = Series::ExistingFixed;
    p.noteBalance = balance;
    p.notePrincipal = principal;
    p.noteRate = rate;
    p.startingPeriod = first;
    p.numberOfPeriods = periods;
    return p;
}

struct PlanCase {
    const char* name;
    PaymentPlan payments;
    RatePlan rates;
};

// In the last plan two events meet: interest-only ends with payment 24 and the rate first changes
// at payment 25, so the regular payment starts at a new rate. The names become part of the test
// names and must stay unique and free of punctuation.
const PlanCase kPlans[] = {
    {"Graduated", amountStep(0, 25, 12, 1, 60), {}},
    {"GraduatedFromAmount", amountStep(500, 50, 12, 1, 60), {}},
    {"PercentStep", percentStep(0, 0.075, 12, 60), {}},
    {"Seasonal", skip(0, 0, 9, 3, 1, 288), {}},
    {"SkipAfterYearTwo", skip(900, 100, 2, 1, 25, 36), {}},
    {"InterestOnlyFiveYears", interestOnly(60), {}},
    {"FixedPrincipalTenYears", fixedPrincipal(150, 120), {}},
    {"ExistingNote", existingFixed(20000, 500, 0.06, 13, 24), {}},
    {"Arm5_1_2_2_5", PaymentPlan{}, arm(60, 12, 0.02, 0.02, 0.05)},
    {"Arm3_1_Index", PaymentPlan{},
     [] {
         // On the 9 % loan of these tests, index plus margin is 7.25 %, so the first change goes
         // down, by 1.75 points and inside the limit of 2. Later changes follow the index down by
         // half a point each, no lower than 5 points under the starting rate.
         RatePlan r = arm(36, 12, 0.02, 0.01, 0.05);
         r.initialRateIndex = 0.045;
         r.rateMargin = 0.0275;
         r.indexChange = -0.005;
         return r;
     }()},
    {"ArmAndInterestOnly", interestOnly(24), arm(24, 6, 0.01, 0.01, 0.03)},
};

using PlanParam = std::tuple<PlanCase, int, FirstPayment>;

// The tests below each run over all combinations of plan, method and first payment. terms() gives
// the loan's entries with the payment unknown, and run() applies the plan of the case to whatever
// loan it is handed.
class PlanTest : public ::testing::TestWithParam<PlanParam> {
protected:
    Terms terms() const {
        const auto& [plan, method, first] = GetParam();
        Terms t = termsFor(method, loan::kSolvePayment, Frequency{12, 12, 300}, first);
        // The payment termsFor leaves belongs to the loan without a plan. It is cleared so the
        // solve starts from a blank field.
        t.pmt = 0;
        return t;
    }
    StructuredSchedule run(loan& l) const {
        const PlanCase& plan = std::get<0>(GetParam());
        return amortiva::amortize(l, plan.payments, plan.rates);
    }
};

// Solve the payment, enter it and solve the ending balance: the ending balance entered.
// Then from the payment (to the cent) and its ending balance, every other unknown solves back
// to its own entry.
TEST_P(PlanTest, EverySolveRoundTrips) {
    const PlanCase& plan = std::get<0>(GetParam());
    Terms t = terms();
    loan solved = makeUnknown(t);
    const StructuredSchedule s = run(solved);
    ASSERT_TRUE(keepsItsIdentities(solved, s));
    // Under a fixed rate one regular payment holds for the whole schedule, so feeding it back must
    // reproduce the ending balance. An adjustable rate recasts the payment at its changes, and
    // PerPayment alone could not rebuild those rows.
    if (!plan.rates.adjustable) {
        Terms back = t;
        back.pmt = solved.PerPayment;
        back.unknown = loan::kSolveFV;
        loan l = makeUnknown(back);
        ASSERT_TRUE(keepsItsIdentities(l, run(l)));
        EXPECT_NEAR(l.FV, t.fv, 1e-6);
    }

    // The payment as entered, to the cent, and the ending balance it leaves. Under a rising
    // rate, twice the first payment, so the balance falls all the way.
    t.pmt = std::round(solved.PerPayment * (plan.rates.adjustable ? 2 : 1) * 100) / 100;
    t.unknown = loan::kSolveFV;
    loan base = makeUnknown(t);
    const StructuredSchedule b = run(base);
    ASSERT_TRUE(keepsItsIdentities(base, b));
    // From here the amount, rate, term, payment and ending balance all belong to one schedule.
    // Each pass of the loop blanks one of them and expects that same entry back from the rest.
    t.fv = base.FV;
    for (auto unknown : {loan::kSolvePV, loan::kSolveTerm, loan::kSolveRate, loan::kSolvePayment}) {
        if (plan.rates.adjustable &&
            (unknown == loan::kSolveRate || unknown == loan::kSolvePayment))
            continue; // the rate is an entry; the payment would be recast
        SCOPED_TRACE(int(unknown));
        Terms back = t;
        back.unknown = unknown;
        loan l = makeUnknown(back);
        const StructuredSchedule s = run(l);
        ASSERT_TRUE(keepsItsIdentities(l, s));
        switch (unknown) {
        case loan::kSolvePV:
            EXPECT_NEAR(l.PV, t.pv, 1e-6);
            break;
        case loan::kSolveTerm:
            EXPECT_EQ(l.TotalPayPeriods, t.payments);
            // In a term solve the last payment settles the ending balance. Here that balance came
            // from the same payments, so it must equal the last payment of the base rows, which
            // under a skip or step series need not be the regular one.
            EXPECT_NEAR(l.LastPayment, b.table.PaymentAmount.back(), 1e-6);
            break;
        case loan::kSolveRate:
            EXPECT_NEAR(l.NomAnRate, t.ratePercent / 100, 1e-12);
            break;
        default:
            EXPECT_NEAR(l.PerPayment, t.pmt, 1e-8);
            break;
        }
    }
}

// The rows the series covers carry the payments its pattern gives, from first principles.
TEST_P(PlanTest, SeriesPaymentsFollowTheirPattern) {
    const PlanCase& plan = std::get<0>(GetParam());
    loan l = makeUnknown(terms());
    const StructuredSchedule s = run(l);
    ASSERT_TRUE(keepsItsIdentities(l, s));
    const PaymentPlan& p = plan.payments;
    const loanTable& t = s.table;
    for (long k = 1; k <= long(t.count); ++k) {
        const std::size_t r = std::size_t(k - 1);
        const double m = t.PaymentAmount[r];
        const double owed = t.AccruedInterest[r] + (r > 0 ? t.InterestDue[r - 1] : 0);
        // The last payment also settles the rounding the solve leaves.
        const double near = k == long(t.count) ? 1e-6 : 1e-9;
        if (!p.covers(k)) {
            if (!plan.rates.adjustable) {
                EXPECT_NEAR(m, l.PerPayment, near) << k;
            }
            continue;
        }
        const long j = k - p.first();
        const double P = l.PerPayment;
        const double level = std::floor(double(j) / p.numberPerLevel);
        switch (p.series) {
        case Series::AmountStep:
            EXPECT_NEAR(m, (p.startingAmount == 0 ? P : p.startingAmount) + level * p.amountChange,
                        near)
                << k;
            break;
        case Series::PercentStep:
            EXPECT_NEAR(m,
                        (p.startingAmount == 0 ? P : p.startingAmount) *
                            std::pow(1 + p.percentChange, level),
                        near)
                << k;
            break;
        case Series::SkipPayment:
            EXPECT_NEAR(m,
                        j % (p.makeCount + p.skipCount) < p.makeCount
                            ? (p.makeAmount == 0 ? P : p.makeAmount)
                            : p.skipAmount,
                        near)
                << k;
            break;
        case Series::InterestOnly:
            EXPECT_NEAR(m, owed, near) << k;
            EXPECT_EQ(t.PrincipalPaid[r], 0) << k;
            EXPECT_EQ(t.PrincipalDue[r], l.PV) << k;
            break;
        case Series::FixedPrincipal:
            EXPECT_NEAR(m, owed + std::min(p.principalAmount, t.BegBalance[r]), near) << k;
            EXPECT_NEAR(t.PrincipalPaid[r], std::min(p.principalAmount, t.BegBalance[r]), near)
                << k;
            break;
        case Series::ExistingFixed:
            EXPECT_NEAR(m,
                        p.notePrincipal +
                            std::max(0.0, p.noteBalance - j * p.notePrincipal) * p.noteRate / 12,
                        near)
                << k;
            break;
        case Series::Regular:
            break;
        }
    }
}

// Each row's rate stays within the limits of its change and of the loan's life, and changes
// only when the plan says.
TEST_P(PlanTest, RateLimitsHoldRowByRow) {
    const RatePlan& rp = std::get<0>(GetParam()).rates;
    loan l = makeUnknown(terms());
    const StructuredSchedule s = run(l);
    ASSERT_TRUE(keepsItsIdentities(l, s));
    // The rate as entered. The lifetime limit is measured from it, not from the rate before the
    // change.
    const double r0 = l.NomAnRate;
    long change = 0;
    for (long k = 1; k <= long(s.AnnualRate.size()); ++k) {
        const double rate = s.AnnualRate[std::size_t(k - 1)];
        EXPECT_GE(rate, 0);
        if (!rp.adjustable || k <= rp.initialChangePeriod) {
            EXPECT_EQ(rate, r0) << k;
            continue;
        }
        // With an initial period of 60 and an interval of 12, payments 61, 73 and 85 are changes.
        // The branch above has already dealt with payments up to 60, so the remainder is taken of
        // a number that is at least 0.
        const bool changes = (k - rp.initialChangePeriod - 1) % rp.changeInterval == 0;
        // k is at least 2 here, because the initial change period of an adjustable plan is at
        // least 1, so the index does not run below 0.
        const double before = s.AnnualRate[std::size_t(k - 2)];
        if (!changes) {
            EXPECT_EQ(rate, before) << k;
            continue;
        }
        ++change;
        // The first change has its own limit and the later ones share another. The plans in kPlans
        // all set limits above 0; a 0 means unlimited to the engine, but these assertions would
        // read it as no change permitted. The tiny slack absorbs rounding in the sums.
        const double limit = change == 1 ? rp.maxInitialChange : rp.maxSubsequentChange;
        EXPECT_LE(std::fabs(rate - before), limit + 1e-15) << k;
        EXPECT_LE(std::fabs(rate - r0), rp.rateCapFloor + 1e-15) << k;
    }
}

std::string planName(const ::testing::TestParamInfo<PlanParam>& info) {
    const auto& [plan, method, first] = info.param;
    const char* firsts[] = {"Regular", "OnLoanDate", "BeforeOnePeriod", "OddDays", "ThreePeriods"};
    return std::string(plan.name) + (method == loan::kUSRule ? "_USRule_" : "_Actuarial_") +
           firsts[int(first)];
}

// Eleven plans, two methods and four first payments give 88 cases for each test of the suite.
INSTANTIATE_TEST_SUITE_P(
    Plans, PlanTest,
    ::testing::Combine(::testing::ValuesIn(kPlans),
                       ::testing::Values(loan::kActuarial, loan::kUSRule),
                       ::testing::Values(FirstPayment::OnePeriodLater, FirstPayment::OnTheLoanDate,
                                         FirstPayment::OddDays, FirstPayment::ThreePeriods)),
    planName);

// Adjustable rate paths worked by hand: worst case (index and margin 0) and an index path,
// rising and falling.
struct RatePath {
    const char* name;
    RatePlan plan;
    double initial;
    // Each rate holds from its payment until the next entry, and the last one to the end of the
    // path. Entries must rise by payment number and begin at 1, or part of the path goes
    // unchecked.
    std::vector<std::pair<long, double>> expected; // (first payment, annual rate in percent)
};

// With index and margin at 0 the rate rises as far as its limits let it. WorstCase5_1 goes 6, 8,
// 10 and then 11, not 12, since the lifetime cap is 6 + 5. With no limit per change, the first
// change goes straight to the cap. With no cap either there is nothing to rise to, and the rate
// stays put.
class RatePathTest : public ::testing::TestWithParam<RatePath> {};

TEST_P(RatePathTest, FollowsTheIndexWithinItsLimits) {
    const RatePath& c = GetParam();
    const std::vector<double> rates = annualRates(c.plan, c.initial, 150);
    ASSERT_EQ(rates.size(), 150u);
    for (std::size_t e = 0; e < c.expected.size(); ++e) {
        const long from = c.expected[e].first;
        // The last stretch ends at 151, one past the 150 rates requested, because the loop leaves
        // out its upper end.
        const long to = e + 1 < c.expected.size() ? c.expected[e + 1].first : 151;
        for (long k = from; k < to; ++k)
            ASSERT_NEAR(rates[std::size_t(k - 1)] * 100, c.expected[e].second, 1e-12) << k;
    }
}

// The plan is taken by value, so the caller's copy keeps its own index and margin. The first
// change uses the initial index as given, and the index moves by the change before each later one:
// 3 % plus a margin of 2.75 % gives 5.75 % first, then 6.25 % after a half-point rise.
RatePlan indexed(RatePlan r, double index, double margin, double change) {
    r.initialRateIndex = index;
    r.rateMargin = margin;
    r.indexChange = change;
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RatePathTest,
    ::testing::Values(
        RatePath{"WorstCase5_1",
                 arm(60, 12, 0.02, 0.02, 0.05),
                 0.06,
                 {{1, 6}, {61, 8}, {73, 10}, {85, 11}}},
        RatePath{"WorstCaseNoPeriodicLimit", arm(12, 12, 0, 0, 0.03), 0.05, {{1, 5}, {13, 8}}},
        // 0 as a limit is no limit: the worst case goes to the cap at once.
        RatePath{"WorstCaseNoFirstLimit", arm(60, 12, 0, 0.02, 0.06), 0.06, {{1, 6}, {61, 12}}},
        RatePath{"WorstCaseNoLaterLimit",
                 arm(60, 12, 0.02, 0, 0.06),
                 0.06,
                 {{1, 6}, {61, 8}, {73, 12}}},
        RatePath{
            "IndexRising",
            indexed(arm(12, 24, 0.02, 0.01, 0.05), 0.03, 0.0275, 0.005),
            0.04,
            {{1, 4}, {13, 5.75}, {37, 6.25}, {61, 6.75}, {85, 7.25}, {109, 7.75}, {133, 8.25}}},
        RatePath{"IndexFallingToTheFloor",
                 indexed(arm(6, 12, 0.02, 0.01, 0.05), 0.03, 0.02, -0.0025),
                 0.08,
                 {{1, 8},
                  {7, 6},
                  {19, 5},
                  {31, 4.5},
                  {43, 4.25},
                  {55, 4},
                  {67, 3.75},
                  {79, 3.5},
                  {91, 3.25},
                  {103, 3}}},
        RatePath{"NeverBelowZero",
                 indexed(arm(1, 1, 0, 0, 0), 0.01, 0, -0.004),
                 0.02,
                 {{1, 2}, {2, 1}, {3, 0.6}, {4, 0.2}, {5, 0}}},
        RatePath{"IntervalBeyondTheSchedule",
                 arm(12, std::numeric_limits<long>::max(), 0.01, 0.01, 0),
                 0.05,
                 {{1, 5}, {13, 6}}},
        RatePath{"FixedPlan", RatePlan{}, 0.07, {{1, 7}}}),
    [](const ::testing::TestParamInfo<RatePath>& info) { return std::string(info.param.name); });

// With the payment as the unknown the regular payment is recast at each change: the level
// payment that repays the balance over the payments left at the new rate.
TEST(Structured, PaymentIsRecastAtEachRateChange) {
    Terms t;
    t.ratePercent = 6;
    loan l = make(t);
    const StructuredSchedule s =
        amortiva::amortize(l, PaymentPlan{}, arm(60, 12, 0.02, 0.02, 0.05));
    ASSERT_TRUE(keepsItsIdentities(l, s));
    const loanTable& rows = s.table;
    const double i0 = 0.005;
    // PerPayment is the payment before any recast: about 599.55 for 100,000 at half a percent a
    // month over 360 payments.
    EXPECT_NEAR(l.PerPayment, 100000 * i0 / (1 - std::pow(1 + i0, -360)), 1e-9);
    // c is the number of payments already made and also the row of the next one, so 60, 72 and 84
    // are payments 61, 73 and 85. The recast spreads the balance at the start of that row over the
    // 360 - c payments left: 300, 288 and 276.
    for (long c : {60, 72, 84}) {
        const double i = PeriodicInterest(s.AnnualRate[std::size_t(c)], 12, 12, 0);
        const double b = rows.BegBalance[std::size_t(c)];
        const double level = b * i / (1 - std::pow(1 + i, -(360 - c)));
        EXPECT_NEAR(rows.PaymentAmount[std::size_t(c)], level, 1e-8) << c;
        EXPECT_TRUE(s.Marks[std::size_t(c)] & kRateChange) << c;
        EXPECT_TRUE(s.Marks[std::size_t(c)] & kPaymentChange) << c;
        EXPECT_EQ(rows.PaymentAmount[std::size_t(c) + 1], rows.PaymentAmount[std::size_t(c)]);
    }
    // At the cap from payment 85 on: the rate stays at 11 % and the payment with it.
    EXPECT_EQ(s.Marks[96], 0);
    EXPECT_NEAR(s.AnnualRate.back(), 0.11, 1e-15);
    EXPECT_NEAR(rows.PaymentAmount[100], rows.PaymentAmount[359], 1e-6);

    // Given instead, the payment stays through every change.
    Terms given = t;
    given.pmt = std::round(l.PerPayment * 100) / 100;
    given.unknown = loan::kSolveFV;
    loan g = make(given);
    const StructuredSchedule f =
        amortiva::amortize(g, PaymentPlan{}, arm(60, 12, 0.02, 0.02, 0.05));
    ASSERT_TRUE(keepsItsIdentities(g, f));
    // The equality holds for the last row too: with the ending balance as the unknown, the last
    // payment has nothing to settle and stays regular.
    for (unsigned r = 0; r < f.table.count; ++r)
        ASSERT_EQ(f.table.PaymentAmount[r], given.pmt) << r;
    EXPECT_GT(g.FV, 0); // the rate rose: the payment leaves a balance
}

// The recast payment, read off the rows left in closed form, against figures the rows gave when
// each recast was a search of the rest of the schedule: the payments at four rows and the total
// interest, over series before, across and after the changes, under both methods.
struct RecastCase {
    const char* name;
    int method;
    PaymentPlan series;
    RatePlan rates;
    bool daily;
    double payments[4]; // at rows 0, 61, 130 and the last (daily: 0, 1000, 2000, the last)
    double interest;
};

PaymentPlan seriesOf(Series kind, long start, long count) {
    PaymentPlan p;
    p.series = kind;
    p.startingPeriod = start;
    p.numberOfPeriods = count;
    switch (kind) {
    case Series::PercentStep:
        p.percentChange = 0.03, p.numberPerLevel = 12;
        break;
    case Series::AmountStep:
        p.amountChange = 25, p.numberPerLevel = 12;
        break;
    case Series::SkipPayment:
        p.makeCount = 9, p.skipCount = 3;
        break;
    case Series::FixedPrincipal:
        p.principalAmount = 150;
        break;
    case Series::ExistingFixed:
        p.noteBalance = 20000, p.notePrincipal = 200, p.noteRate = 0.05;
        break;
    default:
        break;
    }
    return p;
}

RatePlan everyDay() {
    return indexed(arm(1, 1, 0, 0, 0), 0.05, 0, 1e-7);
}

void PrintTo(const RecastCase& c, std::ostream* os) {
    *os << c.name;
}

class RecastTest : public ::testing::TestWithParam<RecastCase> {};

TEST_P(RecastTest, AgreesWithTheSearchedRecast) {
    const RecastCase& c = GetParam();
    Terms t;
    t.method = c.method;
    t.ratePercent = 6;
    if (c.daily) {
        t.paymentStart = jd(2024, 1, 16);
        t.perYear = t.compound = 365;
        t.ratePercent = 5;
        t.payments = 3650;
    }
    loan l = make(t);
    const StructuredSchedule s = amortiva::amortize(l, c.series, c.rates);
    ASSERT_TRUE(keepsItsIdentities(l, s));
    const loanTable& rows = s.table;
    const unsigned n = rows.count;
    const unsigned at[4] = {0, c.daily ? 1000u : 61u, c.daily ? 2000u : 130u, n - 1};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(rows.PaymentAmount[at[k]], c.payments[k], 2e-6) << at[k];
    EXPECT_NEAR(rows.CumInterestPaid[n - 1], c.interest, 2e-6);
}

const RatePlan kArm51 = arm(60, 12, 0.02, 0.02, 0.05);
const RatePlan kArm31 = arm(36, 12, 0.02, 0.01, 0.06);
const RatePlan kIndexed = indexed(arm(12, 12, 0.02, 0.01, 0.05), 0.03, 0.0275, 0.005);
constexpr int kAct = loan::kActuarial, kUS = loan::kUSRule;

INSTANTIATE_TEST_SUITE_P(
    Plans, RecastTest,
    ::testing::Values(
        RecastCase{"Arm51", kAct, {}, kArm51, false,
                   {599.550525, 718.208619, 905.943296, 905.943296}, 204741.821773},
        RecastCase{"InterestOnlyFirst", kAct, seriesOf(Series::InterestOnly, 1, 24), kArm31,
                   false, {500, 877.079172, 1012.409645, 1012.409645}, 239309.598606},
        RecastCase{"InterestOnlyAcrossChanges", kAct, seriesOf(Series::InterestOnly, 50, 30),
                   kIndexed, false, {619.456721, 604.468512, 873.643082, 916.805980},
                   201347.667387},
        RecastCase{"Graduated", kAct, seriesOf(Series::PercentStep, 1, 60), kArm51, false,
                   {588.942643, 705.501312, 889.914389, 889.914389}, 201534.766167},
        RecastCase{"AmountStep", kAct, seriesOf(Series::AmountStep, 1, 96), kIndexed, false,
                   {563.200485, 790.168584, 804.608403, 844.360598}, 188899.616285},
        RecastCase{"Skip", kAct, seriesOf(Series::SkipPayment, 1, 0), kArm31, false,
                   {793.494259, 1125.934056, 0, 0}, 173119.848290},
        RecastCase{"FixedPrincipal", kAct, seriesOf(Series::FixedPrincipal, 1, 120), kArm51,
                   false, {650, 755.666667, 846.394482, 846.394482}, 193834.425620},
        RecastCase{"ExistingFixed", kAct, seriesOf(Series::ExistingFixed, 1, 100), kIndexed,
                   false, {283.333333, 232.5, 1408.437571, 1478.022334}, 257491.286984},
        RecastCase{"DailyEveryPayment", kAct, {}, everyDay(), true,
                   {34.816825, 34.830750, 34.840497, 34.846834}, 27153.854488},
        RecastCase{"DailyInterestOnlyYear", kAct, seriesOf(Series::InterestOnly, 1, 365),
                   everyDay(), true, {13.698630, 37.819569, 37.830153, 37.837033},
                   29266.974739},
        RecastCase{"USArm51", kUS, {}, kArm51, false,
                   {599.550525, 718.208619, 905.943296, 905.943296}, 204741.821773},
        RecastCase{"USInterestOnlyFirst", kUS, seriesOf(Series::InterestOnly, 1, 24), kArm31,
                   false, {500, 877.079172, 1012.409645, 1012.409645}, 239309.598606},
        RecastCase{"USGraduated", kUS, seriesOf(Series::PercentStep, 1, 60), kArm51, false,
                   {588.942643, 705.501312, 889.914389, 889.914389}, 201534.766167},
        // Skipped payments and a note's payment below the interest carry interest: searched.
        RecastCase{"USSkip", kUS, seriesOf(Series::SkipPayment, 1, 0), kArm31, false,
                   {791.547036, 1118.465973, 0, 0}, 226092.508814},
        RecastCase{"USFixedPrincipal", kUS, seriesOf(Series::FixedPrincipal, 1, 120), kArm51,
                   false, {650, 755.666667, 846.394482, 846.394482}, 193834.425620},
        RecastCase{"USExistingFixed", kUS, seriesOf(Series::ExistingFixed, 1, 100), kIndexed,
                   false, {283.333333, 232.5, 1180.186964, 1233.119396}, 241919.316029},
        RecastCase{"USDailyEveryPayment", kUS, {}, everyDay(), true,
                   {34.816825, 34.830750, 34.840497, 34.846834}, 27153.854488}),
    [](const ::testing::TestParamInfo<RecastCase>& info) { return std::string(info.param.name); });

// The marks compare the figures as the table shows them: an index and margin that add up to
// 0.07500000000000001 against a rate of 0.075, and the payment recast at it that differs from
// the one before far below a mill, change nothing a row shows; a rate of 7.6 % changes both.
struct MarkCase {
    double margin;     // the index is 5 %
    bool changesShown; // whether rows 12, 24, ... show a change
};

class MarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkTest, MarksFollowTheFiguresShown) {
    Terms t;
    t.ratePercent = 7.5;
    t.payments = 60;
    loan l = make(t);
    RatePlan plan = arm(12, 12, 0, 0, 0);
    plan.initialRateIndex = 0.05;
    plan.rateMargin = GetParam().margin;
    const StructuredSchedule s = amortiva::amortize(l, PaymentPlan{}, plan);
    ASSERT_TRUE(keepsItsIdentities(l, s));
    // The rate moves at payment 13 and then stays (the index does not change).
    const bool shown = GetParam().changesShown;
    EXPECT_NE(s.AnnualRate[12], 0.075); // if only in its last bit
    for (std::size_t r = 1; r < 60; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(bool(s.Marks[r] & kRateChange), shown && r == 12);
        EXPECT_EQ(bool(s.Marks[r] & kPaymentChange), shown && r == 12);
        EXPECT_FALSE(s.Marks[r] & kNegativeAmortization);
    }
    if (!shown) { // recast at a rate that differs in its last bit only
        EXPECT_NEAR(s.table.PaymentAmount[12], s.table.PaymentAmount[11], 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, MarkTest,
                         ::testing::Values(MarkCase{0.025, false}, MarkCase{0.026, true}));

// A series that sets every payment after some change leaves no recast to make there: the
// payment solved before takes the plan's later rates into account, and the rows still end at
// the ending balance.
TEST(Structured, ChangesNoRecastCanMeetAreTakenAsPlanned) {
    // The skip series pays a fixed 900 or nothing from payment 80 to the end, so no regular
    // payment is left to recast when the rate rises at 85 and 97. Its make amount must not be 0,
    // because 0 would bring the regular payment back into those rows.
    for (const PaymentPlan& p :
         {existingFixed(20000, 400, 0.05, 100, 0), skip(900, 0, 11, 1, 80, 0)}) {
        for (int method : {loan::kActuarial, loan::kUSRule}) {
            SCOPED_TRACE(int(p.series) * 10 + method);
            Terms t;
            t.method = method;
            loan l = make(t);
            const StructuredSchedule s = amortiva::amortize(l, p, arm(60, 12, 0.01, 0.01, 0.04));
            ASSERT_TRUE(keepsItsIdentities(l, s));
            // Recast at the changes before the series starts (payments 61, 73), none after.
            EXPECT_NE(s.table.PaymentAmount[60], s.table.PaymentAmount[59]);
            EXPECT_NE(s.table.PaymentAmount[72], s.table.PaymentAmount[71]);
        }
    }
}

// Interest-only years keep the principal whole under both methods, whatever the first period.
TEST(Structured, InterestOnlyKeepsThePrincipal) {
    for (int method : {loan::kActuarial, loan::kUSRule}) {
        for (FirstPayment first :
             {FirstPayment::OnePeriodLater, FirstPayment::OddDays, FirstPayment::ThreePeriods}) {
            SCOPED_TRACE(method * 10 + int(first));
            Terms t = termsFor(method, loan::kSolvePayment, Frequency{12, 12, 360}, first);
            // termsFor leaves 25,000 for OddDays, but the payment formula below is for a loan
            // repaid in full.
            t.fv = 0;
            t.pmt = 0;
            loan l = make(t);
            const StructuredSchedule s = amortiva::amortize(l, interestOnly(60), RatePlan{});
            ASSERT_TRUE(keepsItsIdentities(l, s));
            for (unsigned r = 0; r < 60; ++r) {
                ASSERT_EQ(s.table.PrincipalDue[r], 100000) << r;
                ASSERT_EQ(s.table.InterestDue[r], 0) << r;
            }
            // Then the regular payment repays 100,000 over the 300 payments left.
            const double i = l.PerRate;
            // The five interest-only years repay nothing, so the full amount is spread over 360 -
            // 60 = 300 payments. A longer first period makes no difference, because its extra
            // interest is paid within the first payment.
            EXPECT_NEAR(l.PerPayment, 100000 * i / (1 - std::pow(1 + i, -300)), 1e-8);
            // A regular first month costs 100,000 * 0.0075 = 750. The other cases have a longer
            // first period and so a larger first payment.
            if (first == FirstPayment::OnePeriodLater) {
                EXPECT_NEAR(s.table.PaymentAmount[0], 750, 1e-9);
            }
        }
    }
    // Interest only to the end: the ending balance is the amount.
    Terms t;
    // The series sets each payment, so this 800 enters no row.
    t.pmt = 800;
    t.unknown = loan::kSolveFV;
    loan l = make(t);
    const StructuredSchedule s = amortiva::amortize(l, interestOnly(0), RatePlan{});
    ASSERT_TRUE(keepsItsIdentities(l, s));
    EXPECT_EQ(l.FV, 100000);
}

// Skipped payments under the U.S. Rule carry their interest without interest on it; under the
// Actuarial method the shortfall joins the balance and earns interest (negative amortization).
TEST(Structured, USRuleNeverCompoundsCarriedInterest) {
    // With none made and one skipped per cycle, the first three payments are all skipped.
    const PaymentPlan skipThree = skip(0, 0, 0, 1, 1, 3);
    Terms t;
    t.method = loan::kUSRule;
    loan us = make(t);
    const StructuredSchedule s = amortiva::amortize(us, skipThree, RatePlan{});
    ASSERT_TRUE(keepsItsIdentities(us, s));
    const double i = us.PerRate, pv = 100000;
    for (unsigned r = 0; r < 3; ++r) {
        EXPECT_EQ(s.table.PaymentAmount[r], 0);
        EXPECT_EQ(s.table.BegBalance[r], pv);
        EXPECT_EQ(s.table.AccruedInterest[r], pv * i);
        // The carried interest grows in a straight line: 750, 1,500, 2,250. Interest on interest
        // would bend it upwards.
        EXPECT_NEAR(s.table.InterestDue[r], (r + 1) * pv * i, 1e-9);
        EXPECT_TRUE(s.Marks[r] & kNegativeAmortization);
    }
    // The fourth payment goes to the interest first; what it leaves is still carried, and
    // interest still accrues on the principal alone.
    EXPECT_EQ(s.table.AccruedInterest[3], pv * i);
    // Four months of interest, 3,000, are owed by now, so the whole payment goes to interest and
    // 3,000 less the payment is still carried.
    EXPECT_EQ(s.table.InterestPaid[3], us.PerPayment);
    EXPECT_NEAR(s.table.InterestDue[3], 4 * pv * i - us.PerPayment, 1e-9);
    unsigned r = 4;
    // No principal is repaid while interest is still carried. The loop ends on the first row that
    // clears it, and r is used after the loop because that row is the first to lower the
    // principal.
    for (; s.table.InterestDue[r] > 0; ++r) {
        EXPECT_EQ(s.table.BegBalance[r], pv) << r;
        EXPECT_EQ(s.table.AccruedInterest[r], pv * i) << r;
    }
    EXPECT_LT(s.table.PrincipalDue[r], pv);

    // The same terms with just the method changed, so the difference between the two solved
    // payments comes from the method alone.
    t.method = loan::kActuarial;
    loan act = make(t);
    const StructuredSchedule a = amortiva::amortize(act, skipThree, RatePlan{});
    ASSERT_TRUE(keepsItsIdentities(act, a));
    // Three unpaid months compound: 100,000 * 1.0075 cubed is about 102,266.92, against 102,250
    // with simple interest.
    EXPECT_NEAR(a.table.BegBalance[3], pv * std::pow(1 + i, 3), 1e-8);
    EXPECT_EQ(a.table.InterestDue[2], 0);
    EXPECT_TRUE(a.Marks[2] & kNegativeAmortization);
    EXPECT_FALSE(a.Marks[3] & kNegativeAmortization);
    EXPECT_GT(act.PerPayment, us.PerPayment); // interest on interest costs more
}

// A payment below 0 that the solve leaves is refused with its number and figure, worked by
// hand: at 0 % the payments P, P - 100, ..., P - 1,100 repay 1,000, so P = 7,600 / 12 and
// payment 8 is -66.667; a 12 % loan whose rate falls to 0 % at payment 13 while payments 13 to
// 18 are 1,800 is recast at payment 13 to (B12 - 6 x 1,800) / 6, below 0, B12 being what the
// first solve (at 1 % a month held) leaves after payment 12 (Actuarial: the payments 1 to 12
// are below the interest, which the U.S. Rule would carry instead).
TEST(Structured, PaymentBelowZeroAfterTheSolveIsRefused) {
    struct Case {
        const char* name;
        Terms terms;
        PaymentPlan plan;
        RatePlan rates;
        long payment;
        double figure;
        std::vector<int> methods;
    };
    Terms falling;
    falling.pv = 1000, falling.ratePercent = 0, falling.payments = 12;
    Terms recast;
    recast.pv = 10000, recast.ratePercent = 12, recast.payments = 24;
    RatePlan toZero = arm(12, 1000, 0, 0, 0);
    toZero.initialRateIndex = -0.05; // index + margin below 0: the rate goes to 0 %
    const double v = 1 / 1.01, a6 = (1 - std::pow(v, 6)) / 0.01, a12 = (1 - std::pow(v, 12)) / 0.01;
    const double p0 = (10000 - 1800 * std::pow(v, 12) * a6) / (a12 + std::pow(v, 18) * a6);
    const double b12 = 10000 * std::pow(1.01, 12) - p0 * (std::pow(1.01, 12) - 1) / 0.01;
    const Case cases[] = {
        {"falling step at 0 %", falling, amountStep(0, -100, 1, 1, 0), {}, 8, 7600.0 / 12 - 700,
         {loan::kActuarial, loan::kUSRule}},
        {"recast below 0", recast, amountStep(1800, 0, 1, 13, 6), toZero, 19, (b12 - 10800) / 6,
         {loan::kActuarial}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.figure, -0.0005);
        char figure[32];
        const std::string text(figure, std::to_chars(figure, figure + sizeof figure, c.figure,
                                                     std::chars_format::fixed, 3)
                                           .ptr);
        for (int method : c.methods) {
            Terms t = c.terms;
            t.method = method;
            loan l = make(t);
            EXPECT_EQ(validate(l, c.plan, c.rates), ""); // the entries alone do not show it
            const StructuredSchedule s = amortiva::amortize(l, c.plan, c.rates);
            EXPECT_EQ(s.table.count, 0u);
            EXPECT_FALSE(l.Solved);
            EXPECT_EQ(s.message, "Payment " + std::to_string(c.payment) + " would be " + text +
                                     ": a payment cannot be below 0.");
        }
    }
}

// A payment on a balance overpaid (below 0): the interest the lender owes is settled in the
// row, nothing is carried below 0.
TEST(Structured, InterestOnAnOverpaidBalanceIsSettledInTheRow) {
    Terms t;
    t.method = loan::kUSRule;
    t.pv = 1000;
    t.payments = 12;
    t.pmt = 900;
    t.unknown = loan::kSolveFV;
    loan l = make(t);
    // 2000 overpays the loan, 500 more, then the regular payment.
    const StructuredSchedule s = amortiva::amortize(l, amountStep(2000, -1500, 1, 1, 2), {});
    ASSERT_TRUE(keepsItsIdentities(l, s));
    const loanTable& tb = s.table;
    ASSERT_LT(tb.BegBalance[2], 0);
    EXPECT_LT(tb.AccruedInterest[2], 0);
    EXPECT_EQ(tb.InterestPaid[2], tb.AccruedInterest[2]);
    EXPECT_EQ(tb.InterestDue[2], 0);
    EXPECT_EQ(tb.PrincipalPaid[2], tb.PaymentAmount[2] - tb.AccruedInterest[2]);
}

// A row whose payment is below its interest, worked by hand: 100,000 at 9 % (0.75 % a month,
// 750 of interest on the amount) unless the case says otherwise.
struct ShortfallRow {
    long row;
    double payment, accrued, paid, principal, capitalized, carried, principalDue;
};

struct ShortfallCase {
    const char* name;
    Terms terms;
    PaymentPlan plan;
    std::vector<ShortfallRow> rows;
};

void PrintTo(const ShortfallCase& c, std::ostream* os) {
    *os << c.name;
}

Terms shortfallTerms(int method, loan::kSolveType unknown = loan::kSolvePayment, double pv = 100000,
                     double ratePercent = 9) {
    Terms t;
    t.method = method;
    t.unknown = unknown;
    t.pv = pv;
    t.ratePercent = ratePercent;
    return t;
}

Terms belowInterestForAYear() {
    Terms t = shortfallTerms(loan::kActuarial, loan::kSolveFV);
    t.pmt = 500;
    t.payments = 12;
    return t;
}

class ShortfallTest : public ::testing::TestWithParam<ShortfallCase> {};

// Interest paid is never more than the payment: the Actuarial method adds what the payment
// leaves to the balance (capitalized), the U.S. Rule carries it unpaid; interest-only pays it
// all, and an advance (a payment below 0) pays none.
TEST_P(ShortfallTest, InterestPaidIsAtMostThePayment) {
    const ShortfallCase& c = GetParam();
    loan l = make(c.terms);
    const StructuredSchedule s = amortiva::amortize(l, c.plan, RatePlan{});
    ASSERT_TRUE(keepsItsIdentities(l, s));
    const loanTable& t = s.table;
    for (const ShortfallRow& w : c.rows) {
        SCOPED_TRACE(w.row);
        const auto r = std::size_t(w.row);
        EXPECT_NEAR(t.PaymentAmount[r], w.payment, 1e-6);
        EXPECT_NEAR(t.AccruedInterest[r], w.accrued, 1e-6);
        EXPECT_NEAR(t.InterestPaid[r], w.paid, 1e-6);
        EXPECT_NEAR(t.PrincipalPaid[r], w.principal, 1e-6);
        EXPECT_NEAR(t.InterestCapitalized[r], w.capitalized, 1e-6);
        EXPECT_NEAR(t.InterestDue[r], w.carried, 1e-6);
        EXPECT_NEAR(t.PrincipalDue[r], w.principalDue, 1e-6);
        EXPECT_EQ(bool(s.Marks[r] & kNegativeAmortization), w.payment < w.accrued);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ShortfallTest,
    ::testing::Values(
        // Three payments skipped: each month's interest joins the balance and earns interest.
        ShortfallCase{"SkippedActuarial",
                      shortfallTerms(loan::kActuarial),
                      skip(0, 0, 0, 1, 1, 3),
                      {{0, 0, 750, 0, 0, 750, 0, 100750},
                       {1, 0, 755.625, 0, 0, 755.625, 0, 101505.625},
                       {2, 0, 761.2921875, 0, 0, 761.2921875, 0, 102266.9171875}}},
        // The same under the U.S. Rule: carried, on the principal alone, never capitalized.
        ShortfallCase{"SkippedUSRule",
                      shortfallTerms(loan::kUSRule),
                      skip(0, 0, 0, 1, 1, 3),
                      {{0, 0, 750, 0, 0, 0, 750, 100000},
                       {1, 0, 750, 0, 0, 0, 1500, 100000},
                       {2, 0, 750, 0, 0, 0, 2250, 100000}}},
        // A graduated payment of 1,000 on 200,000 at 7 %: 1,166.667 of interest, 1,000 paid.
        ShortfallCase{"GraduatedPayment",
                      shortfallTerms(loan::kActuarial, loan::kSolvePayment, 200000, 7),
                      percentStep(1000, 0.05, 12, 60),
                      {{0, 1000, 200000 * 0.07 / 12, 1000, 0, 200000 * 0.07 / 12 - 1000, 0,
                        200000 + 200000 * 0.07 / 12 - 1000}}},
        // Interest only: the payment is the interest, nothing is left.
        ShortfallCase{"InterestOnly",
                      shortfallTerms(loan::kActuarial),
                      interestOnly(60),
                      {{0, 750, 750, 750, 0, 0, 0, 100000}, {59, 750, 750, 750, 0, 0, 0, 100000}}},
        // The plain schedule, its ending balance solved for a payment below the interest.
        ShortfallCase{"PlainBelowInterest",
                      belowInterestForAYear(),
                      PaymentPlan{},
                      {{0, 500, 750, 500, 0, 250, 0, 100250},
                       {1, 500, 751.875, 500, 0, 251.875, 0, 100501.875}}}),
    [](const ::testing::TestParamInfo<ShortfallCase>& info) {
        return std::string(info.param.name);
    });

// The term of a structured schedule: where the balance reaches the ending balance, the last
// payment settling it.
TEST(Structured, TermEndsWhereTheBalanceIsPaid) {
    Terms t;
    t.pmt = 1000;
    t.unknown = loan::kSolveTerm;
    t.payments = 0;
    loan l = make(t);
    const StructuredSchedule s = amortiva::amortize(l, amountStep(0, 100, 12, 1, 0), RatePlan{});
    ASSERT_TRUE(keepsItsIdentities(l, s));
    // 1000, 1100, 1200, ... a year each: by hand the balance runs out in year 8.
    double b = 100000;
    long k = 0;
    // An independent walk of the same payments. k / 12 is an integer division on the count of
    // payments already made, so the step rises after each twelfth payment; 1.0075 adds a month's
    // interest at 9 % before the payment comes off.
    while (b > 0) {
        const double m = 1000 + 100 * double(k / 12);
        b = b * 1.0075 - m;
        ++k;
    }
    // b is 0 or less after the loop, so adding payment k back gives what was still owed when it
    // fell due. Under half a payment is expected to be folded into the payment before, which
    // shortens the term by one; otherwise payment k stands as a smaller last one.
    const double part = b + 1000 + 100 * double((k - 1) / 12); // what payment k still needs
    const long want = part < 0.5 * (1000 + 100 * double((k - 1) / 12)) ? k - 1 : k;
    // One payment either way is accepted, since the half-payment rule here is the test's own
    // reckoning of where the schedule should stop.
    EXPECT_NEAR(l.TotalPayPeriods, want, 1);
    EXPECT_LT(l.LastPayment, 1000 + 100 * double(k / 12) * 2);
}

// An ending balance above the amount: payments below the interest let the balance grow until
// it reaches the ending balance, which the last payment settles.
// The term is the plain schedule's wherever that one solves it.
struct GrowingTermCase {
    const char* name;
    int method;
    double pv, ratePercent, pmt, fv;
    PaymentPlan plan;
    // When above 0 it is checked twice, against a fresh plain solve and through it against the
    // structured term. If both solvers moved together, the written number would still catch it.
    long plainTerm; // the plain schedule's term for the same payments; 0 when not comparable
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GrowingTermCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const GrowingTermCase& c, std::ostream* os) {
    *os << c.name;
}

class GrowingTermTest : public ::testing::TestWithParam<GrowingTermCase> {};

TEST_P(GrowingTermTest, BalanceGrowsToTheEndingBalance) {
    const GrowingTermCase& c = GetParam();
    Terms t;
    t.method = c.method;
    t.pv = c.pv;
    t.ratePercent = c.ratePercent;
    t.pmt = c.pmt;
    t.fv = c.fv;
    // The term is the unknown, so its entry is left blank.
    t.payments = 0;
    t.unknown = loan::kSolveTerm;
    loan l = make(t);
    const StructuredSchedule s = amortiva::amortize(l, c.plan, RatePlan{});
    ASSERT_TRUE(keepsItsIdentities(l, s));
    EXPECT_GT(l.TotalPayPeriods, 1);
    // Whatever remains at the end is either merged into the last payment or paid on its own, so
    // that payment must be positive and under two regular ones.
    EXPECT_GT(l.LastPayment, 0);
    EXPECT_LT(l.LastPayment, 2 * c.pmt);
    if (c.plainTerm > 0) {
        loan plain = make(t);
        plain.amortize();
        ASSERT_EQ(plain.TotalPayPeriods, c.plainTerm);
        EXPECT_EQ(l.TotalPayPeriods, plain.TotalPayPeriods);
        EXPECT_NEAR(l.LastPayment, plain.LastPayment, 1e-6);
    }
}

// At 7.25 %, 250,000 accrues about 1,510 a month against a payment of 1,000, so the debt grows
// from the first row; InterestOnlyFirst holds it level for three months first. Under the U.S.
// Rule, 1,000 of interest less 900 paid leaves 100 a month carried without interest on it, so the
// 3,000 of growth takes about 30 payments, and it is all in the interest due, not the principal.
INSTANTIATE_TEST_SUITE_P(
    Structured, GrowingTermTest,
    ::testing::Values(
        GrowingTermCase{"LevelSeries", loan::kActuarial, 250000, 7.25, 1000, 300000,
                        amountStep(0, 0, 1, 1, 0), 77},
        GrowingTermCase{"InterestOnlyFirst", loan::kActuarial, 250000, 7.25, 1000, 300000,
                        interestOnly(3), 0},
        GrowingTermCase{"USRuleCarriesTheInterest", loan::kUSRule, 100000, 12, 900, 103000,
                        amountStep(0, 0, 1, 1, 0), 0}),
    [](const ::testing::TestParamInfo<GrowingTermCase>& info) { return info.param.name; });

// 36,500 daily payments: interest-only years, then a recast adjustable rate; the rows keep
// their identities and end at the ending balance however long the schedule.
TEST(Structured, LongDailyScheduleKeepsItsIdentities) {
    for (int method : {loan::kActuarial, loan::kUSRule}) {
        SCOPED_TRACE(method);
        Terms t;
        t.method = method;
        t.perYear = t.compound = 365;
        t.payments = 36500;
        t.fv = 25000;
        // One day after the loan date is one regular period for daily payments. The default first
        // payment is a month away and would make the first period 31 times too long.
        t.paymentStart = t.loanStart + 1;
        loan l = make(t);
        PaymentPlan io = interestOnly(5 * 365);
        // Interest-only and the initial rate both last 1,825 payments, so payment 1,826 is the
        // first regular payment and also the first at a changed rate.
        const StructuredSchedule s = amortiva::amortize(l, io, arm(5 * 365, 365, 0.02, 0.02, 0.05));
        ASSERT_TRUE(keepsItsIdentities(l, s));
        EXPECT_EQ(s.table.PrincipalDue[5 * 365 - 1], 100000);
        // Exact even after 36,500 rows: accumulated rounding may not show in the ending balance.
        EXPECT_EQ(s.table.PrincipalDue.back() + s.table.InterestDue.back(), 25000);
    }
}

// A term that the balance never reaches fails as the plain term solve does.
// Long plans at high rates, where each row's rounding would grow by the rate over the rows after
// it: the rows are worked toward balances worked back from the ending balance, so they end there
// and keep their identities wherever the plain schedule computes the loan.
struct LongPlanCase {
    const char* name;
    long payments;
    double ratePercent;
    PaymentPlan series;
    RatePlan rates;
    loan::kSolveType unknown;
};

void PrintTo(const LongPlanCase& c, std::ostream* os) {
    *os << c.name;
}

class LongPlanTest : public ::testing::TestWithParam<std::tuple<LongPlanCase, int>> {};

TEST_P(LongPlanTest, SolvesWhereThePlainScheduleDoes) {
    const auto& [c, method] = GetParam();
    Terms t;
    t.method = method;
    t.perYear = t.compound = 365;
    t.payments = c.payments;
    t.ratePercent = c.ratePercent;
    t.paymentStart = t.loanStart + 1;
    t.unknown = c.unknown;
    // Given, the payment is a little above the interest of a day.
    t.pmt = c.unknown == loan::kSolvePayment ? 0 : t.pv * c.ratePercent / 100 / 365 * 1.0001;
    loan plain = make(t);
    ASSERT_TRUE(plain.recalc());
    loan l = make(t);
    const StructuredSchedule s = amortiva::amortize(l, c.series, c.rates);
    ASSERT_TRUE(keepsItsIdentities(l, s));
    EXPECT_EQ(s.table.PrincipalDue.back(), 0);
}

PaymentPlan graduatedYears(long years) {
    PaymentPlan p;
    p.series = Series::PercentStep;
    p.percentChange = 0.02;
    p.numberPerLevel = 365;
    p.numberOfPeriods = years * 365;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Plans, LongPlanTest,
    ::testing::Combine(
        ::testing::Values(
            LongPlanCase{"Daily75000At11InterestOnlyYear", 75000, 11, interestOnly(365), {},
                         loan::kSolvePayment},
            LongPlanCase{"Daily36500At25InterestOnlyYear", 36500, 25, interestOnly(365), {},
                         loan::kSolvePayment},
            LongPlanCase{"Daily36500At40Graduated", 36500, 40, graduatedYears(10), {},
                         loan::kSolvePayment},
            LongPlanCase{"Daily36500At25GraduatedAmount", 36500, 25, graduatedYears(10), {},
                         loan::kSolvePV},
            LongPlanCase{"Daily100000At11ArmAfterInterestOnlyYear", 100000, 11,
                         interestOnly(365), arm(5 * 365, 365, 0.02, 0.02, 0.05),
                         loan::kSolvePayment}),
        ::testing::Values(int(loan::kActuarial), int(loan::kUSRule))),
    [](const ::testing::TestParamInfo<std::tuple<LongPlanCase, int>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == loan::kUSRule ? "_USRule" : "_Actuarial");
    });

// Every series kind, alone and with an adjustable rate, under both methods, on long schedules at
// high rates, with the payment, the amount, the term or the rate as the unknown: where the plain
// schedule computes the loan, so does the plan, and its rows keep their identities (the last row
// ends at the ending balance, the totals are the sums of the rows). The entries are the plan's
// own: its payment solved, then entered a cent or two higher for the other unknowns, so that
// each of them has a solution. A payment recast at a rate change is the level payment of the
// balance the row shows at the new rate.
struct LongTerm {
    const char* name;
    int perYear;
    long payments;
    double ratePercent;
    long firstAfterDays = 0; // the first payment this many days after the loan; 0: one period
};

struct SweptPlan {
    const char* name;
    // The series for payments a year and the interest of a period on the loan amount.
    PaymentPlan (*payments)(int perYear, double interest);
    bool adjustable;
};

void PrintTo(const LongTerm& c, std::ostream* os) {
    *os << c.name;
}
void PrintTo(const SweptPlan& c, std::ostream* os) {
    *os << c.name;
}

RatePlan sweptArm(int perYear) {
    return arm(5 * perYear, perYear, 0.02, 0.02, 0.05);
}

const SweptPlan kSweptPlans[] = {
    {"Level", [](int, double) { return PaymentPlan{}; }, true},
    {"InterestOnlyYear", [](int perYear, double) { return interestOnly(perYear); }, false},
    {"InterestOnlyYearThenArm", [](int perYear, double) { return interestOnly(perYear); }, true},
    {"AmountStep", [](int perYear, double) { return amountStep(0, 1, perYear, 1, 10 * perYear); },
     false},
    {"PercentStep", [](int perYear, double) { return percentStep(0, 0.02, perYear, 10 * perYear); },
     false},
    {"Seasonal", [](int, double) { return skip(0, 0, 9, 3, 1, 0); }, false},
    {"SeasonalArm", [](int, double) { return skip(0, 0, 9, 3, 1, 0); }, true},
    {"SkipBelowTheInterest", [](int, double) { return skip(0, 1, 2, 1, 1, 0); }, false},
    {"SkippedStart", [](int, double) { return skip(0, 0, 0, 1, 1, 30); }, false},
    {"FixedPrincipal", [](int perYear, double) { return fixedPrincipal(1, 5 * perYear); }, false},
    // The note's payments a little above the loan's interest, as a second loan's would be.
    {"ExistingNote",
     [](int, double interest) { return existingFixed(10 * interest, 0.9 * interest, 0.06, 1, 10); },
     false},
};

const LongTerm kLongTerms[] = {
    {"Daily36500At25", 365, 36500, 25},
    {"Daily36500At40", 365, 36500, 40},
    {"Daily75000At11", 365, 75000, 11},
    {"Monthly1200At100", 12, 1200, 100},
    {"Daily3650At1000", 365, 3650, 1000},
    // A long first period: its interest, more than the first payment, is carried (U.S. Rule).
    {"Daily36500At40FirstAfter30Days", 365, 36500, 40, 30},
    {"Monthly1200At100FirstAfter75Days", 12, 1200, 100, 75},
};

using SweepParam = std::tuple<SweptPlan, int, LongTerm>;

class LongPlanSweepTest : public ::testing::TestWithParam<SweepParam> {};

TEST_P(LongPlanSweepTest, ComputesWhereThePlainScheduleDoes) {
    const auto& [plan, method, term] = GetParam();
    const PaymentPlan payments =
        plan.payments(term.perYear, 1000 * term.ratePercent / term.perYear);
    const RatePlan rates = plan.adjustable ? sweptArm(term.perYear) : RatePlan{};
    Terms t;
    t.method = method;
    t.perYear = t.compound = term.perYear;
    t.payments = term.payments;
    t.ratePercent = term.ratePercent;
    CDate first = CDate::fromJulianDay(t.loanStart);
    first.AddTimePeriod(term.perYear, 1);
    t.paymentStart =
        term.firstAfterDays > 0 ? t.loanStart + term.firstAfterDays : first.JulianDay();
    loan plain = make(t);
    plain.amortize();
    ASSERT_TRUE(plain.Solved);

    loan solved = make(t);
    const StructuredSchedule s = amortiva::amortize(solved, payments, rates);
    ASSERT_TRUE(keepsItsIdentities(solved, s));
    for (std::size_t c = 1; payments.series == Series::Regular && c + 1 < s.table.count; ++c) {
        // (Interest still carried into the row is paid first, without interest: no annuity.)
        if (!(s.Marks[c] & kRateChange) || s.table.InterestDue[c - 1] != 0)
            continue;
        const double i = PeriodicInterest(s.AnnualRate[c], t.perYear, t.compound, 0);
        const double left = double(s.table.count - c);
        const double level = s.table.BegBalance[c] * i / -std::expm1(-left * std::log1p(i));
        EXPECT_NEAR(s.table.PaymentAmount[c], level, 1e-9 * level) << "recast at row " << c;
    }

    // (The ending balance as the unknown is what the payments leave: at these rates a payment's
    // last digit moves it by more than the loan, so it is no entry to sweep.)
    Terms given = t;
    given.pmt = std::ceil(solved.PerPayment * 100) / 100 + 0.01;
    for (loan::kSolveType unknown : {loan::kSolvePV, loan::kSolveTerm, loan::kSolveRate}) {
        // With an adjustable rate the rate is an entry, and the payment, no longer recast, does
        // not keep up with the rising rate: no term repays the loan.
        if (unknown != loan::kSolvePV && plan.adjustable)
            continue;
        SCOPED_TRACE(unknown);
        given.unknown = unknown;
        loan plainGiven = makeUnknown(given);
        plainGiven.amortize();
        loan entered = makeUnknown(given);
        const StructuredSchedule e = amortiva::amortize(entered, payments, rates);
        if (plainGiven.Solved) {
            EXPECT_TRUE(keepsItsIdentities(entered, e));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Plans, LongPlanSweepTest,
                         ::testing::Combine(::testing::ValuesIn(kSweptPlans),
                                            ::testing::Values(int(loan::kActuarial),
                                                              int(loan::kUSRule)),
                                            ::testing::ValuesIn(kLongTerms)),
                         [](const ::testing::TestParamInfo<SweepParam>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == loan::kUSRule ? "_USRule_"
                                                                              : "_Actuarial_") +
                                    std::get<2>(info.param).name;
                         });

// A term that the balance never reaches fails as the plain term solve does.
TEST(Structured, TermThatNeverPaysDownFails) {
    Terms t;
    t.pmt = 700; // below the 750 of interest a month
    t.unknown = loan::kSolveTerm;
    loan l = make(t);
    const StructuredSchedule s = amortiva::amortize(l, amountStep(0, 0, 1, 1, 0), RatePlan{});
    EXPECT_EQ(s.table.count, 0u);
    EXPECT_FALSE(l.Solved);
    EXPECT_EQ(l.Failure, loan::SolveFailure::NoTerm);
    // A term that was not found is reported as -1 years, which cannot be mistaken for the blank
    // term of 0.
    EXPECT_EQ(l.Years, -1);
}

// Plans drawn at random (a fixed seed): every solve either keeps the identities of its rows or
// fails cleanly, with no rows, never with figures that are not numbers.
TEST(Structured, AnyPlanSolvesWithItsIdentitiesOrFailsCleanly) {
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    auto next = [&] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    auto pick = [&](long n) { return long(next() % std::uint64_t(n)); };
    auto amount = [&](double most) { return double(pick(1000)) / 1000 * most; };
    const loan::kSolveType unknowns[] = {loan::kSolvePayment, loan::kSolvePV, loan::kSolveFV,
                                         loan::kSolveTerm, loan::kSolveRate};
    int solved = 0;
    for (int k = 0; k < 400; ++k) {
        PaymentPlan p;
        p.series = Series(pick(7));
        p.startingPeriod = pick(40);
        p.numberOfPeriods = pick(3) == 0 ? 0 : pick(120);
        p.startingAmount = pick(2) ? 0 : amount(1500);
        p.amountChange = amount(100) - 50;
        p.percentChange = amount(0.1) - 0.03;
        p.numberPerLevel = double(1 + pick(12));
        p.makeAmount = pick(2) ? 0 : amount(1200);
        p.skipAmount = amount(300);
        p.makeCount = pick(10);
        p.skipCount = 1 + pick(3);
        p.principalAmount = amount(600);
        p.noteBalance = amount(30000);
        p.notePrincipal = amount(800);
        p.noteRate = amount(0.1);
        RatePlan r;
        if (pick(2))
            r = indexed(arm(1 + pick(60), 1 + pick(24), amount(0.03), amount(0.03), amount(0.06)),
                        pick(2) ? 0 : amount(0.08), pick(2) ? 0 : amount(0.03),
                        amount(0.01) - 0.005);
        const FirstPayment first = FirstPayment(pick(5));
        const int method = pick(2) ? loan::kActuarial : loan::kUSRule;
        Terms t = termsFor(method, loan::kSolvePayment, Frequency{12, 12, 120 + pick(240)}, first);
        t.unknown = unknowns[pick(5)];
        loan l = makeUnknown(t);
        SCOPED_TRACE(k);
        const StructuredSchedule s = amortiva::amortize(l, p, r);
        if (l.Solved) {
            ++solved;
            ASSERT_TRUE(keepsItsIdentities(l, s));
            // A solved unknown never pays a Fixed Principal series off early, with payments of
            // 0 after: the solve takes the edge where the schedule runs its full term.
            const bool solvedOnTheRows = t.unknown == loan::kSolvePayment ||
                                         t.unknown == loan::kSolvePV ||
                                         t.unknown == loan::kSolveRate;
            for (unsigned q = 0; solvedOnTheRows && p.series == Series::FixedPrincipal &&
                                 q + 1 < s.table.count;
                 ++q) {
                const bool paidShort = p.covers(long(q) + 1) &&
                                    s.table.PrincipalPaid[q] < p.principalAmount - 1e-6;
                ASSERT_FALSE(paidShort && s.table.PaymentAmount[q + 1] == 0) << q;
            }
        } else {
            ASSERT_EQ(s.table.count, 0u);
            ASSERT_NE(l.Failure, loan::SolveFailure::None);
        }
    }
    EXPECT_GT(solved, 100); // most plans solve: the sweep is not all refusals
}

struct Refusal {
    const char* name;
    PaymentPlan payments;
    RatePlan rates;
    int method;
    loan::kSolveType unknown;
    // A fragment of the message, not the whole of it, so the wording around it can change without
    // breaking the test.
    const char* says;
};

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, SaysWhatIsWrongAndBuildsNothing) {
    const Refusal& c = GetParam();
    Terms t;
    t.method = c.method;
    // A usable payment, so that a case with another unknown is refused for its plan and not for a
    // missing payment.
    t.pmt = 900;
    t.unknown = c.unknown;
    loan l = make(t);
    // validate() is asked directly first, then amortize must give the same fragment in its own
    // message, so the two cannot drift apart on what is refused.
    EXPECT_NE(validate(l, c.payments, c.rates).find(c.says), std::string::npos)
        << validate(l, c.payments, c.rates);
    const StructuredSchedule s = amortiva::amortize(l, c.payments, c.rates);
    EXPECT_EQ(s.table.count, 0u);
    EXPECT_FALSE(l.Solved);
    EXPECT_NE(l.Failure, loan::SolveFailure::None);
    EXPECT_NE(s.message.find(c.says), std::string::npos) << s.message;
}

INSTANTIATE_TEST_SUITE_P(
    Plans, RefusalTest,
    ::testing::Values(Refusal{"FractionalPerLevel",
                              amountStep(0, 10, 1.5, 1, 0),
                              {},
                              loan::kActuarial,
                              loan::kSolvePayment,
                              "Number Per Level must be a whole number"},
                      Refusal{"ZeroPerLevel",
                              percentStep(0, 0.01, 0, 0),
                              {},
                              loan::kActuarial,
                              loan::kSolvePayment,
                              "Number Per Level"},
                      Refusal{"StartsAfterTheLastPayment",
                              interestOnly(0, 361),
                              {},
                              loan::kActuarial,
                              loan::kSolvePayment,
                              "after the last payment"},
                      Refusal{"RuleOf78WithASeries",
                              interestOnly(12),
                              {},
                              loan::kRuleOf78,
                              loan::kSolvePayment,
                              "Rule of 78"},
                      Refusal{"RuleOf78WithAnAdjustableRate", PaymentPlan{},
                              arm(12, 12, 0.01, 0.01, 0), loan::kRuleOf78, loan::kSolveFV,
                              "Rule of 78"},
                      Refusal{"RateUnknownWithAnAdjustableRate", PaymentPlan{},
                              arm(12, 12, 0.01, 0.01, 0), loan::kActuarial, loan::kSolveRate,
                              "the annual rate is an entry"},
                      Refusal{"WorstCaseWithoutALaterLimitOrACap", PaymentPlan{},
                              arm(60, 12, 0.02, 0, 0), loan::kActuarial, loan::kSolvePayment,
                              "Rate Cap/Floor or a limit for each change is needed"},
                      Refusal{"WorstCaseWithoutAFirstLimitOrACap", PaymentPlan{},
                              arm(60, 12, 0, 0.02, 0), loan::kUSRule, loan::kSolveFV,
                              "a limit of 0 is no limit"},
                      Refusal{"SeriesSetsEveryPayment",
                              fixedPrincipal(500, 0),
                              {},
                              loan::kActuarial,
                              loan::kSolvePayment,
                              "The Fixed Principal series sets every payment: no regular payment "
                              "takes part, so the payment cannot be the unknown."},
                      Refusal{"InterestOnlyToTheLastPayment",
                              interestOnly(0),
                              {},
                              loan::kUSRule,
                              loan::kSolvePayment,
                              "The Interest Only series sets every payment"},
                      // 100, -100, -300 (the regular payment from payment 4 on)
                      Refusal{"StepBelowZero",
                              amountStep(100, -200, 1, 1, 3),
                              {},
                              loan::kActuarial,
                              loan::kSolvePayment,
                              "Payment 2 would be -100.000: a payment cannot be below 0."},
                      // 900, 400, -100, ... from the regular payment entered
                      Refusal{"StepFromTheRegularPaymentBelowZero",
                              amountStep(0, -500, 1, 1, 0),
                              {},
                              loan::kUSRule,
                              loan::kSolveFV,
                              "Payment 3 would be -100.000: a payment cannot be below 0."},
                      Refusal{"NoInitialChangePeriod", PaymentPlan{}, arm(0, 12, 0, 0, 0),
                              loan::kActuarial, loan::kSolvePayment, "Initial Change Period"},
                      Refusal{"NoChangeInterval", PaymentPlan{}, arm(12, 0, 0, 0, 0),
                              loan::kActuarial, loan::kSolvePayment, "Subsequent Change Interval"},
                      Refusal{"NegativeCap", PaymentPlan{}, arm(12, 12, 0, 0, -0.01),
                              loan::kActuarial, loan::kSolvePayment, "cannot be negative"},
                      Refusal{"NothingToMakeOrSkip",
                              skip(0, 0, 0, 0, 1, 0),
                              {},
                              loan::kActuarial,
                              loan::kSolvePayment,
                              "cannot both be 0"},
                      Refusal{"NegativeStartingPeriod",
                              amountStep(0, 10, 1, -1, 0),
                              {},
                              loan::kUSRule,
                              loan::kSolveFV,
                              "Starting Period"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

} // namespace
