// amortiva-cli: options, refusals with their exit status, and the four output formats.
#include "cli/CliApp.h"
#include "tests/core/CliRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "schedule/AmorTableItem.h"

using namespace amortiva;

namespace {

using clitest::CliRun;
using clitest::kToday;
using clitest::run;

// The base loan of many tests: 100,000 at 7.5 % over 360 payments. It names neither a payment nor
// --solve, so the payment is the unknown and comes out as 699.215. Tests vary it through with(),
// which works on a copy.
const std::vector<std::string> kMortgage = {"--amount",   "100000", "--rate",       "7.5",
                                            "--payments", "360",    "--loan-start", "01/01/2024"};

// `base` with the options of `more`: an option `base` already has takes the new value (an option
// given twice is refused), any other is added.
std::vector<std::string> with(std::vector<std::string> base,
                              std::initializer_list<std::string> more) {
    // An initializer_list has no operator[], and the loop has to look one token ahead, so the
    // tokens are copied into a vector first.
    const std::vector<std::string> extra(more);
    // Only a leading "--" or exactly "-o" makes a token an option. A negative number such as "-1"
    // therefore counts as a value, which lets {"--points", "-1"} travel as a pair.
    auto isOption = [](const std::string& t) { return t.rfind("--", 0) == 0 || t == "-o"; };
    for (std::size_t k = 0; k < extra.size(); ++k) {
        // False for a bare flag, that is, a token followed by another option or by nothing. In
        // {"--header", "--header"} neither token has a value, so both are appended and the program
        // gets to see the repetition.
        const bool hasValue = isOption(extra[k]) && k + 1 < extra.size() && !isOption(extra[k + 1]);
        // The search compares exact spelling and also covers tokens appended earlier in this call.
        // "-o" and "--output" are different strings here, so a list with both keeps both.
        const auto at = std::find(base.begin(), base.end(), extra[k]);
        // Overwrites the value in place. With {"--payments", "24"} on kMortgage, `at` is element
        // 4, element 5 changes from "360" to "24", and ++k steps over the value so that it is not
        // read as a token of its own. The check on at + 1 keeps the write inside the vector.
        if (hasValue && at != base.end() && at + 1 != base.end()) {
            *(at + 1) = extra[++k];
            continue;
        }
        // Reached by new options, bare flags and plain values. An option's value is pushed right
        // after it, so the pair stays together, even when the value is an empty string.
        base.push_back(extra[k]);
        if (hasValue)
            base.push_back(extra[++k]);
    }
    return base;
}

// getline drops the newline and adds no empty entry after a final one, so the size equals the
// number of newline-terminated lines. Empty text gives an empty vector; callers that index [0]
// first check the exit status or otherwise need output to be there.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

TEST(Cli, SummaryShowsTheSolvedValueAndTenLines) {
    CliRun r = run(kMortgage);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    auto l = lines(r.out);
    ASSERT_EQ(l.size(), 14u);
    EXPECT_EQ(l[0], "        699.215");
    EXPECT_EQ(l[4], "Total payments:    251717.223     ");
    EXPECT_EQ(l[9], "Ending date:       01/01/2054");
    EXPECT_EQ(l[10], "Total days:        10927   ");
    // No charges up front: the annual percentage rate is the note rate.
    EXPECT_EQ(l[11], "Annual percentage rate: 7.500 % (7.50 %)");
    EXPECT_EQ(l[12], "Finance charge:    151717.223     ");
    EXPECT_EQ(l[13], "Total of payments: 251717.223     ");
    EXPECT_TRUE(r.err.empty());
}

// --check-apr: within the tolerance exits 0, outside it exits 4 naming both rates and the
// tolerance. 1.5 points on the mortgage make its annual percentage rate 7.655 %.
struct AprCheck {
    std::vector<std::string> extra;
    const char* disclosed;
    int status;
};

class CliAprCheck : public ::testing::TestWithParam<AprCheck> {};

TEST_P(CliAprCheck, ExitsByTheTolerance) {
    const AprCheck& c = GetParam();
    std::vector<std::string> args = with(kMortgage, {"--points", "1.5"});
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.insert(args.end(), {"--check-apr", c.disclosed});
    const CliRun r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // The output is written either way.
    EXPECT_NE(r.out.find("\nAnnual percentage rate: "), std::string::npos) << r.out;
    if (c.status == kExitOk) {
        EXPECT_TRUE(r.err.empty()) << r.err;
    } else {
        const bool irregular = !c.extra.empty();
        EXPECT_NE(r.err.find(std::string(c.disclosed) + "0 % lies outside the tolerance, " +
                             (irregular ? "0.250" : "0.125") + " percentage points"),
                  std::string::npos)
            << r.err;
        if (!irregular) {
            EXPECT_NE(r.err.find("the annual percentage rate 7.655 % (7.66 %)"), std::string::npos)
                << r.err;
        }
    }
}

const std::vector<std::string> kInterestOnly = {"--series", "interest-only", "--series-periods",
                                                "1"};

INSTANTIATE_TEST_SUITE_P(Cli, CliAprCheck,
                         ::testing::Values(AprCheck{{}, "7.66", kExitOk},
                                           AprCheck{{}, "7.75", kExitOk},
                                           AprCheck{{}, "7.55", kExitOk},
                                           AprCheck{{}, "7.79", kExitAprOutside},
                                           AprCheck{{}, "7.52", kExitAprOutside},
                                           AprCheck{kInterestOnly, "7.88", kExitOk},
                                           AprCheck{kInterestOnly, "7.41", kExitOk},
                                           AprCheck{kInterestOnly, "7.91", kExitAprOutside}));

TEST(Cli, CheckAprTakesARateOfTheRatesRange) {
    for (const char* bad : {"-1", "1000.5", "seven"}) {
        const CliRun r = run(with(kMortgage, {"--check-apr", bad}));
        EXPECT_EQ(r.status, kExitUsage) << bad;
        EXPECT_EQ(r.err.rfind("amortiva-cli: --check-apr: ", 0), 0u) << r.err;
    }
}

// `args` is the complete command line. `firstLine` is compared whole, so its leading blanks
// matter: each solved value is right-aligned in 15 characters, a count of payments included.
struct SolveCase {
    std::vector<std::string> args;
    std::string firstLine;
};

class CliSolveTest : public ::testing::TestWithParam<SolveCase> {};

// The status is asserted first, since a refused run prints nothing to standard output and
// lines(r.out)[0] would then not exist.
TEST_P(CliSolveTest, SolvesEachUnknown) {
    CliRun r = run(GetParam().args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(lines(r.out)[0], GetParam().firstLine);
}

INSTANTIATE_TEST_SUITE_P(
    Unknowns, CliSolveTest,
    ::testing::Values(SolveCase{{"--solve", "rate", "--amount", "100000", "--payment", "699.21450",
                                 "--payments", "360", "--loan-start", "20240101"},
                                "       7.500000"},
                      SolveCase{{"--solve", "payments", "--amount", "100000", "--payment",
                                 "699.2145", "--rate", "7.5", "--loan-start", "20240101"},
                                "            360"},
                      SolveCase{{"--solve", "amount", "--payment", "699.2145", "--rate", "7.5",
                                 "--payments", "360", "--loan-start", "20240101"},
                                // The payment given is rounded, so the amount falls a little short.
                                "      99999.999"},
                      SolveCase{{"--solve", "ending-balance", "--amount", "100000", "--payment",
                                 "800", "--rate", "7.5", "--payments", "60", "--loan-start",
                                 "20240101"},
                                "      87307.757"},
                      SolveCase{{"--amount", "100000", "--rate", "7.5", "--payments", "360",
                                 "--loan-start", "01/01/2024", "--payment-start", "01/01/2024"},
                                "        694.872"},
                      // Interest-free: an entry of 0 %, and a rate solve that finds 0 %.
                      SolveCase{{"--amount", "1200", "--rate", "0", "--payments", "12",
                                 "--loan-start", "01/01/2024"},
                                "        100.000"},
                      SolveCase{{"--solve", "rate", "--amount", "1200", "--payment", "100",
                                 "--payments", "12", "--loan-start", "01/01/2024"},
                                "       0.000000"}));

// `message` is only a part of the expected error line, so a case can stop before a long list of
// choices or, as for 2/3/2004, leave out the option's name.
struct RefusalCase {
    std::vector<std::string> args;
    std::string message;
};

class CliRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Besides the text, this fixes the form of a refusal: nothing on standard output, so a script
// never takes it for a result, and exactly one newline on standard error, so one message and no
// usage text after it.
TEST_P(CliRefusalTest, SaysWhatIsWrongAndExitsWithTwo) {
    CliRun r = run(GetParam().args);
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// Limits are tried just outside: 100001 payments, an amount of 1000000000000.001, 32 prepaid days
// where January has 31. The repeated --rate is written out in full because with() would merge the
// two into one. "-o" with "--output" shows that two spellings count as the same option, and a lone
// empty argument is taken as a document name. "1e5" is refused although strtod would read it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CliRefusalTest,
    ::testing::Values(
        RefusalCase{with(kMortgage, {"--colour", "red"}), "unknown option '--colour'"},
        RefusalCase{{"--amount", "abc", "--rate", "7", "--payments", "3"},
                    "--amount: 'abc' is not a number"},
        RefusalCase{{"--amount", "1e5", "--rate", "7", "--payments", "3"}, "--amount: '1e5'"},
        RefusalCase{{"--amount", "0", "--rate", "7", "--payments", "3"},
                    "--amount: must be above 0"},
        RefusalCase{{"--amount", "100", "--rate", "-1", "--payments", "3"},
                    "--rate: must be from 0 to 1000"},
        RefusalCase{{"--amount", "100", "--rate", "1000000", "--payments", "3"},
                    "--rate: must be from 0 to 1000"},
        RefusalCase{{"--amount", "1" + std::string(308, '0'), "--rate", "7", "--payments", "3"},
                    "--amount: must be above 0 and at most 1000000000000"},
        RefusalCase{{"--amount", "1000000000000.001", "--rate", "7", "--payments", "3"},
                    "--amount: must be above 0 and at most 1000000000000"},
        RefusalCase{
            {"--solve", "amount", "--payment", "2000000000000", "--rate", "7", "--payments", "3"},
            "--payment: must be above 0 and at most 1000000000000"},
        RefusalCase{with(kMortgage, {"--points", "100.5"}), "--points: must be from 0 to 100"},
        RefusalCase{with(kMortgage, {"--ending-balance", "10000000000000"}),
                    "--ending-balance: must be from 0 to 1000000000000"},
        RefusalCase{{"--amount", "100", "--rate", "7", "--payments", "2.5"},
                    "--payments: '2.5' is not a whole number"},
        RefusalCase{{"--amount", "100", "--rate", "7", "--payments", "0"},
                    "--payments: must be a whole number from 1 to 100000"},
        RefusalCase{{"--amount", "100", "--rate", "7", "--payments", "100001"},
                    "--payments: must be a whole number from 1 to 100000"},
        RefusalCase{with(kMortgage, {"--points", "-1"}), "--points: must be from 0 to 100"},
        RefusalCase{with(kMortgage, {"--ending-balance", "-5"}),
                    "--ending-balance: must be from 0 to 1000000000000"},
        RefusalCase{with(kMortgage, {"--prepaid-days", "-5"}),
                    "--prepaid-days: must be 0 or above"},
        RefusalCase{{"--amount", "100", "--rate", "7"},
                    "--payments is needed when solving for "
                    "payment"},
        RefusalCase{with(kMortgage, {"--payment", "10"}), "--payment: the payment is the unknown"},
        RefusalCase{with(kMortgage, {"--solve", "ending-balance", "--payment", "900",
                                     "--ending-balance", "0", "--payments", "1"}),
                    "--ending-balance: the ending balance is the unknown"},
        RefusalCase{{"--solve", "interest"}, "--solve: 'interest' is not one of payment|rate"},
        RefusalCase{with(kMortgage, {"--loan-start", "02/30/2024"}),
                    "--loan-start: '02/30/2024' is not a valid date"},
        RefusalCase{with(kMortgage, {"--loan-start", "2/3/2004"}), "is not a valid date"},
        RefusalCase{with(kMortgage, {"--payment-start", "12/31/2023"}),
                    "--payment-start: must not be before the loan start"},
        RefusalCase{with(kMortgage, {"--prepaid-days", "32"}),
                    "--prepaid-days: must not exceed the 31 days between"},
        RefusalCase{with(kMortgage, {"--frequency", "continuous"}),
                    "--frequency: 'continuous' is not one of"},
        RefusalCase{with(kMortgage, {"--basis", "361"}), "--basis: '361' is not one of"},
        RefusalCase{with(kMortgage, {"--format", "xml"}), "--format: 'xml' is not one of"},
        RefusalCase{{"--amount", "100", "--rate"}, "--rate needs a value"},
        RefusalCase{{"--amount", "100", "--rate", "7", "--payments", "3", "--rate", "8"},
                    "--rate given twice"},
        RefusalCase{with(kMortgage, {"-o", "a.csv", "--output", "b.csv"}), "--output given twice"},
        RefusalCase{with(kMortgage, {"--header", "--header"}), "--header given twice"},
        RefusalCase{{""}, "the document name is empty"},
        RefusalCase{with(kMortgage, {"-o", ""}), "-o: the file name is empty"},
        RefusalCase{with(kMortgage, {"--save="}), "--save: the file name is empty"}));

TEST(Cli, NoRateSolvesExitsWithThree) {
    // Twelve payments of 100,000,000 overpay 100,000 at every rate the solve looks at.
    CliRun r = run(
        {"--solve", "rate", "--amount", "100000", "--payment", "100000000", "--payments", "12"});
    // The payment of 100,000,000 is within the limit for an entry, so the run gets past the option
    // checks and fails in the solve. That is why the status is kExitNoSolve and not kExitUsage.
    EXPECT_EQ(r.status, kExitNoSolve);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("No annual interest rate solves this loan."), std::string::npos);
}

// Unlike in RefusalCase, `message` is the whole sentence, without the program's prefix and the
// newline, which the test adds.
struct NoSolveCase {
    std::vector<std::string> args;
    std::string message;
};

class CliNoSolveTest : public ::testing::TestWithParam<NoSolveCase> {};

// The error text is compared for equality, so any change of wording or of a figure in a message
// shows up here.
TEST_P(CliNoSolveTest, SaysWhyAndExitsWithThree) {
    CliRun r = run(GetParam().args);
    EXPECT_EQ(r.status, kExitNoSolve);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(r.err, "amortiva-cli: " + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Loans, CliNoSolveTest,
    ::testing::Values(
        // 33,785.877 % would reproduce the payment: far above any rate an entry takes.
        NoSolveCase{
            {"--solve", "rate", "--amount", "116574", "--payment", "3282129", "--payments", "720"},
            "No annual interest rate of at most 1000 % solves this loan."},
        NoSolveCase{
            {"--solve", "rate", "--amount", "100000", "--payment", "100", "--payments", "360"},
            "No annual interest rate of 0 % or more solves this loan: the payments repay "
            "less than the loan amount."},
        NoSolveCase{
            with(kMortgage, {"--loan-start", "01/01/0001", "--payment-start", "12/31/9999"}),
            "The schedule would run past 12/31/9999."},
        NoSolveCase{with(kMortgage, {"--loan-start", "12/01/9998"}),
                    "The schedule would run past 12/31/9999."},
        // Ten thousand years of odd interest on one payment.
        NoSolveCase{{"--amount", "1000", "--rate", "5", "--payments", "1", "--loan-start",
                     "01/01/0001", "--payment-start", "12/31/9999"},
                    "The solved payment, 4.72314754e+219, is outside its range (above 0 to "
                    "1000000000000)."},
        // One payment at the loan start: every rate gives the same payment.
        NoSolveCase{{"--solve", "rate", "--amount", "100000", "--payment", "100000", "--payments",
                     "1", "--loan-start", "01/15/2020", "--payment-start", "01/15/2020"},
                    "The payments do not depend on the rate."},
        // 100 points and ten days of prepaid interest: more than the amount lent.
        NoSolveCase{{"--amount", "100000", "--rate", "7.5", "--payments", "360", "--points", "100",
                     "--prepaid-days", "10", "--loan-start", "01/01/2024", "--payment-start",
                     "02/15/2024"},
                    "The points and the prepaid interest, 100205.479, come to more than the loan "
                    "amount, 100000.000."},
        NoSolveCase{{"--amount", "100000", "--rate", "1000", "--payments", "360", "--points", "50",
                     "--prepaid-days", "300", "--loan-start", "01/01/2024", "--payment-start",
                     "12/31/2024"},
                    "The points and the prepaid interest, 871917.808, come to more than the loan "
                    "amount, 100000.000."},
        NoSolveCase{{"--solve", "ending-balance", "--amount", "1000", "--payment", "200", "--rate",
                     "6", "--payments", "12", "--loan-start", "01/01/2024"},
                    "The solved ending balance, -1405.435, is outside its range (0 to "
                    "1000000000000)."},
        NoSolveCase{{"--amount", "1000", "--rate", "1", "--payments", "12", "--ending-balance",
                     "1000000", "--loan-start", "01/01/2024"},
                    "The solved payment, -82868.293, is outside its range (above 0 to "
                    "1000000000000)."},
        // Each payment eleven times the one before: the first would show as 0.000.
        NoSolveCase{with(kMortgage, {"--payments", "100", "--series", "percent-step",
                                     "--percent-change", "1000"}),
                    "The solved payment, 1.352226064634978e-98, rounds to nothing: a payment "
                    "must be at least half a mill (0.0005)."}));

// Added to 1, such a rate is lost in a double, so a formula that divides by (1 + i)^n - 1 would
// divide by zero and print nan or inf.
TEST(Cli, TinyRatesGiveFiniteFigures) {
    // 1e-300 %: as good as no interest at all.
    CliRun r = run({"--amount", "100000", "--rate", "0." + std::string(299, '0') + "1",
                    "--payments", "360", "--loan-start", "01/01/2024", "--format", "csv"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    for (const char* bad : {"nan", "inf"})
        EXPECT_EQ(r.out.find(bad), std::string::npos);
    // Without interest the payment is 100,000 / 360 = 277.778. The commas on both sides make it
    // match a whole CSV field and not a part of a longer number.
    EXPECT_NE(r.out.find(",277.778,"), std::string::npos) << r.out.substr(0, 200);
}

TEST(Cli, NoTermSolvesExitsWithThree) {
    // At 12 % a year the first month's interest on 10,000 is 100. A payment of 50 does not cover
    // it, so the balance grows and no term pays the loan off.
    CliRun r = run({"--solve", "payments", "--amount", "10000", "--payment", "50", "--rate", "12"});
    EXPECT_EQ(r.status, kExitNoSolve);
    EXPECT_NE(r.err.find("No number of payments solves this loan"), std::string::npos);
}

TEST(Cli, CsvAndTsvWriteEveryRowAsExportDoes) {
    for (const char* format : {"csv", "tsv"}) {
        // The first payment defaults to 04/15/2024 and the 24th falls on 03/15/2026, so the
        // schedule touches 2024, 2025 and 2026, and each calendar year has its own row.
        CliRun r = run(with(
            kMortgage, {"--payments", "24", "--loan-start", "03/15/2024", "--format", format}));
        ASSERT_EQ(r.status, kExitOk) << r.err;
        auto l = lines(r.out);
        ASSERT_EQ(l.size(), 27u); // 24 payments and three year rows
        const char sep = format[0] == 'c' ? ',' : '\t';
        // Twelve separators mean 13 columns. Year rows are held to the same count, with cells that
        // do not apply left empty.
        for (const std::string& line : l)
            EXPECT_EQ(std::count(line.begin(), line.end(), sep), 12) << line;
        const std::string s(1, sep);
        // rfind with position 0 can match only at the very start, so it serves as a prefix test.
        // The year row comes before its payments: its number cell is empty, its date is that of
        // the year's last payment, 12/15/2024, and its beginning balance is the one the year
        // opened with.
        EXPECT_EQ(l[0].rfind(s + "12/15/2024" + s + "100000.000" + s, 0), 0u) << l[0];
        EXPECT_EQ(l[1].rfind("1" + s + "04/15/2024" + s + "100000.000" + s, 0), 0u) << l[1];
        // The fields carry none of the padding seen in the summary and the JSON cells, and lines
        // end in a bare newline.
        EXPECT_EQ(r.out.find(' '), std::string::npos);
        EXPECT_EQ(r.out.find('\r'), std::string::npos);
    }
}

TEST(Cli, HeaderPutsColumnTitlesAboveTheRows) {
    for (const char* format : {"csv", "tsv"}) {
        const std::vector<std::string> args =
            with(kMortgage, {"--payments", "24", "--loan-start", "03/15/2024", "--format", format});
        CliRun plain = run(args);
        // --header has no value, so with() appends it and the two command lines differ in nothing
        // else. The titled output then has to be the title line followed by the plain output, byte
        // for byte.
        CliRun titled = run(with(args, {"--header"}));
        ASSERT_EQ(titled.status, kExitOk) << titled.err;
        // No title holds a comma of its own, so replacing every comma turns the CSV line into the
        // TSV one. The 13 titles match the 13 columns of the rows.
        std::string titles = "Pmt.#,Date,Beginning Bal.,Payment,Cumul. Pmt.,Accrued Int.,Interest "
                             "Paid,Cumul. Int. Paid,Principal Paid,Cumul. Pr. Paid,Interest "
                             "Due,Principal Due,Ending Bal.\n";
        if (format[0] == 't')
            std::replace(titles.begin(), titles.end(), ',', '\t');
        EXPECT_EQ(titled.out, titles + plain.out) << format;
    }
    // kMortgage names no format, so this asks for a header on the summary, which has no columns to
    // title.
    CliRun refused = run(with(kMortgage, {"--header"}));
    EXPECT_EQ(refused.status, kExitUsage);
    EXPECT_NE(refused.err.find("--header: only with --format csv or tsv"), std::string::npos);
}

TEST(Cli, JsonCarriesLoanSolvedSummaryAndRows) {
    // Twelve payments from January to December 2024: one year row.
    CliRun r = run(
        with(kMortgage, {"--payments", "12", "--format", "json", "--loan-start", "12/01/2023"}));
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::string& j = r.out;
    EXPECT_EQ(j.rfind("{\"loan\":{\"LoanStartDate\":2460280,", 0), 0u) << j.substr(0, 80);
    EXPECT_NE(j.find("\"NomAnRate\":0.075,"), std::string::npos);
    EXPECT_NE(j.find("\"SFlag\":58,"), std::string::npos);
    EXPECT_NE(j.find("\"solved\":{\"code\":\"UPpm\",\"field\":\"UpdatePPayment\",\"value\":"),
              std::string::npos);
    EXPECT_NE(j.find("\"text\":\"Points paid:       0.000          \\nPrepaid"), std::string::npos);
    EXPECT_NE(j.find("{\"level\":0,\"cells\":[\"      2024\",\"               \","),
              std::string::npos);
    // loan, payment plan, rate plan, rounding, summary, disclosure, analysis plan; solved;
    // 13 rows.
    EXPECT_EQ(std::count(j.begin(), j.end(), '{'), 8 + 1 + 13);
    EXPECT_NE(j.find(",\"analysis\":null,\"rows\":["), std::string::npos);
}

TEST(Cli, JsonDoublesReadBackExactly) {
    CliRun r = run(with(kMortgage, {"--payments", "12", "--format", "json"}));
    const std::string key = "\"PerPayment\":";
    const std::size_t at = r.out.find(key);
    ASSERT_NE(at, std::string::npos);
    // strtod stops at the comma after the number, so the value needs no cutting out. The ASSERT
    // above matters: with npos the pointer would lie outside the string.
    const double value = std::strtod(r.out.c_str() + at + key.size(), nullptr);
    // Runs the same loan without --format, so this one holds the summary. Its first line has to be
    // the JSON value rounded to three decimals in 15 characters.
    CliRun json = run(with(kMortgage, {"--payments", "12"}));
    char shown[32];
    std::snprintf(shown, sizeof shown, "%15.3f", value);
    EXPECT_EQ(lines(json.out)[0], shown);
    char again[40];
    std::snprintf(again, sizeof again, "%.17g", value);
    EXPECT_EQ(std::strtod(again, nullptr), value);
}

TEST(Cli, WritesTheOutputFile) {
    // mkdtemp writes the name it chose over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/amortiva-cli-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/schedule.csv";
    CliRun r = run(with(kMortgage, {"--payments", "12", "--format", "csv", "-o", path,
                                    "--loan-start", "12/01/2023"}));
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_TRUE(r.out.empty());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Twelve payments from January to December 2024 and one year row. A loan start in another
    // month would spread them over two years and add a row.
    EXPECT_EQ(lines(text.str()).size(), 13u);
    // Has to come before rmdir, which removes only an empty folder. The second run below leaves
    // nothing behind, as its target folder does not exist.
    std::remove(path.c_str());

    CliRun bad = run(with(kMortgage, {"-o", std::string(dir) + "/missing/x.txt"}));
    // An output that cannot be written has its own status, apart from refused options and from
    // loans without a solution.
    EXPECT_EQ(bad.status, kExitFailure);
    EXPECT_NE(bad.err.find("cannot write"), std::string::npos);
    rmdir(dir);
}

// A long schedule's lines go to the standard output block by block: the same lines as the file
// of it, for both delimiters and with the header.
TEST(Cli, AStreamedScheduleIsTheFileOfIt) {
    char dir[] = "/tmp/amortiva-cli-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    for (const char* format : {"csv", "tsv"}) {
        SCOPED_TRACE(format);
        const std::vector<std::string> loan = {
            "--amount",     "250000",      "--rate",   "6.75",          "--payments",
            "36500",        "--frequency", "daily",    "--compounding", "daily",
            "--loan-start", "01/15/2024",  "--format", format,          "--header"};
        const std::string path = std::string(dir) + "/schedule." + format;
        std::vector<std::string> toFile = loan;
        toFile.insert(toFile.end(), {"-o", path});
        ASSERT_EQ(run(toFile).status, kExitOk);
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const CliRun streamed = run(loan);
        ASSERT_EQ(streamed.status, kExitOk) << streamed.err;
        // The header, 36,500 payments and a year row for each of the 100 or 101 years.
        EXPECT_GT(lines(streamed.out).size(), 36500u + 100u);
        EXPECT_EQ(streamed.out, text.str());
        std::remove(path.c_str());
    }
    rmdir(dir);
}

TEST(Cli, DefaultsFollowTheNewDocument) {
    // Loan start today, payments one month later, settings as a new window has them.
    CliRun r = run({"--amount", "1200", "--rate", "12", "--payments", "12", "--format", "json"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // The run is given no dates, so the start date can only come from the default. Comparing it
    // with kToday keeps the test independent of the day it is run on.
    EXPECT_NE(r.out.find("\"LoanStartDate\":" + std::to_string(kToday.JulianDay())),
              std::string::npos);
    EXPECT_NE(
        r.out.find("\"PaymentStartDate\":" + std::to_string(CDate(kToday).AddMonth(1).JulianDay())),
        std::string::npos);
    EXPECT_NE(r.out.find("\"NPPerYear\":12,\"CompoundPerYear\":12,\"DayCountBasis\":365"),
              std::string::npos);
}

// `settings` holds only what differs from the monthly default; an empty list tests that default
// itself.
struct FirstPaymentCase {
    std::vector<std::string> settings;
    CDate firstPayment;
};

class CliFirstPaymentTest : public ::testing::TestWithParam<FirstPaymentCase> {};

TEST_P(CliFirstPaymentTest, DefaultIsOnePaymentPeriodAfterTheLoanStart) {
    // The loan starts on the last day of a 31-day month, so adding whole months has to fall back
    // to the last day of a shorter one.
    std::vector<std::string> args = {"--amount",     "1200",      "--rate",   "12",
                                     "--payments",   "12",        "--format", "json",
                                     "--loan-start", "01/31/2024"};
    // A plain append, not with(): the settings must not repeat an option listed above, as the
    // program refuses one given twice.
    args.insert(args.end(), GetParam().settings.begin(), GetParam().settings.end());
    CliRun r = run(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // The comma after the day number closes the match, so a longer number that begins with the
    // same digits does not pass.
    EXPECT_NE(r.out.find("\"PaymentStartDate\":" +
                         std::to_string(GetParam().firstPayment.JulianDay()) + ","),
              std::string::npos)
        << r.out.substr(0, 120);
    // A regular first period: no odd interest, payments in arrears.
    EXPECT_NE(r.out.find("\"AccumInt\":0,"), std::string::npos);
}

// Periods of whole months keep to the month end: 01/31 becomes 02/29 in the leap year 2024, 04/30
// after a quarter, and 01/31/2025 after a year. The shorter ones count days from 01/31: 15 give
// 02/15, 14 give 02/14, 7 give 02/07 and 1 gives 02/01.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, CliFirstPaymentTest,
    ::testing::Values(FirstPaymentCase{{}, CDate(2, 29, 2024)},
                      FirstPaymentCase{{"--frequency", "annual"}, CDate(1, 31, 2025)},
                      FirstPaymentCase{{"--frequency", "quarterly"}, CDate(4, 30, 2024)},
                      FirstPaymentCase{{"--frequency", "every-half-month"}, CDate(2, 15, 2024)},
                      FirstPaymentCase{{"--frequency", "biweekly"}, CDate(2, 14, 2024)},
                      FirstPaymentCase{{"--frequency", "weekly"}, CDate(2, 7, 2024)},
                      FirstPaymentCase{{"--frequency", "daily", "--basis", "360"},
                                       CDate(2, 1, 2024)}));

TEST(Cli, NoMinusZeroAnywhere) {
    // Both loans end a hair below zero (-1.3e-10, -1.9e-9); what shows as zero shows 0.000.
    for (const char* amount : {"100000", "250000"}) {
        for (const char* format : {"summary", "csv", "json"}) {
            // The first digit of the amount picks the rate, which pairs 100,000 with 6 % and
            // 250,000 with 8 %. Other pairs may not leave the small negative remainder that the
            // test depends on.
            CliRun r = run({"--amount", amount, "--rate", amount[0] == '1' ? "6" : "8",
                            "--payments", "360", "--loan-start", "01/01/2024", "--format", format});
            ASSERT_EQ(r.status, kExitOk) << r.err;
            EXPECT_EQ(r.out.find("-0.000"), std::string::npos) << amount << ' ' << format;
            if (std::string(format) == "csv") {
                const auto l = lines(r.out);
                // The last field of the last row is the final ending balance. Cutting from the
                // last comma and comparing the comma too makes sure that the whole field is 0.000,
                // without a sign.
                EXPECT_EQ(l.back().substr(l.back().rfind(',')), ",0.000");
            }
        }
    }
}

// The text between `open` and the matching ']' after `from`.
std::string listAfter(const std::string& j, std::size_t from, const std::string& open) {
    // The search starts at `from`, so passing the start of a row finds that row's list. It ends at
    // the first ']', so a list with another list inside would be cut short. If `open` does not
    // occur, the result is empty.
    const std::size_t at = j.find(open, from);
    if (at == std::string::npos)
        return "";
    const std::size_t begin = at + open.size();
    return j.substr(begin, j.find(']', begin) - begin);
}

// Returns at least one item: empty text gives one empty string, and a comma at the end gives an
// empty last item. The checks on 14 items rely on no cell being dropped.
std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // On the last item `comma` is npos, and npos - start is still a huge count, which substr
        // cuts down to the rest of the text.
        items.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

TEST(Cli, JsonRowsCarryTheirValuesAsNumbers) {
    CliRun r = run(with(kMortgage, {"--payments", "24", "--format", "json"}));
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::string& j = r.out;
    int rows = 0;
    // Each step searches from one past the current row's start, so no row is found twice, and
    // `rows` counts in the same place. If no row were found, the body would not run at all; the
    // count after the loop catches that.
    for (std::size_t at = j.find("{\"level\":"); at != std::string::npos;
         at = j.find("{\"level\":", at + 1), ++rows) {
        // Ten characters are exactly the length of {"level":0, so the digit of the level is
        // included in the comparison.
        const bool yearRow = j.compare(at, 10, "{\"level\":0") == 0;
        // Cells hold no commas or brackets, so a plain split serves.
        const std::vector<std::string> cells = split(listAfter(j, at, "\"cells\":["));
        const std::vector<std::string> values = split(listAfter(j, at, "\"values\":["));
        // One more than the 13 columns of the CSV, because here the year and the payment number
        // have a cell each. Both sizes are asserted, since the checks below index up to 13.
        ASSERT_EQ(cells.size(), 14u);
        ASSERT_EQ(values.size(), 14u);
        // Exactly one of the first two values is null: a year row has a year and no payment
        // number, a payment row the reverse.
        EXPECT_EQ(values[0] == "null", !yearRow);
        EXPECT_EQ(values[1] == "null", yearRow);
        if (yearRow)
            EXPECT_EQ(cells[0], "\"      " + values[0] + "\"");
        else
            EXPECT_EQ(std::stoi(cells[1].substr(1)), std::stoi(values[1]));
        // The third value is a Julian day number. Converting it back has to give the date in the
        // cell's text, read from after the opening quote; the ten characters of MM/DD/CCYY fit in
        // `text` with room to spare.
        CDate date = CDate::fromJulianDay(std::stol(values[2]));
        char text[16];
        date.cStr(text, "MM/DD/CCYY");
        EXPECT_EQ(cells[2].substr(1, 10), text);
        // Columns 3 to 13 are amounts. Each number is formatted as its cell should be, quotes
        // included. The one difference accepted is a cell showing plain 0.000, which is what
        // happens when a tiny negative number would print as -0.000.
        for (int c = 3; c < 14; ++c) {
            char shown[32];
            std::snprintf(shown, sizeof shown, "\"%15.3f\"",
                          std::strtod(values[c].c_str(), nullptr));
            // The text and the number agree to the cent; the number keeps every digit.
            if (std::string(shown) != cells[c]) {
                EXPECT_EQ(cells[c], "\"          0.000\"") << values[c];
            }
        }
    }
    // The payments run from 02/01/2024 to 01/01/2026, so the third year row stands for a single
    // payment.
    EXPECT_EQ(rows, 24 + 3);
}

// The number after `key` at or after `from` in the json text.
double numberAfter(const std::string& j, std::size_t from, const std::string& key) {
    const std::size_t at = j.find("\"" + key + "\":", from);
    return at == std::string::npos ? std::nan("")
                                   : std::strtod(j.c_str() + at + key.size() + 3, nullptr);
}

// Payments of 500 on 100,000 at 9 % (750 of interest a month, and growing): each pays 500 of
// interest and no principal, the rest of the interest joins the balance. Interest paid is what
// was paid; the interest capitalized is in each row, each year row and the summary.
TEST(Cli, JsonShowsTheInterestPaidAndTheInterestCapitalized) {
    CliRun r = run({"--solve", "ending-balance", "--amount", "100000", "--rate", "9", "--payment",
                    "500", "--payments", "12", "--loan-start", "01/15/2024", "--format", "json"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::string& j = r.out;
    const double fv = std::pow(1.0075, 12) * 100000 - 500 * (std::pow(1.0075, 12) - 1) / 0.0075;
    const std::size_t summary = j.find("\"summary\":{");
    EXPECT_NEAR(numberAfter(j, summary, "totalInterest"), 6000, 1e-9);
    EXPECT_NEAR(numberAfter(j, summary, "interestCapitalized"), fv - 100000, 1e-6);
    EXPECT_NE(j.find("Total interest:    6000.000       \\nInt. capitalized:  3126.897       \\n"),
              std::string::npos)
        << j.substr(summary, 600);
    double yearCapitalized = 0, balance = 100000;
    int paymentRows = 0;
    for (std::size_t at = j.find("{\"level\":"); at != std::string::npos;
         at = j.find("{\"level\":", at + 1)) {
        const std::vector<std::string> v = split(listAfter(j, at, "\"values\":["));
        const double capitalized = numberAfter(j, at, "interestCapitalized");
        if (j.compare(at, 10, "{\"level\":0") == 0) {
            // The year row: 2024 holds payments 1 to 11, 2025 payment 12.
            const double payments = v[0] == "2024" ? 5500 : 500;
            EXPECT_NEAR(std::stod(v[AmorTableItem::kInterestPaid]), payments, 1e-9) << v[0];
            EXPECT_EQ(std::stod(v[AmorTableItem::kPrincipalPaid]), 0) << v[0];
            EXPECT_NEAR(yearCapitalized, 0, 1e-6); // the year before: its payments' sum
            yearCapitalized = capitalized;
            continue;
        }
        ++paymentRows;
        const double interest = balance * 0.0075;
        EXPECT_NEAR(std::stod(v[AmorTableItem::kAccruedInterest]), interest, 1e-6);
        EXPECT_EQ(std::stod(v[AmorTableItem::kInterestPaid]), 500);
        EXPECT_EQ(std::stod(v[AmorTableItem::kPrincipalPaid]), 0);
        EXPECT_NEAR(capitalized, interest - 500, 1e-6);
        balance += interest - 500;
        EXPECT_NEAR(std::stod(v[AmorTableItem::kEndingBalance]), balance, 1e-6);
        yearCapitalized -= capitalized;
    }
    EXPECT_EQ(paymentRows, 12);
    EXPECT_NEAR(yearCapitalized, 0, 1e-6); // the last year's
    EXPECT_NEAR(balance, fv, 1e-6);
}

// The same loan as comma-delimited text, the export's lines: the year row pays 5,500 of interest
// (its payments), 8,355.480 accrued; each payment row pays 500 of interest and no principal.
TEST(Cli, ExportedLinesShowTheInterestPaid) {
    CliRun r = run({"--solve", "ending-balance", "--amount", "100000", "--rate", "9", "--payment",
                    "500", "--payments", "12", "--loan-start", "01/15/2024", "--format", "csv"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::vector<std::string> l = lines(r.out);
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], ",12/15/2024,100000.000,5500.000,5500.000,8355.480,5500.000,5500.000,0.000,"
                    "0.000,0.000,102855.480,102855.480");
    EXPECT_EQ(l[1], "1,02/15/2024,100000.000,500.000,500.000,750.000,500.000,500.000,0.000,0.000,"
                    "0.000,100250.000,100250.000");
    EXPECT_EQ(l[2], "2,03/15/2024,100250.000,500.000,1000.000,751.875,500.000,1000.000,0.000,0.000,"
                    "0.000,100501.875,100501.875");
}

TEST(Cli, SettingsReachTheLoan) {
    CliRun r = run({"--amount", "1200", "--rate", "12", "--payments", "12", "--format", "json",
                    "--method", "rule-of-78", "--compounding", "continuous", "--frequency", "daily",
                    "--basis", "360"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // Every setting here differs from the default, so one that got lost on the way would show.
    // Continuous compounding is stored as 0 periods a year, and daily payments on the 360 basis as
    // 360.
    EXPECT_NE(r.out.find("\"NPPerYear\":360,\"CompoundPerYear\":0,\"DayCountBasis\":360"),
              std::string::npos);
    EXPECT_NE(r.out.find("\"ComputeMethod\":2"), std::string::npos);
}

TEST(Cli, HelpListsTheOptions) {
    CliRun r = run({"--help"});
    EXPECT_EQ(r.status, kExitOk);
    // The blank after "--payment" matters: without it the text would also be found in "--payments"
    // and "--payment-start", and a missing entry would go unnoticed.
    for (const char* option :
         {"--amount", "--rate", "--payment ", "--payments", "--ending-balance", "--points",
          "--loan-start", "--payment-start", "--prepaid-days", "--solve", "--method",
          "--compounding", "--frequency", "--basis", "--format", "--header", "-o FILE"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

} // namespace

namespace {

TEST(CliDocument, SavedDocumentComputesTheSameLoan) {
    char dir[] = "/tmp/amortiva-doc-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string doc = std::string(dir) + "/loan.amortiva";
    for (const char* format : {"summary", "csv", "json"}) {
        // One run both prints and saves, so the output to compare with comes from the very loan in
        // the document. From the second format on, the save goes over the document of the pass
        // before.
        CliRun fromOptions =
            run(with(kMortgage, {"--method", "us-rule", "--frequency", "biweekly", "--prepaid-days",
                                 "3", "--format", format, "--save", doc}));
        ASSERT_EQ(fromOptions.status, kExitOk) << fromOptions.err;
        CliRun fromDocument = run({doc, "--format", format});
        ASSERT_EQ(fromDocument.status, kExitOk) << fromDocument.err;
        EXPECT_EQ(fromDocument.out, fromOptions.out) << format;
    }
    // With a document, options for the output such as --format are accepted, but one that would
    // change the loan is refused, so it cannot be ignored unnoticed.
    CliRun mixed = run({doc, "--rate", "5"});
    EXPECT_EQ(mixed.status, kExitUsage);
    EXPECT_NE(mixed.err.find("--rate: the loan comes from the document"), std::string::npos);
    std::remove(doc.c_str());
    rmdir(dir);
}

// Every unknown with every method, on a loan with an odd first period, prepaid days and points:
// the document a run saves computes the same output, figure for figure, in every format.
struct ReopenCase {
    // `unknown` is the value for --solve, and `terms` gives the other entries. The unknown itself
    // must not be among them, as the program refuses a value for it.
    const char* unknown;
    std::vector<std::string> terms;
};

class CliReopenTest : public ::testing::TestWithParam<std::tuple<ReopenCase, std::string>> {};

TEST_P(CliReopenTest, SavedDocumentReopensToTheSameFigures) {
    const auto& [loanCase, method] = GetParam();
    char dir[] = "/tmp/amortiva-reopen-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string doc = std::string(dir) + "/loan.amortiva";
    // From 03/10 to 04/25 is 46 days, longer than the monthly period, which gives the odd first
    // period. Points, prepaid days, daily compounding and the 360 basis are all set away from
    // their defaults, so each has to survive the save.
    std::vector<std::string> args = {"--solve",         loanCase.unknown,
                                     "--method",        method,
                                     "--compounding",   "daily",
                                     "--basis",         "360",
                                     "--loan-start",    "03/10/2021",
                                     "--payment-start", "04/25/2021",
                                     "--prepaid-days",  "5",
                                     "--points",        "1.5"};
    args.insert(args.end(), loanCase.terms.begin(), loanCase.terms.end());
    for (const char* format : {"json", "summary", "csv"}) {
        CliRun saved = run(with(args, {"--format", format, "--save", doc}));
        ASSERT_EQ(saved.status, kExitOk) << saved.err;
        CliRun reopened = run({doc, "--format", format});
        ASSERT_EQ(reopened.status, kExitOk) << reopened.err;
        // The key with its value and comma is cut from both outputs, so everything else is still
        // compared exactly. The summary and the CSV do not contain the key and pass through
        // unchanged.
        if (std::string(loanCase.unknown) == "amount") {
            // The loan record's own amount field is the solver's starting point, not a figure:
            // the solved amount is the "solved" value, and the summary and rows follow from it.
            for (std::string* json : {&saved.out, &reopened.out})
                if (const auto at = json->find("\"PV\":"); at != std::string::npos)
                    json->erase(at, json->find(',', at) + 1 - at);
        }
        EXPECT_EQ(reopened.out, saved.out) << format;
    }
    std::remove(doc.c_str());
    rmdir(dir);
}

// Five unknowns by three methods make 15 tests. The ending-balance case pays 400, not 450: about
// 445 a month would repay 20,000 at 12 % in 60 payments, so 400 leaves a balance above zero, as
// the range of a solved ending balance requires.
INSTANTIATE_TEST_SUITE_P(
    UnknownsAndMethods, CliReopenTest,
    ::testing::Combine(
        ::testing::Values(
            ReopenCase{"payment", {"--amount", "20000", "--rate", "12", "--payments", "60"}},
            ReopenCase{"rate", {"--amount", "20000", "--payment", "450", "--payments", "60"}},
            ReopenCase{"payments", {"--amount", "20000", "--rate", "12", "--payment", "450"}},
            ReopenCase{"amount", {"--rate", "12", "--payment", "450", "--payments", "60"}},
            ReopenCase{
                "ending-balance",
                {"--amount", "20000", "--rate", "12", "--payment", "400", "--payments", "60"}}),
        ::testing::Values("actuarial", "us-rule", "rule-of-78")));

TEST(CliDocument, ReopenedRateDocumentKeepsItsPayment) {
    // The payment is an entry of a rate document: it comes back as saved, and so does the rate.
    char dir[] = "/tmp/amortiva-rate-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string doc = std::string(dir) + "/r.amortiva";
    CliRun saved =
        run({"--solve",      "rate",       "--amount",        "20000",      "--payment",      "450",
             "--payments",   "60",         "--compounding",   "daily",      "--basis",        "360",
             "--loan-start", "03/10/2021", "--payment-start", "04/25/2021", "--prepaid-days", "5",
             "--points",     "1.5",        "--save",          doc});
    ASSERT_EQ(saved.status, kExitOk) << saved.err;
    EXPECT_EQ(lines(saved.out)[0], "      12.292326");
    CliRun reopened = run({doc, "--format", "json"});
    ASSERT_EQ(reopened.status, kExitOk) << reopened.err;
    EXPECT_NE(reopened.out.find("\"PerPayment\":450,"), std::string::npos) << reopened.out;
    EXPECT_EQ(lines(run({doc}).out)[0], "      12.292326");
    std::remove(doc.c_str());
    rmdir(dir);
}

TEST(CliDocument, AFifoOrAFolderAsDocumentIsRefusedAtOnce) {
    char dir[] = "/tmp/amortiva-cli-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string fifo = std::string(dir) + "/loan.amortiva";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Nothing ever writes to the FIFO: reading it would wait for ever.
    for (const std::string& path : {fifo, std::string(dir)}) {
        CliRun r = run({path});
        // Both count as a bad argument, so the status is that of a refused option and not that of
        // a failed write.
        EXPECT_EQ(r.status, kExitUsage) << path;
        // The two are refused for different reasons: the FIFO by a check for a regular file, the
        // folder with the system's own text.
        EXPECT_NE(r.err.find(path == fifo ? "it is not a regular file" : "Is a directory"),
                  std::string::npos)
            << r.err;
    }
    std::remove(fifo.c_str());
    rmdir(dir);
}

TEST(CliDocument, OutputOverTheDocumentBeingReadIsRefused) {
    char dir[] = "/tmp/amortiva-cli-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string document = std::string(dir) + "/loan.amortiva";
    const std::string link = std::string(dir) + "/link.amortiva";
    ASSERT_EQ(run(with(kMortgage, {"--save", document})).status, kExitOk);
    ASSERT_EQ(symlink(document.c_str(), link.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat(document.c_str(), &before), 0);
    // The cases reach one file in different ways: the same name, the same path with "/./" in it, a
    // document opened through a symbolic link, and a PDF written through that link. Comparing the
    // names as text would catch only the first, so the refusal has to go by the file itself.
    const std::vector<std::vector<std::string>> cases = {
        {document, "-o", document},
        {document, "--format", "csv", "-o", std::string(dir) + "/./loan.amortiva"},
        {link, "-o", document},
        {document, "--pdf", link},
    };
    for (const auto& args : cases) {
        CliRun r = run(args);
        EXPECT_EQ(r.status, kExitUsage) << args.back();
        EXPECT_NE(r.err.find("is the document being read; writing there would replace it"),
                  std::string::npos)
            << r.err;
    }
    struct stat after {};
    ASSERT_EQ(stat(document.c_str(), &after), 0);
    // An equal size shows that the document was not cut short or overwritten with a report. An
    // equal inode number shows that no new file was put in its place under the same name.
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // Saving the document over itself stays allowed: that writes a document.
    EXPECT_EQ(run({document, "--save", document}).status, kExitOk);
    // remove() on a symbolic link deletes the link and not its target, so the document needs its
    // own call before the folder is empty.
    std::remove(link.c_str());
    std::remove(document.c_str());
    rmdir(dir);
}

TEST(Cli, AFailedOutputAfterSaveSaysTheDocumentWasWritten) {
    char dir[] = "/tmp/amortiva-cli-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string document = std::string(dir) + "/loan.amortiva";
    const std::string output = std::string(dir) + "/missing/out.csv";
    // The output's folder does not exist, so the save succeeds and the output fails. The message
    // has to report both, or a user would not know that the document is already there.
    CliRun r = run(with(kMortgage, {"--save", document, "--format", "csv", "-o", output}));
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("cannot write " + output + ": No such file or directory; the document " +
                         document + " was written"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Opening the document again shows that it was written completely, in spite of the failure
    // status of the run that made it.
    EXPECT_EQ(run({document}).status, kExitOk);
    std::remove(document.c_str());
    rmdir(dir);
}

// -o onto a device, a FIFO or a descriptor: written through, never replaced by a file.
TEST(Cli, OutputToAPipeThroughItsDescriptorArrives) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    CliRun r = run(with(kMortgage, {"-o", "/dev/fd/" + std::to_string(ends[1])}));
    ASSERT_EQ(r.status, kExitOk) << r.err;
    close(ends[1]);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        received.append(buffer, std::size_t(n));
    close(ends[0]);
    EXPECT_EQ(lines(received).size(), 14u);
    EXPECT_EQ(lines(received)[0], "        699.215");
}

TEST(Cli, OutputOntoAFullDeviceSaysThereIsNoSpace) {
    // A full device of the test's own where it may make one (a writer that replaced it would
    // harm nothing); the system's otherwise, which only the superuser could replace.
    char dir[] = "/tmp/amortiva-cli-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string full = std::string(dir) + "/full";
    // On Linux the character device 1, 7 is the one behind /dev/full, where every write fails for
    // lack of space. Making a device node takes privileges, so for an ordinary user mknod fails
    // and the system's device is used.
    if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        full = "/dev/full";
    CliRun r = run(with(kMortgage, {"-o", full}));
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("cannot write " + full + ": No space left on device"), std::string::npos)
        << r.err;
    struct stat st {};
    ASSERT_EQ(stat(full.c_str(), &st), 0);
    // The path still has to be a device afterwards: a writer that makes a new file and renames it
    // over the target would have left a regular file here.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // Spells out the path in the test's own folder instead of using `full`, which may be /dev/full
    // by now. If no device was made, the call fails without effect.
    std::remove((std::string(dir) + "/full").c_str());
    rmdir(dir);
}

TEST(CliDocument, DamagedDocumentIsRefused) {
    char path[] = "/tmp/amortiva-damaged-XXXXXX";
    // mkstemp creates the file and opens it in one step, so the name belongs to this test alone
    // and the same name with ".missing" added can serve as a document that does not exist.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char junk[] = "not a loan";
    // sizeof counts the terminating zero too, so 11 bytes are written. Comparing the result with
    // the full size makes sure that the run sees the junk and not an empty file.
    ASSERT_EQ(write(fd, junk, sizeof junk), ssize_t(sizeof junk));
    close(fd);
    CliRun r = run({path});
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find("the file is not a loan document"), std::string::npos);
    CliRun missing = run({std::string(path) + ".missing"});
    EXPECT_EQ(missing.status, kExitUsage);
    std::remove(path);
}

} // namespace
