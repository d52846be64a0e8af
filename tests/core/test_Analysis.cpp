// The Extra Payment and Refinancing models: their figures on known loans, the identities they keep
// and the entries they refuse.
#include "schedule/Analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AnalysisFixtures.h"
#include "PlanFixtures.h"
#include "calendar/CDate.h"

using namespace amortiva;

namespace {

using Model = AnalysisPlan::Model;
using Effect = AnalysisPlan::Effect;
using analysistest::extraPlan;
using analysistest::refinancePlan;

std::int32_t jd(int y, int m, int d) {
    return CDate(m, d, y).JulianDay();
}

// A monthly loan from 01/01/2024, first payment 02/01/2024, the payment as the unknown.
loan monthlyLoan(double pv, double ratePercent, long payments, int method = loan::kActuarial) {
    loan l(jd(2024, 1, 1), jd(2024, 2, 1), 365, method);
    l.setPV(pv, false);
    l.setNomAnRate(ratePercent / 100, false);
    l.setYears(double(payments) / 12, true);
    return l;
}

ScheduleInputs inputsOf(PaymentPlan payments = {}, RatePlan rates = {}) {
    return ScheduleInputs(jd(2024, 2, 1), 0, 0, payments, rates);
}

const AnalysisFigure& figureOf(const AnalysisResult& r, const std::string& json) {
    for (const AnalysisFigure& f : r.figures)
        if (f.json == json)
            return f;
    static const AnalysisFigure none;
    ADD_FAILURE() << "no figure " << json;
    return none;
}

double value(const AnalysisResult& r, const std::string& json) {
    return figureOf(r, json).value;
}

// The published extra-payment figures come from schedules whose payment is rounded to cents
// (1,803.04 for 1,803.0398...); the exact schedule here pays those fractions of a cent less each
// time, which moves its interest by some cents over the loan (18 for the 360 payments of
// 240,000), so each interest is compared within `cents` hundredths. keepInterest is NaN where no
// figure is published.
struct ExtraCase {
    double pv, ratePercent;
    long payments;
    double extra;
    double keepPayment, keepInterest;
    long newPayments;
    double newInterest;
    double cents;
};

class ExtraFigures : public testing::TestWithParam<ExtraCase> {};

TEST_P(ExtraFigures, MatchThePublishedSchedules) {
    const ExtraCase& c = GetParam();
    const AnalysisResult r =
        runAnalysis(monthlyLoan(c.pv, c.ratePercent, c.payments), inputsOf(), extraPlan(c.extra));
    ASSERT_TRUE(r.ok()) << r.message;
    const double tolerance = c.cents / 100;
    EXPECT_NEAR(r.keep.payment, c.keepPayment, 0.005);
    if (!std::isnan(c.keepInterest)) {
        EXPECT_NEAR(r.keep.totalInterest, c.keepInterest, tolerance);
    }
    EXPECT_EQ(r.keep.payments, c.payments);
    EXPECT_EQ(r.fresh.payments, c.newPayments);
    EXPECT_NEAR(r.fresh.totalInterest, c.newInterest, tolerance);
    EXPECT_NEAR(value(r, "interestSaved"), r.keep.totalInterest - r.fresh.totalInterest, 1e-6);
    EXPECT_EQ(value(r, "paymentsSaved"), double(c.payments - c.newPayments));
    EXPECT_EQ(value(r, "monthsSaved"), double(c.payments - c.newPayments));
    EXPECT_EQ(r.fresh.payment, r.keep.payment); // shorter term: the regular payment stays
    // Every payment but the last carries the extra; the last pays only what is owed.
    const std::size_t last = r.schedule.count - 1;
    for (std::size_t k = 0; k < last; ++k)
        ASSERT_NEAR(r.schedule.PaymentAmount[k], r.keep.payment + c.extra, 1e-9) << k;
    EXPECT_LE(r.schedule.PaymentAmount[last], r.keep.payment + c.extra);
    EXPECT_NEAR(r.schedule.PrincipalDue[last], 0, 1e-6);
    EXPECT_NEAR(value(r, "totalExtra"),
                r.fresh.totalPayments - double(r.fresh.payments - 1) * r.keep.payment -
                    std::min(r.keep.payment, r.schedule.PaymentAmount[last]),
                1e-6);
    CDate payoff(2, 1, 2024);
    payoff.AddTimePeriod(12, c.newPayments - 1);
    EXPECT_EQ(r.fresh.payoffDate, payoff.JulianDay());
    EXPECT_EQ(value(r, "payoffDate"), double(payoff.JulianDay()));
}

// The published figures: 240,000 at 8.25 % over 360 and 150,000 at 7.5 % over 180, each with 500
// extra on every payment.
const ExtraCase kPublishedExtras[] = {
    {240000, 8.25, 360, 500, 1803.04, 409094.17, 184, 183650.70, 25},
    {150000, 7.5, 180, 500, 1390.52, std::nan(""), 110, 57839.44, 25}};

INSTANTIATE_TEST_SUITE_P(Loans, ExtraFigures, testing::ValuesIn(kPublishedExtras));

// The published figures under "Statement (cents)": payments to the cent, each row's interest
// rounded to the cent, the last payment adjusted. Every figure exactly, to the cent.
ScheduleInputs statementInputs() {
    ScheduleInputs in = inputsOf();
    in.rounding = presetPolicy(RoundingPreset::Statement);
    return in;
}

// The same published figures, each exactly (`cents` plays no part).
class StatementExtra : public testing::TestWithParam<ExtraCase> {};

TEST_P(StatementExtra, MatchesThePublishedFiguresToTheCent) {
    const ExtraCase& c = GetParam();
    const AnalysisResult r = runAnalysis(monthlyLoan(c.pv, c.ratePercent, c.payments),
                                         statementInputs(), extraPlan(c.extra));
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.keep.payment, c.keepPayment);
    if (!std::isnan(c.keepInterest)) {
        EXPECT_EQ(cents(r.keep.totalInterest), c.keepInterest);
    }
    EXPECT_EQ(r.keep.payments, c.payments);
    EXPECT_EQ(r.fresh.payments, c.newPayments);
    EXPECT_EQ(cents(r.fresh.totalInterest), c.newInterest);
    // Every row is in cents: its interest, its payment and the balance it leaves.
    for (std::uint32_t k = 0; k < r.schedule.count; ++k) {
        ASSERT_EQ(r.schedule.AccruedInterest[k], cents(r.schedule.AccruedInterest[k])) << k;
        ASSERT_EQ(r.schedule.PaymentAmount[k], cents(r.schedule.PaymentAmount[k])) << k;
        ASSERT_EQ(r.schedule.PrincipalDue[k], cents(r.schedule.PrincipalDue[k])) << k;
    }
    // The rows after the first are the policy's: the balance at the periodic rate, to the cent.
    for (std::uint32_t k = 1; k < r.schedule.count; ++k)
        ASSERT_EQ(r.schedule.AccruedInterest[k],
                  cents(r.schedule.BegBalance[k] * c.ratePercent / 1200))
            << k;
    EXPECT_EQ(r.schedule.PrincipalDue[r.schedule.count - 1], 0);
}

INSTANTIATE_TEST_SUITE_P(Loans, StatementExtra, testing::ValuesIn(kPublishedExtras));

// A re-solved lower payment under "Statement (cents)" is itself in cents, and so is every row.
TEST(StatementExtra, ALowerPaymentIsRoundedToTheCent) {
    const AnalysisResult r =
        runAnalysis(monthlyLoan(240000, 8.25, 360), statementInputs(),
                    extraPlan(0, 1, 0, AnalysisPlan::Effect::LowerPayment, {{12, 20000}}));
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.fresh.payments, 360);
    EXPECT_LT(r.fresh.payment, r.keep.payment);
    EXPECT_EQ(r.fresh.payment, cents(r.fresh.payment));
    for (std::uint32_t k = 12; k + 1 < r.schedule.count; ++k)
        ASSERT_EQ(r.schedule.PaymentAmount[k], r.fresh.payment) << k;
    EXPECT_EQ(r.schedule.PrincipalDue[r.schedule.count - 1], 0);
}

TEST(StatementRefinancing, MatchesThePublishedFiguresToTheCent) {
    // 250,000 owed at 6.8 % over 300 payments, refinanced at 5.8 % over 300, 5,000 in cash.
    const AnalysisResult r = runAnalysis(monthlyLoan(250000, 6.8, 300), statementInputs(),
                                         refinancePlan(0, 0.058, 300, 5000));
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.keep.payment, 1735.18);
    EXPECT_EQ(r.fresh.payment, 1580.33);
    EXPECT_EQ(cents(value(r, "paymentSaving")), 154.85);
    EXPECT_EQ(value(r, "breakEvenSimple"), 33);
    // The published lifetime saving, 300 x 154.85 - 5,000 = 41,455.00, takes every payment of
    // both loans as the regular one: the last payment "level". Under "adjust" each loan's last
    // payment settles its balance, and the two adjustments add 1.17: the last payment kept is
    // 1,735.49 (0.31 more), the new loan's 1,579.47 (0.86 less).
    EXPECT_EQ(cents(value(r, "lifetimeSaving")), 41456.17);
    EXPECT_EQ(cents(r.keep.totalPayments - 299 * 1735.18), 1735.49);
    EXPECT_EQ(cents(r.schedule.PaymentAmount[299]), 1579.47);
    ScheduleInputs level = statementInputs();
    level.rounding.last = RoundingPolicy::Last::Level;
    const AnalysisResult l =
        runAnalysis(monthlyLoan(250000, 6.8, 300), level, refinancePlan(0, 0.058, 300, 5000));
    ASSERT_TRUE(l.ok()) << l.message;
    EXPECT_EQ(cents(value(l, "lifetimeSaving")), 41455.00);
}

// Loans whose schedules an extra of 0 must leave exactly as they are.
struct LoanCase {
    const char* name;
    loan l;
    ScheduleInputs in;
};

std::vector<LoanCase> loanCases() {
    PaymentPlan step;
    step.series = PaymentPlan::Series::AmountStep;
    step.startingAmount = 700;
    step.amountChange = 25;
    step.numberPerLevel = 12;
    step.numberOfPeriods = 60;
    return {{"plain", monthlyLoan(100000, 7.5, 360), inputsOf()},
            {"usRule", monthlyLoan(100000, 7.5, 360, loan::kUSRule), inputsOf()},
            {"interestOnly", monthlyLoan(200000, 6, 360), inputsOf(plantest::interestOnly(60))},
            {"amountStep", monthlyLoan(100000, 7.5, 360), inputsOf(step)},
            {"adjustable", monthlyLoan(300000, 5, 360), inputsOf({}, plantest::fiveOneArm())}};
}

class ExtraOfZero : public testing::TestWithParam<std::tuple<LoanCase, Effect>> {};

TEST_P(ExtraOfZero, ChangesNothing) {
    const auto& [c, effect] = GetParam();
    AnalysisPlan p = extraPlan(0, 1, 0, effect);
    p.lumps = {{12, 0}};
    const AnalysisResult r = runAnalysis(c.l, c.in, p);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.fresh.payments, r.keep.payments);
    EXPECT_EQ(r.fresh.totalInterest, r.keep.totalInterest);
    EXPECT_EQ(r.fresh.payment, r.keep.payment);
    EXPECT_EQ(r.fresh.balances, r.keep.balances);
    for (const char* json : {"interestSaved", "paymentsSaved", "monthsSaved", "totalExtra"})
        EXPECT_EQ(value(r, json), 0) << json;
}

INSTANTIATE_TEST_SUITE_P(Loans, ExtraOfZero,
                         testing::Combine(testing::ValuesIn(loanCases()),
                                          testing::Values(Effect::ShorterTerm,
                                                          Effect::LowerPayment)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Effect::ShorterTerm ? "Term"
                                                                                    : "Payment");
                         });

// "Shorter term" with a recurring extra X from payment S is the Amount Step series of P + X
// from S, row by row, up to the payment that settles the loan.
struct StepCase {
    double pv, ratePercent;
    long payments;
    int method;
    double extra;
    long start;
};

class ExtraAsAmountStep : public testing::TestWithParam<StepCase> {};

TEST_P(ExtraAsAmountStep, FollowsTheSeriesUpToThePayoff) {
    const StepCase& c = GetParam();
    const loan l = monthlyLoan(c.pv, c.ratePercent, c.payments, c.method);
    const AnalysisResult r = runAnalysis(l, inputsOf(), extraPlan(c.extra, c.start));
    ASSERT_TRUE(r.ok()) << r.message;

    // The series over the payments before the payoff, its ending balance the unknown.
    const std::uint32_t payoff = r.schedule.count - 1;
    loan stepped = l;
    stepped.setPerPayment(r.keep.payment, false);
    stepped.setYears(double(payoff) / 12, false);
    stepped.setSFlag(loan::kSolveType(loan::kSolveFV | (l.SFlag & loan::kAdvance)), true);
    PaymentPlan step;
    step.series = PaymentPlan::Series::AmountStep;
    step.startingPeriod = c.start;
    step.startingAmount = r.keep.payment + c.extra;
    MemoryLatch latch;
    const AmortizeResult s = amortizeLoan(stepped, inputsOf(step), false, latch);
    ASSERT_EQ(s.status, SolveStatus::Solved) << s.message;
    ASSERT_EQ(s.table.count, payoff);
    for (std::uint32_t k = 0; k < payoff; ++k) {
        ASSERT_NEAR(r.schedule.PrincipalDue[k], s.table.PrincipalDue[k], 1e-6) << k;
        ASSERT_NEAR(r.schedule.InterestPaid[k], s.table.InterestPaid[k], 1e-6) << k;
    }
    // What the series leaves owing is less than one more payment of it: the next one settles.
    EXPECT_GT(s.loan.FV, 0);
    EXPECT_LT(r.schedule.PaymentAmount[payoff], step.startingAmount);
}

INSTANTIATE_TEST_SUITE_P(Loans, ExtraAsAmountStep,
                         testing::Values(StepCase{240000, 8.25, 360, loan::kActuarial, 500, 1},
                                         StepCase{150000, 7.5, 180, loan::kActuarial, 500, 13},
                                         StepCase{100000, 9, 360, loan::kUSRule, 150, 60}));

// "Lower payment": after each extra, the regular payment is the one that repays what is left
// over the payments left, so the loan keeps its term and ends at 0.
struct LowerCase {
    double pv, ratePercent;
    long payments;
    AnalysisPlan plan;
};

class LowerPayment : public testing::TestWithParam<LowerCase> {};

TEST_P(LowerPayment, ReSolvesThePaymentOverThePaymentsLeft) {
    const LowerCase& c = GetParam();
    const AnalysisResult r =
        runAnalysis(monthlyLoan(c.pv, c.ratePercent, c.payments), inputsOf(), c.plan);
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.fresh.payments, r.keep.payments);
    EXPECT_NEAR(r.fresh.balances.back(), 0, 1e-6);
    EXPECT_LT(r.fresh.payment, r.keep.payment);
    EXPECT_GT(value(r, "interestSaved"), 0);
    EXPECT_EQ(value(r, "paymentsSaved"), 0);
    // Each payment carrying no extra is the annuity of the balance before it over the payments
    // left, at the loan's periodic rate.
    const double i = c.ratePercent / 1200;
    const loanTable& t = r.schedule;
    for (std::uint32_t k = 1; k + 1 < t.count; ++k) {
        const double left = double(t.count - k);
        const double annuity = t.BegBalance[k] * i / (1 - std::pow(1 + i, -left));
        if (t.PaymentAmount[k - 1] != t.PaymentAmount[k] || k == 1)
            continue;
        ASSERT_NEAR(t.PaymentAmount[k], annuity, 1e-6) << k;
    }
    EXPECT_NEAR(value(r, "newPayment"), t.PaymentAmount[t.count - 2], 1e-6);
}

AnalysisPlan lumpPlan(std::vector<LumpSum> lumps) {
    AnalysisPlan p = extraPlan(0, 1, 0, Effect::LowerPayment);
    p.lumps = std::move(lumps);
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Plans, LowerPayment,
    testing::Values(LowerCase{100000, 7.5, 360, lumpPlan({{12, 10000}})},
                    LowerCase{100000, 7.5, 360, lumpPlan({{12, 10000}, {120, 5000}})},
                    LowerCase{240000, 8.25, 360, extraPlan(500, 1, 24, Effect::LowerPayment)}));

TEST(LowerPayment, AfterOneLumpSumIsTheAnnuityOfWhatIsLeft) {
    const AnalysisResult r =
        runAnalysis(monthlyLoan(100000, 6, 120), inputsOf(), lumpPlan({{12, 20000}}));
    ASSERT_TRUE(r.ok()) << r.message;
    const double i = 0.005;
    const double left = r.schedule.PrincipalDue[11];
    const double annuity = left * i / (1 - std::pow(1 + i, -108.0));
    EXPECT_NEAR(r.schedule.PaymentAmount[12], annuity, 1e-6);
    EXPECT_NEAR(r.schedule.PaymentAmount[11], r.keep.payment + 20000, 1e-9);
    EXPECT_NEAR(value(r, "newPayment"), annuity, 1e-6);
    EXPECT_NEAR(value(r, "totalExtra"), 20000, 1e-9);
}

TEST(Refinancing, MatchesThePublishedFigures) {
    // 250,000 owed at 6.8 % over 300 payments, refinanced at 5.8 % over 300, 5,000 in cash.
    const AnalysisResult r =
        runAnalysis(monthlyLoan(250000, 6.8, 300), inputsOf(), refinancePlan(0, 0.058, 300, 5000));
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_NEAR(r.keep.payment, 1735.18, 0.005);
    EXPECT_NEAR(r.fresh.payment, 1580.33, 0.005);
    EXPECT_NEAR(value(r, "paymentSaving"), 154.85, 0.01);
    EXPECT_EQ(value(r, "breakEvenSimple"), 33);
    EXPECT_EQ(value(r, "breakEvenCumulative"), 33);
    EXPECT_EQ(value(r, "cashPaid"), 5000);
    // 300 x 154.85 - 5,000 with the payments in cents; the exact saving of each payment differs
    // from 154.85 by less than a cent (154.8517...), so over 300 of them by less than 3.00.
    EXPECT_NEAR(value(r, "lifetimeSaving"), 41455.00, 3.00);
    EXPECT_NEAR(value(r, "lifetimeSaving"), r.keep.totalPayments - r.fresh.totalPayments - 5000,
                1e-6);
    EXPECT_EQ(r.keep.payments, 300);
    EXPECT_EQ(r.fresh.payments, 300);
}

TEST(Refinancing, AtTheSameTermsSavesNothingAndNeverBreaksEven) {
    const AnalysisResult r =
        runAnalysis(monthlyLoan(100000, 7.5, 360), inputsOf(), refinancePlan(60, 0.075, 300, 0));
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.keep.payments, 300);
    EXPECT_NEAR(value(r, "paymentSaving"), 0, 1e-9);
    EXPECT_NEAR(value(r, "lifetimeSaving"), 0, 1e-6);
    for (const char* json :
         {"breakEvenSimple", "breakEvenCumulative", "breakEvenPresentValue", "breakEvenNet"}) {
        EXPECT_FALSE(figureOf(r, json).known()) << json;
        EXPECT_EQ(analysisFigureText(figureOf(r, json)), "None: the payment does not fall");
    }
    // The new loan starts where payment 60 left the old one, one period on.
    EXPECT_NEAR(r.fresh.balances.front(), r.keep.balances.front(), 1e-6);
    EXPECT_EQ(r.fresh.firstPaymentDate, r.keep.firstPaymentDate);
}

struct CostCase {
    bool financed;
    double points, closing, cashOut;
};

class RefinancingCosts : public testing::TestWithParam<CostCase> {};

TEST_P(RefinancingCosts, AreFinancedOrPaidInCash) {
    const CostCase& c = GetParam();
    // Over the payments left, so that each month saves the same.
    AnalysisPlan p = refinancePlan(24, 0.05, 336, c.closing);
    p.newPoints = c.points;
    p.cashOut = c.cashOut;
    p.financeCosts = c.financed;
    p.discountRate = 0.04;
    const AnalysisResult r = runAnalysis(monthlyLoan(200000, 7, 360), inputsOf(), p);
    ASSERT_TRUE(r.ok()) << r.message;
    MemoryLatch latch;
    const AmortizeResult keep = amortizeLoan(monthlyLoan(200000, 7, 360), inputsOf(), false, latch);
    const double balance = keep.table.PrincipalDue[23];
    const double amount =
        c.financed ? (balance + c.cashOut + c.closing) / (1 - c.points / 100) : balance + c.cashOut;
    const double costs = c.closing + c.points / 100 * amount;
    EXPECT_NEAR(value(r, "newAmount"), amount, 1e-6);
    EXPECT_NEAR(value(r, "costs"), costs, 1e-6);
    EXPECT_NEAR(value(r, "cashPaid"), c.financed ? 0 : costs, 1e-6);
    EXPECT_NEAR(value(r, "lifetimeSaving"),
                r.keep.totalPayments - r.fresh.totalPayments - value(r, "cashPaid") + c.cashOut,
                1e-6);
    const double saving = value(r, "paymentSaving");
    ASSERT_GT(saving, 0);
    EXPECT_EQ(value(r, "breakEvenSimple"), std::ceil(costs / saving));
    // Level savings sum to the costs in the simple break-even month; discounting only delays it.
    EXPECT_EQ(value(r, "breakEvenCumulative"), value(r, "breakEvenSimple"));
    EXPECT_GE(value(r, "breakEvenPresentValue"), value(r, "breakEvenCumulative"));
}

INSTANTIATE_TEST_SUITE_P(Costs, RefinancingCosts,
                         testing::Values(CostCase{false, 0, 4000, 0}, CostCase{true, 0, 4000, 0},
                                         CostCase{false, 1.5, 3000, 10000},
                                         CostCase{true, 1.5, 3000, 10000}));

struct RefusalCase {
    const char* name;
    AnalysisPlan plan;
    int method;
    const char* message;
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, SayWhy) {
    const RefusalCase& c = GetParam();
    const AnalysisResult r =
        runAnalysis(monthlyLoan(100000, 7.5, 360, c.method), inputsOf(), c.plan);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message, c.message);
    EXPECT_TRUE(r.figures.empty());
}

AnalysisPlan withModel(Model m) {
    AnalysisPlan p;
    p.model = m;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Refusals,
    testing::Values(
        RefusalCase{"extraPastTheEnd", extraPlan(100, 361), loan::kActuarial,
                    "The extra payments start at payment 361, past the last payment, payment "
                    "360."},
        RefusalCase{"lumpPastTheEnd", lumpPlan({{12, 100}, {400, 100}}), loan::kActuarial,
                    "The lump sum on payment 400 falls past the last payment, payment 360."},
        RefusalCase{"ruleOf78", extraPlan(100), loan::kRuleOf78,
                    "Extra payments need the Actuarial or the U.S. Rule method: the Rule of 78 "
                    "fixes each payment's interest in advance."},
        RefusalCase{"refinanceAtTheEnd", refinancePlan(360, 0.05, 120, 0), loan::kActuarial,
                    "Refinance After Payment must be a payment of the schedule: a whole number "
                    "from 0 to 359."},
        RefusalCase{"noNewTerm", refinancePlan(12, 0.05, 0, 0), loan::kActuarial,
                    "The new loan's number of payments must be a whole number from 1 to 100000."},
        RefusalCase{"newLoanPastTheLastDate", refinancePlan(12, 0.05, 100000, 0), loan::kActuarial,
                    "No payment solves the new loan: The schedule would run past 12/31/9999."},
        RefusalCase{"allPointsFinanced",
                    [] {
                        AnalysisPlan p = refinancePlan(12, 0.05, 120, 1000);
                        p.newPoints = 100;
                        p.financeCosts = true;
                        return p;
                    }(),
                    loan::kActuarial,
                    "Points of 100 or more leave nothing of a loan that finances them."},
        RefusalCase{"noModel", withModel(Model::None), loan::kActuarial,
                    "No analysis model is chosen."}),
    [](const auto& info) { return std::string(info.param.name); });

struct LumpText {
    const char* text;
    bool ok;
    std::vector<LumpSum> lumps;
};

class LumpSums : public testing::TestWithParam<LumpText> {};

TEST_P(LumpSums, ReadAsTheyAreWritten) {
    const LumpText& c = GetParam();
    std::vector<LumpSum> lumps{{99, 1}};
    EXPECT_EQ(parseLumpSums(c.text, lumps), c.ok);
    if (c.ok) {
        EXPECT_EQ(lumps, c.lumps);
        std::vector<LumpSum> again;
        ASSERT_TRUE(parseLumpSums(lumpSumsText(lumps), again));
        EXPECT_EQ(again, lumps);
    } else {
        EXPECT_EQ(lumps, (std::vector<LumpSum>{{99, 1}}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LumpSums,
    testing::Values(LumpText{"", true, {}}, LumpText{"12:5000", true, {{12, 5000}}},
                    LumpText{"12:5000, 24:2500.5", true, {{12, 5000}, {24, 2500.5}}},
                    LumpText{"1:0.125 2:3", true, {{1, 0.125}, {2, 3}}},
                    LumpText{"0:100", false, {}}, LumpText{"12:-5", false, {}},
                    LumpText{"12", false, {}}, LumpText{"12:5,000", false, {}},
                    LumpText{"1.5:100", false, {}}, LumpText{"12:nan", false, {}}));

} // namespace
