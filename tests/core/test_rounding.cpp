// Rounding policies: the published statement figures, each choice on its own against rows
// worked by hand, the exact policy leaving the rows as they are, and solves on rounded rows.
#include "engine/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/TimeValue.h"

using namespace amortiva;
using Policy = RoundingPolicy;

namespace {

struct Terms {
    double pv = 0, ratePercent = 0;
    long payments = 0;
    CDate loanStart{1, 1, 2024};
    CDate paymentStart{2, 1, 2024};
    loan::kSolveType unknown = loan::kSolvePayment;
    double pmt = 0, fv = 0;
    int method = loan::kActuarial;
};

loan make(const Terms& t) {
    loan l(t.loanStart.JulianDay(), t.paymentStart.JulianDay(), 365, t.method);
    l.setPV(t.pv, false);
    l.setNomAnRate(t.ratePercent / 100, false);
    l.setYears(double(t.payments) / 12, false);
    l.setPerPayment(t.pmt, false);
    l.setFV(t.fv, false);
    l.setSFlag(t.unknown, true);
    return l;
}

struct Rounded {
    loan l;
    StructuredSchedule s;
    RoundingResidual residual;
};

Rounded rounded(const Terms& terms, const Policy& policy, const PaymentPlan& plan = {}) {
    Rounded r;
    r.l = make(terms);
    r.s = amortize(r.l, plan, RatePlan{});
    EXPECT_TRUE(roundSchedule(r.l, r.s, plan, policy, r.residual));
    return r;
}

Policy with(RoundingPreset preset, void (*change)(Policy&) = nullptr) {
    Policy p = presetPolicy(preset);
    if (change)
        change(p);
    return p;
}

const Terms k240k{240000, 8.25, 360};
const Terms k78k{78500, 9, 180, CDate(6, 1, 1995), CDate(7, 1, 1995)};
const Terms k18k{18800, 9, 48};

// One row of a schedule: payment number (1-based), payment, interest, principal, balance and
// the interest paid so far.
struct RowCase {
    const char* name;
    Terms terms;
    Policy policy;
    long payment;
    double amount, interest, principal, balance, interestSoFar;
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

class RoundedRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(RoundedRows, MatchToTheCent) {
    const RowCase& c = GetParam();
    const Rounded r = rounded(c.terms, c.policy);
    const loanTable& t = r.s.table;
    ASSERT_GE(long(t.count), c.payment);
    const std::size_t k = std::size_t(c.payment - 1);
    EXPECT_NEAR(t.PaymentAmount[k], c.amount, 1e-9);
    EXPECT_NEAR(t.InterestPaid[k], c.interest, 1e-9);
    EXPECT_NEAR(t.PrincipalPaid[k], c.principal, 1e-9);
    EXPECT_NEAR(t.PrincipalDue[k], c.balance, 1e-9);
    EXPECT_NEAR(t.CumInterestPaid[k], c.interestSoFar, 1e-8);
}

const Policy kStatement = presetPolicy(RoundingPreset::Statement);
Terms from(Terms t, CDate loanStart, CDate paymentStart) {
    t.loanStart = loanStart, t.paymentStart = paymentStart;
    return t;
}

// Hand-worked: 18,800 x 0.09 / 12 = 141.00; 18,473.16 x 0.0075 = 138.5487; 18,800 x 0.09 x 31
// / 365 = 143.7041; x 29 / 366 (February 2024) = 134.0656; x 29 / 365 = 134.4329; x 31 / 360
// = 145.70; 17 days of 2023 over 365 and 14 of 2024 over 366: 1,692 x 0.0848267 = 143.5268.
INSTANTIATE_TEST_SUITE_P(
    Rounding, RoundedRows,
    ::testing::Values(
        RowCase{"published_240k_first", k240k, kStatement, 1, 1803.04, 1650.00, 153.04, 239846.96,
                1650.00},
        RowCase{"published_78k_32nd", k78k, kStatement, 32, 796.20, 534.68, 261.52, 71028.75,
                18007.15},
        RowCase{"published_18k_first", k18k, kStatement, 1, 467.84, 141.00, 326.84, 18473.16,
                141.00},
        RowCase{"published_18k_second", k18k, kStatement, 2, 467.84, 138.55, 329.29, 18143.87,
                279.55},
        RowCase{"interest_down", k18k,
                with(RoundingPreset::Statement,
                     [](Policy& p) { p.interest = Policy::Interest::Down; }),
                2, 467.84, 138.54, 329.30, 18143.86, 279.54},
        RowCase{"interest_exact", k18k,
                with(RoundingPreset::Statement,
                     [](Policy& p) { p.interest = Policy::Interest::Exact; }),
                2, 467.84, 138.5487, 329.2913, 18143.8687, 279.5487},
        RowCase{"payment_up_unit", k18k,
                with(RoundingPreset::Statement,
                     [](Policy& p) { p.payment = Policy::Payment::Up, p.unit = 1; }),
                1, 468.00, 141.00, 327.00, 18473.00, 141.00},
        RowCase{"payment_down_unit", k18k,
                with(RoundingPreset::Statement,
                     [](Policy& p) { p.payment = Policy::Payment::Down, p.unit = 1; }),
                1, 467.00, 141.00, 326.00, 18474.00, 141.00},
        RowCase{"payment_down_cent", k18k,
                with(RoundingPreset::Statement,
                     [](Policy& p) { p.payment = Policy::Payment::Down; }),
                1, 467.83, 141.00, 326.83, 18473.17, 141.00},
        RowCase{"daily_365", from(k18k, CDate(1, 15, 2024), CDate(2, 15, 2024)),
                presetPolicy(RoundingPreset::Daily365), 1, 467.84, 143.70, 324.14, 18475.86,
                143.70},
        RowCase{"daily_actual_leap_february", from(k18k, CDate(2, 1, 2024), CDate(3, 1, 2024)),
                presetPolicy(RoundingPreset::DailyActual), 1, 467.84, 134.07, 333.77, 18466.23,
                134.07},
        RowCase{"daily_365_leap_february", from(k18k, CDate(2, 1, 2024), CDate(3, 1, 2024)),
                presetPolicy(RoundingPreset::Daily365), 1, 467.84, 134.43, 333.41, 18466.59,
                134.43},
        RowCase{"daily_actual_year_end", from(k18k, CDate(12, 15, 2023), CDate(1, 15, 2024)),
                presetPolicy(RoundingPreset::DailyActual), 1, 467.84, 143.53, 324.31, 18475.69,
                143.53},
        RowCase{"daily_360", from(k18k, CDate(1, 15, 2024), CDate(2, 15, 2024)),
                with(RoundingPreset::Daily365,
                     [](Policy& p) { p.basis = Policy::Basis::Days360; }),
                1, 467.84, 145.70, 322.14, 18477.86, 145.70}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rounding, PublishedTotalInterestAndExactDifference) {
    const Rounded r = rounded(k240k, kStatement);
    const loanTable& t = r.s.table;
    ASSERT_EQ(t.count, 360u);
    EXPECT_NEAR(t.CumInterestPaid[359], 409094.17, 1e-7);
    EXPECT_NEAR(r.l.PerPayment, 1803.04, 1e-12);
    // The last payment settles the balance, and the summary's residual says by how much.
    EXPECT_NEAR(t.PrincipalDue[359], 0, 1e-9);
    EXPECT_NEAR(r.residual.amount, t.PaymentAmount[359] - 1803.04, 1e-9);
    EXPECT_NEAR(t.CumPayment[359], 359 * 1803.04 + t.PaymentAmount[359], 1e-6);

    // The exact figures of the 78,500 loan differ from the statement's in the cents.
    loan l = make(k78k);
    const loanTable e = l.amortize();
    EXPECT_NEAR(e.CumInterestPaid[31], 18007.13, 0.005);
}

// Level: every payment as scheduled, what is left shown as the balance; adjust: the last
// payment takes it.
TEST(Rounding, LastPaymentLevelLeavesTheBalance) {
    const Rounded adjust = rounded(k18k, kStatement);
    const Rounded level =
        rounded(k18k, with(RoundingPreset::Statement,
                           [](Policy& p) { p.last = Policy::Last::Level; }));
    ASSERT_EQ(adjust.s.table.count, 48u);
    ASSERT_EQ(level.s.table.count, 48u);
    EXPECT_NEAR(level.s.table.PaymentAmount[47], 467.84, 1e-9);
    EXPECT_EQ(level.residual.kind, Policy::Last::Level);
    EXPECT_NEAR(level.residual.amount, level.s.table.PrincipalDue[47], 1e-12);
    EXPECT_NEAR(adjust.s.table.PaymentAmount[47], 467.84 + level.residual.amount, 1e-9);
    EXPECT_NEAR(adjust.residual.amount, level.residual.amount, 1e-9);
    EXPECT_NE(level.residual.amount, 0);
}

// A payment rounded up by more than the rows need pays the loan off early: the first payment
// that can settles it, and the schedule ends there.
TEST(Rounding, EarlierPaymentSettlesWhenRoundedUp) {
    const Rounded r = rounded({100, 0, 48}, presetPolicy(RoundingPreset::UnitUp));
    const loanTable& t = r.s.table;
    ASSERT_EQ(t.count, 34u);
    EXPECT_EQ(r.l.PerPayment, 3);
    EXPECT_NEAR(t.PaymentAmount[33], 1, 1e-12);
    EXPECT_NEAR(t.PrincipalDue[33], 0, 1e-12);
    EXPECT_NEAR(r.residual.amount, -2, 1e-12);
    EXPECT_EQ(r.l.TotalPayPeriods, 34);
    EXPECT_EQ(r.s.AnnualRate.size(), 34u);
    // The payments given entries stay; a term solved is the rows the rounded payments take.
    EXPECT_EQ(r.l.Years, 4);
    Terms term{100, 0, 0};
    term.unknown = loan::kSolveTerm;
    term.pmt = 2.1; // 48 exact payments
    const Rounded solved = rounded(term, presetPolicy(RoundingPreset::UnitUp));
    EXPECT_EQ(solved.s.table.count, 34u);
    EXPECT_EQ(solved.l.Years * 12, 34);
}

// Under "Exact" nothing is rewritten: the rows are the unrounded ones, bit for bit.
TEST(Rounding, ExactLeavesRowsBitForBit) {
    PaymentPlan io;
    io.series = PaymentPlan::Series::InterestOnly;
    io.numberOfPeriods = 12;
    for (const PaymentPlan& plan : {PaymentPlan{}, io}) {
        for (int method : {int(loan::kActuarial), int(loan::kUSRule)}) {
            Terms terms = k240k;
            terms.method = method;
            loan plain = make(terms);
            const StructuredSchedule before = amortize(plain, plan, RatePlan{});
            // The basis and the last payment change nothing while nothing is rounded.
            Policy exact;
            exact.basis = Policy::Basis::Days360;
            exact.last = Policy::Last::Level;
            const Rounded r = rounded(terms, exact, plan);
            ASSERT_EQ(r.s.table.count, before.table.count);
            for (std::uint32_t k = 0; k < before.table.count; ++k) {
                ASSERT_EQ(r.s.table.PaymentAmount[k], before.table.PaymentAmount[k]);
                ASSERT_EQ(r.s.table.InterestPaid[k], before.table.InterestPaid[k]);
                ASSERT_EQ(r.s.table.PrincipalDue[k], before.table.PrincipalDue[k]);
                ASSERT_EQ(r.s.table.CumInterestPaid[k], before.table.CumInterestPaid[k]);
            }
            EXPECT_EQ(r.l.PerPayment, plain.PerPayment);
            EXPECT_EQ(r.residual.amount, 0);
        }
    }
}

// Solved on the rounded rows: the rate found from the rounded payment gives that payment back,
// and its rounded rows end at the ending balance within half a cent where a rate does (for the
// 240,000 loan none comes nearer than 0.04: the balance moves in steps of a cent grown over 30
// years); the amount found from the payment is the amount to the cent.
TEST(Rounding, SolvesRoundTrip) {
    const std::pair<Terms, double> cases[] = {{k240k, 0.04}, {k18k, 0.005}, {k78k, 0.005}};
    for (const auto& [base, within] : cases) {
        const Rounded pay = rounded(base, kStatement);
        Terms rate = base;
        rate.unknown = loan::kSolveRate;
        rate.pmt = pay.l.PerPayment;
        const Rounded byRate = rounded(rate, kStatement);
        EXPECT_LE(std::fabs(byRate.residual.amount), within + 1e-9) << base.pv;
        Terms again = base;
        again.ratePercent = byRate.l.NomAnRate * 100;
        EXPECT_EQ(rounded(again, kStatement).l.PerPayment, pay.l.PerPayment) << base.pv;

        Terms amount = base;
        amount.unknown = loan::kSolvePV;
        amount.pmt = pay.l.PerPayment;
        const Rounded byAmount = rounded(amount, kStatement);
        EXPECT_NEAR(byAmount.l.PV, base.pv, 0.5) << base.pv;
        EXPECT_EQ(byAmount.l.PV, std::round(byAmount.l.PV * 100) / 100);

        Terms ending = base;
        ending.unknown = loan::kSolveFV;
        ending.pmt = pay.l.PerPayment;
        const Rounded byEnding = rounded(ending, kStatement);
        const loanTable& t = byEnding.s.table;
        EXPECT_EQ(byEnding.l.FV, t.PrincipalDue[t.count - 1]);
        EXPECT_NEAR(byEnding.l.FV, pay.residual.amount, 1e-6) << base.pv;
    }
}

// The presets, their names and their words.
TEST(Rounding, PresetsAreKnownByTheirChoices) {
    for (RoundingPreset p : kRoundingPresets) {
        RoundingPreset found;
        ASSERT_TRUE(presetOf(presetPolicy(p), found));
        EXPECT_EQ(found, p);
    }
    Policy custom = kStatement;
    custom.interest = Policy::Interest::Down;
    RoundingPreset found;
    EXPECT_FALSE(presetOf(custom, found));
    EXPECT_EQ(roundPayment(1803.0398, kStatement), 1803.04);
    EXPECT_EQ(roundInterest(1650.0000000001, with(RoundingPreset::Statement, [](Policy& p) {
                                p.interest = Policy::Interest::Up;
                            })),
              1650.00);
}

} // namespace
