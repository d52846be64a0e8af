// amortiva-cli with a payment series or an adjustable rate: the options reach the plans, the
// json rows carry the engine's figures and rates, every schedule keeps its identities, and bad
// plan options are refused with their reason.
#include "cli/CliApp.h"
#include "tests/core/CliRun.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "codes/CommandCodes.h"
#include "document/DocumentState.h"
#include "document/LoanDocumentFile.h"
#include "document/LoanFields.h"
#include "engine/StructuredSchedule.h"

using namespace amortiva;

namespace {

using clitest::CliRun;
using clitest::kToday;
using clitest::run;

QJsonObject parse(const std::string& text) {
    QJsonParseError error{};
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.substr(0, 200);
    return d.object();
}

// The payment rows' values (14 numbers each) and the rows' annual rates and marks.
struct Rows {
    std::vector<std::vector<double>> values;
    std::vector<double> rates;
    std::vector<QStringList> marks;
    std::vector<double> capitalized; // "interestCapitalized"
};

Rows paymentRows(const QJsonObject& j) {
    Rows rows;
    for (const QJsonValue& row : j["rows"].toArray()) {
        const QJsonObject o = row.toObject();
        if (o["level"].toInt() != 1)
            continue;
        std::vector<double> v;
        for (const QJsonValue& x : o["values"].toArray())
            v.push_back(x.toDouble());
        rows.values.push_back(v);
        rows.capitalized.push_back(o["interestCapitalized"].toDouble(-1));
        rows.rates.push_back(o["annualRate"].toDouble(-1));
        QStringList marks;
        for (const QJsonValue& m : o["marks"].toArray())
            marks << m.toString();
        rows.marks.push_back(marks);
    }
    return rows;
}

enum Col {
    kNumber = 1,
    kBegin = 3,
    kPayment,
    kCumPayment,
    kAccrued,
    kInterest,
    kCumInterest,
    kPrincipal,
    kCumPrincipal,
    kInterestDue,
    kPrincipalDue,
    kEnding
};

struct PlanCase {
    const char* name;
    std::vector<std::string> args; // the loan and its plans
    const char* method;
    const char* solve;
    // What the case checks beyond the identities, on the payment rows.
    void (*check)(const Rows& rows, const QJsonObject& json);
};

void seasonal(const Rows& rows, const QJsonObject& j) {
    // Nine payments of the regular payment, then three skipped, each year.
    const double p = j["loan"].toObject()["PerPayment"].toDouble();
    for (std::size_t r = 0; r + 1 < rows.values.size(); ++r)
        EXPECT_EQ(rows.values[r][kPayment], r % 12 < 9 ? p : 0) << r;
    EXPECT_TRUE(rows.marks[9].contains("paymentChange"));
    EXPECT_TRUE(rows.marks[9].contains("negativeAmortization"));
    // A skipped payment pays no interest: the Actuarial method adds the interest to the
    // balance, the U.S. Rule carries it unpaid.
    const bool usRule = j["loan"].toObject()["ComputeMethod"].toInt() == loan::kUSRule;
    for (std::size_t r = 9; r < 12; ++r) {
        EXPECT_EQ(rows.values[r][kInterest], 0) << r;
        EXPECT_EQ(rows.values[r][kPrincipal], 0) << r;
        EXPECT_NEAR(rows.capitalized[r], usRule ? 0 : rows.values[r][kAccrued], 1e-9) << r;
        EXPECT_EQ(rows.values[r][kInterestDue] > 0, usRule) << r;
    }
}

void interestOnly(const Rows& rows, const QJsonObject&) {
    // Five years of interest alone: the principal stays at the loan amount.
    for (std::size_t r = 0; r < 60; ++r) {
        EXPECT_EQ(rows.values[r][kPrincipal], 0) << r;
        EXPECT_EQ(rows.values[r][kEnding], 200000) << r;
    }
    EXPECT_GT(rows.values[60][kPrincipal], 0);
    EXPECT_TRUE(rows.marks[60].contains("paymentChange"));
}

void arm(const Rows& rows, const QJsonObject& j) {
    // 5/1 with 2/2/5 caps and no index: the worst case, 6, 8, 10, then 11 % to the end.
    for (std::size_t r = 0; r < rows.rates.size(); ++r) {
        const double expected = r < 60 ? 0.06 : r < 72 ? 0.08 : r < 84 ? 0.10 : 0.11;
        EXPECT_NEAR(rows.rates[r], expected, 1e-15) << r;
        EXPECT_EQ(rows.marks[r].contains("rateChange"), r == 60 || r == 72 || r == 84) << r;
    }
    EXPECT_EQ(j["ratePlan"].toObject()["maxInitialChange"].toDouble(), 0.02);
    EXPECT_EQ(j["ratePlan"].toObject()["rateCapFloor"].toDouble(), 0.05);
    // Recast at each change: the payment rises with the rate.
    EXPECT_LT(rows.values[59][kPayment], rows.values[60][kPayment]);
    EXPECT_LT(rows.values[83][kPayment], rows.values[84][kPayment]);
}

void graduated(const Rows& rows, const QJsonObject& j) {
    // 900, rising 7.5 % a year for five years, then the regular payment.
    for (std::size_t r = 0; r < 60; ++r)
        EXPECT_DOUBLE_EQ(rows.values[r][kPayment], 900 * std::pow(1.075, double(r / 12))) << r;
    const double p = j["loan"].toObject()["PerPayment"].toDouble();
    for (std::size_t r = 60; r + 1 < rows.values.size(); ++r)
        EXPECT_EQ(rows.values[r][kPayment], p) << r;
    EXPECT_EQ(j["paymentPlan"].toObject()["series"].toString(), "percent-step");
    EXPECT_EQ(j["paymentPlan"].toObject()["percentChange"].toDouble(), 0.075);
}

void indexed(const Rows& rows, const QJsonObject&) {
    // Index 3 + margin 2.75 = 5.75 %, then the index falls 0.5 a year, no limits: 5.25, ...
    EXPECT_NEAR(rows.rates[0], 0.07, 1e-15);
    EXPECT_NEAR(rows.rates[36], 0.0575, 1e-15);
    EXPECT_NEAR(rows.rates[48], 0.0525, 1e-15);
}

void nothing(const Rows&, const QJsonObject&) {}

void PrintTo(const PlanCase& c, std::ostream* os) {
    *os << c.name;
}

class CliPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(CliPlanTest, RowsAreTheEnginesAndKeepTheirIdentities) {
    const PlanCase& c = GetParam();
    std::vector<std::string> args = {"--loan-start", "01/01/2024", "--method", c.method,
                                     "--solve",      c.solve,      "--format", "json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun r = run(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const QJsonObject j = parse(r.out);
    const Rows rows = paymentRows(j);
    ASSERT_FALSE(rows.values.empty());

    // The identities, row by row.
    const QJsonObject l = j["loan"].toObject();
    double payments = 0, interest = 0, principal = 0, capitalizedTotal = 0;
    for (std::size_t k = 0; k < rows.values.size(); ++k) {
        const std::vector<double>& v = rows.values[k];
        const double scale = 1e-9 * std::max(1.0, std::fabs(v[kBegin]));
        EXPECT_EQ(v[kNumber], double(k + 1));
        EXPECT_NEAR(v[kPayment], v[kInterest] + v[kPrincipal], scale) << k;
        payments += v[kPayment];
        interest += v[kInterest];
        principal += v[kPrincipal];
        EXPECT_NEAR(v[kCumPayment], payments, 1e-6) << k;
        EXPECT_NEAR(v[kCumInterest], interest, 1e-6) << k;
        EXPECT_NEAR(v[kCumPrincipal], principal, 1e-6) << k;
        // Interest paid is at most the payment; what it leaves is capitalized (Actuarial) or
        // carried (U.S. Rule).
        const double capitalized = rows.capitalized[k];
        EXPECT_GE(capitalized, 0) << k;
        if (v[kPayment] >= 0) {
            EXPECT_LE(v[kInterest], v[kPayment] + scale) << k;
            EXPECT_GE(v[kPrincipal], 0) << k;
        }
        const bool usRule = std::string(c.method) == "us-rule";
        if (usRule) {
            EXPECT_LT(capitalized, 1e-9) << k;
        } else {
            EXPECT_NEAR(v[kPrincipalDue], v[kBegin] - v[kPrincipal] + capitalized, scale) << k;
        }
        // A row's balance, carried interest included, grows by what accrued and falls by the
        // payment.
        EXPECT_NEAR(v[kEnding], v[kBegin] + v[kAccrued] - v[kPayment], scale) << k;
        EXPECT_NEAR(v[kEnding], v[kPrincipalDue] + v[kInterestDue], scale) << k;
        capitalizedTotal += capitalized;
        // Each row begins with all the row before left owing, carried interest included.
        if (k + 1 < rows.values.size()) {
            EXPECT_EQ(rows.values[k + 1][kBegin], v[kEnding]) << k;
        }
        EXPECT_TRUE(rows.rates[k] >= 0) << k;
    }
    EXPECT_NEAR(rows.values.back()[kEnding], l["FV"].toDouble(), 0.0005);
    const QJsonObject s = j["summary"].toObject();
    EXPECT_NEAR(s["totalPayments"].toDouble(), payments, 1e-6);
    EXPECT_NEAR(s["totalInterest"].toDouble(), interest, 1e-6);
    EXPECT_NEAR(s["interestCapitalized"].toDouble(), capitalizedTotal, 1e-6);
    c.check(rows, j);

    // The same loan through the engine, from the plans the json shows: every figure and rate.
    DocumentState doc(kToday);
    doc.applyChoice(std::string(c.method) == "us-rule" ? code::SMsi : code::SMac);
    doc.applyUnknown(findUnknownByName(c.solve)->code);
    doc.enterDate(code::LSen, CDate(1, 1, 2024).JulianDay(), true);
    doc.enterDate(code::PSen, CDate(2, 1, 2024).JulianDay(), true);
    std::vector<std::string> plain;
    for (std::size_t k = 0; k + 1 < c.args.size(); k += 2) {
        const std::string& name = c.args[k];
        const double v = std::strtod(c.args[k + 1].c_str(), nullptr);
        if (name == "--amount")
            doc.enterNumber(code::LBen, v);
        else if (name == "--rate")
            doc.enterNumber(code::ARen, v);
        else if (name == "--payment")
            doc.enterNumber(code::PPen, v);
        else if (name == "--payments")
            doc.enterNumber(code::NPen, v);
        else if (name == "--ending-balance")
            doc.enterNumber(code::EBen, v);
    }
    const QJsonObject pp = j["paymentPlan"].toObject(), rp = j["ratePlan"].toObject();
    PaymentPlan plan;
    const std::string series = pp["series"].toString().toStdString();
    plan.series = series == "amount-step"       ? PaymentPlan::Series::AmountStep
                  : series == "percent-step"    ? PaymentPlan::Series::PercentStep
                  : series == "skip"            ? PaymentPlan::Series::SkipPayment
                  : series == "interest-only"   ? PaymentPlan::Series::InterestOnly
                  : series == "fixed-principal" ? PaymentPlan::Series::FixedPrincipal
                  : series == "existing-fixed"  ? PaymentPlan::Series::ExistingFixed
                                                : PaymentPlan::Series::Regular;
    plan.startingPeriod = pp["startingPeriod"].toInt();
    plan.numberOfPeriods = pp["numberOfPeriods"].toInt();
    plan.startingAmount = pp["startingAmount"].toDouble();
    plan.amountChange = pp["amountChange"].toDouble();
    plan.percentChange = pp["percentChange"].toDouble();
    plan.numberPerLevel = pp["numberPerLevel"].toDouble();
    plan.makeAmount = pp["makeAmount"].toDouble();
    plan.skipAmount = pp["skipAmount"].toDouble();
    plan.makeCount = pp["makeCount"].toInt();
    plan.skipCount = pp["skipCount"].toInt();
    plan.principalAmount = pp["principalAmount"].toDouble();
    plan.noteBalance = pp["noteBalance"].toDouble();
    plan.notePrincipal = pp["notePrincipal"].toDouble();
    plan.noteRate = pp["noteRate"].toDouble();
    RatePlan rates;
    rates.adjustable = rp["adjustable"].toBool();
    rates.initialChangePeriod = rp["initialChangePeriod"].toInt();
    rates.changeInterval = rp["changeInterval"].toInt();
    rates.maxInitialChange = rp["maxInitialChange"].toDouble();
    rates.maxSubsequentChange = rp["maxSubsequentChange"].toDouble();
    rates.rateCapFloor = rp["rateCapFloor"].toDouble();
    rates.initialRateIndex = rp["initialRateIndex"].toDouble();
    rates.rateMargin = rp["rateMargin"].toDouble();
    rates.indexChange = rp["indexChange"].toDouble();
    ASSERT_TRUE(isStructured(plan, rates));
    ::loan engineLoan = doc.loan;
    const StructuredSchedule e = amortiva::amortize(engineLoan, plan, rates);
    ASSERT_TRUE(engineLoan.Solved) << e.message;
    ASSERT_EQ(e.table.count, rows.values.size());
    EXPECT_EQ(l["PerPayment"].toDouble(), engineLoan.PerPayment);
    EXPECT_EQ(l["PV"].toDouble(), engineLoan.PV);
    EXPECT_EQ(l["FV"].toDouble(), engineLoan.FV);
    for (std::size_t k = 0; k < rows.values.size(); ++k) {
        const std::vector<double>& v = rows.values[k];
        EXPECT_EQ(v[kBegin], e.table.BegBalance[k] + (k > 0 ? e.table.InterestDue[k - 1] : 0)) << k;
        EXPECT_EQ(v[kPayment], e.table.PaymentAmount[k]) << k;
        EXPECT_EQ(v[kInterest], e.table.InterestPaid[k]) << k;
        EXPECT_EQ(v[kPrincipal], e.table.PrincipalPaid[k]) << k;
        EXPECT_EQ(v[kInterestDue], e.table.InterestDue[k]) << k;
        EXPECT_EQ(rows.rates[k], e.AnnualRate[k]) << k;
        QStringList marks;
        if (e.Marks[k] & kPaymentChange)
            marks << "paymentChange";
        if (e.Marks[k] & kRateChange)
            marks << "rateChange";
        if (e.Marks[k] & kNegativeAmortization)
            marks << "negativeAmortization";
        EXPECT_EQ(rows.marks[k], marks) << k;
    }
}

TEST_P(CliPlanTest, SavedDocumentReopensToTheSameJson) {
    const PlanCase& c = GetParam();
    char dir[] = "/tmp/amortiva-plans-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string doc = std::string(dir) + "/plan.amortiva";
    std::vector<std::string> args = {"--loan-start", "01/01/2024", "--method", c.method, "--solve",
                                     c.solve,        "--format",   "json",     "--save", doc};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun saved = run(args);
    ASSERT_EQ(saved.status, kExitOk) << saved.err;
    CliRun reopened = run({doc, "--format", "json"});
    ASSERT_EQ(reopened.status, kExitOk) << reopened.err;
    if (std::string(c.solve) == "amount") {
        // The stored amount is the solver's starting point; the solved amount is "solved".
        for (std::string* json : {&saved.out, &reopened.out})
            if (const auto at = json->find("\"PV\":"); at != std::string::npos)
                json->erase(at, json->find(',', at) + 1 - at);
    }
    EXPECT_EQ(reopened.out, saved.out);
    EXPECT_NE(saved.out.find("\"marks\":[\""), std::string::npos);
    std::remove(doc.c_str());
    rmdir(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, CliPlanTest,
    ::testing::Values(
        PlanCase{"Seasonal",
                 {"--amount", "50000", "--rate", "9", "--payments", "120", "--series", "skip",
                  "--make-count", "9", "--skip-count", "3"},
                 "actuarial",
                 "payment",
                 seasonal},
        PlanCase{"SeasonalUSRule",
                 {"--amount", "50000", "--rate", "9", "--payments", "120", "--series", "skip",
                  "--make-count", "9", "--skip-count", "3"},
                 "us-rule",
                 "payment",
                 seasonal},
        PlanCase{"InterestOnlyYears",
                 {"--amount", "200000", "--rate", "6.5", "--payments", "360", "--series",
                  "interest-only", "--series-periods", "60"},
                 "actuarial",
                 "payment",
                 interestOnly},
        PlanCase{"Arm51",
                 {"--amount", "300000", "--rate", "6", "--payments", "360", "--adjustable",
                  "--initial-change-period", "60", "--change-interval", "12",
                  "--max-initial-change", "2", "--max-change", "2", "--rate-cap", "5"},
                 "actuarial",
                 "payment",
                 arm},
        PlanCase{"Graduated",
                 {"--amount", "150000", "--rate", "7", "--payments", "360", "--series",
                  "percent-step", "--starting-amount", "900", "--percent-change", "7.5",
                  "--per-level", "12", "--series-periods", "60"},
                 "actuarial",
                 "payment",
                 graduated},
        PlanCase{"IndexedArmEndingBalance",
                 {"--amount", "100000", "--rate", "7", "--payments", "120", "--payment", "1100",
                  "--adjustable", "--initial-change-period", "36", "--change-interval", "12",
                  "--index", "3", "--margin", "2.75", "--index-change", "-0.5"},
                 "actuarial",
                 "ending-balance",
                 indexed},
        PlanCase{"FixedPrincipalTerm",
                 {"--amount", "60000", "--rate", "5", "--payment", "800", "--series",
                  "fixed-principal", "--principal-amount", "500", "--series-periods", "24"},
                 "actuarial",
                 "payments",
                 nothing},
        PlanCase{"AmountStepAmount",
                 {"--rate", "8", "--payment", "1000", "--payments", "240", "--series",
                  "amount-step", "--starting-amount", "600", "--amount-change", "50", "--per-level",
                  "12", "--series-start", "13", "--series-periods", "84"},
                 "us-rule",
                 "amount",
                 nothing},
        PlanCase{"ExistingFixed",
                 {"--amount", "80000", "--rate", "6", "--payments", "180", "--series",
                  "existing-fixed", "--note-balance", "20000", "--note-principal", "250",
                  "--note-rate", "4.5", "--series-periods", "80"},
                 "actuarial",
                 "payment",
                 nothing}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
    std::vector<std::string> extra;
    int status;
    std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    for (const std::string& a : c.extra)
        *os << a << ' ';
}

class CliPlanRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CliPlanRefusalTest, SaysWhatIsWrong) {
    std::vector<std::string> args = {"--amount", "100000", "--rate", "7.5", "--payments", "360"};
    args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
    CliRun r = run(args);
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    EXPECT_EQ(r.err, "amortiva-cli: " + GetParam().message + "\n");
    EXPECT_TRUE(r.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, CliPlanRefusalTest,
    ::testing::Values(
        RefusalCase{{"--series", "balloon"},
                    2,
                    "--series: 'balloon' is not one of amount-step|percent-step|skip|"
                    "interest-only|fixed-principal|existing-fixed"},
        RefusalCase{{"--series", "skip", "--series", "skip"}, 2, "--series given twice"},
        RefusalCase{{"--adjustable", "--adjustable"}, 2, "--adjustable given twice"},
        RefusalCase{{"--series-start", "5"}, 2, "--series-start: only with --series"},
        RefusalCase{{"--series", "skip", "--amount-change", "5"},
                    2,
                    "--amount-change: only with --series amount-step"},
        RefusalCase{{"--series", "interest-only", "--per-level", "2"},
                    2,
                    "--per-level: only with --series amount-step|percent-step"},
        RefusalCase{{"--margin", "2"}, 2, "--margin: only with --adjustable"},
        RefusalCase{{"--adjustable", "--change-interval", "12"},
                    2,
                    "--adjustable needs --initial-change-period N"},
        RefusalCase{{"--adjustable", "--initial-change-period", "60"},
                    2,
                    "--adjustable needs --change-interval N"},
        RefusalCase{{"--series", "amount-step", "--per-level", "1.5"},
                    2,
                    "--per-level: '1.5' is not a whole number"},
        RefusalCase{{"--series", "amount-step", "--per-level", "0"},
                    2,
                    "--per-level: Number Per Level must be a whole number from 1 to 100000."},
        RefusalCase{{"--series", "skip", "--make-count", "2.5"},
                    2,
                    "--make-count: '2.5' is not a whole number"},
        RefusalCase{{"--series", "skip", "--make-count", "0", "--skip-count", "0"},
                    2,
                    "--make-count, --skip-count: cannot both be 0"},
        RefusalCase{{"--series", "percent-step", "--percent-change", "-100"},
                    2,
                    "--percent-change: Percent Change must be above -100 and at most 1000 %."},
        RefusalCase{{"--series", "skip", "--make-amount", "-1"},
                    2,
                    "--make-amount: Amount to Make must be from 0 to 1000000000000."},
        RefusalCase{{"--series", "skip", "--series-start", "0"},
                    2,
                    "--series-start: Starting Period must be a whole number from 1 to 100000."},
        RefusalCase{{"--series", "existing-fixed", "--note-rate", "1001"},
                    2,
                    "--note-rate: Rate for Note must be from 0 to 1000 %."},
        RefusalCase{{"--adjustable", "--initial-change-period", "60", "--change-interval", "12",
                     "--rate-cap", "x"},
                    2,
                    "--rate-cap: 'x' is not a number (digits and one '.')"},
        RefusalCase{{"--series", "skip", "--series-start", "361"},
                    2,
                    "The series starts at payment 361, after the last payment (payment 360)."},
        RefusalCase{{"--adjustable", "--initial-change-period", "60", "--change-interval", "12",
                     "--max-initial-change", "2"},
                    2,
                    "Rate Cap/Floor or a limit for each change is needed: with Initial Rate Index "
                    "and Rate Margin both 0 the rate rises by its limit at each change, and a "
                    "limit of 0 is no limit."},
        RefusalCase{{"--adjustable", "--initial-change-period", "60", "--change-interval", "12",
                     "--max-change", "2"},
                    2,
                    "Rate Cap/Floor or a limit for each change is needed: with Initial Rate Index "
                    "and Rate Margin both 0 the rate rises by its limit at each change, and a "
                    "limit of 0 is no limit."},
        RefusalCase{{"--series", "fixed-principal", "--principal-amount", "800"},
                    2,
                    "The Fixed Principal series sets every payment: no regular payment takes "
                    "part, so the payment cannot be the unknown."},
        RefusalCase{{"--series", "amount-step", "--starting-amount", "100", "--amount-change",
                     "-200", "--series-periods", "3"},
                    2,
                    "Payment 2 would be -100.000: a payment cannot be below 0."},
        RefusalCase{{"--series", "interest-only", "--method", "rule-of-78"},
                    2,
                    "The Rule of 78 spreads a precomputed charge over level payments: a payment "
                    "series or an adjustable rate needs the Actuarial method or the U.S. Rule."}));

// Refused after the solve, with the payment's number and figure: at 0 % the payments P, P - 100,
// ... P - 1,100 repay 1,000, so P = 7,600 / 12 and payment 8 is -66.667.
TEST(CliPlans, APaymentTheSolveTakesBelowZeroIsRefused) {
    CliRun r = run({"--amount", "1000", "--rate", "0", "--payments", "12", "--series",
                    "amount-step", "--amount-change", "-100"});
    EXPECT_EQ(r.status, kExitNoSolve);
    EXPECT_EQ(r.err, "amortiva-cli: Payment 8 would be -66.667: a payment cannot be below 0.\n");
    EXPECT_TRUE(r.out.empty());
}

// A limit of 0 is no limit: the worst case with a cap goes to the cap at that change.
TEST(CliPlans, TheWorstCaseWithoutALimitGoesToTheCap) {
    struct Case {
        const char *first, *later, *cap, *range;
    };
    for (const Case& c : {Case{"0", "2", "6", "6.000000 to 12.000000"},
                          Case{"2", "0", "6", "6.000000 to 12.000000"},
                          Case{"2", "2", "0", "6.000000 to 56.000000"}}) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.later + "/" + c.cap);
        CliRun r =
            run({"--amount", "300000", "--rate", "6", "--payments", "360", "--adjustable",
                 "--initial-change-period", "60", "--change-interval", "12", "--max-initial-change",
                 c.first, "--max-change", c.later, "--rate-cap", c.cap});
        ASSERT_EQ(r.status, kExitOk) << r.err;
        EXPECT_NE(r.out.find(std::string("Rate range:        ") + c.range), std::string::npos)
            << r.out;
    }
}

// With Fixed Principal to the last payment the ending balance is 0 over a whole stretch of the
// unknown; the solve gives the edge where the schedule runs its full term, worked by hand:
// - the rate at which 12 payments of 1,000 leave 108 x 800 of 96,000:
//   96,000 (1 + i)^12 - 1,000 s12(i) = 86,400, i = r / 12: r = 2.619493 %;
// - the amount 120 payments of 800 of principal repay: 96,000;
// - the least payment that leaves 55 x 471.07 after payment 21 of 27,604.85 at 9.587 % (the
//   first payment 20 days after the loan, in advance, with 20 days' interest a):
//   P = ((27,604.85 + a)(1 + i)^20 - 25,908.85) / ((1 + i)^20 + s20(i)) = 291.148.
struct EdgeCase {
    const char* name;
    std::vector<std::string> args;
    long seriesStart;  // the first payment of Fixed Principal
    double principal;  // its principal
    double handWorked; // the unknown (the rate in percent)
    const char* shown; // as the Loan tab shows it
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class CliEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

double annuityGrowth(double i, int n) {
    return std::pow(1 + i, n);
}

TEST_P(CliEdgeTest, FixedPrincipalSolveRunsTheFullTerm) {
    const EdgeCase& c = GetParam();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--series", "fixed-principal", "--principal-amount",
                             std::to_string(c.principal), "--format", "json"});
    if (c.seriesStart > 1)
        args.insert(args.end(), {"--series-start", std::to_string(c.seriesStart)});
    CliRun r = run(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const QJsonObject j = parse(r.out);
    const Rows rows = paymentRows(j);
    const QJsonObject l = j["loan"].toObject();
    const QJsonObject solved = j["solved"].toObject();
    const bool rate = solved["code"].toString() == "UPar";
    const double value = solved["value"].toDouble();
    EXPECT_NEAR(value, c.handWorked, rate ? 1e-7 : 1e-6);
    char text[32];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, rate ? 6 : 3);
    EXPECT_EQ(std::string(text, end.ptr), c.shown);
    // Every payment of the series repays its principal in full, to the last: no payment of 0.
    const std::size_t n = rows.values.size();
    ASSERT_EQ(long(n), l["TotalPayPeriods"].toInt());
    const double left = double(long(n) - c.seriesStart + 1) * c.principal;
    if (c.seriesStart > 1) {
        EXPECT_NEAR(rows.values[std::size_t(c.seriesStart) - 2][kPrincipalDue], left, 1e-6);
    }
    for (std::size_t k = std::size_t(c.seriesStart) - 1; k < n; ++k) {
        EXPECT_NEAR(rows.values[k][kPrincipal], c.principal, 1e-6) << k;
        EXPECT_GT(rows.values[k][kPayment], c.principal) << k;
    }
    EXPECT_EQ(rows.values.back()[kEnding], 0);
}

const double kRateEdge = [] {
    // 96,000 (1 + i)^12 - 1,000 s12(i) = 86,400, bisected.
    double lo = 0, hi = 0.01;
    for (int k = 0; k < 200; ++k) {
        const double i = (lo + hi) / 2, g = annuityGrowth(i, 12);
        (96000 * g - 1000 * (g - 1) / i > 86400 ? hi : lo) = i;
    }
    return lo * 12 * 100;
}();

const double kPaymentEdge = [] {
    const double i = 0.09587 / 12, a = 20 * 0.09587 / 365 * 27604.85, g = annuityGrowth(i, 20);
    return ((27604.85 + a) * g - 55 * 471.07) / (g + (g - 1) / i);
}();

INSTANTIATE_TEST_SUITE_P(
    Plans, CliEdgeTest,
    ::testing::Values(
        EdgeCase{"HighestRate",
                 {"--amount", "96000", "--payment", "1000", "--payments", "120", "--solve", "rate"},
                 13,
                 800,
                 kRateEdge,
                 "2.619493"},
        EdgeCase{"LargestAmount",
                 {"--payment", "1000", "--rate", "6", "--payments", "120", "--solve", "amount"},
                 1,
                 800,
                 96000,
                 "96000.000"},
        EdgeCase{"LeastPayment",
                 {"--amount", "27604.85", "--rate", "9.587", "--payments", "76", "--loan-start",
                  "08/08/2021", "--payment-start", "08/28/2021"},
                 22,
                 471.07,
                 kPaymentEdge,
                 "291.148"}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// Every row, year rows included, with its level.
std::vector<std::pair<int, std::vector<double>>> allRows(const QJsonObject& j) {
    std::vector<std::pair<int, std::vector<double>>> rows;
    for (const QJsonValue& row : j["rows"].toArray()) {
        std::vector<double> v;
        for (const QJsonValue& x : row.toObject()["values"].toArray())
            v.push_back(x.toDouble());
        rows.emplace_back(row.toObject()["level"].toInt(), v);
    }
    return rows;
}

// The last row's interest is what accrued, for loans up to the largest amount; what the solve
// leaves over is settled in its principal, and it ends at 0.
TEST(CliPlans, TheLastRowsInterestIsWhatAccrued) {
    for (const char* amount : {"100000000000", "300000000000", "1000000000000"}) {
        SCOPED_TRACE(amount);
        CliRun r = run({"--amount", amount, "--rate", "11", "--payments", "1200", "--series",
                        "amount-step", "--amount-change", "1000", "--format", "json"});
        ASSERT_EQ(r.status, kExitOk) << r.err;
        const Rows rows = paymentRows(parse(r.out));
        ASSERT_EQ(rows.values.size(), 1200u);
        // What a payment below the interest leaves is capitalized; the last row pays all that
        // accrued.
        for (std::size_t k = 0; k < rows.values.size(); ++k) {
            const std::vector<double>& v = rows.values[k];
            ASSERT_NEAR(v[kInterest] + rows.capitalized[k], v[kAccrued], 1e-12 * v[kAccrued])
                << v[kNumber];
        }
        const std::vector<double>& last = rows.values.back();
        EXPECT_EQ(last[kInterest], last[kAccrued]);
        EXPECT_EQ(last[kEnding], 0);
        EXPECT_EQ(last[kPrincipal], last[kBegin]);
        EXPECT_NEAR(last[kPayment], last[kInterest] + last[kPrincipal], 1e-3);
    }
}

// At 0 % every interest figure is exactly 0, whatever the plan and the method.
TEST(CliPlans, AnInterestFreeLoanShowsNoInterest) {
    const std::vector<std::vector<std::string>> plans = {
        {"--series", "skip", "--make-count", "2", "--skip-count", "1"},
        {"--series", "interest-only", "--series-periods", "10"},
        {"--series", "amount-step", "--amount-change", "1000"}};
    for (const char* method : {"actuarial", "us-rule"}) {
        for (const std::vector<std::string>& plan : plans) {
            SCOPED_TRACE(std::string(method) + " " + plan[1]);
            std::vector<std::string> args = {
                "--amount",   "941887410978", "--rate",       "0",
                "--payments", "88",           "--frequency",  "every-four-months",
                "--basis",    "366",          "--loan-start", "02/29/2028",
                "--method",   method,         "--format",     "json"};
            args.insert(args.end(), plan.begin(), plan.end());
            CliRun r = run(args);
            ASSERT_EQ(r.status, kExitOk) << r.err;
            const QJsonObject j = parse(r.out);
            for (const auto& [level, v] : allRows(j))
                for (int c : {kAccrued, kInterest, kCumInterest, kInterestDue})
                    ASSERT_EQ(v[std::size_t(c)], 0) << level << " " << v[kNumber] << " " << c;
            EXPECT_EQ(j["summary"].toObject()["totalInterest"].toDouble(), 0);
        }
    }
}

// Under the U.S. Rule a row begins with all that is owed, the interest carried included, as the
// row before ended; a year row begins where its first payment row does. Nine payments a year
// from 02/01/2024 skip November, December and January: the January row begins with the
// principal due after October plus the two months' interest carried.
TEST(CliPlans, USRuleRowsBeginWithTheInterestCarried) {
    CliRun r = run({"--amount", "50000", "--rate", "9", "--payments", "120", "--method", "us-rule",
                    "--loan-start", "01/01/2024", "--series", "skip", "--make-count", "9",
                    "--skip-count", "3", "--format", "json"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const QJsonObject j = parse(r.out);
    const auto rows = allRows(j);
    const std::vector<double>* before = nullptr;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto& [level, v] = rows[k];
        if (level == 0) {
            ASSERT_LT(k + 1, rows.size());
            EXPECT_EQ(v[kBegin], rows[k + 1].second[kBegin]) << k;
            continue;
        }
        if (before) {
            EXPECT_EQ(v[kBegin], (*before)[kEnding]) << k;
        }
        before = &v;
    }
    const Rows payments = paymentRows(j);
    const std::vector<double>& october = payments.values[8];
    const std::vector<double>& january = payments.values[11];
    const double monthly = october[kPrincipalDue] * 0.09 / 12;
    EXPECT_EQ(october[kInterestDue], 0);
    EXPECT_NEAR(january[kBegin], october[kPrincipalDue] + 2 * monthly, 1e-6);
    EXPECT_NEAR(january[kInterestDue], 3 * monthly, 1e-6);
}

TEST(CliPlans, RateUnknownWithAnAdjustableRateIsRefused) {
    CliRun r = run({"--amount", "100000", "--payment", "800", "--payments", "360", "--solve",
                    "rate", "--adjustable", "--initial-change-period", "60", "--change-interval",
                    "12", "--rate-cap", "5"});
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find("adjustable"), std::string::npos) << r.err;
}

TEST(CliPlans, RegularAndFixedJsonShowsThePlainPlansAndTheLoansRate) {
    CliRun r = run({"--amount", "1200", "--rate", "12", "--payments", "12", "--format", "json"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const QJsonObject j = parse(r.out);
    EXPECT_EQ(j["paymentPlan"].toObject()["series"].toString(), "regular");
    EXPECT_FALSE(j["ratePlan"].toObject()["adjustable"].toBool(true));
    const Rows rows = paymentRows(j);
    ASSERT_EQ(rows.rates.size(), 12u);
    for (double rate : rows.rates)
        EXPECT_EQ(rate, 0.12);
}

TEST(CliPlans, PlanOptionsWithADocumentAreRefused) {
    CliRun r = run({"loan.amortiva", "--series", "skip"});
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find("--series: the loan comes from the document"), std::string::npos) << r.err;
    r = run({"loan.amortiva", "--adjustable"});
    EXPECT_NE(r.err.find("--adjustable: the loan comes from the document"), std::string::npos)
        << r.err;
}

TEST(CliPlans, HelpListsEveryFieldsOptionWithItsRange) {
    CliRun r = run({"--help"});
    for (const LoanField& f : loanFields()) {
        const std::string option = std::string("  ") + f.option + ' ';
        const std::size_t at = r.out.find(option);
        ASSERT_NE(at, std::string::npos) << f.option;
        if (f.plan() && f.planNumber()) {
            // Its range stands with it, on its line or the next.
            const std::size_t end = r.out.find("\n  --", at + 1);
            EXPECT_NE(r.out.substr(at, end - at).find(fieldRangeText(f)), std::string::npos)
                << f.option;
        }
    }
}

// The message of a document with every plan field set to a value of its own.
Message planDocument(DocumentState& state) {
    PaymentPlan& p = state.Payments;
    p.series = PaymentPlan::Series::ExistingFixed;
    p.startingPeriod = 3;
    p.numberOfPeriods = 40;
    p.startingAmount = 101.5;
    p.amountChange = -2.25;
    p.percentChange = 0.031;
    p.numberPerLevel = 6;
    p.makeAmount = 77.125;
    p.skipAmount = 1.5;
    p.makeCount = 10;
    p.skipCount = 2;
    p.principalAmount = 333.25;
    p.noteBalance = 12345.5;
    p.notePrincipal = 99.75;
    p.noteRate = 0.0425;
    RatePlan& r = state.Rates;
    r.adjustable = true;
    r.initialChangePeriod = 84;
    r.changeInterval = 6;
    r.maxInitialChange = 0.03;
    r.maxSubsequentChange = 0.015;
    r.rateCapFloor = 0.055;
    r.initialRateIndex = 0.041;
    r.rateMargin = 0.0275;
    r.indexChange = -0.0025;
    return documentMessage(state, DocumentLayout{});
}

TEST(PlanDocument, EveryPlanFieldReadsBack) {
    DocumentState state(kToday);
    const Message m = planDocument(state);
    LoanDocument d;
    std::string why;
    ASSERT_TRUE(parseDocument(m, d, &why)) << why;
    DocumentState reopened(kToday);
    applyDocument(d, reopened);
    // Writing the reopened state gives the same message, field for field and bit for bit.
    QByteArray first, second;
    ASSERT_EQ(m.Flatten(&first), Status::Ok);
    ASSERT_EQ(documentMessage(reopened, DocumentLayout{}).Flatten(&second), Status::Ok);
    EXPECT_EQ(first, second);
    // And every field comes back as it was.
    EXPECT_EQ(reopened.Payments.series, state.Payments.series);
    EXPECT_EQ(reopened.Rates.adjustable, state.Rates.adjustable);
    for (const LoanField& f : planFields())
        if (f.planNumber()) {
            EXPECT_EQ(planValue(f, reopened.Payments, reopened.Rates),
                      planValue(f, state.Payments, state.Rates))
                << f.key;
        }
}

TEST(PlanDocument, ADocumentWithoutPlanFieldsIsRegularAndFixed) {
    DocumentState state(kToday);
    Message m = planDocument(state);
    for (const char* name : {"PaySeries",
                             "PaySeriesStart",
                             "PaySeriesPeriods",
                             "PayStartingAmount",
                             "PayAmountChange",
                             "PayPercentChange",
                             "PayPerLevel",
                             "PayMakeAmount",
                             "PaySkipAmount",
                             "PayMakeCount",
                             "PaySkipCount",
                             "PayPrincipalAmount",
                             "PayNoteBalance",
                             "PayNotePrincipal",
                             "PayNoteRate",
                             "RateAdjustable",
                             "RateInitialChangePeriod",
                             "RateChangeInterval",
                             "RateMaxInitialChange",
                             "RateMaxChange",
                             "RateCapFloor",
                             "RateIndex",
                             "RateMargin",
                             "RateIndexChange"})
        ASSERT_EQ(m.RemoveName(name), Status::Ok) << name;
    LoanDocument d;
    ASSERT_TRUE(parseDocument(m, d));
    DocumentState reopened(kToday);
    reopened.Payments.series = PaymentPlan::Series::SkipPayment; // what a window had before
    reopened.Rates.adjustable = true;
    applyDocument(d, reopened);
    EXPECT_FALSE(isStructured(reopened.Payments, reopened.Rates));
    EXPECT_EQ(reopened.Payments.numberPerLevel, 1);
    EXPECT_EQ(reopened.Payments.makeCount, 1);
}

TEST(PlanDocument, FieldsTheReaderDoesNotKnowAreLeftAlone) {
    // What a program that knows no plans does with a document that has them.
    DocumentState state(kToday);
    Message m = planDocument(state);
    m.AddDouble("SomeLaterField", 1.5);
    m.AddString("AnotherLaterField", QStringLiteral("text"));
    LoanDocument d;
    std::string why;
    EXPECT_TRUE(parseDocument(m, d, &why)) << why;
}

TEST(PlanDocument, AWrongTypeOrAnUnknownSeriesIsDamage) {
    struct Case {
        const char* name;
        void (*spoil)(Message&);
        const char* why;
    };
    const Case cases[] = {
        {"series as a double",
         [](Message& m) {
             m.RemoveName("PaySeries");
             m.AddDouble("PaySeries", 1);
         },
         "field \"PaySeries\" has the wrong type"},
        {"series 7",
         [](Message& m) {
             m.RemoveName("PaySeries");
             m.AddInt32("PaySeries", 7);
         },
         "the payment series it names is none of the seven"},
        {"series -1",
         [](Message& m) {
             m.RemoveName("PaySeries");
             m.AddInt32("PaySeries", -1);
         },
         "the payment series it names is none of the seven"},
        {"adjustable as an int32",
         [](Message& m) {
             m.RemoveName("RateAdjustable");
             m.AddInt32("RateAdjustable", 1);
         },
         "field \"RateAdjustable\" has the wrong type"},
        {"a rate as a float",
         [](Message& m) {
             m.RemoveName("RateMargin");
             m.AddFloat("RateMargin", 0.5f);
         },
         "field \"RateMargin\" has the wrong type"},
    };
    for (const Case& c : cases) {
        DocumentState state(kToday);
        Message m = planDocument(state);
        c.spoil(m);
        LoanDocument d;
        std::string why;
        EXPECT_FALSE(parseDocument(m, d, &why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
}

TEST(PlanDocument, ADocumentWhosePlanCannotBeIsRefusedWithTheReason) {
    char dir[] = "/tmp/amortiva-plans-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string doc = std::string(dir) + "/bad.amortiva";
    CliRun saved = run({"--amount", "1000", "--rate", "10", "--payments", "12", "--series",
                        "amount-step", "--save", doc});
    ASSERT_EQ(saved.status, kExitOk) << saved.err;
    Message m(0);
    QString error;
    ASSERT_TRUE(readDocumentFile(QString::fromStdString(doc), m, &error));
    m.RemoveName("PayPerLevel");
    m.AddDouble("PayPerLevel", 2.5);
    ASSERT_TRUE(writeDocumentFile(QString::fromStdString(doc), m, &error));
    CliRun reopened = run({doc});
    EXPECT_EQ(reopened.status, kExitUsage);
    EXPECT_EQ(reopened.err,
              "amortiva-cli: Number Per Level must be a whole number from 1 to 100000.\n");
    std::remove(doc.c_str());
    rmdir(dir);
}

} // namespace
