// amortiva-cli and loan documents: a document saved again keeps what it holds, and a document
// holding what the options refuse is refused as damaged, naming the field.
#include "cli/CliApp.h"
#include "tests/core/CliRun.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "codes/CommandCodes.h"
#include "document/DocumentState.h"
#include "document/LoanDocumentFile.h"

using namespace amortiva;

namespace {

using clitest::CliRun;
using clitest::kToday;
using clitest::run;

// A folder of the test's own, removed with what is in it.
class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/amortiva-docs-XXXXXX";
        path_ = mkdtemp(name) ? name : "";
    }
    ~TempFolder() {
        for (const std::string& f : files_)
            std::remove(f.c_str());
        rmdir(path_.c_str());
    }
    std::string file(const std::string& name) {
        files_.push_back(path_ + "/" + name);
        return files_.back();
    }

private:
    std::string path_;
    std::vector<std::string> files_;
};

// The document a run of `args` saves as `name` in `dir`.
std::string savedByRun(TempFolder& dir, const std::string& name, std::vector<std::string> args) {
    const std::string path = dir.file(name);
    args.insert(args.end(), {"--save", path});
    const CliRun r = run(args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    return path;
}

Message readMessage(const std::string& path) {
    Message m(0);
    QString error;
    EXPECT_TRUE(readDocumentFile(QString::fromStdString(path), m, &error)) << error.toStdString();
    return m;
}

void writeMessage(const std::string& path, const Message& m) {
    QString error;
    ASSERT_TRUE(writeDocumentFile(QString::fromStdString(path), m, &error)) << error.toStdString();
}

// The field `name` of `m` alone.
Message only(const Message& m, const std::string& name) {
    Message one = m;
    for (int k = m.CountNames() - 1; k >= 0; --k) {
        std::string other;
        std::uint32_t type = 0;
        int count = 0;
        if (m.GetInfo(k, &other, &type, &count) == Status::Ok && other != name)
            one.RemoveName(other);
    }
    return one;
}

// The document of a run as the window would have written it: with texts, a page setup carrying
// its paper's name and printer, a frame, a tab, a column layout, collapsed years, and fields of
// a later version of the program.
Message fullDocument(const std::string& savedByRun) {
    Message m = readMessage(savedByRun);
    EXPECT_EQ(m.ReplaceInt32("TabViewSelection", 4), Status::Ok);
    Message print(fourCC("PRst"));
    print.AddString("PaperName", QStringLiteral("A5"));
    print.AddRect("PaperSize", QRectF(0, 0, 419.528, 595.276));
    print.AddInt32("Orientation", 0);
    print.AddRect("Margins", QRectF(QPointF(30, 40), QPointF(30, 40)));
    print.AddString("Printer", QStringLiteral("Office"));
    print.AddBool("ReportCharts", false);
    m.AddMessage("PrintConfig", print);
    m.AddRect("FrameRect", QRectF(40, 60, 900, 700));
    m.AddBool("FrameMaximized", true);
    for (std::int32_t c : {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14})
        m.AddInt32("SchedColPos", c);
    for (float w : {20.f, 20.f, 50.f, 45.f, 60.f, 85.f, 80.f, 85.f, 80.f, 80.f, 85.f, 80.f, 85.f,
                    80.f, 80.f, 123.5f})
        m.AddFloat("SchedColWidth", w);
    m.AddInt32("SchedColVisible", 0x7FFF);
    for (const auto& [key, text] :
         {std::pair{"BNam", "Ann Borrower"}, std::pair{"BNot", "Pays early.\nCall first."},
          std::pair{"LCom", "First Lending"}, std::pair{"LNot", "Branch 12 \xE2\x82\xAC"}})
        EXPECT_EQ(m.ReplaceString(key, QString::fromUtf8(text)), Status::Ok) << key;
    Message latch(0);
    latch.AddBool("     0", false);
    latch.AddBool("     2", true);
    EXPECT_EQ(m.ReplaceMessage("LatchMessage", latch), Status::Ok);
    m.AddDouble("SomeLaterField", 2.5);
    m.AddString("AnotherLaterField", QStringLiteral("kept"));
    return m;
}

struct ResaveCase {
    const char* name;
    bool overItself;
    std::vector<std::string> more; // further options of the run
};

class CliResaveTest : public ::testing::TestWithParam<ResaveCase> {};

TEST_P(CliResaveTest, SavingADocumentKeepsEveryFieldItHolds) {
    TempFolder dir;
    const std::string first =
        savedByRun(dir, "first.amortiva",
                   {"--amount", "20000", "--rate", "6", "--payments", "48", "--loan-start",
                    "03/10/2021", "--series", "interest-only", "--series-periods", "12"});
    const std::string document = dir.file("loan.amortiva");
    const std::string copy = dir.file("copy.amortiva");
    const Message original = fullDocument(first);
    writeMessage(document, original);
    const std::string target = GetParam().overItself ? document : copy;
    std::vector<std::string> args = {document, "--save", target};
    args.insert(args.end(), GetParam().more.begin(), GetParam().more.end());
    const CliRun r = run(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const Message saved = readMessage(target);
    // Every field as it was, value for value.
    for (int k = 0; k < original.CountNames(); ++k) {
        std::string name;
        std::uint32_t type = 0;
        int count = 0;
        ASSERT_EQ(original.GetInfo(k, &name, &type, &count), Status::Ok);
        if (name != "LatchMessage") {
            EXPECT_TRUE(only(saved, name) == only(original, name)) << name;
        }
    }
    // Building the rows adds the years the latch did not name yet, expanded as they were.
    Message latch(0);
    ASSERT_EQ(saved.FindMessage("LatchMessage", &latch), Status::Ok);
    bool expanded = true;
    EXPECT_EQ(latch.FindBool("     0", &expanded), Status::Ok);
    EXPECT_FALSE(expanded);
    EXPECT_EQ(latch.FindBool("     2", &expanded), Status::Ok);
    EXPECT_TRUE(expanded);
    EXPECT_EQ(saved.CountNames(), original.CountNames());
    QString printer;
    Message print(0);
    ASSERT_EQ(saved.FindMessage("PrintConfig", &print), Status::Ok);
    EXPECT_EQ(print.FindString("Printer", &printer), Status::Ok);
    EXPECT_EQ(printer, QStringLiteral("Office"));
}

INSTANTIATE_TEST_SUITE_P(Targets, CliResaveTest,
                         ::testing::Values(ResaveCase{"another file", false, {}},
                                           ResaveCase{"over the document read", true, {}},
                                           ResaveCase{
                                               "with csv output", true, {"--format", "csv"}}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

TEST(CliResave, AnOldDocumentsColumnFieldsStayOutOfEffect) {
    // Columns of a document of schema 0.6 were never in effect; saved as 0.7 they would be.
    TempFolder dir;
    const std::string document =
        savedByRun(dir, "old.amortiva", {"--amount", "1000", "--rate", "5", "--payments", "12"});
    Message old = readMessage(document);
    ASSERT_EQ(old.ReplaceFloat("LoanFileSchema", 0.6f), Status::Ok);
    old.AddInt32("SchedColVisible", 0x3);
    writeMessage(document, old);
    ASSERT_EQ(run({document, "--save", document}).status, kExitOk);
    const Message saved = readMessage(document);
    float schema = 0;
    EXPECT_EQ(saved.FindFloat("LoanFileSchema", &schema), Status::Ok);
    EXPECT_EQ(schema, kLoanFileSchema);
    EXPECT_FALSE(saved.HasField("SchedColVisible"));
}

// A document made by a run, then one field changed.
struct DamageCase {
    const char* name;
    std::function<void(Message&)> spoil;
    const char* why;
};

void setInt(Message& m, const char* key, std::int32_t v) {
    m.RemoveName(key);
    m.AddInt32(key, v);
}

class CliDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(CliDamageTest, IsRefusedNamingTheField) {
    TempFolder dir;
    // Loan start 01/01/2024, first payment 02/01/2024: 31 days between.
    const std::string document = savedByRun(
        dir, "loan.amortiva",
        {"--amount", "20000", "--rate", "6", "--payments", "48", "--loan-start", "01/01/2024"});
    Message m = readMessage(document);
    GetParam().spoil(m);
    writeMessage(document, m);
    const CliRun r = run({document, "--format", "csv"});
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find(GetParam().why), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

const std::string kBeforeLoan =
    "the loan file is damaged (field \"PaymentStartdate\" holds a payment start before the loan "
    "start in field \"LoanStartDate\")";
const std::string kNegativeCount = " holds a negative count of payments)";

INSTANTIATE_TEST_SUITE_P(
    Fields, CliDamageTest,
    ::testing::Values(
        DamageCase{"payment_start_in_year_1",
                   [](Message& m) { setInt(m, "PaymentStartdate", CDate(1, 1, 1).JulianDay()); },
                   kBeforeLoan.c_str()},
        DamageCase{"loan_start_in_9999",
                   [](Message& m) { setInt(m, "LoanStartDate", CDate(12, 31, 9999).JulianDay()); },
                   kBeforeLoan.c_str()},
        DamageCase{"prepaid_days_one_too_many", [](Message& m) { setInt(m, "PrePaidIntDays", 32); },
                   "(field \"PrePaidIntDays\" holds 32 prepaid interest days, which must not "
                   "exceed the 31 days between the loan start and the payment start)"},
        DamageCase{"prepaid_days_int32_max",
                   [](Message& m) { setInt(m, "PrePaidIntDays", INT32_MAX); },
                   "(field \"PrePaidIntDays\" holds 2147483647 prepaid interest days"},
        DamageCase{"payment_frequency_7", [](Message& m) { setInt(m, "NPPerYear", 7); },
                   "(field \"NPPerYear\" holds 7, none of the payment frequencies)"},
        DamageCase{"payment_frequency_continuous", [](Message& m) { setInt(m, "NPPerYear", 0); },
                   "(field \"NPPerYear\" holds 0, none of the payment frequencies)"},
        DamageCase{"compounding_5", [](Message& m) { setInt(m, "CompoundPerYear", 5); },
                   "(field \"CompoundPerYear\" holds 5, none of the compounding frequencies)"},
        DamageCase{"basis_363", [](Message& m) { setInt(m, "DayCountBasis", 363); },
                   "(field \"DayCountBasis\" holds 363, none of the day-count bases)"},
        DamageCase{"method_3", [](Message& m) { setInt(m, "ComputeMethod", 3); },
                   "(field \"ComputeMethod\" holds 3, none of the computation methods)"},
        DamageCase{"negative_skip_count_in_amount_step",
                   [](Message& m) {
                       setInt(m, "PaySeries", 1);
                       setInt(m, "PaySkipCount", -5);
                   },
                   "(field \"PaySkipCount\" holds a negative count of payments)"},
        DamageCase{"negative_periods_in_interest_only",
                   [](Message& m) {
                       setInt(m, "PaySeries", 4);
                       setInt(m, "PaySeriesPeriods", -1);
                   },
                   "(field \"PaySeriesPeriods\" holds a negative count of payments)"},
        DamageCase{"negative_interval_of_a_fixed_rate",
                   [](Message& m) { setInt(m, "RateChangeInterval", INT32_MIN); },
                   "(field \"RateChangeInterval\" holds a negative count of payments)"},
        // Without its dates a document takes today's; the prepaid days must still fit them.
        DamageCase{"prepaid_days_beyond_todays_dates",
                   [](Message& m) {
                       m.RemoveName("LoanStartDate");
                       m.RemoveName("PaymentStartdate");
                       setInt(m, "PrePaidIntDays", 400);
                   },
                   "outside their ranges: the prepaid interest days\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The window saves refused entries as it shows them, with their validity bits clear: such a
// document is no damage; it opens with calculation waiting for acceptable entries.
TEST(CliDamage, RefusedEntriesTheWindowSavedStillOpen) {
    struct Case {
        const char* name;
        void (*enter)(DocumentState&);
        const char* which;
    };
    const Case cases[] = {
        {"payment start before the loan start",
         [](DocumentState& s) { s.enterDate(code::PSen, CDate(1, 1, 2000).JulianDay(), true); },
         "the loan start date, the payment start date"},
        {"more prepaid days than lie between the dates",
         [](DocumentState& s) { s.enterNumber(code::PIen, 400); }, "the prepaid interest days"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        DocumentState state(kToday);
        state.enterNumber(code::NPen, 48);
        state.enterNumber(code::ARen, 6);
        state.enterNumber(code::LBen, 20000);
        ASSERT_TRUE(state.canCalculate());
        c.enter(state);
        ASSERT_FALSE(state.canCalculate()) << c.name;
        const std::string document = dir.file("refused.amortiva");
        writeMessage(document, documentMessage(state, DocumentLayout{}));
        LoanDocument d;
        std::string why;
        EXPECT_TRUE(parseDocument(readMessage(document), d, &why)) << c.name << ": " << why;
        const CliRun r = run({document});
        EXPECT_EQ(r.status, kExitUsage) << c.name;
        EXPECT_EQ(r.err, std::string("amortiva-cli: the entries are incomplete or outside their "
                                     "ranges: ") +
                             c.which + '\n');
    }
}

TEST(CliDamage, EveryOfferedSettingStillOpens) {
    // Daily payments or compounding at another basis than the document's are still daily.
    TempFolder dir;
    const Message saved = readMessage(
        savedByRun(dir, "loan.amortiva", {"--amount", "20000", "--rate", "6", "--payments", "48"}));
    for (const auto& [key, values] :
         {std::pair{"NPPerYear", std::vector<std::int32_t>{1, 2, 3, 4, 6, 12, 13, 24, 26, 52, 360,
                                                           364, 365, 366}},
          std::pair{"CompoundPerYear", std::vector<std::int32_t>{0, 1, 12, 52, 360, 366}},
          std::pair{"DayCountBasis", std::vector<std::int32_t>{360, 364, 365, 366}},
          std::pair{"ComputeMethod", std::vector<std::int32_t>{0, 1, 2}}})
        for (std::int32_t v : values) {
            Message m = saved;
            setInt(m, key, v);
            LoanDocument d;
            std::string why;
            EXPECT_TRUE(parseDocument(m, d, &why)) << key << ' ' << v << ": " << why;
        }
}

// ---- The rounding policy: options, json, summary and documents ----

const std::vector<std::string> k240k = {"--amount", "240000", "--rate", "8.25", "--payments",
                                        "360", "--loan-start", "01/01/2024"};

std::vector<std::string> plus(std::vector<std::string> args, std::vector<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

struct RoundingOptionCase {
    const char* name;
    std::vector<std::string> options;
    const char* payment;  // the solved payment as printed
    const char* json;     // the rounding object's fields as json writes them
    const char* residual; // the summary's residual line, "" for none
};

void PrintTo(const RoundingOptionCase& c, std::ostream* os) {
    *os << c.name;
}

class CliRounding : public ::testing::TestWithParam<RoundingOptionCase> {};

TEST_P(CliRounding, OptionsReachTheFiguresTheJsonAndADocument) {
    const RoundingOptionCase& c = GetParam();
    const CliRun summary = run(plus(k240k, c.options));
    ASSERT_EQ(summary.status, kExitOk) << summary.err;
    EXPECT_EQ(summary.out.rfind(c.payment, 0), 0u) << summary.out;
    if (*c.residual)
        EXPECT_NE(summary.out.find(c.residual), std::string::npos) << summary.out;
    else
        EXPECT_EQ(summary.out.find("Last pmt."), std::string::npos) << summary.out;
    const CliRun json = run(plus(k240k, plus(c.options, {"--format", "json"})));
    EXPECT_NE(json.out.find(c.json), std::string::npos) << json.out.substr(0, 2000);

    // Saved and computed again from the document: the same figures.
    TempFolder dir;
    const std::string doc = savedByRun(dir, "rounded.amortiva", plus(k240k, c.options));
    const CliRun again = run({doc});
    ASSERT_EQ(again.status, kExitOk) << again.err;
    EXPECT_EQ(again.out, summary.out);
}

INSTANTIATE_TEST_SUITE_P(
    Policies, CliRounding,
    ::testing::Values(
        RoundingOptionCase{"exact", {}, "       1803.040",
                           "\"rounding\":{\"preset\":\"Exact\",\"roundPayment\":\"exact\","
                           "\"roundUnit\":\"0.01\",\"roundInterest\":\"exact\",\"accrual\":"
                           "\"periodic\",\"accrualBasis\":\"365\",\"lastPayment\":\"adjust\","
                           "\"residual\":null}",
                           ""},
        RoundingOptionCase{"statement",
                           {"--rounding", "statement"},
                           "       1803.040",
                           "\"preset\":\"Statement (cents)\",\"roundPayment\":\"nearest\"",
                           "Last pmt. adjusted: -0.230"},
        RoundingOptionCase{"statement_level",
                           {"--rounding", "statement", "--last-payment", "level"},
                           "       1803.040",
                           "\"preset\":null,\"roundPayment\":\"nearest\",\"roundUnit\":"
                           "\"0.01\",\"roundInterest\":\"nearest\",\"accrual\":\"periodic\","
                           "\"accrualBasis\":\"365\",\"lastPayment\":\"level\",\"residual\":"
                           "-0.23}",
                           "Balance left:      -0.230"},
        RoundingOptionCase{"unit_up",
                           {"--round-payment", "up", "--round-unit", "1", "--round-interest",
                            "nearest"},
                           "       1804.000",
                           "\"preset\":\"Payment rounded up to the unit\"", "Last pmt."},
        RoundingOptionCase{"daily_actual",
                           {"--rounding", "daily-actual"},
                           "       1803.040",
                           "\"preset\":\"Daily actual/actual\",\"roundPayment\":\"nearest\","
                           "\"roundUnit\":\"0.01\",\"roundInterest\":\"nearest\","
                           "\"accrual\":\"daily\",\"accrualBasis\":\"actual\"",
                           "Last pmt."}),
    [](const auto& info) { return std::string(info.param.name); });

// A choice that names none is refused, naming the option and its choices.
TEST(CliRoundingOptions, UnknownChoiceIsRefused) {
    const struct {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"--rounding", "bank"}, "--rounding: 'bank' is not one of exact|statement|daily-365|"},
        {{"--round-unit", "0.05"}, "--round-unit: '0.05' is not one of 0.01|1"},
        {{"--accrual-basis", "366"}, "--accrual-basis: '366' is not one of 360|365|actual"},
        {{"--last-payment", "balloon"}, "--last-payment: 'balloon' is not one of adjust|level"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(plus(k240k, c.options));
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// A document saved before rounding existed has no rounding fields and opens "Exact"; one whose
// choice names none is refused, naming the field.
TEST(CliRoundingDocuments, OldDocumentsOpenExactAndBadChoicesAreRefused) {
    TempFolder dir;
    const std::string exact = savedByRun(dir, "exact.amortiva", k240k);
    const Message old = readMessage(exact);
    EXPECT_FALSE(old.HasField("RoundPayment"));
    const CliRun json = run({exact, "--format", "json"});
    EXPECT_NE(json.out.find("\"preset\":\"Exact\""), std::string::npos);

    Message bad = readMessage(savedByRun(dir, "rounded.amortiva",
                                         plus(k240k, {"--rounding", "statement"})));
    bad.ReplaceInt32("RoundInterest", 9);
    const std::string damaged = dir.file("damaged.amortiva");
    writeMessage(damaged, bad);
    const CliRun r = run({damaged});
    EXPECT_NE(r.status, kExitOk);
    EXPECT_NE(r.err.find("field \"RoundInterest\" holds 9, none of its choices "
                         "(exact|nearest|down|up)"),
              std::string::npos)
        << r.err;
}

// --reconcile: the rounding a statement file was made with, the nearest miss, and bad files.
TEST(CliReconcile, FindsTheRoundingOfAStatementFile) {
    const struct {
        const char* name;
        const char* text; // the file's lines; null: no file at all
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {"matches",
         "Payment,Amount,Interest,Principal,Balance\n1,1803.04,1650.00,153.04,239846.96\n"
         "2,1803.04,1648.95,154.09,239692.87\n\"32\",\"1,803.04\",1613.79,189.25,\"234,543.15\"\n",
         kExitOk, "  Statement (cents)\n", ""},
        {"nearest_miss",
         "1,1803.04,1650.00,153.04,239846.96\n2,1803.04,1648.99,154.05,239692.91\n"
         "32,1803.04,1613.79,189.25,234543.15\n",
         kExitNoSolve, "No rounding reproduces every row. Nearest: ", ""},
        {"five_figures", "1,1803.04,1650.00,153.04,239846.96\n2,1803.04,1648.95\n", kExitUsage, "",
         "statement.csv: Line 2: a row is five figures"},
        {"outside", "1,1803.04,1650.00,153.04,239846.96\n2,1803.04,1648.95,154.09,239692.87\n"
                    "400,1803.04,1613.79,189.25,234543.15\n",
         kExitUsage, "", "Line 3: payment 400 is outside the schedule (payments 1 to 360)."},
        {"missing", nullptr, kExitUsage, "", "--reconcile: cannot read "},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        const std::string path = dir.file("statement.csv");
        if (c.text) {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_TRUE(f);
            std::fputs(c.text, f);
            std::fclose(f);
        }
        const CliRun r = run(plus(k240k, {"--reconcile", path}));
        EXPECT_EQ(r.status, c.status) << c.name << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.name << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << r.err;
    }
}

} // namespace
