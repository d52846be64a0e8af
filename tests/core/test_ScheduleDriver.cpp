// Schedule rows with their year rows and latch keys, cell texts, the summary text and figures,
// and the failures the driver reports.
#include "schedule/ScheduleDriver.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "codes/CommandCodes.h"
#include "schedule/CellFormat.h"

#include <algorithm>

using namespace amortiva;

namespace {

long jd(int y, int m, int d) {
    return CDate(m, d, y).JulianDay();
}

loan monthlyLoan(long ls, long ps, long payments, double pv = 10000, double ratePercent = 6) {
    loan l(ls, ps);
    l.setPV(pv, false);
    l.setNomAnRate(ratePercent / 100, false);
    l.setYears(double(payments) / 12, true);
    return l;
}

std::string trimmed(const char* cell) {
    std::string s = cell;
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

double number(const char* cell) {
    return std::stod(cell);
}

TEST(ScheduleRows, MarchStartGivesThreeYearsOverTwentyFourPayments) {
    loan l = monthlyLoan(jd(2024, 2, 10), jd(2024, 3, 10), 24);
    MemoryLatch latch;
    AmortizeResult r = amortizeLoan(l, {int32_t(jd(2024, 3, 10)), 0, 0}, true, latch);
    ASSERT_EQ(r.rows.size(), 27u);
    // Year rows sit above their payments: March-December, then 12, then January-February.
    const std::size_t yearRows[] = {0, 11, 24};
    const char* years[] = {"2024", "2025", "2026"};
    for (int k = 0; k < 3; ++k) {
        const AmorTableItem& y = r.rows[yearRows[k]];
        EXPECT_TRUE(y.superItem);
        EXPECT_EQ(y.level, 0u);
        EXPECT_TRUE(y.expanded);
        EXPECT_EQ(trimmed(y.cell(AmorTableItem::kYear)), years[k]);
        EXPECT_STREQ(y.cell(AmorTableItem::kPaymentNumber), "               ");
    }
    EXPECT_EQ(latch.entries().size(), 3u);
    EXPECT_EQ(latch.entries()[0].first, "     0");
    EXPECT_EQ(latch.entries()[1].first, "    11");
    EXPECT_EQ(latch.entries()[2].first, "    24");

    // A year row adds up its payments and carries the cumulative figures of its last one.
    const AmorTableItem& second = r.rows[11];
    double payments = 0, interest = 0, principal = 0, accrued = 0;
    for (std::size_t k = 12; k < 24; ++k) {
        payments += number(r.rows[k].cell(AmorTableItem::kPayment));
        interest += number(r.rows[k].cell(AmorTableItem::kInterestPaid));
        principal += number(r.rows[k].cell(AmorTableItem::kPrincipalPaid));
        accrued += number(r.rows[k].cell(AmorTableItem::kAccruedInterest));
        EXPECT_FALSE(r.rows[k].superItem);
        EXPECT_STREQ(r.rows[k].cell(AmorTableItem::kYear), "               ");
    }
    EXPECT_NEAR(number(second.cell(AmorTableItem::kPayment)), payments, 0.006);
    EXPECT_NEAR(number(second.cell(AmorTableItem::kInterestPaid)), interest, 0.006);
    EXPECT_NEAR(number(second.cell(AmorTableItem::kPrincipalPaid)), principal, 0.006);
    EXPECT_NEAR(number(second.cell(AmorTableItem::kAccruedInterest)), accrued, 0.006);
    EXPECT_STREQ(second.cell(AmorTableItem::kBeginningBalance),
                 r.rows[10].cell(AmorTableItem::kEndingBalance));
    for (int c : {AmorTableItem::kDate, AmorTableItem::kCumulPayment,
                  AmorTableItem::kCumulInterestPaid, AmorTableItem::kEndingBalance})
        EXPECT_STREQ(second.cell(c), r.rows[23].cell(c)) << c;
    EXPECT_STREQ(r.rows[0].cell(AmorTableItem::kBeginningBalance), "      10000.000");
}

// A year row is the sum of its rows, not the difference of two running totals: near 10^13 a
// double's step is a few mills, so a difference would print another last digit.
TEST(ScheduleRows, YearRowsOfHugeLoansAreTheSumsOfTheirRows) {
    // 12 payments from 02/01/2024: eleven in 2024, then January 2025 alone.
    loan l = monthlyLoan(jd(2024, 1, 1), jd(2024, 2, 1), 12, 1e12, 999);
    MemoryLatch latch;
    AmortizeResult r = amortizeLoan(l, {int32_t(jd(2024, 2, 1)), 0, 0}, true, latch);
    ASSERT_EQ(r.status, SolveStatus::Solved);
    ASSERT_EQ(r.rows.size(), 14u);
    for (int c : {AmorTableItem::kPayment, AmorTableItem::kInterestPaid,
                  AmorTableItem::kPrincipalPaid, AmorTableItem::kAccruedInterest})
        EXPECT_STREQ(r.rows[12].cell(c), r.rows[13].cell(c)) << c;
}

TEST(ScheduleRows, PaymentRowCells) {
    loan l = monthlyLoan(jd(2024, 2, 10), jd(2024, 3, 10), 12);
    MemoryLatch latch;
    AmortizeResult r = amortizeLoan(l, {int32_t(jd(2024, 3, 10)), 0, 0}, true, latch);
    const AmorTableItem& row = r.rows[1];
    EXPECT_STREQ(row.cell(AmorTableItem::kPaymentNumber), "        1      ");
    EXPECT_STREQ(row.cell(AmorTableItem::kDate), "03/10/2024     ");
    EXPECT_STREQ(r.rows[10].cell(AmorTableItem::kPaymentNumber), "       10      ");
    EXPECT_EQ(std::strlen(row.cell(AmorTableItem::kPayment)), 15u);
}

TEST(ScheduleRows, OneCalendarYearGetsOneYearRowFirst) {
    loan l = monthlyLoan(jd(2023, 12, 15), jd(2024, 1, 15), 12);
    MemoryLatch latch;
    AmortizeResult r = amortizeLoan(l, {int32_t(jd(2024, 1, 15)), 0, 0}, true, latch);
    ASSERT_EQ(r.rows.size(), 13u);
    EXPECT_TRUE(r.rows[0].superItem);
    for (std::size_t k = 1; k < 13; ++k)
        EXPECT_FALSE(r.rows[k].superItem);
    EXPECT_EQ(latch.entries().size(), 1u);
}

TEST(ScheduleRows, LatchKeepsCollapsedYearsAndAddsNewOnes) {
    loan l = monthlyLoan(jd(2024, 2, 10), jd(2024, 3, 10), 24);
    MemoryLatch latch;
    latch.add("    11", false);
    AmortizeResult r = amortizeLoan(l, {int32_t(jd(2024, 3, 10)), 0, 0}, true, latch);
    EXPECT_TRUE(r.rows[0].expanded);
    EXPECT_FALSE(r.rows[11].expanded);
    EXPECT_TRUE(r.rows[24].expanded);
    ASSERT_EQ(latch.entries().size(), 3u);
    EXPECT_EQ(latch.entries()[1].first, "     0");
}

TEST(ScheduleRows, MemoryLatchKeepsTheFirstValueOfAKeyAsAMessageDoes) {
    MemoryLatch latch;
    latch.add("     0", false);
    latch.add("     7", true);
    latch.add("     0", true);
    bool expanded = true;
    ASSERT_TRUE(latch.find("     0", expanded));
    EXPECT_FALSE(expanded);
    ASSERT_TRUE(latch.find("     7", expanded));
    EXPECT_TRUE(expanded);
    EXPECT_FALSE(latch.find("     1", expanded));
    EXPECT_EQ(latch.entries().size(), 3u) << "every addition kept, in order";
}

TEST(ScheduleRows, NoRowsWithoutFill) {
    loan l = monthlyLoan(jd(2024, 2, 10), jd(2024, 3, 10), 24);
    MemoryLatch latch;
    AmortizeResult r = amortizeLoan(l, {int32_t(jd(2024, 3, 10)), 0, 0}, false, latch);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_GT(r.summary.totalPayments, 0);
    ASSERT_TRUE(r.solved);
    EXPECT_EQ(r.solved->code, code::UPpm);
}

struct AmountCase {
    double value;
    const char* text;
};

class AmountTextTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountTextTest, FitsItsCell) {
    char cell[20];
    const std::size_t n = formatAmount(cell, GetParam().value);
    EXPECT_STREQ(cell, GetParam().text);
    EXPECT_LE(n, 19u);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountTextTest,
    ::testing::Values(
        AmountCase{0, "          0.000"}, AmountCase{699.2145, "        699.215"},
        AmountCase{-12.5, "        -12.500"}, AmountCase{0.0005, "          0.001"},
        AmountCase{0.0015, "          0.002"}, AmountCase{999999999999999.0, "999999999999999.000"},
        AmountCase{1e15, " 1.00000000e+15"}, AmountCase{-99999999999999.0, "-99999999999999.000"},
        AmountCase{-1e14, "-1.00000000e+14"}, AmountCase{-1.5e308, "-1.50000000e+308"},
        AmountCase{1.0 / 0.0, "            inf"},
        // What shows as zero shows as 0.000.
        AmountCase{-0.0004, "          0.000"}, AmountCase{-0.0, "          0.000"},
        AmountCase{-4.5e-12, "          0.000"}, AmountCase{-0.0005, "         -0.001"}));

TEST(AmountText, MatchesPrintfForOrdinaryAmounts) {
    for (double v : {0.1, 2.675, 1.0005, 123456.789, 9.9995, -0.0006, 1e14 - 0.5}) {
        char mine[20], theirs[64];
        formatAmount(mine, v);
        std::snprintf(theirs, sizeof theirs, "%15.3f", v);
        EXPECT_STREQ(mine, theirs) << v;
    }
}

TEST(SummaryText, ZerosShowTodayAndNoDays) {
    const std::string text = summaryText({}, CDate(6, 30, 2004));
    EXPECT_EQ(text, "Points paid:       0.000          \n"
                    "Prepaid interest:  0.000          \n"
                    "Amount financed:   0.000          \n"
                    "Total payments:    0.000          \n"
                    "Total interest:    0.000          \n"
                    "Eff. annual rate:  0.000000       \n"
                    "Periodic rate:     0.000000       \n"
                    "Daily rate:        0.000000       \n"
                    "Ending date:       06/30/2004\n"
                    "Total days:        0       ");
}

TEST(SummaryText, RatesInPercentAndTheEndingDate) {
    SummaryFigures f;
    f.effAnRate = 0.0825;
    f.endingDate = int32_t(jd(2034, 1, 1));
    f.totalDays = 3653;
    const std::string text = summaryText(f, CDate(6, 30, 2004));
    EXPECT_NE(text.find("Eff. annual rate:  8.250000       \n"), std::string::npos);
    EXPECT_NE(text.find("Ending date:       01/01/2034\n"), std::string::npos);
    EXPECT_NE(text.find("Total days:        3653    "), std::string::npos);
}

TEST(SummaryText, GroupedShowsSeparatorsInTheAmountsOnly) {
    SummaryFigures f;
    f.pointsPaid = 2500;
    f.amountFinanced = 247500;
    f.totalPayments = 1234567.891;
    f.totalInterest = 987;
    f.effAnRate = 12.5; // 1250 %: a rate, not an amount
    f.endingDate = int32_t(jd(2054, 1, 1));
    f.totalDays = 10958;
    const std::string text = summaryText(f, CDate(6, 30, 2004));
    const std::string grouped = groupedSummaryText(text);
    EXPECT_NE(grouped.find("Points paid:       2,500.000      \n"), std::string::npos) << grouped;
    EXPECT_NE(grouped.find("Amount financed:   247,500.000    \n"), std::string::npos);
    EXPECT_NE(grouped.find("Total payments:    1,234,567.891  \n"), std::string::npos);
    EXPECT_NE(grouped.find("Total interest:    987.000        \n"), std::string::npos);
    EXPECT_NE(grouped.find("Eff. annual rate:  1250.000000    \n"), std::string::npos);
    EXPECT_NE(grouped.find("Total days:        10958   "), std::string::npos);
    EXPECT_NE(grouped.find("Ending date:       01/01/2054\n"), std::string::npos);
    // Each line keeps its width where its padding allows.
    EXPECT_EQ(grouped.size(), text.size());
    // Grouping twice changes nothing more.
    EXPECT_EQ(groupedSummaryText(grouped), grouped);
}

// Capitalized interest gets a line after the total interest when it shows as more than 0.000,
// grouped on screen like the other amounts; the ten lines stay as they are otherwise.
TEST(SummaryText, CapitalizedInterestHasALineWhenItShows) {
    SummaryFigures f;
    f.totalInterest = 6000;
    for (double capitalized : {0.0, 0.0004, -0.0004}) {
        f.interestCapitalized = capitalized;
        EXPECT_EQ(summaryText(f, CDate(6, 30, 2004)).find("capitalized"), std::string::npos)
            << capitalized;
    }
    f.interestCapitalized = 3126.8966;
    const std::string text = summaryText(f, CDate(6, 30, 2004));
    EXPECT_NE(text.find("Total interest:    6000.000       \n"
                        "Int. capitalized:  3126.897       \n"
                        "Eff. annual rate:  "),
              std::string::npos)
        << text;
    EXPECT_NE(groupedSummaryText(text).find("Int. capitalized:  3,126.897      \n"),
              std::string::npos);
    // Not known after a failed solve: no line.
    f.scheduleKnown = false;
    EXPECT_EQ(summaryText(f, CDate(6, 30, 2004)).find("capitalized"), std::string::npos);
}

TEST(SummaryText, HugeFiguresStayInsideTheBuffer) {
    SummaryFigures f;
    f.pointsPaid = f.prepaidInterest = f.amountFinanced = f.totalPayments = f.totalInterest = 1e308;
    f.effAnRate = f.perRate = f.dailyRate = 1e300;
    EXPECT_LE(summaryText(f, CDate(1, 1, 2000)).size(), 795u);
}

TEST(Summary, PointsPrepaidInterestAndAmountFinanced) {
    loan l = monthlyLoan(jd(2024, 1, 1), jd(2024, 2, 1), 360, 100000, 7.5);
    l.setPrePaidIntDays(10, false);
    MemoryLatch latch;
    AmortizeResult r = amortizeLoan(l, {int32_t(jd(2024, 2, 1)), 1.5, 10}, false, latch);
    EXPECT_DOUBLE_EQ(r.summary.pointsPaid, 1500);
    EXPECT_NEAR(r.summary.prepaidInterest, 100000 * 10 * 0.075 / 365, 1e-9);
    EXPECT_NEAR(r.summary.amountFinanced, 100000 - 1500 - r.summary.prepaidInterest, 1e-9);
    EXPECT_DOUBLE_EQ(r.summary.effAnRate, l.EffAnRate);
}

TEST(Summary, EndingDateFollowsTheSchedule) {
    loan l = monthlyLoan(jd(2024, 1, 31), jd(2024, 2, 29), 360, 100000, 7.5);
    MemoryLatch latch;
    AmortizeResult r = amortizeLoan(l, {int32_t(jd(2024, 2, 29)), 0, 0}, true, latch);
    // 359 months after 29 February 2024, computed from the start, not month by month.
    EXPECT_EQ(r.summary.endingDate, jd(2054, 1, 29));
    EXPECT_EQ(r.summary.totalDays, jd(2054, 1, 29) - jd(2024, 2, 29));
    EXPECT_NEAR(r.summary.totalPayments, 360 * r.loan.PerPayment, 1e-6);
    EXPECT_STREQ(r.rows.back().cell(AmorTableItem::kDate), "01/29/2054     ");
}

TEST(Summary, LoanAmountUnknownIsSolvedIntoTheResult) {
    loan l(jd(2024, 1, 1), jd(2024, 2, 1));
    l.setNomAnRate(0.06, false);
    l.setYears(10, false);
    l.setPerPayment(1000, false);
    l.setPV(5, false); // what the field held before it became the unknown
    l.setSFlag(loan::kSolvePV, false);
    MemoryLatch latch;
    AmortizeResult r = amortizeLoan(l, {int32_t(jd(2024, 2, 1)), 1, 0}, false, latch);
    ASSERT_TRUE(r.solved);
    EXPECT_EQ(r.solved->code, code::UPba);
    EXPECT_NEAR(r.solved->value, 90073.45, 0.01);
    EXPECT_NEAR(r.summary.pointsPaid, r.solved->value / 100, 1e-9);
    // The result carries the solved loan; the loan given is left alone.
    EXPECT_EQ(r.loan.PV, r.solved->value);
    EXPECT_EQ(l.PV, 5);
}

TEST(Summary, SolvedLoanAmountWithAnOddFirstPeriodIsTheScheduleAmount) {
    // 699.22 a month from 01/01/2024, the first payment a month later (a regular first period):
    // the result's loan amount is the one the schedule starts from, not a value put back.
    loan l(jd(2024, 1, 1), jd(2024, 2, 15));
    l.setNomAnRate(0.075, false);
    l.setYears(30, false);
    l.setPerPayment(699.22, false);
    l.setSFlag(loan::kSolvePV, false);
    MemoryLatch latch;
    AmortizeResult r = amortizeLoan(l, {int32_t(jd(2024, 2, 15)), 0, 0}, true, latch);
    ASSERT_EQ(r.status, SolveStatus::Solved) << r.message;
    EXPECT_EQ(number(r.rows[1].cell(AmorTableItem::kBeginningBalance)),
              std::round(r.loan.PV * 1000) / 1000);
    EXPECT_EQ(r.solved->value, r.loan.PV);
    EXPECT_DOUBLE_EQ(r.summary.amountFinanced, r.loan.PV);
}

struct FailureCase {
    loan::kSolveType unknown;
    double pmt;
    long payments;
    SolveStatus status;
    double rate = 0.12;
};

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, FailedSolveBuildsNothing) {
    const FailureCase& c = GetParam();
    loan l(jd(2024, 1, 1), jd(2024, 2, 1));
    l.setPV(10000, false);
    l.setNomAnRate(c.rate, false);
    l.setPerPayment(c.pmt, false);
    l.setYears(double(c.payments) / 12, false);
    l.setSFlag(c.unknown, true);
    MemoryLatch latch;
    AmortizeResult r = amortizeLoan(l, {int32_t(jd(2024, 2, 1)), 0, 0}, true, latch);
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(r.solved);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_EQ(r.summary.totalPayments, 0);
    EXPECT_EQ(r.summary.totalDays, 0);
    EXPECT_STRNE(solveStatusMessage(c.status), "");
    EXPECT_EQ(r.message, solveStatusMessage(c.status));
    // The summary shows nothing that was not solved.
    EXPECT_FALSE(r.summary.scheduleKnown);
    EXPECT_EQ(r.summary.ratesKnown, c.unknown != loan::kSolveRate);
    const std::string text = summaryText(r.summary, CDate(1, 1, 2024));
    EXPECT_NE(text.find("Total payments:    \n"), std::string::npos) << text;
    EXPECT_NE(text.find("Ending date:       \n"), std::string::npos) << text;
    EXPECT_EQ(text.find('-'), std::string::npos) << text;
    // The result's loan is the one given, with no made-up value in it.
    EXPECT_EQ(r.loan.NomAnRate, l.NomAnRate);
    EXPECT_EQ(r.loan.Years, l.Years);
}

// A loan given by its terms: the unknown, and every other quantity.
struct Terms {
    loan::kSolveType unknown = loan::kSolvePayment;
    double pv = 0, ratePercent = 0, payment = 0, fv = 0;
    long payments = 0;
    int perYear = 12, compoundPerYear = 12;
    long loanStart = 0, paymentStart = 0;
};

loan loanOf(const Terms& t) {
    loan l(t.loanStart, t.paymentStart);
    l.setNPPerYear(t.perYear, false);
    l.setCompoundPerYear(t.compoundPerYear, false);
    l.setPV(t.pv, false);
    l.setNomAnRate(t.ratePercent / 100, false);
    l.setPerPayment(t.payment, false);
    l.setFV(t.fv, false);
    l.setYears(double(t.payments) / t.perYear, false);
    l.setSFlag(t.unknown, true);
    return l;
}

struct StatusCase {
    const char* name;
    Terms terms;
    SolveStatus status;
    const char* message; // the start of the message
};

class StatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusTest, RefusesWithItsReason) {
    const StatusCase& c = GetParam();
    const loan l = loanOf(c.terms);
    MemoryLatch latch;
    AmortizeResult r = amortizeLoan(l, {int32_t(c.terms.paymentStart), 0, 0}, true, latch);
    EXPECT_EQ(r.status, c.status) << r.message;
    EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << r.message;
    EXPECT_FALSE(r.solved);
    EXPECT_TRUE(r.rows.empty());
    for (const char* bad : {"nan", "inf"})
        EXPECT_EQ(r.message.find(bad), std::string::npos) << r.message;
    EXPECT_FALSE(r.summary.scheduleKnown);
}

const long kJan2024 = jd(2024, 1, 1), kFeb2024 = jd(2024, 2, 1);

INSTANTIATE_TEST_SUITE_P(
    Statuses, StatusTest,
    ::testing::Values(
        StatusCase{
            "PastTheLastDate",
            {loan::kSolvePayment, 1000, 6, 0, 0, 360, 12, 12, jd(9990, 1, 1), jd(9990, 2, 1)},
            SolveStatus::PastLastDate,
            "The schedule would run past 12/31/9999."},
        StatusCase{"RateAboveTheRange",
                   {loan::kSolveRate, 116574, 0, 3282129, 0, 720, 12, 12, kJan2024, kFeb2024},
                   SolveStatus::OutOfRange,
                   "No annual interest rate of at most 1000 % solves this loan."},
        // About 80,000 %: above the search's last doubling (65,536 %), below its bound.
        StatusCase{"RateNearTheSearchBound",
                   {loan::kSolveRate, 100000, 0, 6666667, 0, 12, 12, 12, kJan2024, kFeb2024},
                   SolveStatus::OutOfRange,
                   "No annual interest rate of at most 1000 % solves this loan."},
        StatusCase{"RateBeyondTheSearchBound",
                   {loan::kSolveRate, 100000, 0, 100000000, 0, 12, 12, 12, kJan2024, kFeb2024},
                   SolveStatus::NoRate,
                   "No annual interest rate solves this loan."},
        StatusCase{"RateBelowZero",
                   {loan::kSolveRate, 100000, 0, 100, 0, 360, 12, 12, kJan2024, kFeb2024},
                   SolveStatus::NegativeRate,
                   "No annual interest rate of 0 % or more solves this loan"},
        StatusCase{"PaymentBelowZero",
                   {loan::kSolvePayment, 1000, 1, 0, 1000000, 12, 12, 12, kJan2024, kFeb2024},
                   SolveStatus::OutOfRange,
                   "The solved payment, -"},
        StatusCase{"EndingBalanceBelowZero",
                   {loan::kSolveFV, 1000, 6, 200, 0, 12, 12, 12, kJan2024, kFeb2024},
                   SolveStatus::OutOfRange,
                   "The solved ending balance, -"},
        StatusCase{"AmountAboveTheRange",
                   {loan::kSolvePV, 0, 1, 1e12, 0, 360, 12, 12, kJan2024, kFeb2024},
                   SolveStatus::OutOfRange,
                   "The solved loan amount, "},
        StatusCase{"FiguresTooLarge",
                   {loan::kSolveFV, 1e12, 1000, 1, 0, 100000, 365, 365, kJan2024, jd(2024, 1, 2)},
                   SolveStatus::NotComputable,
                   "The figures of this loan are too large to compute."}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTest,
    ::testing::Values(FailureCase{loan::kSolveRate, 1e8, 12, SolveStatus::NoRate},
                      FailureCase{loan::kSolveRate, 1, 12, SolveStatus::NegativeRate},
                      FailureCase{loan::kSolveTerm, 90, 0, SolveStatus::NoTerm},
                      FailureCase{loan::kSolveTerm, 100, 0, SolveStatus::NoTerm},
                      // 0.12 % a year costs 1 a month on 10,000: paying 1.00004 takes some
                      // 101,000 payments, more than a schedule holds.
                      FailureCase{loan::kSolveTerm, 1.00004, 0, SolveStatus::TooManyPayments,
                                  0.0012}));

TEST(SolvedValue, TextAsTheLoanTabShowsIt) {
    EXPECT_EQ(solvedValueText({code::UPpm, "UpdatePPayment", false, 699.2145, 0}),
              "        699.215");
    EXPECT_EQ(solvedValueText({code::UPtp, "UpdateTPP", true, 360, 360}), "            360");
    EXPECT_EQ(solvedValueText({code::UPfv, "UpdateFV", false, -0.0002, 0}), "          0.000");
}

// Restores the process's numeric locale when it goes.
struct NumericLocale {
    explicit NumericLocale(const char* name) : saved(std::setlocale(LC_NUMERIC, nullptr)) {
        active = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, saved.c_str()); }
    std::string saved;
    bool active = false;
};

TEST(Formatting, FiguresKeepTheirPointWhateverTheLocale) {
    NumericLocale german("de_DE.UTF-8");
    if (!german.active)
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5"); // the locale really is in force
    SummaryFigures f;
    f.totalPayments = 251717.2225;
    f.effAnRate = 0.0825;
    const std::string text = summaryText(f, CDate(6, 30, 2004));
    EXPECT_NE(text.find("Total payments:    251717.223     \n"), std::string::npos) << text;
    EXPECT_NE(text.find("Eff. annual rate:  8.250000       \n"), std::string::npos) << text;
    EXPECT_EQ(solvedValueText({code::UPpm, "UpdatePPayment", false, 699.2145, 0}),
              "        699.215");
    char cell[20];
    formatAmount(cell, -12.5);
    EXPECT_STREQ(cell, "        -12.500");
}

TEST(SummaryText, FiguresTooLongForACellTakeItsShortForm) {
    SummaryFigures f;
    f.totalPayments = 83333333333333344.0;
    f.totalInterest = 999999999999999.0; // 19 characters: still fixed
    const std::string text = summaryText(f, CDate(1, 1, 2024));
    EXPECT_NE(text.find("Total payments:    8.33333333e+16 \n"), std::string::npos) << text;
    EXPECT_NE(text.find("Total interest:    999999999999999.000\n"), std::string::npos) << text;
}

TEST(SummaryText, NoMinusZero) {
    SummaryFigures f;
    f.pointsPaid = -0.0;
    f.totalPayments = -1e-9;
    f.perRate = -1e-12;
    const std::string text = summaryText(f, CDate(6, 30, 2004));
    EXPECT_EQ(text.find("-0"), std::string::npos) << text;
}

TEST(SummaryText, UnknownFiguresAreBlank) {
    SummaryFigures f;
    f.ratesKnown = false;
    f.scheduleKnown = false;
    f.pointsPaid = 1500;
    f.effAnRate = -0.995429;
    const std::string text = summaryText(f, CDate(6, 30, 2004));
    EXPECT_EQ(text, "Points paid:       1500.000       \n"
                    "Prepaid interest:  0.000          \n"
                    "Amount financed:   0.000          \n"
                    "Total payments:    \n"
                    "Total interest:    \n"
                    "Eff. annual rate:  \n"
                    "Periodic rate:     \n"
                    "Daily rate:        \n"
                    "Ending date:       \n"
                    "Total days:        ");
}

TEST(Rows, DelimitedLineFollowsDisplayOrderAndVisibility) {
    loan l = monthlyLoan(jd(2024, 2, 10), jd(2024, 3, 10), 12);
    MemoryLatch latch;
    AmortizeResult r = amortizeLoan(l, {int32_t(jd(2024, 3, 10)), 0, 0}, true, latch);
    std::int32_t order[16];
    for (int i = 0; i < 16; ++i)
        order[i] = i;
    std::string all;
    r.rows[1].cString(all, order, ',', 0xFFFF);
    EXPECT_EQ(all.rfind("1,03/10/2024,10000.000,", 0), 0u) << all;
    EXPECT_EQ(std::count(all.begin(), all.end(), ','), 12);
    EXPECT_EQ(all.back(), '\n');
    EXPECT_EQ(all.find(' '), std::string::npos);

    std::string year;
    r.rows[0].cString(year, order, '\t', 0xFFFF);
    EXPECT_EQ(year.rfind("\t12/10/2024\t", 0), 0u) << year;
    EXPECT_EQ(year.find("2024\t"), year.find("12/10/2024") + 6); // the year itself never shows

    std::string noDate;
    r.rows[1].cString(noDate, order, ',', 0xFFFF & ~(1u << 4));
    EXPECT_EQ(std::count(noDate.begin(), noDate.end(), ','), 11);
    EXPECT_EQ(noDate.find("03/10/2024"), std::string::npos);

    std::string lastHidden;
    r.rows[1].cString(lastHidden, order, ',', 0xFFFF & ~(1u << 15));
    EXPECT_EQ(lastHidden.substr(lastHidden.size() - 2), ",\n");

    std::int32_t moved[16] = {0, 1, 2, 15, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    std::string first;
    r.rows[1].cString(first, moved, ',', 0xFFFF);
    EXPECT_EQ(first.substr(0, first.find(',')), trimmed(r.rows[1].cell(13)));
}

// Cells order by what they mean: dates by day, figures by value, blanks first.
TEST(Rows, CompareOrdersByValue) {
    struct Case {
        int column;
        const char* a;
        const char* b;
        int sign; // of MyCompare(a, b)
    };
    const Case cases[] = {
        {4, "01/22/2027     ", "02/01/2026     ", 1},  // the year first, not the month
        {4, "12/31/2028     ", "01/01/2029     ", -1},
        {4, "03/05/2024     ", "03/05/2024     ", 0},
        {4, "03/15/2024     ", "03/05/2024     ", 1},
        {3, "        9      ", "       10      ", -1},
        {3, "      100      ", "     2     ", 1},     // whatever the padding
        {6, "       999.500", "      1000.000", -1},
        {6, "     -5000.000", "        -4.000", -1},
        {6, "      -0.500", "         0.000", -1},
        {6, "1.00000000e+15", "99999999999.999", 1}, // the scientific form too
        {6, "               ", "         0.000", -1}, // a blank cell comes first
        {2, "          2027", "          2100", -1},
        {6, "         7.500 *", "         7.500", 1}, // not a figure: after the figures
    };
    for (const Case& c : cases) {
        AmorTableItem a, b;
        std::strcpy(a.cells[c.column - 2], c.a);
        std::strcpy(b.cells[c.column - 2], c.b);
        const int forward = AmorTableItem::MyCompare(a, b, c.column);
        const int backward = AmorTableItem::MyCompare(b, a, c.column);
        EXPECT_EQ((forward > 0) - (forward < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ((backward > 0) - (backward < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(Rows, CompareFoldsAsciiCapitals) {
    AmorTableItem a, b;
    std::strcpy(a.cells[2], "Abc");
    std::strcpy(b.cells[2], "aBC");
    EXPECT_EQ(AmorTableItem::MyCompare(a, b, 4), 0);
    std::strcpy(b.cells[2], "abd");
    EXPECT_LT(AmorTableItem::MyCompare(a, b, 4), 0);
    EXPECT_GT(AmorTableItem::MyCompare(b, a, 4), 0);
}

} // namespace
