// Option parsing, validation and output of amortiva-cli. The loan goes through DocumentState,
// the same procedures the document window's command handler uses.
#include "cli/CliApp.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>
#include <utility>

#include <sys/stat.h>

#include "codes/CommandCodes.h"
#include "document/DocumentState.h"
#include "document/LoanDocumentFile.h"
#include "document/PlanFields.h"
#include "engine/StructuredSchedule.h"
#include "platform/SafeFile.h"
#include "schedule/CellFormat.h"
#include "schedule/ScheduleDriver.h"
#include "schedule/ScheduleExport.h"
#ifdef AMORTIVA_CLI_PDF
#include "chart/ChartData.h"
#include "cli/CliChart.h"
#include "cli/CliGui.h"
#include "cli/CliPdf.h"
#include "print/PageSettings.h"
#endif

namespace amortiva {

namespace {

// True when both names lead to one existing file (links and other spellings included).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The file a name leads to: links followed, and for a file still to be made its folder's.
QString outputTarget(QString path, int links = 0) {
    const QFileInfo info(path);
    if (const QString existing = info.canonicalFilePath(); !existing.isEmpty())
        return existing;
    if (info.isSymLink() && links < 40)
        return outputTarget(info.symLinkTarget(), links + 1); // a link to a file still to be made
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : folder + u'/' + info.fileName();
}

// True when writing both names would write one file.
bool sameOutput(const std::string& a, const std::string& b) {
    return a == b || sameFile(a, b) ||
           outputTarget(QString::fromStdString(a)) == outputTarget(QString::fromStdString(b));
}

constexpr const char* kUsage = R"(Usage: amortiva-cli [OPTIONS] [DOCUMENT]
Solves one loan for its unknown and prints the result.

Loan terms (money in currency units, DATE as MM/DD/CCYY or CCYYMMDD):
  --amount X            loan amount, above 0 and at most 1000000000000
  --rate PERCENT        annual percentage rate, 0 to 1000 (7.5 means 7.5 %)
  --payment X           periodic payment, above 0 and at most 1000000000000
  --payments N          number of payments, 1 to 100000
  --ending-balance X    balance left after the last payment, 0 to 1000000000000 (default 0)
  --points X            points paid, 0 to 100 (default 0)
  --loan-start DATE     date the loan is made (default today)
  --payment-start DATE  date of the first payment (default one payment period after the loan
                        start)
  --prepaid-days N      days of prepaid interest, at most the days between the two dates
                        (default 0)

The unknown and the settings:
  --solve payment|rate|payments|amount|ending-balance      (default payment)
  --method actuarial|us-rule|rule-of-78                    (default actuarial)
  --compounding annual|semiannual|every-four-months|quarterly|bimonthly|monthly|
                every-four-weeks|every-half-month|biweekly|weekly|daily|continuous
                                                           (default monthly)
  --frequency   the payment frequency, the same names but continuous (default monthly)
  --basis 360|364|365|366                                  day-count basis (default 365)

Payment series (payments S to S+L-1 depart from the regular payment; amounts 0 to
1000000000000, counts 0 to 100000; a starting or make amount of 0 means the regular payment):
  --series amount-step|percent-step|skip|interest-only|fixed-principal|existing-fixed
  --series-start N      first payment of the series, 1 to 100000 (default 1)
  --series-periods N    payments in the series, 0 to 100000 (default 0: to the last payment)
  --starting-amount X   amount-step, percent-step: the first level's payment
  --amount-change X     amount-step: added at each level, -1000000000000 to 1000000000000
  --percent-change P    percent-step: percent added at each level, above -100 to 1000
  --per-level N         amount-step, percent-step: payments per level, 1 to 100000 (default 1)
  --make-amount X       skip: the amount of each payment made
  --skip-amount X       skip: the amount of each payment skipped (default 0)
  --make-count N        skip: payments made in each round (default 1)
  --skip-count N        skip: payments skipped after them in each round (default 1)
  --principal-amount X  fixed-principal: principal paid with each period's interest
  --note-balance X      existing-fixed: the existing note's balance at the series' start
  --note-principal X    existing-fixed: principal paid on the note each period
  --note-rate PERCENT   existing-fixed: the note's annual rate, 0 to 1000

Adjustable rate (rates and changes in percent, 0 to 1000; 0 as a limit means no limit):
  --adjustable          the rate changes after an initial period, then at an interval
  --initial-change-period N   payments at the loan's rate before the first change, 1 to 100000
  --change-interval N   payments between later changes, 1 to 100000
  --max-initial-change P      limit of the first change either way
  --max-change P        limit of each later change either way
  --rate-cap P          limit from the loan's rate either way
  --index P             the index at the first change, -1000 to 1000 (default 0)
  --margin P            added to the index, -1000 to 1000 (default 0; with the index 0 too,
                        the rate rises by its limit at each change)
  --index-change P      the index moves by this at each later change, -1000 to 1000

Output:
  --format summary|csv|tsv|json                            (default summary)
  --header              with csv or tsv, a first line of column titles
  -o FILE               write to FILE instead of standard output
  --pdf FILE            also write the printed loan report to FILE as PDF, page by page in its
                        titled frame (a document's page setup, else the locale's paper in
                        landscape; titled with the document's or else the PDF file's name)
  --pages F-L           with --pdf, print only pages F to L of the report (F alone: that page)
                        (page 2 holds the charts unless the document's page setup leaves them
                        out)
  --chart FILE          also draw the charts into FILE, an SVG (FILE.svg) or PNG (FILE.png)
                        image: the balance over time with the years marked, and the interest
                        and principal of each year (with a payment series or an adjustable
                        rate, the payment and the rate too)
  --chart-size WxH      with --chart, the image's width and height in pixels, each 200 to 4000
                        (default 1200x900)
  --help                show this text

Documents:
  DOCUMENT              compute the loan stored in a loan document instead (no loan options)
  --save FILE           also write the loan as a document the program opens (a document saved
                        again keeps everything else it holds)

Each output needs a file of its own. A FIFO that no program reads within two seconds is
refused, and so is a symbolic link of another user in a folder such as /tmp.

Every quantity but the unknown must be given (the ending balance and points default to 0).
Exit status: 0 solved, 1 output not written, 2 bad input (a payment series or rate plan the
loan cannot take among it), 3 the loan cannot be solved (no rate or number of payments solves
it, the solved value lies outside its entry's range, the schedule would run past 12/31/9999
or its figures would not be finite).
)";

enum class Format { Summary, Csv, Tsv, Json };

// The sides of a chart image, in pixels.
constexpr long long kMinChartSide = 200, kMaxChartSide = 4000;

// True when `path` ends in `suffix` (lower case), in any case.
bool endsWithSuffix(const std::string& path, std::string_view suffix) {
    if (path.size() <= suffix.size())
        return false;
    for (std::size_t k = 0; k < suffix.size(); ++k)
        if (std::tolower((unsigned char)path[path.size() - suffix.size() + k]) != suffix[k])
            return false;
    return true;
}

// A chart image is an SVG or a PNG file, as its name's end says.
bool chartSuffix(const std::string& path) {
    return endsWithSuffix(path, ".svg") || endsWithSuffix(path, ".png");
}

struct Options {
    std::optional<double> amount, rate, payment, endingBalance, points;
    std::optional<long long> payments, prepaidDays;
    std::optional<std::int32_t> loanStart, paymentStart;
    const UnknownChoice* solve = nullptr;
    const Choice* method = nullptr;
    const Choice* compounding = nullptr;
    const Choice* frequency = nullptr;
    const Choice* basis = nullptr;
    Format format = Format::Summary;
    std::optional<std::string> output;
    std::optional<std::string> document; // a loan document to compute instead of the options
    std::optional<std::string> save;     // where to write the loan as a document
    std::optional<std::string> pdf;      // where to print the report
    std::optional<std::pair<long long, long long>> pages; // first and last page to print
    std::optional<std::string> chart;                     // where to draw the charts
    std::optional<std::pair<int, int>> chartSize;         // their width and height in pixels
    std::string firstTermOption; // the first loan term or setting given, if any
    bool help = false;
    bool header = false; // a line of column titles above csv and tsv rows
    // The payment series and the rate plan, as given: the series, whether the rate adjusts, and
    // the value of each of their options by name.
    std::optional<PaymentPlan::Series> series;
    bool adjustable = false;
    std::vector<std::pair<std::string, double>> planValues;
    PaymentPlan paymentPlan; // the plans the options above describe
    RatePlan ratePlan;
};

struct UsageError {
    std::string message;
};

bool parseDecimal(std::string_view text, double& value) {
    // Digits with at most one decimal point, as the Loan tab's number fields accept, and a sign.
    std::string_view body = text;
    if (!body.empty() && (body[0] == '-' || body[0] == '+'))
        body.remove_prefix(1);
    bool digit = false, point = false;
    for (char c : body) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digit)
        return false;
    // from_chars reads "." whatever the process locale is, and takes no '+'.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(value);
}

bool parseWhole(std::string_view text, long long& value) {
    if (text.empty())
        return false;
    const char* first = text.data();
    if (*first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool parseDate(std::string_view text, std::int32_t& jd) {
    auto digits = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (text[i] < '0' || text[i] > '9')
                return false;
        return true;
    };
    const bool compact = text.size() == 8 && digits(0, 8);
    const bool slashed = text.size() == 10 && digits(0, 2) && text[2] == '/' && digits(3, 5) &&
                         text[5] == '/' && digits(6, 10);
    if (!compact && !slashed)
        return false;
    CDate date(1, 1, 2000);
    date = std::string(text).c_str();
    if (!date.isValid() || date.Year < 1)
        return false;
    jd = date.JulianDay();
    return true;
}

template <class T> std::string joinNames(std::span<const T> items) {
    std::string names;
    for (const T& item : items)
        names += (names.empty() ? "" : "|") + std::string(item.name);
    return names;
}

struct SeriesName {
    const char* name;
    PaymentPlan::Series series;
};
constexpr SeriesName kSeriesNames[] = {
    {"amount-step", PaymentPlan::Series::AmountStep},
    {"percent-step", PaymentPlan::Series::PercentStep},
    {"skip", PaymentPlan::Series::SkipPayment},
    {"interest-only", PaymentPlan::Series::InterestOnly},
    {"fixed-principal", PaymentPlan::Series::FixedPrincipal},
    {"existing-fixed", PaymentPlan::Series::ExistingFixed},
};

std::optional<PaymentPlan::Series> seriesByName(std::string_view name) {
    for (const SeriesName& s : kSeriesNames)
        if (name == s.name)
            return s.series;
    return std::nullopt;
}

const char* seriesName(PaymentPlan::Series series) {
    for (const SeriesName& s : kSeriesNames)
        if (s.series == series)
            return s.name;
    return "regular";
}

std::string seriesNames() {
    return joinNames(std::span<const SeriesName>(kSeriesNames));
}

// The plans the series and rate options describe, each value checked against its range and
// against the series or rate plan it belongs to.
void planFromOptions(const Options& o, PaymentPlan& payments, RatePlan& rates) {
    payments = PaymentPlan{};
    rates = RatePlan{};
    if (o.series)
        payments.series = *o.series;
    rates.adjustable = o.adjustable;
    bool initialGiven = false, intervalGiven = false;
    for (const auto& [name, v] : o.planValues) {
        const PlanField& p = *findPlanField(name);
        if (p.series == 0) {
            if (!o.adjustable)
                throw UsageError{name + ": only with --adjustable"};
        } else if (!(p.series & seriesBit(payments.series))) {
            std::string names;
            for (const SeriesName& s : kSeriesNames)
                if (p.series & seriesBit(s.series))
                    names += (names.empty() ? "" : "|") + std::string(s.name);
            throw UsageError{name + ": only with --series" +
                             (p.series == kAnySeries ? "" : " " + names)};
        }
        if (!inPlanRange(p, v))
            throw UsageError{name + ": must be " + planRangeText(p)};
        if (name == "--per-level" && v != std::floor(v))
            throw UsageError{name + ": Number Per Level must be a whole number of payments"};
        setPlanValue(p, payments, rates, p.percent ? v / 100 : v);
        initialGiven = initialGiven || name == "--initial-change-period";
        intervalGiven = intervalGiven || name == "--change-interval";
    }
    if (o.adjustable && !initialGiven)
        throw UsageError{"--adjustable needs --initial-change-period N"};
    if (o.adjustable && !intervalGiven)
        throw UsageError{"--adjustable needs --change-interval N"};
    if (payments.series == PaymentPlan::Series::SkipPayment &&
        payments.makeCount + payments.skipCount == 0)
        throw UsageError{"--make-count, --skip-count: cannot both be 0"};
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    std::set<std::string> given; // the options met so far, -o as --output
    for (std::size_t k = 0; k < args.size(); ++k) {
        std::string name = args[k];
        std::optional<std::string> inlineValue;
        if (name.rfind("--", 0) == 0) {
            if (auto eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
        }
        if (name == "--help" || name == "-h") {
            o.help = true;
            continue;
        }
        // A second value for an option would silently replace the first.
        if (name.size() > 1 && name[0] == '-' &&
            !given.insert(name == "-o" ? std::string("--output") : name).second)
            throw UsageError{name + " given twice"};
        if (name == "--header" && !inlineValue) {
            o.header = true;
            continue;
        }
        if (name == "--adjustable" && !inlineValue) {
            o.adjustable = true;
            if (o.firstTermOption.empty())
                o.firstTermOption = name;
            continue;
        }
        auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (k + 1 >= args.size())
                throw UsageError{name + " needs a value"};
            return args[++k];
        };
        auto fileName = [&]() -> std::string {
            std::string text = value();
            if (text.empty())
                throw UsageError{name + ": the file name is empty"};
            return text;
        };
        auto decimal = [&](std::optional<double>& slot) {
            std::string text = value();
            double v;
            if (!parseDecimal(text, v))
                throw UsageError{name + ": '" + text + "' is not a number (digits and one '.')"};
            slot = v;
        };
        auto whole = [&](std::optional<long long>& slot) {
            std::string text = value();
            long long v;
            if (!parseWhole(text, v))
                throw UsageError{name + ": '" + text + "' is not a whole number"};
            slot = v;
        };
        auto date = [&](std::optional<std::int32_t>& slot) {
            std::string text = value();
            std::int32_t jd;
            if (!parseDate(text, jd))
                throw UsageError{name + ": '" + text +
                                 "' is not a valid date (MM/DD/CCYY or CCYYMMDD)"};
            slot = jd;
        };
        auto choice = [&](ChoiceGroup group, const Choice*& slot, bool allowContinuous) {
            std::string text = value();
            const Choice* item = findChoiceByName(group, text);
            if (!item || (!allowContinuous && text == "continuous")) {
                std::string names = joinNames(choices(group));
                throw UsageError{name + ": '" + text + "' is not one of " + names};
            }
            slot = item;
        };

        if (name == "--amount")
            decimal(o.amount);
        else if (name == "--rate")
            decimal(o.rate);
        else if (name == "--payment")
            decimal(o.payment);
        else if (name == "--ending-balance")
            decimal(o.endingBalance);
        else if (name == "--points")
            decimal(o.points);
        else if (name == "--payments")
            whole(o.payments);
        else if (name == "--prepaid-days")
            whole(o.prepaidDays);
        else if (name == "--loan-start")
            date(o.loanStart);
        else if (name == "--payment-start")
            date(o.paymentStart);
        else if (name == "--series") {
            std::string text = value();
            o.series = seriesByName(text);
            if (!o.series)
                throw UsageError{name + ": '" + text + "' is not one of " + seriesNames()};
        } else if (const PlanField* plan = findPlanField(name)) {
            std::string text = value();
            double v;
            if (!parseDecimal(text, v))
                throw UsageError{name + ": '" + text + "' is not a number (digits and one '.')"};
            if (plan->whole && v != std::floor(v))
                throw UsageError{name + ": '" + text + "' is not a whole number"};
            o.planValues.emplace_back(name, v);
        } else if (name == "--solve") {
            std::string text = value();
            o.solve = findUnknownByName(text);
            if (!o.solve)
                throw UsageError{name + ": '" + text + "' is not one of " +
                                 joinNames(unknownChoices())};
        } else if (name == "--method")
            choice(ChoiceGroup::Method, o.method, true);
        else if (name == "--compounding")
            choice(ChoiceGroup::Compounding, o.compounding, true);
        else if (name == "--frequency")
            choice(ChoiceGroup::PaymentFrequency, o.frequency, false);
        else if (name == "--basis")
            choice(ChoiceGroup::Basis, o.basis, true);
        else if (name == "--format") {
            std::string text = value();
            if (text == "summary")
                o.format = Format::Summary;
            else if (text == "csv")
                o.format = Format::Csv;
            else if (text == "tsv")
                o.format = Format::Tsv;
            else if (text == "json")
                o.format = Format::Json;
            else
                throw UsageError{name + ": '" + text + "' is not one of summary|csv|tsv|json"};
        } else if (name == "-o" || name == "--output")
            o.output = fileName();
        else if (name == "--save")
            o.save = fileName();
        else if (name == "--pdf")
            o.pdf = fileName();
        else if (name == "--chart") {
            o.chart = fileName();
            if (!chartSuffix(*o.chart))
                throw UsageError{name + ": '" + *o.chart +
                                 "' must end in .svg or .png, which says the image's format"};
        } else if (name == "--chart-size") {
            std::string text = value();
            const std::size_t x = text.find_first_of("xX");
            long long width = 0, height = 0;
            const bool ok = x != std::string::npos && parseWhole(text.substr(0, x), width) &&
                            parseWhole(text.substr(x + 1), height);
            if (!ok || width < kMinChartSide || width > kMaxChartSide || height < kMinChartSide ||
                height > kMaxChartSide)
                throw UsageError{name + ": '" + text + "' is no size WxH with W and H from " +
                                 std::to_string(kMinChartSide) + " to " +
                                 std::to_string(kMaxChartSide) + " pixels"};
            o.chartSize = std::pair{int(width), int(height)};
        } else if (name == "--pages") {
            std::string text = value();
            const std::size_t dash = text.find('-');
            long long first = 0, last = 0;
            const bool ok = dash == std::string::npos
                                ? parseWhole(text, first) && parseWhole(text, last)
                                : parseWhole(text.substr(0, dash), first) &&
                                      parseWhole(text.substr(dash + 1), last);
            if (!ok || first < 1 || last < first || last > INT32_MAX)
                throw UsageError{name + ": '" + text +
                                 "' is no page range (F-L with 1 <= F <= L, or one page F)"};
            o.pages = std::pair{first, last};
        } else if (name.empty() || name[0] != '-') {
            if (o.document)
                throw UsageError{"one document at a time: '" + args[k] + "'"};
            if (args[k].empty())
                throw UsageError{"the document name is empty"};
            o.document = args[k];
        } else
            throw UsageError{"unknown option '" + args[k] + "' (see --help)"};
        if (o.firstTermOption.empty() && name != "-o" && name != "--output" && name != "--save" &&
            name != "--format" && name != "--pdf" && name != "--pages" && name != "--chart" &&
            name != "--chart-size" && !name.empty() && name[0] == '-')
            o.firstTermOption = name;
    }
    return o;
}

// Checks the entries as the Loan tab's validators and the window's date checks would.
void validate(Options& o) {
    const std::int32_t unknown = o.solve->solveFlag;
    struct Need {
        const char* option;
        bool given;
        std::int32_t flag;
        const char* what;
    };
    const Need needs[] = {
        {"--amount", o.amount.has_value(), loan::kSolvePV, "the loan amount"},
        {"--rate", o.rate.has_value(), loan::kSolveRate, "the rate"},
        {"--payment", o.payment.has_value(), loan::kSolvePayment, "the payment"},
        {"--payments", o.payments.has_value(), loan::kSolveTerm, "the number of payments"},
    };
    for (const Need& n : needs) {
        if (n.flag == unknown && n.given)
            throw UsageError{std::string(n.option) + ": " + n.what + " is the unknown (--solve " +
                             o.solve->name + "); leave it out"};
        if (n.flag != unknown && !n.given)
            throw UsageError{std::string(n.option) + " is needed when solving for " +
                             o.solve->name};
    }
    if (unknown == loan::kSolveFV && o.endingBalance)
        throw UsageError{"--ending-balance: the ending balance is the unknown (--solve "
                         "ending-balance); leave it out"};

    // The ranges of the Loan tab's entries.
    auto check = [](const char* option, const std::optional<double>& v, bool (*ok)(double),
                    std::uint32_t entry) {
        if (v && !ok(*v))
            throw UsageError{std::string(option) + ": must be " + entryRangeText(entry)};
    };
    check("--amount", o.amount, valpv, code::LBen);
    check("--rate", o.rate, valapr, code::ARen);
    check("--payment", o.payment, valpp, code::PPen);
    check("--ending-balance", o.endingBalance, valeb, code::EBen);
    check("--points", o.points, valnap, code::POen);
    if (o.payments && (*o.payments < 1 || *o.payments > loan::kMaxPayments))
        throw UsageError{"--payments: must be a whole number from 1 to " +
                         std::to_string(loan::kMaxPayments)};
    if (o.prepaidDays && *o.prepaidDays < 0)
        throw UsageError{"--prepaid-days: must be 0 or above"};

    if (!datesInOrder(*o.loanStart, *o.paymentStart))
        throw UsageError{"--payment-start: must not be before the loan start"};
    if (o.prepaidDays && !prepaidDaysFit(*o.prepaidDays, *o.loanStart, *o.paymentStart))
        throw UsageError{"--prepaid-days: " + prepaidDaysLimit(*o.loanStart, *o.paymentStart)};
}

// Shortest text that reads back as the same double; null for values that are not finite. A
// negative zero is written as 0.
void appendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    if (v == 0)
        v = 0;
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, v);
    out.append(text, result.ptr);
}

void appendString(std::string& out, std::string_view s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

std::string jsonOutput(const AmortizeResult& r, const std::vector<RowValues>& values,
                       const std::string& text, const PaymentPlan& payments,
                       const RatePlan& rates) {
    const loan& l = r.loan;
    std::string o;
    auto key = [&](const char* k) {
        appendString(o, k);
        o += ':';
    };
    auto num = [&](const char* k, double v, bool last = false) {
        key(k);
        appendNumber(o, v);
        if (!last)
            o += ',';
    };
    auto integer = [&](const char* k, long long v, bool last = false) {
        key(k);
        o += std::to_string(v);
        if (!last)
            o += ',';
    };
    o += "{\"loan\":{";
    integer("LoanStartDate", l.LoanStartDate.JulianDay());
    integer("PaymentStartDate", l.PaymentStartDate.JulianDay());
    num("PV", l.PV);
    num("NomAnRate", l.NomAnRate);
    num("PerPayment", l.PerPayment);
    num("FV", l.FV);
    num("FVAdjust", l.FVAdjust);
    integer("SFlag", std::int32_t(l.SFlag));
    num("Years", l.Years);
    integer("NPPerYear", l.NPPerYear);
    integer("CompoundPerYear", l.CompoundPerYear);
    integer("DayCountBasis", l.DayCountBasis);
    integer("PrePaidIntDays", l.PrePaidIntDays);
    integer("TotalPayPeriods", l.TotalPayPeriods);
    num("EffAnRate", l.EffAnRate);
    num("PerRate", l.PerRate);
    num("DailyRate", l.DailyRate);
    num("AccumInt", l.AccumInt);
    integer("ComputeMethod", l.ComputeMethod);
    key("Solved");
    o += l.Solved ? "true" : "false";
    // The plans, rates and percents as fractions like NomAnRate.
    o += "},\"paymentPlan\":{";
    key("series");
    appendString(o, seriesName(payments.series));
    o += ',';
    integer("startingPeriod", payments.startingPeriod);
    integer("numberOfPeriods", payments.numberOfPeriods);
    num("startingAmount", payments.startingAmount);
    num("amountChange", payments.amountChange);
    num("percentChange", payments.percentChange);
    num("numberPerLevel", payments.numberPerLevel);
    num("makeAmount", payments.makeAmount);
    num("skipAmount", payments.skipAmount);
    integer("makeCount", payments.makeCount);
    integer("skipCount", payments.skipCount);
    num("principalAmount", payments.principalAmount);
    num("noteBalance", payments.noteBalance);
    num("notePrincipal", payments.notePrincipal);
    num("noteRate", payments.noteRate, true);
    o += "},\"ratePlan\":{";
    key("adjustable");
    o += rates.adjustable ? "true," : "false,";
    integer("initialChangePeriod", rates.initialChangePeriod);
    integer("changeInterval", rates.changeInterval);
    num("maxInitialChange", rates.maxInitialChange);
    num("maxSubsequentChange", rates.maxSubsequentChange);
    num("rateCapFloor", rates.rateCapFloor);
    num("initialRateIndex", rates.initialRateIndex);
    num("rateMargin", rates.rateMargin);
    num("indexChange", rates.indexChange, true);
    o += "},\"solved\":";
    if (r.solved) {
        o += '{';
        key("code");
        appendString(o, codeText(r.solved->code));
        o += ',';
        key("field");
        appendString(o, r.solved->field);
        o += ',';
        if (r.solved->isCount)
            integer("value", r.solved->count, true);
        else
            num("value", r.solved->value, true);
        o += '}';
    } else {
        o += "null";
    }
    const SummaryFigures& s = r.summary;
    o += ",\"summary\":{";
    num("pointsPaid", s.pointsPaid);
    num("prepaidInterest", s.prepaidInterest);
    num("amountFinanced", s.amountFinanced);
    num("totalPayments", s.totalPayments);
    num("totalInterest", s.totalInterest);
    num("interestCapitalized", s.interestCapitalized);
    num("effAnRate", s.effAnRate);
    num("perRate", s.perRate);
    num("dailyRate", s.dailyRate);
    integer("endingDate", s.endingDate);
    integer("totalDays", s.totalDays);
    key("text");
    appendString(o, text);
    o += "},\"rows\":[";
    bool first = true;
    std::size_t payment = 0; // payment rows met so far
    for (std::size_t k = 0; k < r.rows.size(); ++k) {
        const AmorTableItem& row = r.rows[k];
        if (!first)
            o += ',';
        first = false;
        o += "{\"level\":";
        o += std::to_string(row.level);
        o += ",\"cells\":[";
        for (int c = 0; c < AmorTableItem::kCells; ++c) {
            if (c)
                o += ',';
            appendString(o, row.cell(c));
        }
        // The same figures as numbers; null where the cell is blank.
        o += "],\"values\":[";
        for (int c = 0; c < AmorTableItem::kCells; ++c) {
            if (c)
                o += ',';
            appendNumber(o, k < values.size() ? values[k][std::size_t(c)] : std::nan(""));
        }
        // Interest the payments did not cover, added to the principal (a year row: the year's).
        o += "],\"interestCapitalized\":";
        appendNumber(o, row.capitalized);
        // A payment row's annual rate in effect (a fraction) and what changed at it.
        if (!row.superItem && payment < r.annualRates.size()) {
            o += ",\"annualRate\":";
            appendNumber(o, r.annualRates[payment]);
            o += ",\"marks\":[";
            const std::uint8_t m = r.marks[payment];
            const char* separator = "";
            for (const auto& [mark, markName] :
                 {std::pair{kPaymentChange, "paymentChange"}, std::pair{kRateChange, "rateChange"},
                  std::pair{kNegativeAmortization, "negativeAmortization"}})
                if (m & mark) {
                    o += separator;
                    appendString(o, markName);
                    separator = ",";
                }
            o += ']';
            ++payment;
        }
        o += '}';
    }
    o += "]}\n";
    return o;
}

// A new document, then the settings as their menu commands apply them (the basis first, so that
// a daily frequency takes it), the unknown, and the entries as the Loan tab sends them.
void enterOptions(const Options& o, DocumentState& doc) {
    for (const Choice* c : {o.basis, o.method, o.compounding, o.frequency})
        if (c)
            doc.applyChoice(c->code);
    doc.applyUnknown(o.solve->code);
    doc.enterDate(code::LSen, *o.loanStart, true);
    doc.enterDate(code::PSen, *o.paymentStart, true);
    if (o.prepaidDays)
        doc.enterNumber(code::PIen, double(*o.prepaidDays));
    if (o.points)
        doc.enterNumber(code::POen, *o.points);
    if (o.endingBalance)
        doc.enterNumber(code::EBen, *o.endingBalance);
    if (o.payments)
        doc.enterNumber(code::NPen, double(*o.payments));
    if (o.payment)
        doc.enterNumber(code::PPen, *o.payment);
    if (o.rate)
        doc.enterNumber(code::ARen, *o.rate);
    if (o.amount)
        doc.enterNumber(code::LBen, *o.amount);
    doc.Payments = o.paymentPlan;
    doc.Rates = o.ratePlan;
}

// The loan of a document, restored as the window restores it, with its settings replayed.
bool loadDocument(const std::string& path, DocumentState& doc, MemoryLatch& latch, Message& message,
                  LoanDocument& stored, std::ostream& err) {
    QString error;
    std::string why;
    if (!readDocumentFile(QString::fromStdString(path), message, &error)) {
        err << "amortiva-cli: " << path << ": " << error.toStdString() << '\n';
        return false;
    }
    if (!parseDocument(message, stored, &why)) {
        err << "amortiva-cli: " << path << ": the loan file is damaged (" << why << ")\n";
        return false;
    }
    applyDocument(stored, doc);
    for (std::uint32_t c : doc.settingCodes())
        doc.applyChoice(c);
    for (int k = 0; k < stored.layout.latch.CountNames(); ++k) {
        std::string key;
        std::uint32_t type = 0;
        int count = 0;
        bool expanded = true;
        if (stored.layout.latch.GetInfo(k, &key, &type, &count) == Status::Ok &&
            stored.layout.latch.FindBool(key, &expanded) == Status::Ok)
            latch.add(key, expanded);
    }
    return true;
}

} // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CDate& today) {
    Options o;
    try {
        o = parseOptions(args);
        if (o.help) {
            out << kUsage;
            return kExitOk;
        }
        if (o.pages && !o.pdf)
            throw UsageError{"--pages: needs --pdf FILE"};
        if (o.chartSize && !o.chart)
            throw UsageError{"--chart-size: needs --chart FILE"};
        if (o.header && o.format != Format::Csv && o.format != Format::Tsv)
            throw UsageError{"--header: only with --format csv or tsv"};
        const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
            {"--save", &o.save}, {"-o", &o.output}, {"--pdf", &o.pdf}, {"--chart", &o.chart}};
        auto names = [](const std::optional<std::string>& path) { return path && *path != "-"; };
        // Text or a report written over the document being read would lose the document.
        for (const auto& [option, path] : outputs)
            if (o.document && path != &o.save && names(*path) && sameFile(*o.document, **path))
                throw UsageError{std::string(option) + ": " + **path +
                                 " is the document being read; writing there would replace it"};
        // Two outputs on one file would write over each other.
        for (std::size_t a = 0; a < std::size(outputs); ++a)
            for (std::size_t b = a + 1; b < std::size(outputs); ++b)
                if (names(*outputs[a].second) && names(*outputs[b].second) &&
                    sameOutput(**outputs[a].second, **outputs[b].second))
                    throw UsageError{std::string(outputs[a].first) + ", " + outputs[b].first +
                                     ": both name " + **outputs[b].second +
                                     "; each output needs a file of its own"};
#ifndef AMORTIVA_CLI_PDF
        if (o.pdf)
            throw UsageError{"--pdf: this amortiva-cli was built without the desktop program and "
                             "cannot print"};
        if (o.chart)
            throw UsageError{"--chart: this amortiva-cli was built without the desktop program "
                             "and cannot draw"};
#endif
        if (o.document) {
            if (!o.firstTermOption.empty())
                throw UsageError{o.firstTermOption + ": the loan comes from the document " +
                                 *o.document + "; leave the option out"};
        } else {
            if (!o.solve)
                o.solve = findUnknownByName("payment");
            if (!o.loanStart)
                o.loanStart = today.JulianDay();
            if (!o.paymentStart) {
                // One payment period after the loan start: a regular first period.
                const std::int32_t basis = o.basis ? o.basis->value : 365;
                const std::int32_t perYear = !o.frequency             ? 12
                                             : o.frequency->value < 0 ? basis
                                                                      : o.frequency->value;
                o.paymentStart =
                    CDate::fromJulianDay(*o.loanStart).AddTimePeriod(perYear, 1).JulianDay();
            }
            validate(o);
            planFromOptions(o, o.paymentPlan, o.ratePlan);
        }
    } catch (const UsageError& e) {
        err << "amortiva-cli: " << e.message << '\n';
        return kExitUsage;
    }

    DocumentState doc(today);
    MemoryLatch latch;
    Message storedMessage(0); // the document as read, and its fields
    LoanDocument stored;
    [[maybe_unused]] const std::optional<Message>& printConfig = stored.layout.printConfig;
    if (o.document) {
        if (!loadDocument(*o.document, doc, latch, storedMessage, stored, err))
            return kExitUsage;
    } else {
        enterOptions(o, doc);
    }
#ifdef AMORTIVA_CLI_PDF
    if (o.pdf && printConfig) {
        const QPageLayout page = pageLayoutFrom(*printConfig, defaultReportLayout(localePaper()));
        if (const QString problem = reportPageProblem(page); !problem.isEmpty()) {
            err << "amortiva-cli: --pdf: the document's page setup is too small for the report. "
                << problem.toStdString() << '\n';
            return kExitUsage;
        }
    }
#endif
    // What the plans and the loan together cannot be is bad input, as an entry out of range.
    if (const std::string why = validate(doc.loan, doc.Payments, doc.Rates); !why.empty()) {
        err << "amortiva-cli: " << why << '\n';
        return kExitUsage;
    }
    if (!doc.canCalculate()) {
        // Only a document can leave entries missing or outside their ranges; name them.
        std::string which;
        for (std::uint32_t c : {code::LBen, code::ARen, code::PPen, code::NPen, code::POen,
                                code::EBen, code::LSen, code::PSen, code::PIen})
            if (!(doc.LoanCalculateFlag & entryBit(c)))
                which += (which.empty() ? "" : ", ") + entryName(c);
        err << "amortiva-cli: the entries are incomplete or outside their ranges: " << which
            << '\n';
        return kExitUsage;
    }

#ifdef AMORTIVA_CLI_PDF
    const bool reportCharts = o.pdf && reportChartsFrom(printConfig ? &*printConfig : nullptr);
#else
    const bool reportCharts = false;
#endif
    const bool wantCharts = o.chart.has_value() || reportCharts;
    const bool wantRows = o.format != Format::Summary || o.pdf.has_value() || wantCharts;
    std::vector<RowValues> values;
    AmortizeResult result =
        doc.amortize(wantRows, latch, o.format == Format::Json || wantCharts ? &values : nullptr);
    if (result.status != SolveStatus::Solved) {
        err << "amortiva-cli: " << result.message << '\n';
        return kExitNoSolve;
    }
#ifdef AMORTIVA_CLI_PDF
    const Message* pageSettings = printConfig ? &*printConfig : nullptr;
    if (o.pages && o.pages->first > reportPageCount(result.rows.size(), reportCharts, pageSettings,
                                                    result.summary)) {
        const std::int32_t count =
            reportPageCount(result.rows.size(), reportCharts, pageSettings, result.summary);
        err << "amortiva-cli: --pages: the report has " << count
            << (count == 1 ? " page\n" : " pages\n");
        return kExitUsage;
    }
#endif
    if (o.save) {
        // A document keeps everything it holds that the computation does not change.
        DocumentLayout layout = stored.layout;
        layout.latch.MakeEmpty();
        for (const auto& [key, expanded] : latch.entries())
            layout.latch.AddBool(key, expanded);
        const Message saved = o.document ? resavedDocumentMessage(doc, layout, storedMessage)
                                         : documentMessage(doc, layout);
        QString error;
        if (!writeDocumentFile(QString::fromStdString(*o.save), saved, &error)) {
            err << "amortiva-cli: cannot write " << *o.save << ": " << error.toStdString() << '\n';
            return kExitFailure;
        }
    }

    const std::string text = summaryText(result.summary, today);
    std::string data;
    switch (o.format) {
    case Format::Summary:
        data = solvedValueText(*result.solved) + '\n' + text + '\n';
        break;
    case Format::Csv:
    case Format::Tsv: {
        const char separator = o.format == Format::Csv ? ',' : '\t';
        LineFormat format;
        for (int i = 0; i < AmorTableItem::kColumns; ++i)
            format.displayOrder[i] = i;
        format.separator = separator;
        format.visibleMask = 0xFFFF;
        data.reserve(result.rows.size() * 160 + 200);
        if (o.header)
            data = headerLine(format);
        writeScheduleLines(
            std::int32_t(result.rows.size()),
            [&result](std::int32_t i) { return &result.rows[std::size_t(i)]; }, format,
            [&data](std::string_view piece) {
                data += piece;
                return true;
            });
        break;
    }
    case Format::Json:
        data = jsonOutput(result, values, text, doc.Payments, doc.Rates);
        break;
    }

    if (o.output && *o.output != "-") {
        QString error;
        if (!writeFileSafely(QString::fromStdString(*o.output), data, nullptr, &error)) {
            err << "amortiva-cli: cannot write " << *o.output << ": " << error.toStdString();
            if (o.save)
                err << "; the document " << *o.save << " was written";
            err << '\n';
            return kExitFailure;
        }
    } else {
        out << data;
        out.flush();
        if (!out) {
            err << "amortiva-cli: cannot write the output\n";
            return kExitFailure;
        }
    }
#ifdef AMORTIVA_CLI_PDF
    if (!o.pdf && !o.chart)
        return kExitOk;
    const bool wroteOutput = o.output && *o.output != "-";
    // What was written before a drawn output failed is said, so nobody takes it for missing.
    auto writtenAllTheSame = [&](bool chartWritten) {
        if (!o.save && !wroteOutput && !chartWritten)
            return;
        std::string what;
        if (o.save)
            what += " the document " + *o.save;
        if (wroteOutput)
            what += (what.empty() ? "" : ",") + std::string(" the output ") + *o.output;
        if (chartWritten)
            what += (what.empty() ? "" : ",") + std::string(" the charts ") + *o.chart;
        err << "amortiva-cli: written all the same:" << what << '\n';
    };
    HeadlessGui gui;
    const LoanChartData charts =
        wantCharts ? loanChartData(values, result.annualRates, doc.Payments, doc.Rates)
                   : LoanChartData{};
    if (o.chart) {
        ChartRequest request;
        request.path = *o.chart;
        request.svg = endsWithSuffix(*o.chart, ".svg");
        if (o.document)
            request.documentPath = *o.document;
        if (o.chartSize) {
            request.width = o.chartSize->first;
            request.height = o.chartSize->second;
        }
        if (const int drawn = writeChartImage(gui, charts, request, err); drawn != kExitOk) {
            writtenAllTheSame(false);
            return drawn;
        }
    }
    if (o.pdf) {
        PdfRequest request;
        request.path = *o.pdf;
        if (o.document)
            request.documentPath = *o.document;
        request.summary = result.summary;
        if (o.pages) {
            request.firstPage = std::int32_t(o.pages->first);
            request.lastPage = std::int32_t(o.pages->second);
        }
        const int printed =
            writeReportPdf(gui, result.loan, result.rows, reportCharts ? &charts : nullptr,
                           printConfig ? &*printConfig : nullptr, request, err);
        if (printed != kExitOk)
            writtenAllTheSame(o.chart.has_value());
        return printed;
    }
#endif
    return kExitOk;
}

} // namespace amortiva
