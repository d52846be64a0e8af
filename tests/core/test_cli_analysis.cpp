// amortiva-cli's analysis: the options reach the models as the engine answers them, a saved
// document keeps the model and its entries, and bad entries are refused with exit 2.
#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <string>
#include <vector>

#include "AnalysisFixtures.h"
#include "CliRun.h"
#include "ScratchFolder.h"
#include "cli/CliApp.h"
#include "document/LoanFields.h"
#include "schedule/Analysis.h"

using namespace amortiva;
using analysistest::extraPlan;
using analysistest::refinancePlan;
using clitest::CliRun;
using clitest::run;

namespace {

const std::vector<std::string> kLoan = {"--amount",   "240000", "--rate",       "8.25",
                                        "--payments", "360",    "--loan-start", "01/01/2024"};

std::vector<std::string> with(std::vector<std::string> more,
                              const std::vector<std::string>& base = kLoan) {
    std::vector<std::string> args = base;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

QJsonObject jsonOf(const CliRun& r) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
}

// The loan of kLoan as the options give it.
loan optionLoan() {
    loan l(CDate(1, 1, 2024).JulianDay(), CDate(2, 1, 2024).JulianDay());
    l.setPV(240000, false);
    l.setNomAnRate(0.0825, false);
    l.setYears(30, true);
    return l;
}

struct OptionCase {
    const char* name;
    std::vector<std::string> options;
    AnalysisPlan plan; // what the options describe
};

class CliAnalysis : public testing::TestWithParam<OptionCase> {};

// Each figure of the json is the engine's for the plan the options describe, and the summary
// prints every figure's label.
TEST_P(CliAnalysis, AnswersAsTheModelDoes) {
    const OptionCase& c = GetParam();
    std::vector<std::string> args = with(c.options);
    const CliRun json = run(with({"--format", "json"}, args));
    ASSERT_EQ(json.status, kExitOk) << json.err;
    const AnalysisResult expected =
        runAnalysis(optionLoan(), ScheduleInputs(CDate(2, 1, 2024).JulianDay()), c.plan);
    ASSERT_TRUE(expected.ok()) << expected.message;
    const QJsonObject out = jsonOf(json);
    const QJsonObject a = out["analysis"].toObject();
    ASSERT_FALSE(a.isEmpty()) << json.out.substr(0, 200);
    for (const AnalysisFigure& f : expected.figures) {
        const QJsonValue v = a[QString::fromStdString(f.json)];
        if (f.known())
            EXPECT_EQ(v.toDouble(), f.value) << f.json;
        else
            EXPECT_TRUE(v.isNull()) << f.json;
    }
    for (const auto& [name, side] : {std::pair{"keep", &expected.keep}, {"new", &expected.fresh}}) {
        const QJsonObject s = a[name].toObject();
        EXPECT_EQ(s["payment"].toDouble(), side->payment) << name;
        EXPECT_EQ(s["payments"].toInt(), side->payments) << name;
        EXPECT_EQ(s["totalInterest"].toDouble(), side->totalInterest) << name;
    }
    EXPECT_EQ(out["analysisPlan"].toObject()["model"].toString().toStdString(),
              analysisModelName(c.plan.model));

    const CliRun summary = run(args);
    ASSERT_EQ(summary.status, kExitOk) << summary.err;
    EXPECT_NE(
        summary.out.find(std::string("Analysis:          ") + analysisModelLabel(c.plan.model)),
        std::string::npos);
    for (const AnalysisFigure& f : expected.figures)
        EXPECT_NE(summary.out.find(f.label + ":"), std::string::npos) << f.label;
}

INSTANTIATE_TEST_SUITE_P(
    Options, CliAnalysis,
    testing::Values(OptionCase{"extraEveryPayment",
                               {"--analysis", "extra-payment", "--extra", "500"},
                               extraPlan(500, 1, 0, AnalysisPlan::Effect::ShorterTerm, {})},
                    OptionCase{"extraLowerPayment",
                               {"--analysis=extra-payment", "--extra", "200", "--extra-start", "13",
                                "--extra-count", "24", "--lump", "60:10000", "--lump", "120:5000.5",
                                "--effect", "payment"},
                               extraPlan(200, 13, 24, AnalysisPlan::Effect::LowerPayment,
                                         {{60, 10000}, {120, 5000.5}})},
                    OptionCase{"refinanceInCash",
                               {"--analysis", "refinance", "--refinance-after", "60", "--new-rate",
                                "6.5", "--new-payments", "300", "--closing-costs", "4000",
                                "--new-points", "1", "--discount-rate", "5"},
                               refinancePlan(60, 0.065, 300, 4000, 1, 0, false, 0.05)},
                    OptionCase{"refinanceFinanced",
                               {"--analysis", "refinance", "--refinance-after", "24", "--new-rate",
                                "9", "--new-payments", "360", "--closing-costs", "3000",
                                "--cash-out", "20000", "--finance-costs"},
                               refinancePlan(24, 0.09, 360, 3000, 0, 20000, true)}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::vector<std::string> options;
    const char* message;
};

class CliAnalysisRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(CliAnalysisRefusals, ExitWithTwoAndSayWhy) {
    const RefusalCase& c = GetParam();
    const CliRun r = run(with(c.options));
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(r.err, std::string("amortiva-cli: ") + c.message + "\n");
    EXPECT_TRUE(r.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CliAnalysisRefusals,
    testing::Values(
        RefusalCase{"extraPastTheLastPayment",
                    {"--analysis", "extra-payment", "--extra", "100", "--extra-start", "361"},
                    "The extra payments start at payment 361, past the last payment, payment "
                    "360."},
        RefusalCase{"lumpPastTheLastPayment",
                    {"--analysis", "extra-payment", "--lump", "361:100"},
                    "The lump sum on payment 361 falls past the last payment, payment 360."},
        RefusalCase{"refinanceOutsideTheSchedule",
                    {"--analysis", "refinance", "--refinance-after", "360", "--new-rate", "5"},
                    "Refinance After Payment must be a payment of the schedule: a whole number "
                    "from 0 to 359."},
        RefusalCase{"newLoanNoPaymentSolves",
                    {"--analysis", "refinance", "--new-rate", "5", "--new-payments", "100000"},
                    "No payment solves the new loan: The schedule would run past 12/31/9999."},
        RefusalCase{"newPaymentsOutOfRange",
                    {"--analysis", "refinance", "--new-payments", "0"},
                    "--new-payments: New Number of Payments must be a whole number from 1 to "
                    "100000."},
        RefusalCase{"allPoints",
                    {"--analysis", "refinance", "--new-points", "100"},
                    "--new-points: New Points must be from 0 to below 100."},
        RefusalCase{"extraWithoutModel", {"--extra", "100"}, "--extra: needs --analysis MODEL"},
        RefusalCase{"extraWithRefinancing",
                    {"--analysis", "refinance", "--extra", "100"},
                    "--extra: only with --analysis extra-payment"},
        RefusalCase{"financeWithExtraPayment",
                    {"--analysis", "extra-payment", "--finance-costs"},
                    "--finance-costs: only with --analysis refinance"},
        RefusalCase{"unknownModel",
                    {"--analysis", "payoff"},
                    "--analysis: 'payoff' is not one of "
                    "extra-payment|refinance|compare|consolidate"},
        RefusalCase{"badLump",
                    {"--analysis", "extra-payment", "--lump", "12"},
                    "--lump: '12' is not K:AMOUNT, a payment from 1 and an amount from 0"},
        RefusalCase{"badEffect",
                    {"--analysis", "extra-payment", "--effect", "both"},
                    "--effect: 'both' is not one of term|payment"}),
    [](const auto& info) { return std::string(info.param.name); });

class CliAnalysisDocuments : public clitest::ScratchFolder {};

// A document saved with an analysis answers it again when read, every entry kept, lump sums
// included; an --analysis given with the document replaces it.
TEST_F(CliAnalysisDocuments, KeepTheModelAndItsEntries) {
    const std::string doc = path("extra.amortiva");
    const std::vector<std::string> analysis = {
        "--analysis", "extra-payment", "--extra",  "150",    "--extra-start",
        "7",          "--extra-count", "100",      "--lump", "12:2500",
        "--lump",     "36:1000.25",    "--effect", "payment"};
    const CliRun saved = run(with({"--format", "json", "--save", doc}, with(analysis)));
    ASSERT_EQ(saved.status, kExitOk) << saved.err;
    const CliRun read = run({doc, "--format", "json"});
    ASSERT_EQ(read.status, kExitOk) << read.err;
    EXPECT_EQ(jsonOf(read)["analysisPlan"], jsonOf(saved)["analysisPlan"]);
    EXPECT_EQ(jsonOf(read)["analysis"], jsonOf(saved)["analysis"]);
    EXPECT_EQ(jsonOf(read)["analysisPlan"].toObject()["lumpSums"].toString(),
              QStringLiteral("12:2500, 36:1000.250"));

    const CliRun replaced =
        run({doc, "--format", "json", "--analysis", "refinance", "--new-rate", "6"});
    ASSERT_EQ(replaced.status, kExitOk) << replaced.err;
    EXPECT_EQ(jsonOf(replaced)["analysisPlan"].toObject()["model"].toString(),
              QStringLiteral("refinance"));
    EXPECT_EQ(jsonOf(replaced)["analysisPlan"].toObject()["extra"].toDouble(), 0);

    // A document saved without a model answers none.
    const std::string plain = path("plain.amortiva");
    ASSERT_EQ(run(with({"--save", plain})).status, kExitOk);
    const CliRun none = run({plain, "--format", "json"});
    ASSERT_EQ(none.status, kExitOk) << none.err;
    EXPECT_TRUE(jsonOf(none)["analysis"].isNull());
    EXPECT_EQ(jsonOf(none)["analysisPlan"].toObject()["model"].toString(), QStringLiteral("none"));
}

} // namespace
