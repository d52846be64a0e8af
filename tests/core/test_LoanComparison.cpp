// Loan Comparison: a loan discounted at its own note rate costs its amount at every horizon, the
// balance at the horizon is the schedule's, points and fees count in full, and the cheapest loan
// is the one whose cost to the horizon is worth least today.
#include "schedule/LoanComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/core/PlanFixtures.h"

using namespace amortiva;

namespace {

long jd(int y, int m, int d) {
    return CDate(m, d, y).JulianDay();
}

struct LoanCase {
    const char* name;
    double amount;
    double ratePercent;
    long payments;
    int frequency;   // payments a year
    int compounding; // compounding periods a year
    int method;
    long loanStart, paymentStart;
    PaymentPlan plan = {}; // Regular: the plain schedule
};

ComparedLoan comparedLoan(const LoanCase& c, double pointsPercent = 0, double fees = 0) {
    loan l(c.loanStart, c.paymentStart, 365, c.method);
    l.setComputeMethod(c.method, false);
    l.setNPPerYear(c.frequency, false);
    l.setCompoundPerYear(c.compounding, false);
    l.setPV(c.amount, false);
    l.setNomAnRate(c.ratePercent / 100, false);
    l.setYears(double(c.payments) / c.frequency, true);
    ScheduleInputs in(std::int32_t(c.paymentStart), pointsPercent, 0, c.plan);
    in.otherCharges = fees;
    return ComparedLoan{c.name, l, in};
}

// The figures of one loan as compareLoans works them out, against a second loan.
LoanCost costOf(const ComparedLoan& loan, const ComparisonTerms& terms) {
    const ComparedLoan pair[] = {loan, loan};
    const ComparisonResult r = compareLoans(pair, terms);
    EXPECT_TRUE(r.ok) << r.message;
    return r.ok ? r.loans[0] : LoanCost{};
}

const LoanCase kLoans[] = {
    {"Monthly30Years", 240000, 8.25, 360, 12, 12, loan::kActuarial, jd(2024, 1, 1), jd(2024, 2, 1)},
    {"LongFirstPeriod", 100000, 7.5, 120, 12, 12, loan::kActuarial, jd(2024, 1, 10),
     jd(2024, 3, 1)},
    {"InAdvance", 50000, 6, 60, 12, 12, loan::kActuarial, jd(2024, 1, 1), jd(2024, 1, 1)},
    {"BiweeklyDailyCompounding", 80000, 5.5, 260, 26, 365, loan::kActuarial, jd(2024, 1, 1),
     jd(2024, 1, 15)},
    {"QuarterlyMonthlyCompounding", 30000, 9, 40, 4, 12, loan::kActuarial, jd(2024, 1, 1),
     jd(2024, 4, 1)},
    {"USRuleMonthly", 150000, 7.5, 180, 12, 12, loan::kUSRule, jd(2024, 1, 1), jd(2024, 2, 1)},
    // Five years of interest only (the structured schedule), then the payment that repays it.
    {"InterestOnlySeries", 100000, 7, 360, 12, 12, loan::kActuarial, jd(2024, 1, 10),
     jd(2024, 3, 1), plantest::interestOnly(60)},
};

class OwnRateIdentity : public testing::TestWithParam<LoanCase> {};

TEST_P(OwnRateIdentity, DiscountedAtItsNoteRateTheLoanCostsItsAmountAtEveryHorizon) {
    const LoanCase& c = GetParam();
    for (long years : {1L, 3L, 10L, 15L, 30L, 40L}) {
        SCOPED_TRACE(years);
        const LoanCost cost = costOf(comparedLoan(c), {years, c.ratePercent / 100});
        EXPECT_NEAR(cost.presentValueOfCost, c.amount, 1e-9 * c.amount);
        EXPECT_EQ(cost.horizonPayments, std::min(c.payments, years * c.frequency));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OwnRateIdentity, testing::ValuesIn(kLoans),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoanCost, TheBalanceAtTheHorizonIsTheSchedulesAndPointsAndFeesCountInFull) {
    // 240,000 at 8.25 % over 360 months: 1,803.04 a month (unrounded: 360 equal payments).
    const LoanCase& c = kLoans[0];
    const LoanCost plain = costOf(comparedLoan(c), {10, 0.0825});
    EXPECT_NEAR(plain.payment, 1803.04, 0.005);
    EXPECT_NEAR(plain.totalInterest, 360 * plain.payment - 240000, 1e-6);
    EXPECT_NEAR(plain.totalCost, 240000 + plain.totalInterest, 1e-6);
    // The balance after 120 payments, by the annuity's closed form.
    const double i = 0.0825 / 12, growth = std::pow(1 + i, 120);
    EXPECT_NEAR(plain.balanceAtHorizon, 240000 * growth - plain.payment * (growth - 1) / i, 1e-6);
    EXPECT_NEAR(plain.apr, 0.0825, 1e-9);

    // Two points and 1,500 of fees: paid on the loan date, they add to the cost undiscounted.
    const LoanCost charged = costOf(comparedLoan(c, 2, 1500), {10, 0.0825});
    EXPECT_NEAR(charged.points, 4800, 1e-9);
    EXPECT_NEAR(charged.fees, 1500, 1e-9);
    EXPECT_NEAR(charged.totalCost, plain.totalCost + 6300, 1e-6);
    EXPECT_NEAR(charged.presentValueOfCost, 240000 + 6300, 1e-6);
    EXPECT_GT(charged.apr, plain.apr);
}

struct CheapestCase {
    const char* name;
    std::vector<LoanCase> loans;
    std::vector<double> points; // per loan
    long horizonYears;
    double discountPercent;
    std::size_t cheapest;
};

const LoanCase kLow = {"Low",          200000,        6.0, 360, 12, 12, loan::kActuarial,
                       jd(2024, 1, 1), jd(2024, 2, 1)};
const LoanCase kHigh = {"High",           200000,         6.5,           360, 12, 12,
                        loan::kActuarial, jd(2024, 1, 1), jd(2024, 2, 1)};
const LoanCase kShort = {"Short", 200000,           6.25,           180,           12,
                         12,      loan::kActuarial, jd(2024, 1, 1), jd(2024, 2, 1)};

const CheapestCase kCheapest[] = {
    // The lower rate wins without points.
    {"LowerRateWins", {kHigh, kLow, kShort}, {0, 0, 0}, 10, 5, 1},
    // Three points on the lower rate outweigh half a point of rate over two years, not over
    // thirty.
    {"PointsLoseOverAShortHorizon", {kLow, kHigh}, {3, 0}, 2, 6.25, 1},
    {"PointsPayOverALongHorizon", {kLow, kHigh}, {3, 0}, 30, 6.25, 0},
    // Discounted at 0 %, the cost is what is paid: the shorter loan pays least interest.
    {"AtZeroTheShortTermWins", {kLow, kHigh, kShort}, {0, 0, 0}, 30, 0, 2},
};

class Cheapest : public testing::TestWithParam<CheapestCase> {};

TEST_P(Cheapest, TheLoanWhoseCostIsWorthLeastIsCheapest) {
    const CheapestCase& c = GetParam();
    std::vector<ComparedLoan> loans;
    for (std::size_t k = 0; k < c.loans.size(); ++k)
        loans.push_back(comparedLoan(c.loans[k], c.points[k]));
    const ComparisonResult r = compareLoans(loans, {c.horizonYears, c.discountPercent / 100});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.cheapest, c.cheapest);
    for (const LoanCost& l : r.loans)
        EXPECT_GE(l.presentValueOfCost, r.loans[c.cheapest].presentValueOfCost);
    // The figures carry one value per loan, the cheapest flagged.
    for (const FigureRow& f : r.figures()) {
        ASSERT_EQ(f.values.size(), c.loans.size()) << f.label;
        if (std::string(f.json) == "cheapest") {
            for (std::size_t k = 0; k < c.loans.size(); ++k)
                EXPECT_EQ(f.values[k], k == c.cheapest ? 1 : 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Cheapest, testing::ValuesIn(kCheapest),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompareLoans, RefusesFewerThanTwoLoansAndALoanThatDoesNotSolve) {
    const ComparedLoan one[] = {comparedLoan(kLow)};
    ComparisonResult r = compareLoans(one, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "A comparison takes two to four loans; 1 is given.");
    ComparedLoan unsolvable = comparedLoan(kHigh);
    unsolvable.name = "Offer B";
    unsolvable.terms.setSFlag(loan::kSolveTerm, false);
    unsolvable.terms.setPerPayment(100, false); // below the first month's interest
    const ComparedLoan two[] = {comparedLoan(kLow), unsolvable};
    r = compareLoans(two, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.rfind("Offer B: ", 0), 0u) << r.message;
}

} // namespace
