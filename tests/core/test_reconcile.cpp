// The reconcile: the policy that made a statement is found among every combination of the
// choices, a statement no policy makes gets its nearest miss, and bad statements their line.
#include "engine/Reconcile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace amortiva;
using Policy = RoundingPolicy;

namespace {

struct Solved {
    loan l;
    StructuredSchedule s;
};

Solved solved18k() {
    Solved r;
    r.l = loan(CDate(1, 15, 2024).JulianDay(), CDate(2, 15, 2024).JulianDay());
    r.l.setPV(18800, false);
    r.l.setNomAnRate(0.09, false);
    r.l.setYears(4, false);
    r.l.setSFlag(loan::kSolvePayment, true);
    r.s = amortize(r.l, PaymentPlan{}, RatePlan{});
    return r;
}

// Rows 1, 2, 13 and the last of the schedule `policy` makes.
std::vector<StatementRow> statementOf(const Solved& loan, const Policy& policy,
                                      std::vector<long> payments = {1, 2, 13, 48}) {
    const loanTable t = RoundingWalker(loan.l, loan.s, PaymentPlan{}).walk(policy);
    std::vector<StatementRow> rows;
    for (long p : payments) {
        const std::size_t k = std::size_t(p - 1);
        rows.push_back({p, 0, t.PaymentAmount[k], t.InterestPaid[k], t.PrincipalPaid[k],
                        t.PrincipalDue[k], 0});
    }
    return rows;
}

bool found(const ReconcileResult& r, const Policy& p) {
    return std::find(r.matches.begin(), r.matches.end(), p) != r.matches.end();
}

class ReconcileFinds : public ::testing::TestWithParam<Policy> {};

TEST_P(ReconcileFinds, ThePolicyThatMadeTheStatement) {
    const Solved loan = solved18k();
    const ReconcileResult r = reconcile(loan.l, loan.s, PaymentPlan{}, statementOf(loan, GetParam()));
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(found(r, GetParam()));
    EXPECT_LE(r.walks, kMaxReconcileWalks);
    // Every policy listed reproduces the rows too.
    for (const Policy& p : r.matches) {
        const auto again = reconcile(loan.l, loan.s, PaymentPlan{}, statementOf(loan, p));
        EXPECT_TRUE(found(again, p));
    }
}

Policy choices(void (*change)(Policy&)) {
    Policy p = presetPolicy(RoundingPreset::Statement);
    change(p);
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Policies, ReconcileFinds,
    ::testing::Values(presetPolicy(RoundingPreset::Statement),
                      presetPolicy(RoundingPreset::DailyActual),
                      presetPolicy(RoundingPreset::Daily365),
                      presetPolicy(RoundingPreset::UnitUp),
                      choices([](Policy& p) { p.last = Policy::Last::Level; }),
                      choices([](Policy& p) {
                          p.interest = Policy::Interest::Down;
                          p.accrual = Policy::Accrual::Daily;
                          p.basis = Policy::Basis::Days360;
                      })));

// A statement no policy makes: the nearest policy, and the row and column it misses most.
TEST(Reconcile, NearestMissNamesRowAndColumn) {
    const Solved loan = solved18k();
    std::vector<StatementRow> rows = statementOf(loan, presetPolicy(RoundingPreset::Statement));
    rows[2].interest += 0.03;
    rows[2].principal -= 0.03;
    const ReconcileResult r = reconcile(loan.l, loan.s, PaymentPlan{}, rows);
    EXPECT_TRUE(r.error.empty());
    EXPECT_TRUE(r.matches.empty());
    EXPECT_EQ(r.row, 2u);
    EXPECT_TRUE(r.column == StatementColumn::Interest || r.column == StatementColumn::Principal);
    // (The nearest policy may round that row's interest another way by a fraction of a cent.)
    EXPECT_NEAR(std::fabs(r.difference), 0.03, 0.005);
}

// Rows that are no row of the schedule, or of another loan.
TEST(Reconcile, RowsOfNoPaymentOrAnotherLoanAreNamed) {
    const Solved loan = solved18k();
    const Policy statement = presetPolicy(RoundingPreset::Statement);
    std::vector<StatementRow> outside = statementOf(loan, statement);
    outside[1].payment = 49;
    outside[1].line = 3;
    EXPECT_EQ(reconcile(loan.l, loan.s, PaymentPlan{}, outside).error,
              "Line 3: payment 49 is outside the schedule (payments 1 to 48).");
    std::vector<StatementRow> other = statementOf(loan, statement);
    other[0].amount = 500;
    EXPECT_EQ(reconcile(loan.l, loan.s, PaymentPlan{}, other).error,
              "Row 1: the payment 500.00 is not this loan's (467.84): the statement is of another "
              "loan.");
    std::vector<StatementRow> byDate = statementOf(loan, statement);
    byDate[1].payment = 0, byDate[1].date = CDate(3, 15, 2024).JulianDay();
    EXPECT_TRUE(found(reconcile(loan.l, loan.s, PaymentPlan{}, byDate), statement));
    byDate[1].date = CDate(3, 16, 2024).JulianDay();
    EXPECT_EQ(reconcile(loan.l, loan.s, PaymentPlan{}, byDate).error,
              "Row 2: the date falls on no payment of the schedule.");
}

struct ParseCase {
    const char* name;
    const char* text;
    const char* error; // "" when it reads
    std::size_t rows;
};

class StatementText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StatementText, ReadsOrNamesTheLine) {
    std::vector<StatementRow> rows;
    std::string error;
    const bool ok = parseStatement(GetParam().text, rows, error);
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(ok, *GetParam().error == 0);
    if (ok) {
        EXPECT_EQ(rows.size(), GetParam().rows);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statements, StatementText,
    ::testing::Values(
        ParseCase{"header_and_dates",
                  "Payment,Amount,Interest,Principal,Balance\n1,467.84,141.00,326.84,18473.16\n"
                  "03/15/2024,467.84,138.55,329.29,18143.87\r\n\n2024-04-15;467.84;136.08;331.76;"
                  "17812.11\n",
                  "", 3},
        ParseCase{"quoted_groups", "1,\"1,803.04\",\"1,650.00\",153.04,\"239,846.96\"\n2\t1\t1\t0\t1\n3,1,1,0,1\n", "", 3},
        ParseCase{"four_fields", "1,467.84,141.00,326.84,18473.16\n2,467.84,138.55,329.29\n",
                  "Line 2: a row is five figures (payment number or date, payment, interest, "
                  "principal, balance); this one has 4.",
                  0},
        ParseCase{"not_a_figure", "1,467.84,141.00,326.84,18473.16\n2,467.84,abc,329.29,1\n",
                  "Line 2: the interest 'abc' is not a figure.", 0},
        ParseCase{"bad_date", "x,1,1,1,1\n02/30/2024,1,1,1,1\n",
                  "Line 2: '02/30/2024' is neither a payment number nor a date (MM/DD/CCYY or "
                  "CCYY-MM-DD).",
                  0},
        ParseCase{"comma_as_point", "1,1,1,0,1\n2,\"1803,04\",1,0,1\n3,1,1,0,1\n",
                  "Line 2: the payment '1803,04' is not a figure.", 0},
        ParseCase{"bad_groups", "1,1,1,0,1\n2,\"18,03.04\",1,0,1\n3,1,1,0,1\n",
                  "Line 2: the payment '18,03.04' is not a figure.", 0},
        ParseCase{"too_few", "1,1,1,0,1\n2,1,1,0,1\n", "A statement is three to six rows; this one has 2.", 0},
        ParseCase{"too_many", "1,1,1,0,1\n2,1,1,0,1\n3,1,1,0,1\n4,1,1,0,1\n5,1,1,0,1\n6,1,1,0,1\n7,1,1,0,1\n",
                  "A statement is three to six rows; this one has 7.", 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
