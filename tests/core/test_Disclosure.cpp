// The lending disclosure: the annual percentage rate by the actuarial method on unit periods,
// the amount financed, the finance charge and the total of payments, on the flows themselves and
// on the schedules the driver builds.
#include "engine/Disclosure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "schedule/ScheduleDriver.h"
#include "tests/core/PlanFixtures.h"

using namespace amortiva;
using plantest::fiveOneArm;
using plantest::interestOnly;

namespace {

CDate date(int y, int m, int d) {
    return CDate(m, d, y);
}

long jd(int y, int m, int d) {
    return date(y, m, d).JulianDay();
}

// The rate as the regulation discloses it: percent, two decimals.
double twoDecimals(double apr) {
    return std::round(apr * 10000) / 100;
}

// A loan of published figures: so many payments, one a period from the first payment date, all
// of the regular amount but a first and a last of their own where the figures give them.
struct Published {
    const char* name;
    double amount;
    double payment;
    long payments; // all of them, the odd first and last included
    int frequency;
    CDate loanDate, firstPayment;
    double apr;        // percent, as published
    double first = 0;  // an odd first payment; 0: the regular one
    double last = 0;   // an odd last payment; 0: the regular one
};

std::vector<double> paymentsOf(const Published& p) {
    std::vector<double> payments(std::size_t(p.payments), p.payment);
    if (p.first)
        payments.front() = p.first;
    if (p.last)
        payments.back() = p.last;
    return payments;
}

double sum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v)
        s += x;
    return s;
}

const Published kPublished[] = {
    {"MonthlyRegularFirstPeriod", 5000, 230, 24, 12, date(1978, 1, 10), date(1978, 2, 10), 9.69},
    {"MonthlyLongFirstPeriod", 6000, 200, 36, 12, date(1978, 2, 10), date(1978, 4, 1), 11.82},
    {"SemimonthlyShortFirstPeriod", 5000, 219.17, 24, 24, date(1978, 2, 23), date(1978, 3, 1),
     10.34},
    {"QuarterlyLongFirstPeriod", 10000, 385, 40, 4, date(1978, 5, 23), date(1978, 10, 1), 8.97},
    {"WeeklyLongFirstPeriod", 500, 17.6, 30, 52, date(1978, 3, 20), date(1978, 4, 21), 14.96},
    {"MonthlyOddFirstPayment", 5000, 230, 24, 12, date(1978, 1, 10), date(1978, 2, 10), 10.08,
     250},
    {"FourWeeklyLongFirstPeriodOddFirstPayment", 400, 38.31, 12, 13, date(1978, 3, 18),
     date(1978, 4, 20), 28.50, 39.50},
    {"MonthlyOddLastPayment", 5000, 230, 24, 12, date(1978, 1, 10), date(1978, 2, 10), 10.50, 0,
     280},
    {"BiweeklyShortFirstPeriodOddLastPayment", 200, 9.50, 20, 26, date(1978, 4, 3),
     date(1978, 4, 11), 12.22, 0, 30},
    {"MonthlyOddFirstAndLastPayments", 5000, 230, 24, 12, date(1978, 1, 10), date(1978, 2, 10),
     10.90, 250, 280},
    {"BimonthlyShortFirstPeriodOddFirstAndLastPayments", 8000, 465, 20, 6, date(1978, 3, 10),
     date(1978, 5, 1), 7.30, 449.36, 200},
    // A single payment: the unit period is the term itself, in days or in months.
    {"SinglePayment255Days", 1000, 1080, 1, 12, date(1978, 1, 10), date(1978, 9, 22), 11.45},
    {"SinglePaymentSixMonths", 1475, 1626.45, 1, 12, date(1978, 1, 10), date(1978, 7, 10), 20.54},
};

class PublishedRates : public testing::TestWithParam<Published> {};

TEST_P(PublishedRates, TheFlowsGiveThePublishedRate) {
    const Published& p = GetParam();
    DisclosureTerms t;
    t.amount = p.amount;
    t.loanDate = p.loanDate;
    t.firstPayment = p.firstPayment;
    t.frequency = p.frequency;
    const std::vector<double> payments = paymentsOf(p);
    const Disclosure d = disclose(t, payments, 0);
    ASSERT_TRUE(d.aprKnown());
    EXPECT_DOUBLE_EQ(twoDecimals(d.apr), p.apr);
    EXPECT_FALSE(d.irregular);
    EXPECT_DOUBLE_EQ(d.tolerance, 0.00125);
    EXPECT_NEAR(d.totalOfPayments, sum(payments), 1e-9);
    EXPECT_NEAR(d.financeCharge, d.totalOfPayments - p.amount, 1e-9);
}

// The same figures as a loan the driver solves: the amount, the payment and the dates given,
// the rate solved, the schedule's own payments disclosed. An odd first payment is a series of one
// payment; an odd last payment is the regular one with the ending balance due beside it.
TEST_P(PublishedRates, TheLoanOfTheFiguresGivesThePublishedRate) {
    const Published& p = GetParam();
    loan l(p.loanDate.JulianDay(), p.firstPayment.JulianDay());
    l.setNPPerYear(p.frequency, false);
    l.setCompoundPerYear(p.frequency, false);
    l.setPV(p.amount, false);
    l.setPerPayment(p.payment, false);
    l.setYears(double(p.payments) / p.frequency, false);
    if (p.last)
        l.setFV(p.last - p.payment, false);
    l.setSFlag(loan::kSolveRate, true);
    PaymentPlan firstPayment;
    if (p.first) {
        firstPayment.series = PaymentPlan::Series::AmountStep;
        firstPayment.numberOfPeriods = 1;
        firstPayment.startingAmount = p.first;
    }
    MemoryLatch latch;
    const AmortizeResult r = amortizeLoan(
        l, ScheduleInputs(std::int32_t(p.firstPayment.JulianDay()), 0, 0, firstPayment), false,
        latch);
    ASSERT_EQ(r.status, SolveStatus::Solved) << r.message;
    ASSERT_TRUE(r.summary.disclosure);
    const Disclosure& d = *r.summary.disclosure;
    ASSERT_TRUE(d.aprKnown());
    EXPECT_DOUBLE_EQ(twoDecimals(d.apr), p.apr);
    EXPECT_NEAR(d.totalOfPayments, sum(paymentsOf(p)), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Disclosure, PublishedRates, testing::ValuesIn(kPublished),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DisclosureRate, TheUnitPeriodIsThePaymentPeriod) {
    struct Case {
        long frequency;
        double perYear, days;
    } cases[] = {{12, 12, 30}, {4, 4, 90},  {1, 1, 360},  {24, 24, 15},
                 {26, 26, 14}, {52, 52, 7}, {360, 365, 1}, {365, 365, 1}};
    for (const Case& c : cases) {
        const UnitPeriod u = unitPeriodOf(c.frequency);
        EXPECT_EQ(u.perYear, c.perYear) << c.frequency;
        EXPECT_EQ(u.days, c.days) << c.frequency;
    }
    // Counted back from the payment: whole periods, then the odd days' fraction.
    const UnitTime t = unitTime(date(1978, 5, 23), date(1978, 10, 1), unitPeriodOf(4));
    EXPECT_EQ(t.periods, 1);
    EXPECT_DOUBLE_EQ(t.fraction, 39.0 / 90);
}

// Daily payments on a 360-day basis: a day's rate is the note rate's 360th, and a year has 365.
TEST(DisclosureDriver, DailyPaymentsCountAYearOf365Days) {
    loan l(jd(2024, 1, 10), jd(2024, 1, 11), 360);
    l.set(50000, 0.072, 5, 0, loan::kSolveType(loan::kSolvePayment), 360, 360, 0, 360,
          loan::kActuarial);
    MemoryLatch latch;
    const AmortizeResult r = amortizeLoan(l, {std::int32_t(jd(2024, 1, 11))}, false, latch);
    ASSERT_EQ(r.status, SolveStatus::Solved) << r.message;
    ASSERT_TRUE(r.summary.disclosure);
    EXPECT_NEAR(r.summary.disclosure->apr, 0.072 * 365 / 360, 1e-9);
}

TEST(DisclosureRate, NoRateOfZeroOrMoreIsCannotBeComputed) {
    DisclosureTerms t;
    t.loanDate = date(2024, 1, 1);
    t.firstPayment = date(2024, 2, 1);
    const std::vector<double> payments(12, 80);
    t.amount = 1000; // 960 repays less than the amount financed
    const Disclosure less = disclose(t, payments, 0);
    EXPECT_FALSE(less.aprKnown());
    EXPECT_EQ(aprText(less), "cannot be computed");
    EXPECT_FALSE(aprWithinTolerance(less, 0));
    t.amount = 960;
    t.prepaidCharges = 960; // nothing financed
    EXPECT_FALSE(disclose(t, payments, 0).aprKnown());
}

TEST(DisclosureRate, TheCheckHoldsWithinTheToleranceOnly) {
    Disclosure d;
    d.apr = 0.0969;
    struct Case {
        bool irregular;
        double disclosed;
        bool within;
    } cases[] = {{false, 0.0969, true},     {false, 0.0969 + 0.00125, true},
                 {false, 0.0969 - 0.00124, true}, {false, 0.0969 + 0.0013, false},
                 {false, 0.0969 - 0.0013, false}, {true, 0.0969 + 0.0024, true},
                 {true, 0.0969 - 0.0025, true},   {true, 0.0969 + 0.0026, false}};
    for (const Case& c : cases) {
        d.irregular = c.irregular;
        d.tolerance = c.irregular ? kIrregularTolerance : kRegularTolerance;
        EXPECT_EQ(aprWithinTolerance(d, c.disclosed), c.within) << c.disclosed;
    }
}

// A loan of the driver, monthly from 01/10/2024 unless the case says otherwise.
struct DriverLoan {
    const char* name = "";
    double amount = 100000, ratePercent = 7.5;
    long payments = 360;
    long paymentStart = jd(2024, 2, 10);
    double points = 0;
    std::int32_t prepaidDays = 0;
    double otherCharges = 0;
    int method = loan::kActuarial;
    PaymentPlan series;
    RatePlan rates;
    double fv = 0;
};

AmortizeResult amortized(const DriverLoan& c) {
    loan l(jd(2024, 1, 10), c.paymentStart, 365, c.method);
    l.set(c.amount, c.ratePercent / 100, double(c.payments) / 12, 0,
          loan::kSolveType(loan::kSolvePayment), 12, 12, c.fv, 365, c.method);
    ScheduleInputs in(std::int32_t(c.paymentStart), c.points, c.prepaidDays, c.series, c.rates);
    in.otherCharges = c.otherCharges;
    MemoryLatch latch;
    return amortizeLoan(l, in, false, latch);
}

DriverLoan withCharges() {
    DriverLoan c;
    c.name = "PointsPrepaidDaysAndFees";
    c.points = 1.5;
    c.prepaidDays = 21;
    c.otherCharges = 1234.56;
    return c;
}

DriverLoan oddFirstPeriod() {
    DriverLoan c;
    c.name = "LongOddFirstPeriod";
    c.paymentStart = jd(2024, 3, 1);
    c.points = 2;
    return c;
}

DriverLoan usRule() {
    DriverLoan c = withCharges();
    c.name = "USRule";
    c.method = loan::kUSRule;
    return c;
}

DriverLoan withSeries() {
    DriverLoan c = withCharges();
    c.name = "InterestOnlySeries";
    c.series = interestOnly(60);
    return c;
}

DriverLoan withArm() {
    DriverLoan c = withCharges();
    c.name = "AdjustableRate";
    c.rates = fiveOneArm();
    return c;
}

DriverLoan balloon() {
    DriverLoan c = withCharges();
    c.name = "Balloon";
    c.fv = 40000;
    return c;
}

class DisclosureIdentities : public testing::TestWithParam<DriverLoan> {};

TEST_P(DisclosureIdentities, TheFiguresAgreeWithTheSchedule) {
    const DriverLoan& c = GetParam();
    const AmortizeResult r = amortized(c);
    ASSERT_EQ(r.status, SolveStatus::Solved) << r.message;
    ASSERT_TRUE(r.summary.disclosure);
    const SummaryFigures& s = r.summary;
    const Disclosure& d = *s.disclosure;
    const double prepaid = s.pointsPaid + s.prepaidInterest + c.otherCharges;
    EXPECT_NEAR(d.prepaidCharges, prepaid, 1e-9);
    EXPECT_EQ(d.amountFinanced, s.amountFinanced);
    EXPECT_NEAR(d.amountFinanced + d.financeCharge, d.totalOfPayments, 1e-6);
    EXPECT_NEAR(d.financeCharge, s.totalInterest + s.interestCapitalized + prepaid, 1e-5);
    EXPECT_NEAR(d.totalOfPayments, s.totalPayments + c.fv, 1e-5);
    ASSERT_TRUE(d.aprKnown());
    // Charges up front make the rate of the loan above its note rate.
    EXPECT_GT(d.apr, c.ratePercent / 100);
    const bool irregular = c.series.series != PaymentPlan::Series::Regular || c.rates.adjustable;
    EXPECT_EQ(d.irregular, irregular);
    EXPECT_DOUBLE_EQ(d.tolerance, irregular ? 0.0025 : 0.00125);
}

INSTANTIATE_TEST_SUITE_P(Disclosure, DisclosureIdentities,
                         testing::Values(withCharges(), oddFirstPeriod(), usRule(), withSeries(),
                                         withArm(), balloon()),
                         [](const auto& info) { return std::string(info.param.name); });

// In arrears and in advance alike, with or without a balance left: the ending balance is owed
// right after the last payment, so the loan's own rate is its cost.
TEST(DisclosureDriver, ANoteRateLoanWithoutChargesHasTheNoteRate) {
    for (double rate : {0.0, 3.0, 7.5, 18.0})
        for (long paymentStart : {jd(2024, 2, 10), jd(2024, 1, 10)})
            for (double fv : {0.0, 40000.0}) {
                DriverLoan c;
                c.name = "Plain";
                c.ratePercent = rate;
                c.paymentStart = paymentStart;
                c.fv = fv;
                const AmortizeResult r = amortized(c);
                ASSERT_TRUE(r.summary.disclosure) << rate;
                EXPECT_NEAR(r.summary.disclosure->apr, rate / 100, 1e-10)
                    << rate << " " << paymentStart << " " << fv;
            }
}

TEST(DisclosureDriver, TheRuleOf78HasTheActuarialRate) {
    DriverLoan actuarial = withCharges();
    actuarial.payments = 60;
    DriverLoan rule78 = actuarial;
    rule78.method = loan::kRuleOf78;
    const AmortizeResult a = amortized(actuarial), b = amortized(rule78);
    ASSERT_TRUE(a.summary.disclosure && b.summary.disclosure);
    EXPECT_NEAR(b.summary.disclosure->apr, a.summary.disclosure->apr, 1e-12);
    EXPECT_NEAR(b.summary.disclosure->financeCharge, a.summary.disclosure->financeCharge, 1e-6);
}

// An adjustable rate whose index and margin give the initial rate again: the composite rate is
// the fixed one, however the index would move later.
TEST(DisclosureDriver, TheCompositeRateOfAnUnchangedIndexIsTheFixedRate) {
    const AmortizeResult fixed = amortized(withCharges());
    for (double indexChange : {0.0, 0.01, -0.005}) {
        DriverLoan c = withCharges();
        c.rates = fiveOneArm();
        c.rates.initialRateIndex = 0.045;
        c.rates.rateMargin = 0.03;
        c.rates.indexChange = indexChange;
        const AmortizeResult arm = amortized(c);
        ASSERT_EQ(arm.status, SolveStatus::Solved) << arm.message;
        ASSERT_TRUE(arm.summary.disclosure);
        EXPECT_NEAR(arm.summary.disclosure->apr, fixed.summary.disclosure->apr, 1e-10)
            << indexChange;
        EXPECT_FALSE(arm.summary.disclosure->irregular);
    }
}

TEST(DisclosureDriver, OtherChargesAtOrAboveTheAmountAreRefused) {
    for (double charges : {100000.0, 250000.0}) {
        DriverLoan c;
    c.name = "Fees";
        c.otherCharges = charges;
        const AmortizeResult r = amortized(c);
        EXPECT_EQ(r.status, SolveStatus::OutOfRange);
        EXPECT_NE(r.message.find("other prepaid finance charges"), std::string::npos) << r.message;
        EXPECT_FALSE(r.summary.disclosure);
    }
}

TEST(DisclosureDriver, TheSummaryShowsTheDisclosure) {
    const AmortizeResult r = amortized(withCharges());
    const std::string text = summaryText(r.summary, CDate(1, 1, 2024));
    const Disclosure& d = *r.summary.disclosure;
    char apr[64];
    std::snprintf(apr, sizeof apr, "Annual percentage rate: %.3f %% (%.2f %%)\n", d.apr * 100,
                  d.apr * 100);
    EXPECT_NE(text.find(apr), std::string::npos) << text;
    EXPECT_NE(text.find("Finance charge:    "), std::string::npos) << text;
    EXPECT_NE(text.find("Total of payments: "), std::string::npos) << text;
    EXPECT_LE(summaryText(widestSummaryFigures(), CDate(1, 1, 2024)).size(), 795u);
}

} // namespace
