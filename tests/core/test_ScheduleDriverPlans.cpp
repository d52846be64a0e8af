// The driver with a payment series or an adjustable rate: the structured schedule's rows, rates
// and marks reach the result, its refusals and failures come back as failures with their reason,
// and "Regular" with a fixed rate is the plain schedule.
#include "schedule/ScheduleDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/StructuredSchedule.h"
#include "schedule/CellFormat.h"
#include "tests/core/PlanFixtures.h"

using namespace amortiva;
using plantest::fiveOneArm;
using plantest::interestOnly;

namespace {

// Takes the year first, while CDate takes month, day, year, so the arguments are reordered here.
// The result is a long, which is why the tests cast it to int32_t: braces refuse a narrowing
// conversion.
long jd(int y, int m, int d) {
    return CDate(m, d, y).JulianDay();
}

// The first payment falls exactly one month after the loan date, so no odd-day interest disturbs
// the figures. Dividing as double keeps a term that is not a whole number of years from being cut:
// 360 payments give 30 years, 18 would give 1.5.
loan monthlyLoan(long payments, int method = loan::kActuarial) {
    loan l(jd(2024, 1, 10), jd(2024, 2, 10), 365, method);
    l.set(100000, 0.06, double(payments) / 12, 0, loan::kSolveType(loan::kSolvePayment), 12, 12, 0,
          365, method);
    return l;
}

TEST(DriverPlans, RegularAndFixedAreThePlainSchedule) {
    const loan l = monthlyLoan(360);
    MemoryLatch a, b;
    std::vector<RowValues> plainValues, planValues;
    // amortize() writes the solved payment into the loan it runs on, so the reference schedule
    // uses a copy and the driver still receives the unsolved loan.
    loan copy = l;
    const loanTable plain = copy.amortize();
    AmortizeResult r = amortizeLoan(l, {int32_t(jd(2024, 2, 10))}, true, a, &plainValues);
    ASSERT_EQ(r.status, SolveStatus::Solved);
    ASSERT_EQ(r.annualRates.size(), plain.count);
    for (std::size_t k = 0; k < plain.count; ++k) {
        EXPECT_EQ(r.annualRates[k], 0.06);
        EXPECT_EQ(r.marks[k], 0) << k; // level payments, one rate, no negative amortization
    }
    EXPECT_EQ(r.loan.PerPayment, copy.PerPayment);
    // Plans that are "Regular" and fixed, whatever their other values, change nothing.
    PaymentPlan regular;
    regular.startingAmount = 5000;
    // A stepped series would be refused with half a payment per level, so success here shows that
    // a Regular plan's other values are not even validated.
    regular.numberPerLevel = 0.5;
    RatePlan fixed;
    fixed.rateMargin = 0.03;
    AmortizeResult s =
        amortizeLoan(l, {int32_t(jd(2024, 2, 10)), 0, 0, regular, fixed}, true, b, &planValues);
    ASSERT_EQ(s.status, SolveStatus::Solved);
    // The loop below indexes both tables by the same k, so a difference in length must stop the
    // test first.
    ASSERT_EQ(planValues.size(), plainValues.size());
    for (std::size_t k = 0; k < planValues.size(); ++k)
        for (std::size_t c = 1; c < planValues[k].size(); ++c)
            if (!std::isnan(plainValues[k][c])) {
                // NaN never equals NaN, so cells without a number in the plain table are skipped.
                // A NaN that appears only in the plan table still fails.
                EXPECT_EQ(planValues[k][c], plainValues[k][c]) << k << ' ' << c;
            }
}

TEST(DriverPlans, TheStructuredRowsRatesAndMarksComeThrough) {
    const loan l = monthlyLoan(360);
    const RatePlan arm = fiveOneArm();
    MemoryLatch latch;
    std::vector<RowValues> values;
    AmortizeResult r = amortizeLoan(l, {int32_t(jd(2024, 2, 10)), 0, 0, interestOnly(24), arm},
                                    true, latch, &values);
    ASSERT_EQ(r.status, SolveStatus::Solved) << r.message;
    loan engineLoan = l;
    // The engine, called directly with the same plans, is the reference. It gets its own copy
    // because it stores the payment in the loan.
    const StructuredSchedule e = amortize(engineLoan, interestOnly(24), arm);
    ASSERT_EQ(r.annualRates, e.AnnualRate);
    ASSERT_EQ(r.marks, e.Marks);
    EXPECT_EQ(r.loan.PerPayment, engineLoan.PerPayment);
    std::size_t payment = 0;
    for (const RowValues& v : values) {
        // Rows without a payment number have no counterpart in the engine's table, so payment
        // advances separately from the row position.
        if (std::isnan(v[AmorTableItem::kPaymentNumber]))
            continue;
        EXPECT_EQ(v[AmorTableItem::kPayment], e.table.PaymentAmount[payment]) << payment;
        EXPECT_EQ(v[AmorTableItem::kPrincipalPaid], e.table.PrincipalPaid[payment]) << payment;
        ++payment;
    }
    // Without this count, driver rows missing from the end would go unnoticed, as the loop checks
    // only the rows it finds.
    EXPECT_EQ(payment, e.table.count);
    // Indexes are zero-based: 59 is payment 60, the last at the initial rate, and 60 is payment
    // 61, the first at the raised one.
    EXPECT_EQ(r.annualRates[59], 0.06);
    EXPECT_NEAR(r.annualRates[60], 0.08, 1e-15);
    // Marks are bit flags and one row can carry several, so the bit is tested rather than the
    // whole value.
    EXPECT_TRUE(r.marks[60] & kRateChange);
    // Index 24 is payment 25, the first after the 24 interest-only payments.
    EXPECT_TRUE(r.marks[24] & kPaymentChange);
    // The summary totals are the structured rows' own.
    EXPECT_DOUBLE_EQ(r.summary.totalInterest, e.table.CumInterestPaid[e.table.count - 1]);
}

TEST(DriverPlans, ARefusedPlanFailsWithTheEnginesReason) {
    struct Case {
        const char* name;
        loan l;
        PaymentPlan payments;
        RatePlan rates;
        std::string message;
    };
    PaymentPlan fraction;
    fraction.series = PaymentPlan::Series::AmountStep;
    fraction.numberPerLevel = 2.5;
    PaymentPlan late = interestOnly(0);
    late.startingPeriod = 361;
    RatePlan noInterval;
    noInterval.adjustable = true;
    noInterval.initialChangePeriod = 12;
    const Case cases[] = {
        {"fraction per level",
         monthlyLoan(360),
         fraction,
         {},
         "Number Per Level must be a whole number from 1 to 100000."},
        {"series after the last payment",
         monthlyLoan(360),
         late,
         {},
         "The series starts at payment 361, after the last payment (payment 360)."},
        {"no change interval",
         monthlyLoan(360),
         {},
         noInterval,
         "Subsequent Change Interval must be a whole number from 1 to 100000."},
        {"rule of 78",
         monthlyLoan(360, loan::kRuleOf78),
         interestOnly(12),
         {},
         "The Rule of 78 spreads a precomputed charge over level payments: a payment series "
         "or an adjustable rate needs the Actuarial method or the U.S. Rule."},
    };
    for (const Case& c : cases) {
        MemoryLatch latch;
        AmortizeResult r =
            amortizeLoan(c.l, {int32_t(jd(2024, 2, 10)), 0, 0, c.payments, c.rates}, true, latch);
        EXPECT_EQ(r.status, SolveStatus::NotComputable) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_TRUE(r.rows.empty()) << c.name;
        EXPECT_TRUE(r.annualRates.empty()) << c.name;
        EXPECT_FALSE(r.solved.has_value()) << c.name;
        EXPECT_FALSE(r.summary.scheduleKnown) << c.name;
        // The loan as given: nothing of a solve that did not happen.
        EXPECT_EQ(r.loan.PerPayment, c.l.PerPayment) << c.name;
    }
}

// Nine payments made and three skipped, every year: 2024 holds payments 1 to 11 (February to
// December), of which 10 and 11 are skipped.
PaymentPlan seasonal() {
    PaymentPlan p;
    p.series = PaymentPlan::Series::SkipPayment;
    p.makeCount = 9;
    p.skipCount = 3;
    return p;
}

// Interest paid is what the payments paid: a year's is never more than its payments, the
// interest they left joins the balance (the year row's capitalized figure), and the summary's
// total interest is interest paid, the capitalized interest on a line of its own.
TEST(DriverPlans, YearRowsAndTheSummaryCountTheInterestPaid) {
    for (int method : {loan::kActuarial, loan::kUSRule}) {
        SCOPED_TRACE(method);
        MemoryLatch latch;
        std::vector<RowValues> values;
        AmortizeResult r =
            amortizeLoan(monthlyLoan(120, method), {int32_t(jd(2024, 2, 10)), 0, 0, seasonal()},
                         true, latch, &values);
        ASSERT_EQ(r.status, SolveStatus::Solved) << r.message;
        ASSERT_EQ(values.size(), r.rows.size());
        double capitalized = 0, interest = 0, payments = 0;
        double yearCapitalized = 0, carriedBefore = 0; // interest carried into the year
        std::size_t year = 0;
        for (std::size_t k = 0; k < r.rows.size(); ++k) {
            const RowValues& v = values[k];
            if (r.rows[k].isSuperItem()) {
                year = k;
                yearCapitalized = 0;
                // The year's payments pay at most the year's interest.
                EXPECT_LE(v[AmorTableItem::kInterestPaid], v[AmorTableItem::kPayment] + 1e-9) << k;
                // (The last payment's settling may leave rounding dust far below a mill.)
                EXPECT_GE(v[AmorTableItem::kPrincipalPaid], -1e-9) << k;
                continue;
            }
            capitalized += r.rows[k].capitalized;
            yearCapitalized += r.rows[k].capitalized;
            interest += v[AmorTableItem::kInterestPaid];
            payments += v[AmorTableItem::kPayment];
            const RowValues& y = values[year];
            // The year row, once its last payment is in: beginning - principal + capitalized,
            // and the change in the interest carried.
            if (k + 1 == r.rows.size() || r.rows[k + 1].isSuperItem()) {
                EXPECT_NEAR(r.rows[year].capitalized, yearCapitalized, 1e-9) << k;
                EXPECT_NEAR(y[AmorTableItem::kBeginningBalance] - y[AmorTableItem::kPrincipalPaid] +
                                r.rows[year].capitalized + v[AmorTableItem::kInterestDue] -
                                carriedBefore,
                            y[AmorTableItem::kEndingBalance], 1e-6)
                    << k;
                carriedBefore = v[AmorTableItem::kInterestDue];
            }
        }
        // 2024 (the year row, then payments 1 to 11): payments 10 and 11 are skipped and pay no
        // interest, so the year's interest paid is what payments 1 to 9 paid.
        EXPECT_EQ(values[10][AmorTableItem::kInterestPaid], 0);
        EXPECT_EQ(values[11][AmorTableItem::kInterestPaid], 0);
        EXPECT_NEAR(values[0][AmorTableItem::kInterestPaid],
                    values[9][AmorTableItem::kCumulInterestPaid], 1e-9);
        EXPECT_NEAR(r.summary.totalInterest, interest, 1e-6);
        EXPECT_NEAR(r.summary.totalPayments, payments, 1e-6);
        EXPECT_NEAR(r.summary.interestCapitalized, capitalized, 1e-6);
        const std::string text = summaryText(r.summary, CDate(1, 10, 2024));
        if (method == loan::kActuarial) {
            EXPECT_GT(capitalized, 0);
            // Payment 10 skipped: its interest, on the balance after nine payments, capitalized.
            const RowValues& skipped = values[10];
            EXPECT_EQ(r.rows[10].capitalized, skipped[AmorTableItem::kAccruedInterest]);
            EXPECT_EQ(skipped[AmorTableItem::kPrincipalPaid], 0);
            EXPECT_NE(text.find("\nInt. capitalized:  " + leftFixedText(capitalized, 15, 3) +
                                "\nEff. annual rate:"),
                      std::string::npos)
                << text;
        } else {
            EXPECT_LT(capitalized, 1e-9); // the U.S. Rule carries the interest instead
            EXPECT_GT(values[10][AmorTableItem::kInterestDue], 0);
            EXPECT_EQ(text.find("capitalized"), std::string::npos) << text;
        }
    }
}

// Long daily schedules at high rates with a series, under the method each names: the driver
// computes them, the last payment row ends at the ending balance and the summary's totals are
// the sums of the payment rows, as for the plain schedule of the same loan.
TEST(DriverPlans, LongPlansAtHighRatesAreComputed) {
    struct Case {
        const char* name;
        int method;
        long payments;
        double rate;
        PaymentPlan series;
    };
    const Case cases[] = {
        {"SkipUSRuleAt25", loan::kUSRule, 36500, 0.25, seasonal()},
        {"SkipUSRuleAt40", loan::kUSRule, 36500, 0.40, seasonal()},
        {"InterestOnlyYearUSRuleAt11", loan::kUSRule, 75000, 0.11, interestOnly(365)},
        {"InterestOnlyYearActuarialAt11", loan::kActuarial, 75000, 0.11, interestOnly(365)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loan l(jd(2024, 1, 10), jd(2024, 1, 11), 365, c.method);
        l.set(100000, c.rate, double(c.payments) / 365, 0, loan::kSolveType(loan::kSolvePayment),
              365, 365, 0, 365, c.method);
        MemoryLatch plainLatch, latch;
        const AmortizeResult plain =
            amortizeLoan(l, {int32_t(jd(2024, 1, 11))}, false, plainLatch, nullptr);
        ASSERT_EQ(plain.status, SolveStatus::Solved) << plain.message;
        std::vector<RowValues> values;
        const AmortizeResult r =
            amortizeLoan(l, {int32_t(jd(2024, 1, 11)), 0, 0, c.series}, true, latch, &values);
        ASSERT_EQ(r.status, SolveStatus::Solved) << r.message;
        double interest = 0, payments = 0;
        const RowValues* last = nullptr;
        for (const RowValues& v : values) {
            if (std::isnan(v[AmorTableItem::kPaymentNumber]))
                continue;
            interest += v[AmorTableItem::kInterestPaid];
            payments += v[AmorTableItem::kPayment];
            last = &v;
        }
        ASSERT_NE(last, nullptr);
        EXPECT_NEAR((*last)[AmorTableItem::kEndingBalance], 0, 0.0005);
        EXPECT_NEAR(r.summary.totalInterest, interest, 1e-9 * interest);
        EXPECT_NEAR(r.summary.totalPayments, payments, 1e-9 * payments);
    }
}

// A solved payment that would show as 0.000 is no payment: refused, naming it, as any solved
// value outside its range is.
TEST(DriverPlans, ASolvedPaymentBelowHalfAMillIsRefused) {
    PaymentPlan steep;
    steep.series = PaymentPlan::Series::PercentStep;
    steep.percentChange = 10; // 1000 %
    steep.numberPerLevel = 1; // eleven times the payment before, payment after payment
    MemoryLatch latch;
    AmortizeResult r =
        amortizeLoan(monthlyLoan(100), {int32_t(jd(2024, 2, 10)), 0, 0, steep}, true, latch);
    EXPECT_EQ(r.status, SolveStatus::OutOfRange);
    EXPECT_EQ(r.message.rfind("The solved payment, ", 0), 0u) << r.message;
    EXPECT_NE(r.message.find("e-"), std::string::npos) << r.message; // the figure itself
    EXPECT_NE(r.message.find("rounds to nothing: a payment must be at least half a mill (0.0005)."),
              std::string::npos)
        << r.message;
    EXPECT_TRUE(r.rows.empty());
    EXPECT_FALSE(r.solved.has_value());
    EXPECT_FALSE(r.summary.scheduleKnown);
}

} // namespace

// The summary of a structured schedule names its series and the range of its payments and rates,
// figures that are the rows' own; the plain schedule's summary stays the ten lines.
TEST(DriverPlans, TheSummaryStatesTheSeriesAndTheRanges) {
    const loan l = monthlyLoan(360);
    const RatePlan arm = fiveOneArm();
    MemoryLatch latch, plainLatch;
    AmortizeResult r =
        amortizeLoan(l, {int32_t(jd(2024, 2, 10)), 0, 0, interestOnly(60), arm}, true, latch);
    ASSERT_EQ(r.status, SolveStatus::Solved) << r.message;
    ASSERT_TRUE(r.summary.plan);
    const PlanFigures& plan = *r.summary.plan;
    EXPECT_EQ(plan.series, "Interest Only, payments 1 to 60");
    EXPECT_DOUBLE_EQ(plan.lowestRate, 0.06);
    EXPECT_DOUBLE_EQ(plan.highestRate, 0.11); // the worst case up to the cap
    double low = 1e300, high = -1e300;
    for (const AmorTableItem& row : r.rows)
        if (!row.isSuperItem()) {
            const double payment = std::stod(row.cell(AmorTableItem::kPayment));
            low = std::min(low, payment);
            high = std::max(high, payment);
        }
    EXPECT_NEAR(plan.lowestPayment, low, 0.0005);
    EXPECT_NEAR(plan.highestPayment, high, 0.0005);
    EXPECT_NEAR(plan.lowestPayment, 500, 0.0005); // 100000 x 6 % / 12, interest only

    const std::string text = summaryText(r.summary, CDate(1, 10, 2024));
    EXPECT_NE(text.find("\nPayment series:    Interest Only, payments 1 to 60\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nLowest payment:    500.000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nRate range:        6.000000 to 11.000000"), std::string::npos) << text;
    EXPECT_LE(text.size(), 795u);

    AmortizeResult plain = amortizeLoan(l, {int32_t(jd(2024, 2, 10))}, true, plainLatch);
    EXPECT_FALSE(plain.summary.plan);
    const std::string plainText = summaryText(plain.summary, CDate(1, 10, 2024));
    EXPECT_EQ(std::count(plainText.begin(), plainText.end(), '\n'), 12);
}

TEST(DriverPlans, SeriesTextNamesThePaymentsCovered) {
    PaymentPlan p;
    EXPECT_EQ(seriesText(p, 360), "Regular");
    p.series = PaymentPlan::Series::PercentStep;
    p.startingPeriod = 13;
    p.numberOfPeriods = 60;
    // Both ends are included: 13 + 60 - 1 = 72.
    EXPECT_EQ(seriesText(p, 360), "Percent Step, payments 13 to 72");
    p.numberOfPeriods = 0;
    EXPECT_EQ(seriesText(p, 360), "Percent Step, payments 13 to 360");
    p.numberOfPeriods = 1000; // beyond the last payment
    EXPECT_EQ(seriesText(p, 360), "Percent Step, payments 13 to 360");
    p.series = PaymentPlan::Series::SkipPayment;
    // A start of 0 is read as payment 1, so 12 periods end at payment 12.
    p.startingPeriod = 0;
    p.numberOfPeriods = 12;
    EXPECT_EQ(seriesText(p, 360), "Skip Payment, payments 1 to 12");
}
