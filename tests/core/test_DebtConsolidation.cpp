// Debt Consolidation: each debt paid off by its own payment, worked by hand, against one new loan
// of their sum; a debt whose payment does not cover its first month's interest is refused by
// name.
#include "schedule/DebtConsolidation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace amortiva;

namespace {

constexpr double kExact = 1e-9; // sums of a few products: only the rounding of the last digit

long jd(int y, int m, int d) {
    return CDate(m, d, y).JulianDay();
}

// The new loan: monthly at `ratePercent` over `payments`, from 01/01/2024 (amount set later).
loan newLoan(double ratePercent, long payments) {
    loan l(jd(2024, 1, 1), jd(2024, 2, 1));
    l.setNomAnRate(ratePercent / 100, false);
    l.setYears(double(payments) / 12, true);
    return l;
}

// The payment of an annuity of `amount` over `n` months at `ratePercent`.
double annuityPayment(double amount, double ratePercent, long n) {
    const double i = ratePercent / 1200;
    return amount * i / (1 - std::pow(1 + i, -double(n)));
}

// Worked by hand, month by month (interest = balance x rate / 12; the last month pays what is
// owed):
//   1,000 at 12 %, 300 a month: interest 10, 7.1, 4.171, 1.21271; paid off in month 4.
//   600 at 24 %, 200 a month: interest 12, 8.24, 4.4048, 0.492896; paid off in month 4.
struct PayoffCase {
    const char* name;
    Debt debt;
    long months;
    double interest;
};

const PayoffCase kPayoffs[] = {
    {"TwelvePercent", {1000, 0.12, 300}, 4, 10 + 7.1 + 4.171 + 1.21271},
    {"TwentyFourPercent", {600, 0.24, 200}, 4, 12 + 8.24 + 4.4048 + 0.492896},
    {"PaymentAboveBalance", {250, 0.12, 400}, 1, 2.5},
    {"AtZeroPercent", {1000, 0, 300}, 4, 0},
};

class Payoff : public testing::TestWithParam<PayoffCase> {};

TEST_P(Payoff, EachDebtIsPaidOffByItsOwnPaymentAsWorkedByHand) {
    const PayoffCase& c = GetParam();
    EXPECT_EQ(debtProblem(c.debt, 1), "");
    const DebtPayoff p = payOff(c.debt);
    EXPECT_EQ(p.months, c.months);
    EXPECT_NEAR(p.interest, c.interest, kExact);
    EXPECT_NEAR(p.paid, c.debt.balance + c.interest, kExact);
}

INSTANTIATE_TEST_SUITE_P(Table, Payoff, testing::ValuesIn(kPayoffs),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConsolidationCase {
    const char* name;
    double fee;
    bool financeFee;
    double newAmount; // the debts' 1,600 and the fee when financed
};

const ConsolidationCase kConsolidations[] = {
    {"NoFee", 0, false, 1600},
    {"FeeInCash", 50, false, 1600},
    {"FeeFinanced", 50, true, 1650},
};

class Consolidation : public testing::TestWithParam<ConsolidationCase> {};

TEST_P(Consolidation, TheDebtsKeptAgainstOneNewLoanOfTheirSum) {
    const ConsolidationCase& c = GetParam();
    ConsolidationTerms terms;
    terms.debts = {{1000, 0.12, 300}, {600, 0.24, 200}};
    terms.fee = c.fee;
    terms.financeFee = c.financeFee;
    EXPECT_EQ(consolidationAmount(terms), c.newAmount);
    const ConsolidationResult r =
        consolidateDebts(terms, newLoan(6, 4), ScheduleInputs(std::int32_t(jd(2024, 2, 1))));
    ASSERT_TRUE(r.ok) << r.message;
    const double keepInterest = 22.48371 + 25.137696;
    EXPECT_EQ(r.keep.payment, 500);
    EXPECT_EQ(r.keep.months, 4);
    EXPECT_NEAR(r.keep.totalInterest, keepInterest, kExact);
    EXPECT_NEAR(r.keep.totalPaid, 1600 + keepInterest, kExact);

    const double payment = annuityPayment(c.newAmount, 6, 4);
    EXPECT_NEAR(r.consolidated.payment, payment, 1e-9);
    EXPECT_EQ(r.consolidated.payments, 4);
    EXPECT_EQ(r.consolidated.months, 4);
    EXPECT_NEAR(r.consolidated.totalInterest, 4 * payment - c.newAmount, 1e-9);
    const double newPaid = 4 * payment + (c.financeFee ? 0 : c.fee);
    EXPECT_NEAR(r.consolidated.totalPaid, newPaid, 1e-9);
    EXPECT_NEAR(r.costSaved, 1600 + keepInterest - newPaid, 1e-9);

    // The figures, keep and new, in the view's order.
    const std::vector<FigureRow> figures = r.figures();
    ASSERT_EQ(figures.size(), 6u);
    EXPECT_EQ(figures[0].label, "Payment");
    EXPECT_EQ(figures[0].values, (std::vector<double>{500, r.consolidated.payment}));
    EXPECT_EQ(std::string(figures.back().json), "costSaved");
    EXPECT_EQ(figures.back().values[1], r.costSaved);
}

INSTANTIATE_TEST_SUITE_P(Table, Consolidation, testing::ValuesIn(kConsolidations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Consolidation, AQuarterlyNewLoanCountsItsMonths) {
    ConsolidationTerms terms;
    terms.debts = {{1000, 0.12, 300}, {600, 0.24, 200}};
    loan l(jd(2024, 1, 1), jd(2024, 4, 1));
    l.setNPPerYear(4, false);
    l.setCompoundPerYear(4, false);
    l.setNomAnRate(0.06, false);
    l.setYears(2, true); // 8 quarterly payments: 24 months
    const ConsolidationResult r =
        consolidateDebts(terms, l, ScheduleInputs(std::int32_t(jd(2024, 4, 1))));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.consolidated.payments, 8);
    EXPECT_EQ(r.consolidated.months, 24);
}

struct RefusalCase {
    const char* name;
    std::vector<Debt> debts;
    std::string message;
};

const RefusalCase kRefusals[] = {
    {"PaymentEqualsFirstInterest",
     {{1000, 0.12, 300}, {600, 0.24, 200}, {5000, 0.24, 100}},
     "Debt 3: its payment of 100.000 does not cover its first month's interest of 100.000."},
    {"PaymentBelowFirstInterest",
     {{12000, 0.3, 250}, {600, 0.24, 200}},
     "Debt 1: its payment of 250.000 does not cover its first month's interest of 300.000."},
    {"OneDebt", {{1000, 0.12, 300}}, "A consolidation takes two to ten debts; 1 is given."},
    {"ElevenDebts", std::vector<Debt>(11, Debt{1000, 0.12, 300}),
     "A consolidation takes two to ten debts; 11 are given."},
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, IsRefusedSayingWhy) {
    const RefusalCase& c = GetParam();
    ConsolidationTerms terms;
    terms.debts = c.debts;
    const ConsolidationResult r =
        consolidateDebts(terms, newLoan(6, 12), ScheduleInputs(std::int32_t(jd(2024, 2, 1))));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(Table, Refusal, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
