// amortiva-cli's workbook (--format xlsx), read back part by part with `unzip -p`: number cells
// equal to the json's values whatever the process locale, the year rows as outline summaries
// above their payments, the frozen bold header with its filter, date and percent cells, the
// Loan sheet's terms and plans, the Charts sheet, and the targets -o refuses.
#include "cli/CliApp.h"
#include "tests/core/CliRun.h"
#include "tests/core/WorkbookParts.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace amortiva;

namespace {

using clitest::CliRun;
using clitest::run;

const std::vector<std::string> kMortgage = {"--amount",   "100000", "--rate",       "7.5",
                                            "--payments", "360",    "--loan-start", "01/01/2024"};
const std::vector<std::string> kPlans = {"--amount",
                                         "250000",
                                         "--rate",
                                         "6.25",
                                         "--payments",
                                         "240",
                                         "--loan-start",
                                         "03/15/2024",
                                         "--series",
                                         "interest-only",
                                         "--series-periods",
                                         "36",
                                         "--adjustable",
                                         "--initial-change-period",
                                         "60",
                                         "--change-interval",
                                         "12",
                                         "--max-initial-change",
                                         "2",
                                         "--max-change",
                                         "1",
                                         "--rate-cap",
                                         "5",
                                         "--index",
                                         "4",
                                         "--margin",
                                         "2.5"};
const std::vector<std::string> kDaily = {"--amount",    "5000",  "--rate",        "9",
                                         "--payments",  "400",   "--loan-start",  "12/20/2024",
                                         "--frequency", "daily", "--compounding", "daily"};

std::vector<std::string> with(std::vector<std::string> args,
                              std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
}

// One cell of a sheet: its style index, its type ("" for a number) and its value's text.
struct Cell {
    int style = 0;
    std::string type, value;
};

// The cells of a sheet part by their references ("B3"), and each row's attributes.
struct Sheet {
    std::map<std::string, Cell> cells;
    std::map<int, std::string> rowAttributes;
};

Sheet readSheet(const std::string& xml) {
    Sheet sheet;
    static const std::regex row(R"re(<row r="(\d+)"([^>]*)>)re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), row); it != std::sregex_iterator();
         ++it)
        sheet.rowAttributes[std::stoi((*it)[1])] = (*it)[2];
    static const std::regex cell(
        R"re(<c r="([A-Z]+\d+)"(?: s="(\d+)")?(?: t="(\w+)")?>(?:<f>[^<]*</f>)?(?:<v>([^<]*)</v>|<is><t>([^<]*)</t></is>))re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), cell); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        sheet.cells[m[1]] = Cell{m[2].matched ? std::stoi(m[2]) : 0, m[3],
                                 m[4].matched ? std::string(m[4]) : std::string(m[5])};
    }
    return sheet;
}

// The number format code of each cell style of the styles part.
std::vector<std::string> styleFormats(const std::string& xml) {
    std::map<std::string, std::string> codes{{"0", "General"}};
    static const std::regex numFmt(R"re(<numFmt numFmtId="(\d+)" formatCode="([^"]*)"/>)re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), numFmt);
         it != std::sregex_iterator(); ++it)
        codes[(*it)[1]] = (*it)[2];
    const std::size_t from = xml.find("<cellXfs"), to = xml.find("</cellXfs>");
    const std::string xfs = xml.substr(from, to - from);
    std::vector<std::string> formats;
    static const std::regex xf(R"re(<xf numFmtId="(\d+)")re");
    for (auto it = std::sregex_iterator(xfs.begin(), xfs.end(), xf); it != std::sregex_iterator();
         ++it)
        formats.push_back(codes.count((*it)[1]) ? codes[(*it)[1]] : "builtin " + (*it)[1].str());
    return formats;
}

std::string column(int index) {
    return std::string(1, char('A' + index));
}

using Workbook = workbooktest::ScratchFolder;
using workbooktest::part;

// Sets the process's locale for the test's length.
class ProcessLocale {
public:
    explicit ProcessLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        set_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ProcessLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    bool set() const { return set_; }

private:
    std::string previous_;
    bool set_ = false;
};

struct LoanCase {
    const char* name;
    const std::vector<std::string>* args;
};

class WorkbookValues : public Workbook, public ::testing::WithParamInterface<LoanCase> {};

// Under a comma-decimal locale, every figure is a number cell with "." whose value is the
// json's, shown with its format; each payment row sits at outline level 1 below its year row.
TEST_P(WorkbookValues, NumberCellsEqualTheJsonValuesUnderACommaLocale) {
    const std::vector<std::string>& loan = *GetParam().args;
    const CliRun json = run(with(loan, {"--format", "json"}));
    ASSERT_EQ(json.status, kExitOk) << json.err;
    const QJsonArray rows =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object()["rows"].toArray();
    ASSERT_FALSE(rows.isEmpty());

    const std::string file = path("schedule.xlsx");
    {
        const ProcessLocale german("de_DE.UTF-8");
        ASSERT_TRUE(german.set()) << "the locale de_DE.UTF-8 is missing (scripts/install-deps.sh)";
        const CliRun r = run(with(loan, {"--format", "xlsx", "-o", file}));
        ASSERT_EQ(r.status, kExitOk) << r.err;
    }
    const std::string xml = part(file, "xl/worksheets/sheet1.xml");
    const Sheet sheet = readSheet(xml);
    const std::vector<std::string> formats = styleFormats(part(file, "xl/styles.xml"));
    EXPECT_NE(
        xml.find(R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)"),
        std::string::npos);
    EXPECT_NE(xml.find(R"(<outlinePr summaryBelow="0")"), std::string::npos);
    EXPECT_NE(xml.find("<autoFilter ref=\"A1:P" + std::to_string(rows.size() + 1) + "\"/>"),
              std::string::npos);
    EXPECT_EQ(sheet.cells.at("A1").value, "Year");
    EXPECT_EQ(sheet.cells.at("N1").value, "Ending Bal.");
    EXPECT_EQ(sheet.cells.at("O1").value, "Rate");

    std::size_t payments = 0;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        const QJsonObject row = rows[k].toObject();
        const int r = int(k) + 2;
        const bool year = row["level"].toInt() == 0;
        EXPECT_EQ(sheet.rowAttributes.at(r).find("outlineLevel=\"1\"") != std::string::npos, !year)
            << "row " << r;
        const QJsonArray values = row["values"].toArray();
        for (int c = 0; c < 14; ++c) {
            const std::string ref = column(c) + std::to_string(r);
            const auto found = sheet.cells.find(ref);
            if (values[c].isNull()) {
                EXPECT_EQ(found, sheet.cells.end()) << ref;
                continue;
            }
            ASSERT_NE(found, sheet.cells.end()) << ref;
            const Cell& cell = found->second;
            ASSERT_EQ(cell.type, "") << ref << " is no number cell";
            ASSERT_EQ(cell.value.find(','), std::string::npos) << ref << ": " << cell.value;
            const double expected = c == 2 ? values[c].toDouble() - 2415019 : values[c].toDouble();
            // libxlsxwriter writes 16 significant digits.
            EXPECT_NEAR(std::stod(cell.value), expected, std::fabs(expected) * 1e-15 + 1e-300)
                << ref;
            const std::string& format = formats.at(std::size_t(cell.style));
            EXPECT_EQ(format, c == 2 ? "mm/dd/yyyy" : c < 2 ? "0" : "0.000") << ref;
        }
        if (!year) {
            const Cell& rate = sheet.cells.at("O" + std::to_string(r));
            EXPECT_NEAR(std::stod(rate.value), row["annualRate"].toDouble(), 1e-15) << r;
            EXPECT_EQ(formats.at(std::size_t(rate.style)), "0.000000%");
            ++payments;
        }
    }
    EXPECT_GT(payments, 0u);
}

INSTANTIATE_TEST_SUITE_P(Loans, WorkbookValues,
                         ::testing::Values(LoanCase{"Mortgage", &kMortgage},
                                           LoanCase{"SeriesAndAdjustableRate", &kPlans},
                                           LoanCase{"Daily", &kDaily}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Loan sheet's label and value pairs, by label.
std::map<std::string, Cell> loanSheet(const std::string& file) {
    const Sheet sheet = readSheet(part(file, "xl/worksheets/sheet2.xml"));
    std::map<std::string, Cell> pairs;
    auto cell = [](char column, int row) { return std::string(1, column) + std::to_string(row); };
    for (int r = 1; sheet.cells.count(cell('A', r)); ++r)
        pairs[sheet.cells.at(cell('A', r)).value] =
            sheet.cells.count(cell('B', r)) ? sheet.cells.at(cell('B', r)) : Cell{};
    return pairs;
}

TEST_F(Workbook, TheLoanSheetHoldsTheTermsThePlansAndTheSummary) {
    const std::string file = path("plans.xlsx");
    const CliRun r = run(with(kPlans, {"--format", "xlsx", "-o", file}));
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::map<std::string, Cell> pairs = loanSheet(file);
    struct Expect {
        const char* label;
        const char* value; // "" for a number to be checked apart
    };
    const Expect texts[] = {{"Method", "Actuarial"},
                            {"Compounding", "Monthly"},
                            {"Payment Frequency", "Monthly"},
                            {"Day Basis", "365"},
                            {"Payment Series", "Interest Only, payments 1 to 36"},
                            {"Rate Plan", "Adjustable"}};
    for (const Expect& e : texts) {
        ASSERT_TRUE(pairs.count(e.label)) << e.label;
        EXPECT_EQ(pairs.at(e.label).value, e.value) << e.label;
    }
    const std::pair<const char*, double> numbers[] = {
        {"Loan Balance", 250000},           {"Annual Percentage Rate", 0.0625},
        {"Number of Payments", 240},        {"Loan Start Date", 45366},
        {"Number of Periods", 36},          {"Initial Change Period", 60},
        {"Subsequent Change Interval", 12}, {"Rate Cap/Floor", 0.05}};
    for (const auto& [label, value] : numbers) {
        ASSERT_TRUE(pairs.count(label)) << label;
        EXPECT_EQ(pairs.at(label).type, "") << label;
        EXPECT_NEAR(std::stod(pairs.at(label).value), value, 1e-12) << label;
    }
    for (const char* label : {"Periodic Payment", "Total interest", "Eff. annual rate",
                              "Highest payment", "Lowest rate", "Ending date", "Total days"}) {
        ASSERT_TRUE(pairs.count(label)) << label;
        EXPECT_EQ(pairs.at(label).type, "") << label;
    }
    // The lending disclosure, as the json gives it (its rate in percent there, a fraction here).
    const CliRun json = run(with(kPlans, {"--format", "json"}));
    ASSERT_EQ(json.status, kExitOk) << json.err;
    const QJsonObject disclosure = QJsonDocument::fromJson(QByteArray::fromStdString(json.out))
                                       .object()["disclosure"]
                                       .toObject();
    const std::pair<const char*, double> disclosed[] = {
        {"Annual percentage rate", disclosure["apr"].toDouble() / 100},
        {"Finance charge", disclosure["financeCharge"].toDouble()},
        {"Total of payments", disclosure["totalOfPayments"].toDouble()},
        {"Other Prepaid Finance Charges", 0}};
    for (const auto& [label, value] : disclosed) {
        ASSERT_TRUE(pairs.count(label)) << label;
        EXPECT_EQ(pairs.at(label).type, "") << label;
        EXPECT_NEAR(std::stod(pairs.at(label).value), value, 1e-9 * std::max(1.0, value)) << label;
    }
    ASSERT_TRUE(pairs.count("Transaction"));
    EXPECT_EQ(pairs.at("Transaction").value, "irregular");
    ASSERT_TRUE(pairs.count("Rounding"));
    EXPECT_EQ(pairs.at("Rounding").value, "Exact");
    EXPECT_FALSE(pairs.count("Last pmt. adjusted"));
}

// A rounded loan's sheet names its policy and what the last payment settles, as the summary does.
TEST_F(Workbook, TheLoanSheetNamesTheRoundingAndItsResidual) {
    const std::string file = path("rounded.xlsx");
    const std::vector<std::string> loan = {"--amount", "240000", "--rate", "8.25", "--payments",
                                           "360", "--loan-start", "01/01/2024", "--rounding",
                                           "statement"};
    std::vector<std::string> args = loan;
    args.insert(args.end(), {"--format", "xlsx", "-o", file});
    ASSERT_EQ(run(args).status, kExitOk);
    const std::map<std::string, Cell> pairs = loanSheet(file);
    ASSERT_TRUE(pairs.count("Rounding"));
    EXPECT_EQ(pairs.at("Rounding").value, "Statement (cents)");
    const CliRun summary = run(loan);
    ASSERT_EQ(summary.status, kExitOk) << summary.err;
    const std::size_t at = summary.out.find("Last pmt. adjusted:");
    ASSERT_NE(at, std::string::npos) << summary.out;
    ASSERT_TRUE(pairs.count("Last pmt. adjusted"));
    EXPECT_EQ(pairs.at("Last pmt. adjusted").type, "");
    EXPECT_NEAR(std::stod(pairs.at("Last pmt. adjusted").value),
                std::stod(summary.out.substr(at + 19)), 0.0005);
}

// A document with a payment series and an adjustable rate gives the workbook its options give.
TEST_F(Workbook, ADocumentGivesTheWorkbookOfItsOptions) {
    const std::string document = path("plans.amortiva");
    const std::string fromOptions = path("options.xlsx"), fromDocument = path("document.xlsx");
    ASSERT_EQ(run(with(kPlans, {"--save", document, "--format", "xlsx", "-o", fromOptions})).status,
              kExitOk);
    const CliRun r = run({document, "--format", "xlsx", "-o", fromDocument});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    for (const char* name : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
                             "xl/worksheets/sheet3.xml", "xl/styles.xml"}) {
        const std::string expected = part(fromOptions, name);
        EXPECT_GT(expected.size(), 1000u) << name;
        EXPECT_EQ(part(fromDocument, name), expected) << name;
    }
    EXPECT_NE(
        part(fromDocument, "xl/worksheets/sheet2.xml").find("Interest Only, payments 1 to 36"),
        std::string::npos);
}

TEST_F(Workbook, ChartsReadTheScheduleCellsOrAreLeftOut) {
    const std::string file = path("charts.xlsx");
    ASSERT_EQ(run(with(kMortgage, {"--format", "xlsx", "-o", file})).status, kExitOk);
    const std::string workbook = part(file, "xl/workbook.xml");
    EXPECT_NE(workbook.find(R"(<sheet name="Charts")"), std::string::npos);
    const Sheet data = readSheet(part(file, "xl/worksheets/sheet3.xml"));
    const std::string xml = part(file, "xl/worksheets/sheet3.xml");
    // The first payment's balance and the first year's interest, as formulas over the Schedule.
    EXPECT_NE(xml.find("<f>Schedule!$N$3</f>"), std::string::npos);
    EXPECT_NE(xml.find("<f>Schedule!$H$2</f>"), std::string::npos);
    EXPECT_NE(part(file, "xl/charts/chart1.xml").find("<c:f>Charts!$B$2:$B$361</c:f>"),
              std::string::npos);
    EXPECT_NE(part(file, "xl/charts/chart2.xml").find("<c:barChart>"), std::string::npos);

    const std::string bare = path("bare.xlsx");
    ASSERT_EQ(run(with(kMortgage, {"--format", "xlsx", "--no-workbook-charts", "-o", bare})).status,
              kExitOk);
    EXPECT_EQ(part(bare, "xl/workbook.xml").find("Charts"), std::string::npos);
    EXPECT_EQ(part(bare, "xl/charts/chart1.xml"), "");
}

TEST_F(Workbook, UsageMistakesAreRefused) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {with(kMortgage, {"--format", "xlsx"}), "--format xlsx: needs -o FILE"},
        {with(kMortgage, {"--format", "xlsx", "-o", "-"}), "--format xlsx: needs -o FILE"},
        {with(kMortgage, {"--format", "csv", "--no-workbook-charts"}),
         "--no-workbook-charts: only with --format xlsx"},
        {with(kMortgage, {"--format", "xlsx", "--header", "-o", path("a.xlsx")}),
         "--header: only with --format csv or tsv"},
    };
    for (const auto& [args, message] : cases) {
        const CliRun r = run(args);
        EXPECT_EQ(r.status, kExitUsage) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// A terminal named as the file gets no workbook either.
TEST_F(Workbook, ATerminalIsRefused) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    const CliRun r = run(with(kMortgage, {"--format", "xlsx", "-o", terminal}));
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_NE(r.err.find("--format xlsx: needs -o FILE"), std::string::npos) << r.err;
    ::close(master);
}

// The targets -o refuses are refused with its messages, and an earlier file stays as it was.
TEST_F(Workbook, RefusedTargetsKeepWhatWasThere) {
    const std::string folder = path("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = path("pipe.xlsx");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string document = path("loan.amortiva");
    ASSERT_EQ(run(with(kMortgage, {"--save", document})).status, kExitOk);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {with(kMortgage, {"--format", "xlsx", "-o", folder}), kExitFailure, "cannot write"},
        {with(kMortgage, {"--format", "xlsx", "-o", fifo}), kExitFailure,
         "It is a FIFO that no program reads from"},
        {{document, "--format", "xlsx", "-o", document},
         kExitUsage,
         "is the document being read; writing there would replace it"},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The same target as a csv gets the same message.
        std::vector<std::string> csv = c.args;
        csv[csv.size() - 3] = "csv";
        EXPECT_EQ(run(csv).err, r.err);
    }
    struct stat st {};
    ASSERT_EQ(stat(document.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(part(document, "[Content_Types].xml"), "");
}

} // namespace
