// amortiva-cli's analysis: the options reach the models as the engine answers them, a saved
// document keeps the model and its entries, a comparison of this loan against saved documents, a
// consolidation worked by hand, and bad entries refused with exit 2.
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
#include "document/LoanDocumentFile.h"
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
        RefusalCase{
            "extraWithoutModel", {"--extra", "100"}, "--extra: only with --analysis extra-payment"},
        RefusalCase{"extraWithRefinancing",
                    {"--analysis", "refinance", "--extra", "100"},
                    "--extra: only with --analysis extra-payment"},
        RefusalCase{"financeWithExtraPayment",
                    {"--analysis", "extra-payment", "--finance-costs"},
                    "--finance-costs: only with --analysis refinance"},
        RefusalCase{"unknownModel",
                    {"--analysis", "payoff"},
                    "--analysis: 'payoff' is not one of "
                    "compare|refinance|consolidate|extra-payment"},
        RefusalCase{"badLump",
                    {"--analysis", "extra-payment", "--lump", "12"},
                    "--lump: '12' is not K:AMOUNT, a payment from 1 and an amount from 0"},
        RefusalCase{"badEffect",
                    {"--analysis", "extra-payment", "--effect", "both"},
                    "--effect: 'both' is not one of term|payment"}),
    [](const auto& info) { return std::string(info.param.name); });

class CliAnalysisDocuments : public clitest::ScratchFolder {};

// A document saved with an analysis answers it again when read, every entry kept, lump sums
// included; an --analysis given with the document replaces the model, the other entries kept.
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
    EXPECT_EQ(jsonOf(replaced)["analysisPlan"].toObject()["newRate"].toDouble(), 0.06);
    EXPECT_EQ(jsonOf(replaced)["analysisPlan"].toObject()["extra"].toDouble(), 150);

    // A document saved without a model answers none.
    const std::string plain = path("plain.amortiva");
    ASSERT_EQ(run(with({"--save", plain})).status, kExitOk);
    const CliRun none = run({plain, "--format", "json"});
    ASSERT_EQ(none.status, kExitOk) << none.err;
    EXPECT_TRUE(jsonOf(none)["analysis"].isNull());
    EXPECT_EQ(jsonOf(none)["analysisPlan"].toObject()["model"].toString(), QStringLiteral("none"));
}

std::vector<std::string> plus(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

const std::vector<std::string> kThisLoan = {"--amount",   "200000", "--rate",       "6.5",
                                            "--payments", "360",    "--loan-start", "01/01/2024"};

// The offers compared with this loan, each saved as a document.
struct Offer {
    const char* name;
    std::vector<std::string> terms;
};

const Offer kOffers[] = {
    {"low-rate-points",
     {"--amount", "200000", "--rate", "6", "--payments", "360", "--points", "2", "--loan-start",
      "01/01/2024"}},
    {"fifteen-years",
     {"--amount", "200000", "--rate", "5.75", "--payments", "180", "--prepaid-charges", "1500",
      "--loan-start", "01/01/2024"}},
    {"biweekly",
     {"--amount", "200000", "--rate", "6.25", "--payments", "780", "--frequency", "biweekly",
      "--compounding", "biweekly", "--loan-start", "01/01/2024"}},
};

class CliComparison : public clitest::ScratchFolder {
protected:
    // Saves the offers; their paths in order.
    std::vector<std::string> saveOffers() {
        std::vector<std::string> paths;
        for (const Offer& o : kOffers) {
            paths.push_back(path(std::string(o.name) + ".amortiva"));
            const CliRun r = run(plus(o.terms, {"--save", paths.back()}));
            EXPECT_EQ(r.status, kExitOk) << r.err;
        }
        return paths;
    }
};

TEST_F(CliComparison, EachSavedDocumentIsComparedAsItComputesAlone) {
    const std::vector<std::string> docs = saveOffers();
    std::vector<std::string> args =
        plus(kThisLoan, {"--format", "json", "--analysis", "compare", "--horizon-years", "7",
                         "--discount-rate", "6.5", "--compare"});
    args.insert(args.end(), docs.begin(), docs.end());
    const CliRun r = run(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const QJsonObject json = jsonOf(r);
    const QJsonArray loans = json["analysis"].toObject()["loans"].toArray();
    ASSERT_EQ(loans.size(), 4);
    // This loan first, at its own note rate: its cost to the horizon is worth its amount.
    EXPECT_EQ(loans[0].toObject()["name"].toString(), "This loan");
    EXPECT_NEAR(loans[0].toObject()["presentValueOfCost"].toDouble(), 200000, 1e-6);
    EXPECT_EQ(loans[0].toObject()["horizonPayments"].toInt(), 84);
    double lowest = 1e300;
    int cheapest = 0;
    for (int k = 1; k < 4; ++k) {
        const QJsonObject loan = loans[k].toObject();
        SCOPED_TRACE(kOffers[k - 1].name);
        EXPECT_EQ(loan["number"].toInt(), k + 1);
        EXPECT_EQ(loan["name"].toString().toStdString(), kOffers[k - 1].name);
        // The document computed alone gives the same payment, interest and APR.
        const QJsonObject alone = jsonOf(run({docs[std::size_t(k - 1)], "--format", "json"}));
        EXPECT_EQ(loan["payment"].toDouble(), alone["loan"].toObject()["PerPayment"].toDouble());
        EXPECT_EQ(loan["totalInterest"].toDouble(),
                  alone["summary"].toObject()["totalInterest"].toDouble());
        EXPECT_EQ(loan["apr"].toDouble(), alone["disclosure"].toObject()["apr"].toDouble());
        const double pv = loan["presentValueOfCost"].toDouble();
        if (pv < lowest) {
            lowest = pv;
            cheapest = k + 1;
        }
    }
    EXPECT_EQ(loans[2].toObject()["horizonPayments"].toInt(), 84);
    EXPECT_EQ(loans[3].toObject()["horizonPayments"].toInt(), 7 * 26);
    // Two points on 200,000 and 1,500 of fees are paid at once.
    EXPECT_EQ(loans[1].toObject()["points"].toDouble(), 4000);
    EXPECT_EQ(loans[2].toObject()["fees"].toDouble(), 1500);
    if (200000 < lowest)
        cheapest = 1;
    EXPECT_EQ(json["analysis"].toObject()["cheapest"].toInt(), cheapest);
    EXPECT_EQ(json["analysisPlan"].toObject()["horizonYears"].toInt(), 7);
    EXPECT_EQ(json["analysisPlan"].toObject()["discountRate"].toDouble(), 0.065);
}

TEST_F(CliComparison, TheSummaryShowsTheFiguresSideBySide) {
    const std::vector<std::string> docs = saveOffers();
    const CliRun r = run(plus(kThisLoan, {"--analysis", "compare", "--compare", docs[0], docs[1]}));
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.out.find("Loan Comparison over 10 years, discounted at 5.000000 %:\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("This loan  low-rate-points  fifteen-years\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Points:                      0.000         4000.000          0.000\n"),
              std::string::npos)
        << r.out;
}

TEST_F(CliComparison, AnOutputOntoADocumentComparedIsRefused) {
    const std::vector<std::string> docs = saveOffers();
    const CliRun r =
        run(plus(kThisLoan, {"--analysis", "compare", "--compare", docs[0], "-o", docs[0]}));
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find("is a document being compared"), std::string::npos) << r.err;
    EXPECT_EQ(run({docs[0]}).status, kExitOk); // still the document it was
}

// The debts worked by hand (interest = balance x rate / 12, the last month pays what is owed):
// 1,000 at 12 % with 300 a month pays 22.48371 of interest over 4 months, 600 at 24 % with 200 a
// month 25.137696 over 4.
TEST(CliConsolidation, TheDebtsKeptAgainstTheNewLoanOfTheirSum) {
    const CliRun r = run({"--rate", "6", "--payments", "4", "--loan-start", "01/01/2024",
                          "--analysis", "consolidate", "--debt", "1000:12:300", "--debt",
                          "600:24:200", "--consolidation-fee", "50", "--format", "json"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const QJsonObject json = jsonOf(r);
    const QJsonObject a = json["analysis"].toObject();
    const QJsonObject keep = a["keep"].toObject(), consolidated = a["new"].toObject();
    EXPECT_EQ(keep["payment"].toDouble(), 500);
    EXPECT_EQ(keep["months"].toInt(), 4);
    EXPECT_NEAR(keep["totalInterest"].toDouble(), 47.621406, 1e-9);
    // The new loan is the document's loan of 1,600; the fee is paid in cash.
    EXPECT_EQ(json["loan"].toObject()["PV"].toDouble(), 1600);
    EXPECT_EQ(a["newAmount"].toDouble(), 1600);
    const double payment = json["loan"].toObject()["PerPayment"].toDouble();
    EXPECT_EQ(consolidated["payment"].toDouble(), payment);
    EXPECT_EQ(consolidated["payments"].toInt(), 4);
    EXPECT_NEAR(consolidated["totalPaid"].toDouble(), 4 * payment + 50, 1e-9);
    EXPECT_NEAR(a["costSaved"].toDouble(), 1647.621406 - (4 * payment + 50), 1e-9);
    const QJsonArray payoffs = a["payoffs"].toArray();
    ASSERT_EQ(payoffs.size(), 2);
    EXPECT_NEAR(payoffs[1].toObject()["interest"].toDouble(), 25.137696, 1e-9);
    const QJsonArray debts = json["analysisPlan"].toObject()["debts"].toArray();
    ASSERT_EQ(debts.size(), 2);
    EXPECT_EQ(debts[1].toObject()["rate"].toDouble(), 0.24);
}

TEST(CliConsolidation, TheSummaryShowsKeepAndNewSideBySide) {
    const CliRun r = run({"--rate", "6", "--payments", "4", "--analysis", "consolidate", "--debt",
                          "1000:12:300", "--debt", "600:24:200"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::string expected = "Debt Consolidation of 2 debts into one loan of 1600.000:\n"
                                 "                             Keep       New\n"
                                 "Payment:                  500.000   405.012\n"
                                 "Payments:                       4         4\n"
                                 "Months to be debt-free:         4         4\n"
                                 "Total interest:            47.621    20.050\n"
                                 "Total paid:              1647.621  1620.050\n"
                                 "Cost saved:                   n/a    27.572\n";
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
}

TEST(CliConsolidation, AFinancedFeeJoinsTheNewLoan) {
    const CliRun r = run({"--rate", "6", "--payments", "4", "--analysis", "consolidate", "--debt",
                          "1000:12:300", "--debt", "600:24:200", "--consolidation-fee", "50",
                          "--finance-fee", "--format", "json"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(jsonOf(r)["loan"].toObject()["PV"].toDouble(), 1650);
}

class CliAnalysisDocument : public clitest::ScratchFolder {};

TEST_F(CliAnalysisDocument, TheFieldsAreSavedReadBackAndResavedAsTheyWere) {
    const std::string doc = path("consolidation.amortiva");
    CliRun r =
        run({"--rate", "6", "--payments", "4", "--analysis", "consolidate", "--debt", "1000:12:300",
             "--debt", "600:24:200", "--consolidation-fee", "50", "--finance-fee", "--save", doc});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // The document alone runs the model it holds when asked, with its own debts.
    r = run({doc, "--analysis", "consolidate", "--format", "json"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const QJsonObject terms = jsonOf(r)["analysisPlan"].toObject();
    EXPECT_EQ(terms["model"].toString(), "consolidate");
    EXPECT_EQ(terms["debts"].toArray().size(), 2);
    EXPECT_EQ(terms["consolidationFee"].toDouble(), 50);
    EXPECT_TRUE(terms["financeFee"].toBool());
    EXPECT_EQ(jsonOf(r)["analysis"].toObject()["newAmount"].toDouble(), 1650);
    // Saved again, the document keeps its bytes.
    const std::string again = path("again.amortiva");
    ASSERT_EQ(run({doc, "--save", again}).status, kExitOk);
    Message first(0), second(0);
    QString error;
    ASSERT_TRUE(readDocumentFile(QString::fromStdString(doc), first, &error));
    ASSERT_TRUE(readDocumentFile(QString::fromStdString(again), second, &error));
    EXPECT_EQ(first.Flatten(), second.Flatten());
    // A document without an analysis stores none of the fields, and a resave over one that had
    // them drops them.
    DocumentState plain(clitest::kToday);
    const Message resaved = resavedDocumentMessage(plain, DocumentLayout{}, first);
    for (const LoanField& f : analysisFields()) {
        EXPECT_TRUE(first.HasField(f.key)) << f.key;
        EXPECT_FALSE(resaved.HasField(f.key)) << f.key;
    }
}

struct DamagedCase {
    const char* name;
    void (*damage)(Message&);
    const char* why;
};

const DamagedCase kDamaged[] = {
    {"HorizonOfNoYears", [](Message& m) { m.ReplaceInt32("AnalysisHorizonYears", 0); },
     "field \"AnalysisHorizonYears\" holds a value outside its range"},
    {"ModelOfNone", [](Message& m) { m.ReplaceInt32("AnalysisModel", 9); },
     "field \"AnalysisModel\" holds a model that is none of the four"},
    {"DebtCutShort", [](Message& m) { m.AddDouble("AnalysisDebt", 5); },
     "field \"AnalysisDebt\" holds no whole number of debts"},
    {"DebtOfAString",
     [](Message& m) {
         m.RemoveName("AnalysisDebt");
         m.AddString("AnalysisDebt", QStringLiteral("1000:12:300"));
     },
     "field \"AnalysisDebt\" has the wrong type"},
    {"DebtRateAboveTheHighest",
     [](Message& m) {
         m.RemoveName("AnalysisDebt");
         for (double v : {1000.0, 20.0, 300.0})
             m.AddDouble("AnalysisDebt", v);
     },
     "field \"AnalysisDebt\" holds a debt outside its ranges: Annual Percentage Rate must be"},
    {"NegativeFee", [](Message& m) { m.ReplaceDouble("AnalysisConsolidationFee", -1); },
     "field \"AnalysisConsolidationFee\" holds a value outside its range"},
};

class DamagedAnalysis : public clitest::ScratchFolder,
                        public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedAnalysis, IsRefusedNamingTheField) {
    const std::string doc = path("loan.amortiva");
    ASSERT_EQ(run({"--rate", "6", "--payments", "4", "--analysis", "consolidate", "--debt",
                   "1000:12:300", "--debt", "600:24:200", "--save", doc})
                  .status,
              kExitOk);
    Message m(0);
    QString error;
    ASSERT_TRUE(readDocumentFile(QString::fromStdString(doc), m, &error));
    GetParam().damage(m);
    ASSERT_TRUE(writeDocumentFile(QString::fromStdString(doc), m, &error));
    const CliRun r = run({doc});
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find("the loan file is damaged (" + std::string(GetParam().why)),
              std::string::npos)
        << r.err;
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedAnalysis, testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// A consolidation into 60 monthly payments at 6 %, the debts to follow.
const std::vector<std::string> kConsolidate = {"--rate", "6",          "--payments",
                                               "60",     "--analysis", "consolidate"};

struct ModelRefusalCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

const ModelRefusalCase kModelRefusals[] = {
    {"CompareWithoutOtherLoans", plus(kThisLoan, {"--analysis", "compare"}),
     "--analysis compare: fewer than two loans to compare"},
    {"CompareWithFourDocuments",
     plus(kThisLoan, {"--analysis", "compare", "--compare", "a", "b", "c", "d"}),
     "--compare: at most 3 documents to compare this loan with"},
    {"CompareADocumentMissing",
     plus(kThisLoan, {"--analysis", "compare", "--compare", "/nonexistent/offer.amortiva"}),
     "/nonexistent/offer.amortiva"},
    {"DebtPaymentBelowItsInterest",
     plus(kConsolidate, {"--debt", "1000:12:300", "--debt", "5000:24:50"}),
     "--analysis consolidate: Debt 2: its payment of 50.000 does not cover its first month's "
     "interest of 100.000."},
    {"DebtOfTwoNumbers", plus(kConsolidate, {"--debt", "1000:12"}),
     "--debt: '1000:12' is not BALANCE:RATE:PAYMENT (three numbers, the rate in percent)"},
    {"DebtOfFourNumbers", plus(kConsolidate, {"--debt", "1000:12:30:4"}),
     "--debt: '1000:12:30:4' is not BALANCE:RATE:PAYMENT"},
    {"DebtOfWords", plus(kConsolidate, {"--debt", "a:b:c"}),
     "--debt: 'a:b:c' is not BALANCE:RATE:PAYMENT"},
    {"DebtOfNoBalance", plus(kConsolidate, {"--debt", "0:12:300"}),
     "--debt 0:12:300: Debt Balance must be above 0 and at most 1000000000000."},
    {"DebtRateTooHigh", plus(kConsolidate, {"--debt", "1000:1200:300"}),
     "--debt 1000:1200:300: Annual Percentage Rate must be from 0 to 1000 %."},
    {"OneDebt", plus(kConsolidate, {"--debt", "1000:12:300"}),
     "--analysis consolidate: A consolidation takes two to ten debts; 1 is given."},
    {"AmountGivenToAConsolidation",
     {"--amount", "5000", "--rate", "6", "--payments", "60", "--analysis", "consolidate", "--debt",
      "1000:12:300", "--debt", "600:24:200"},
     "--amount: the new loan's amount is the debts' sum"},
    {"HorizonWithoutTheModel", plus(kThisLoan, {"--horizon-years", "5"}),
     "--horizon-years: only with --analysis compare"},
    {"DebtWithAComparison", plus(kThisLoan, {"--analysis", "compare", "--debt", "1000:12:300"}),
     "--debt: only with --analysis consolidate"},
    {"HorizonOfNoYears", plus(kThisLoan, {"--analysis", "compare", "--horizon-years", "0"}),
     "--horizon-years: Horizon (Years) must be a whole number from 1 to 1000."},
    {"FinanceFeeWithAValue", plus(kConsolidate, {"--finance-fee=yes"}),
     "unknown option '--finance-fee=yes'"},
    {"UnknownModel", plus(kThisLoan, {"--analysis", "rent-or-buy"}),
     "--analysis: 'rent-or-buy' is not one of compare|refinance|consolidate|extra-payment"},
};

class CliAnalysisRefusal : public testing::TestWithParam<ModelRefusalCase> {};

TEST_P(CliAnalysisRefusal, ExitsWithBadInputSayingWhy) {
    const CliRun r = run(GetParam().args);
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Table, CliAnalysisRefusal, testing::ValuesIn(kModelRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
