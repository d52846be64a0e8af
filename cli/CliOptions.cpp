// The options of amortiva-cli, read through the table of the loan's fields.
#include "cli/CliOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <set>

#include "calendar/CDate.h"
#include "codes/CommandCodes.h"

namespace amortiva {

namespace {

constexpr const char* kIntro = R"(Usage: amortiva-cli [OPTIONS] [DOCUMENT]
Solves one loan for its unknown and prints the result.

)";

constexpr const char* kSettings = R"(The unknown and the settings:
  --solve payment|rate|payments|amount|ending-balance      (default payment)
  --method actuarial|us-rule|rule-of-78                    (default actuarial)
  --compounding annual|semiannual|every-four-months|quarterly|bimonthly|monthly|
                every-four-weeks|every-half-month|biweekly|weekly|daily|continuous
                                                           (default monthly)
  --frequency   the payment frequency, the same names but continuous (default monthly)
  --basis 360|364|365|366                                  day-count basis (default 365)

)";

constexpr const char* kRest = R"(Output:
  --format summary|csv|tsv|json|xlsx                       (default summary)
                        (xlsx: a workbook of the schedule, the loan and charts; needs -o FILE)
  --header              with csv or tsv, a first line of column titles
  --no-workbook-charts  with xlsx, leave the Charts sheet out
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
  --check-apr PERCENT   check a disclosed annual percentage rate against the one computed by
                        the actuarial method: exit 4 when it lies outside the tolerance (1/8 of
                        a percentage point, 1/4 for a payment series or a changing rate)
  --help                show this text

Documents:
  DOCUMENT              compute the loan stored in a loan document instead (no loan options)
  --save FILE           also write the loan as a document the program opens (a document saved
                        again keeps everything else it holds)

Each output needs a file of its own. A FIFO that no program reads within two seconds is
refused, and so is a symbolic link of another user in a folder such as /tmp.

Every quantity but the unknown must be given (the ending balance and points default to 0).
Exit status: 0 solved, 1 output not written, 2 bad input (a payment series or rate plan the
loan cannot take among it; fewer than two loans to compare, a debt its payment does not pay
off), 3 the loan cannot be solved (no rate or number of payments solves it, the solved value
lies outside its entry's range, the schedule would run past 12/31/9999 or its figures would
not be finite), 4 the rate --check-apr gives lies outside the tolerance of
the computed annual percentage rate, or that rate cannot be computed.
)";

// How --help tells of a field's option: its value's name and what it is, "{range}" standing for
// the field's range in words.
struct OptionHelp {
    FieldId id;
    const char* value;
    const char* help;
};

constexpr OptionHelp kTermHelp[] = {
    {FieldId::Amount, "X", "loan amount, {range}"},
    {FieldId::Rate, "PERCENT", "annual percentage rate, {range} (7.5 means 7.5 %)"},
    {FieldId::Payment, "X", "periodic payment, {range}"},
    {FieldId::Payments, "N", "number of payments, {range}"},
    {FieldId::EndingBalance, "X", "balance left after the last payment, {range} (default 0)"},
    {FieldId::Points, "X", "points paid, {range} (default 0)"},
    {FieldId::LoanStart, "DATE", "date the loan is made (default today)"},
    {FieldId::PaymentStart, "DATE",
     "date of the first payment (default one payment period after the loan start)"},
    {FieldId::PrepaidDays, "N",
     "days of prepaid interest, at most the days between the two dates (default 0)"},
    {FieldId::OtherCharges, "X",
     "other prepaid finance charges (fees that are finance charges), {range}, below the loan "
     "amount (default 0)"},
};

constexpr OptionHelp kPlanHelp[] = {
    {FieldId::SeriesStart, "N", "first payment of the series, {range} (default 1)"},
    {FieldId::SeriesPeriods, "N",
     "payments in the series, {range} (default 0: to the last payment)"},
    {FieldId::StartingAmount, "X", "amount-step, percent-step: the first level's payment, {range}"},
    {FieldId::AmountChange, "X", "amount-step: added at each level, {range}"},
    {FieldId::PercentChange, "P", "percent-step: percent added at each level, {range}"},
    {FieldId::PerLevel, "N", "amount-step, percent-step: payments per level, {range} (default 1)"},
    {FieldId::MakeAmount, "X", "skip: the amount of each payment made, {range}"},
    {FieldId::SkipAmount, "X", "skip: the amount of each payment skipped, {range} (default 0)"},
    {FieldId::MakeCount, "N", "skip: payments made in each round, {range} (default 1)"},
    {FieldId::SkipCount, "N",
     "skip: payments skipped after them in each round, {range} (default 1)"},
    {FieldId::PrincipalAmount, "X",
     "fixed-principal: principal paid with each period's interest, {range}"},
    {FieldId::NoteBalance, "X",
     "existing-fixed: the existing note's balance at the series' start, {range}"},
    {FieldId::NotePrincipal, "X",
     "existing-fixed: principal paid on the note each period, {range}"},
    {FieldId::NoteRate, "PERCENT", "existing-fixed: the note's annual rate, {range}"},
    {FieldId::Adjustable, "", "the rate changes after an initial period, then at an interval"},
    {FieldId::InitialChangePeriod, "N",
     "payments at the loan's rate before the first change, {range}"},
    {FieldId::ChangeInterval, "N", "payments between later changes, {range}"},
    {FieldId::MaxInitialChange, "P", "limit of the first change either way, {range}"},
    {FieldId::MaxChange, "P", "limit of each later change either way, {range}"},
    {FieldId::RateCap, "P", "limit from the loan's rate either way, {range}"},
    {FieldId::Index, "P", "the index at the first change, {range} (default 0)"},
    {FieldId::Margin, "P",
     "added to the index, {range} (default 0; with the index 0 too, the rate rises by its limit "
     "at each change)"},
    {FieldId::IndexChange, "P", "the index moves by this at each later change, {range}"},
};

// The rounding options: the preset, then the choices it sets.
constexpr OptionHelp kRoundingHelp[] = {
    {FieldId::Rounding, "{choices}",
     "a preset: Exact, Statement (cents), Daily simple interest 365, Daily actual/actual, "
     "Payment rounded up to the unit (default exact)"},
    {FieldId::RoundPayment, "{choices}", "the regular payment, to its unit (default exact)"},
    {FieldId::RoundUnit, "{choices}", "the payment's unit (default 0.01)"},
    {FieldId::RoundInterest, "{choices}",
     "each row's interest, to the cent, before the payment is applied (default exact)"},
    {FieldId::Accrual, "{choices}",
     "periodic: balance x periodic rate; daily: balance x rate x days since the last payment / "
     "basis (default periodic)"},
    {FieldId::AccrualBasis, "{choices}",
     "the basis of daily accrual; actual: each day over its own year's length (default 365)"},
    {FieldId::LastPayment, "{choices}",
     "adjust: the last payment settles the balance; level: every payment is regular and what is "
     "left is the ending balance (default adjust)"},
};

constexpr OptionHelp kAnalysisHelp[] = {
    {FieldId::AnalysisModel, "MODEL",
     "compare|refinance|consolidate|extra-payment: analyse the loan (\"keep\") against other "
     "loans, a refinancing, debts it consolidates or extra payments (\"new\")"},
    {FieldId::Extra, "X", "extra-payment: paid on top of each payment from --extra-start, {range}"},
    {FieldId::ExtraStart, "S",
     "extra-payment: the first payment with the extra, {range} (default 1)"},
    {FieldId::ExtraCount, "N",
     "extra-payment: payments with the extra, {range} (default 0: to the last payment)"},
    {FieldId::LumpSums, "K:AMOUNT", "extra-payment: AMOUNT paid on top of payment K (repeatable)"},
    {FieldId::ExtraEffect, "term|payment",
     "extra-payment: a shorter term (default), or a lower payment re-solved after each extra"},
    {FieldId::RefinanceAfter, "K",
     "refinance: the payment after which the loan is refinanced, {range} (default 0: at once)"},
    {FieldId::NewRate, "PERCENT", "refinance: the new loan's annual rate, {range}"},
    {FieldId::NewPayments, "N", "refinance: the new loan's payments, {range} (default 360)"},
    {FieldId::NewPoints, "X", "refinance: the new loan's points, {range} (default 0)"},
    {FieldId::ClosingCosts, "X", "refinance: closing costs, {range} (default 0)"},
    {FieldId::CashOut, "X", "refinance: borrowed on top of the balance, {range} (default 0)"},
    {FieldId::FinanceCosts, "",
     "refinance: lend the points and closing costs with the new loan (default: paid in cash)"},
    {FieldId::DiscountRate, "PERCENT",
     "refinance, compare: the annual rate savings and the costs to the horizon are discounted "
     "at, {range} (default 5)"},
    {FieldId::HorizonYears, "H",
     "compare: the years the loans are compared over, {range} (default 10)"},
    {FieldId::Debt, "BALANCE:RATE:PAYMENT",
     "consolidate: a debt kept, paid by its own monthly payment until paid off (rate in "
     "percent); two to ten, one option each"},
    {FieldId::ConsolidationFee, "X", "consolidate: the new loan's fee, {range} (default 0)"},
    {FieldId::FinanceFee, "",
     "consolidate: the fee joins the new loan's amount instead of being paid in cash"},
};

// One option's lines of --help: the option at the margin, what it is from column 24, wrapped
// before column 97.
std::string helpLines(const OptionHelp& h) {
    const LoanField& f = field(h.id);
    const std::string value =
        std::string_view(h.value) == "{choices}" ? roundingChoiceList(h.id) : h.value;
    std::string head = std::string("  ") + f.option + (value.empty() ? "" : " ") + value;
    std::string text = h.help;
    // The range is kept on one line: its spaces break no line.
    std::string range = fieldRangeText(f);
    std::replace(range.begin(), range.end(), ' ', '\x01');
    if (const std::size_t at = text.find("{range}"); at != std::string::npos)
        text.replace(at, 7, range);
    std::string lines = head + std::string(head.size() < 22 ? 24 - head.size() : 2, ' ');
    std::size_t column = lines.size();
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find(' ', from);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(from, end - from);
        if (column + word.size() > 96 && column > 24) {
            lines += "\n" + std::string(24, ' ');
            column = 24;
        } else if (from > 0) {
            lines += ' ';
            ++column;
        }
        lines += word;
        column += word.size();
        from = end + 1;
    }
    std::replace(lines.begin(), lines.end(), '\x01', ' ');
    return lines + '\n';
}

} // namespace

std::string usageText() {
    std::string text = kIntro;
    text += "Loan terms (money in currency units, DATE as MM/DD/CCYY or CCYYMMDD):\n";
    for (const OptionHelp& h : kTermHelp)
        text += helpLines(h);
    text += '\n';
    text += kSettings;
    text += "Payment series (payments S to S+L-1 depart from the regular payment; a starting or "
            "make\namount of 0 means the regular payment):\n";
    text += "  --series " + seriesNames() + '\n';
    for (const OptionHelp& h : kPlanHelp) {
        if (h.id == FieldId::Adjustable)
            text += "\nAdjustable rate (rates and changes in percent; 0 as a limit means no "
                    "limit):\n";
        text += helpLines(h);
    }
    text += "\nRounding (as a lender's statements round; a preset first, then any choice):\n";
    for (const OptionHelp& h : kRoundingHelp)
        text += helpLines(h);
    text += "  --reconcile FILE      find the rounding that reproduces a lender's statement: FILE "
            "holds\n                        three to six rows of payment number or date, "
            "payment, interest,\n                        principal and balance (csv, a header "
            "line allowed)\n";
    text +=
        "\nAnalysis (with a DOCUMENT too; the figures follow the summary, or stand in the json's "
        "\"analysis\"):\n";
    text += "  --compare DOC [DOC...]  compare: the loans to compare this one with, after the "
            "document\n";
    for (const OptionHelp& h : kAnalysisHelp)
        text += helpLines(h);
    text += '\n';
    return text + kRest;
}

RoundingPolicy roundingFromOptions(const Options& o) {
    RoundingPolicy p;
    for (const auto& [id, index] : o.roundingChoices)
        if (id == FieldId::Rounding)
            setRoundingChoice(id, index, p);
    for (const auto& [id, index] : o.roundingChoices)
        if (id != FieldId::Rounding)
            setRoundingChoice(id, index, p);
    return p;
}

bool endsWithSuffix(const std::string& path, std::string_view suffix) {
    if (path.size() <= suffix.size())
        return false;
    for (std::size_t k = 0; k < suffix.size(); ++k)
        if (std::tolower((unsigned char)path[path.size() - suffix.size() + k]) != suffix[k])
            return false;
    return true;
}

namespace {

// A chart image is an SVG or a PNG file, as its name's end says.
bool chartSuffix(const std::string& path) {
    return endsWithSuffix(path, ".svg") || endsWithSuffix(path, ".png");
}

// The sides of a chart image, in pixels.
constexpr long long kMinChartSide = 200, kMaxChartSide = 4000;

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

} // namespace

void planFromOptions(const Options& o, PaymentPlan& payments, RatePlan& rates) {
    payments = PaymentPlan{};
    rates = RatePlan{};
    if (o.series)
        payments.series = *o.series;
    rates.adjustable = o.adjustable;
    bool initialGiven = false, intervalGiven = false;
    for (const auto& [f, v] : o.planValues) {
        const std::string name = f->option;
        if (f->series == 0) {
            if (!o.adjustable)
                throw UsageError{name + ": only with --adjustable"};
        } else if (!(f->series & seriesBit(payments.series))) {
            throw UsageError{name + ": only with --series" +
                             (f->series == kAnySeries ? "" : " " + seriesNames(f->series))};
        }
        if (!inFieldRange(*f, v))
            throw UsageError{name + ": " + fieldRangeMessage(*f)};
        setPlanValue(*f, payments, rates, fromGiven(*f, v));
        initialGiven = initialGiven || f->id == FieldId::InitialChangePeriod;
        intervalGiven = intervalGiven || f->id == FieldId::ChangeInterval;
    }
    if (o.adjustable && !initialGiven)
        throw UsageError{"--adjustable needs --initial-change-period N"};
    if (o.adjustable && !intervalGiven)
        throw UsageError{"--adjustable needs --change-interval N"};
    if (payments.series == PaymentPlan::Series::SkipPayment &&
        payments.makeCount + payments.skipCount == 0)
        throw UsageError{"--make-count, --skip-count: cannot both be 0"};
}

namespace {

// One option of the arguments and the reading of its value.
struct OptionReader {
    const std::vector<std::string>& args;
    std::size_t& k;
    std::string name;
    std::optional<std::string> inlineValue;

    std::string value() {
        if (inlineValue)
            return *inlineValue;
        if (k + 1 >= args.size())
            throw UsageError{name + " needs a value"};
        return args[++k];
    }
    std::string fileName() {
        std::string text = value();
        if (text.empty())
            throw UsageError{name + ": the file name is empty"};
        return text;
    }
    double decimal(bool whole) {
        std::string text = value();
        double v;
        if (!parseDecimal(text, v))
            throw UsageError{name + ": '" + text + "' is not a number (digits and one '.')"};
        if (whole && v != std::floor(v))
            throw UsageError{name + ": '" + text + "' is not a whole number"};
        return v;
    }
    double whole() {
        std::string text = value();
        long long v;
        if (!parseWhole(text, v))
            throw UsageError{name + ": '" + text + "' is not a whole number"};
        return double(v);
    }
    std::int32_t date() {
        std::string text = value();
        std::int32_t jd;
        if (!parseDate(text, jd))
            throw UsageError{name + ": '" + text +
                             "' is not a valid date (MM/DD/CCYY or CCYYMMDD)"};
        return jd;
    }
    const Choice* choice(ChoiceGroup group, bool allowContinuous) {
        std::string text = value();
        const Choice* item = findChoiceByName(group, text);
        if (!item || (!allowContinuous && text == "continuous"))
            throw UsageError{name + ": '" + text + "' is not one of " + joinNames(choices(group))};
        return item;
    }
};

// A setting of the table's loan fields: a choice menu's item.
void readChoice(Options& o, const LoanField& f, OptionReader& r) {
    if (!roundingChoiceNames(f.id).empty()) {
        std::string text = r.value();
        const int index = roundingChoiceIndex(f.id, text);
        if (index < 0)
            throw UsageError{r.name + ": '" + text + "' is not one of " + roundingChoiceList(f.id)};
        o.roundingChoices.emplace_back(f.id, index);
        return;
    }
    switch (f.id) {
    case FieldId::Series: {
        std::string text = r.value();
        PaymentPlan::Series series;
        if (!seriesByName(text, series))
            throw UsageError{r.name + ": '" + text + "' is not one of " + seriesNames()};
        o.series = series;
        break;
    }
    case FieldId::Method:
        o.method = r.choice(ChoiceGroup::Method, true);
        break;
    case FieldId::Compounding:
        o.compounding = r.choice(ChoiceGroup::Compounding, true);
        break;
    case FieldId::Frequency:
        o.frequency = r.choice(ChoiceGroup::PaymentFrequency, false);
        break;
    default:
        o.basis = r.choice(ChoiceGroup::Basis, true);
        break;
    }
}

// A debt as --debt gives it: BALANCE:RATE:PAYMENT, the rate in percent, each in the range of
// its field (the rate's and the payment's those of the loan's own).
Debt readDebt(OptionReader& r) {
    const std::string text = r.value();
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    double parts[3];
    if (second == std::string::npos || text.find(':', second + 1) != std::string::npos ||
        !parseDecimal(text.substr(0, first), parts[0]) ||
        !parseDecimal(text.substr(first + 1, second - first - 1), parts[1]) ||
        !parseDecimal(text.substr(second + 1), parts[2]))
        throw UsageError{r.name + ": '" + text +
                         "' is not BALANCE:RATE:PAYMENT (three numbers, the rate in percent)"};
    const FieldId ids[] = {FieldId::Debt, FieldId::Rate, FieldId::Payment};
    for (std::size_t k = 0; k < 3; ++k)
        if (!inFieldRange(field(ids[k]), parts[k]))
            throw UsageError{r.name + " " + text + ": " + fieldRangeMessage(field(ids[k]))};
    return Debt{parts[0], fromGiven(field(FieldId::Rate), parts[1]), parts[2]};
}

// An option of the analysis, its value read as the field's kind says.
void readAnalysisOption(Options& o, const LoanField& f, OptionReader& r) {
    if (f.id == FieldId::AnalysisModel) {
        const std::string text = r.value();
        AnalysisModel model;
        if (!analysisModelByName(text, model) || model == AnalysisModel::None)
            throw UsageError{r.name + ": '" + text + "' is not one of " + analysisModelNames()};
        o.analysisModel = model;
    } else if (f.id == FieldId::ExtraEffect) {
        const std::string text = r.value();
        AnalysisPlan::Effect effect;
        if (!analysisEffectByName(text, effect))
            throw UsageError{r.name + ": '" + text + "' is not one of term|payment"};
        o.effect = effect;
    } else if (f.id == FieldId::LumpSums) {
        const std::string text = r.value();
        LumpSum lump;
        if (!parseLumpSum(text, lump))
            throw UsageError{r.name + ": '" + text +
                             "' is not K:AMOUNT, a payment from 1 and an amount from 0"};
        o.lumps.push_back(lump);
    } else if (f.id == FieldId::Debt) {
        o.debts.push_back(readDebt(r));
    } else if (f.kind == FieldKind::Flag) {
        if (r.inlineValue)
            throw UsageError{"unknown option '" + r.name + "=" + *r.inlineValue + "' (see --help)"};
        (f.id == FieldId::FinanceFee ? o.financeFee : o.financeCosts) = true;
    } else {
        o.analysisValues.emplace_back(&f, r.decimal(f.whole()));
    }
}

// An option of the table's loan fields, its value read as the field's kind says.
void readFieldOption(Options& o, const LoanField& f, OptionReader& r) {
    if (f.analysis()) {
        readAnalysisOption(o, f, r);
        return;
    }
    if (f.plan() && f.planNumber()) {
        o.planValues.emplace_back(&f, r.decimal(f.whole()));
        return;
    }
    switch (f.kind) {
    case FieldKind::Amount:
    case FieldKind::Percent:
        o.term(f.id) = r.decimal(false);
        break;
    case FieldKind::Count:
        o.term(f.id) = r.whole();
        break;
    case FieldKind::Date:
        o.term(f.id) = r.date();
        break;
    case FieldKind::Choice:
        readChoice(o, f, r);
        break;
    case FieldKind::Flag:
    case FieldKind::Text:
        throw UsageError{"unknown option '" + r.name + "=" + r.inlineValue.value_or("") +
                         "' (see --help)"};
    }
}

std::optional<std::pair<long long, long long>> pageRange(const std::string& text) {
    const std::size_t dash = text.find('-');
    long long first = 0, last = 0;
    const bool ok = dash == std::string::npos ? parseWhole(text, first) && parseWhole(text, last)
                                              : parseWhole(text.substr(0, dash), first) &&
                                                    parseWhole(text.substr(dash + 1), last);
    if (!ok || first < 1 || last < first || last > INT32_MAX)
        return std::nullopt;
    return std::pair{first, last};
}

std::optional<std::pair<int, int>> chartSize(const std::string& text) {
    const std::size_t x = text.find_first_of("xX");
    long long width = 0, height = 0;
    const bool ok = x != std::string::npos && parseWhole(text.substr(0, x), width) &&
                    parseWhole(text.substr(x + 1), height);
    if (!ok || width < kMinChartSide || width > kMaxChartSide || height < kMinChartSide ||
        height > kMaxChartSide)
        return std::nullopt;
    return std::pair{int(width), int(height)};
}

// An option of the outputs; false for another option.
bool readOutputOption(Options& o, OptionReader& r) {
    const std::string& name = r.name;
    if (name == "--format") {
        std::string text = r.value();
        constexpr std::pair<const char*, Format> kFormats[] = {{"summary", Format::Summary},
                                                               {"csv", Format::Csv},
                                                               {"tsv", Format::Tsv},
                                                               {"json", Format::Json},
                                                               {"xlsx", Format::Xlsx}};
        for (const auto& [formatName, format] : kFormats)
            if (text == formatName) {
                o.format = format;
                return true;
            }
        throw UsageError{name + ": '" + text + "' is not one of summary|csv|tsv|json|xlsx"};
    }
    if (name == "-o" || name == "--output")
        o.output = r.fileName();
    else if (name == "--save")
        o.save = r.fileName();
    else if (name == "--pdf")
        o.pdf = r.fileName();
    else if (name == "--chart") {
        o.chart = r.fileName();
        if (!chartSuffix(*o.chart))
            throw UsageError{name + ": '" + *o.chart +
                             "' must end in .svg or .png, which says the image's format"};
    } else if (name == "--chart-size") {
        std::string text = r.value();
        o.chartSize = chartSize(text);
        if (!o.chartSize)
            throw UsageError{name + ": '" + text + "' is no size WxH with W and H from " +
                             std::to_string(kMinChartSide) + " to " +
                             std::to_string(kMaxChartSide) + " pixels"};
    } else if (name == "--check-apr") {
        const LoanField& rate = field(FieldId::Rate);
        o.checkApr = r.decimal(false);
        if (!inFieldRange(rate, *o.checkApr))
            throw UsageError{name + ": must be " + fieldRangeText(rate)};
    } else if (name == "--pages") {
        std::string text = r.value();
        o.pages = pageRange(text);
        if (!o.pages)
            throw UsageError{name + ": '" + text +
                             "' is no page range (F-L with 1 <= F <= L, or one page F)"};
    } else
        return false;
    return true;
}

// Reads one option (or the document's name) at args[k], moving k past its value.
void readOption(Options& o, const std::vector<std::string>& args, std::size_t& k,
                std::set<std::string>& given) {
    OptionReader r{args, k, args[k], std::nullopt};
    std::string& name = r.name;
    if (name.rfind("--", 0) == 0)
        if (auto eq = name.find('='); eq != std::string::npos) {
            r.inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
    if (name == "--help" || name == "-h") {
        o.help = true;
        return;
    }
    // A second value for an option would silently replace the first; each lump sum and each debt
    // is one option.
    if (name.size() > 1 && name[0] == '-' && name != field(FieldId::LumpSums).option &&
        name != field(FieldId::Debt).option &&
        !given.insert(name == "-o" ? std::string("--output") : name).second)
        throw UsageError{name + " given twice"};
    if (name == "--header" && !r.inlineValue) {
        o.header = true;
        return;
    }
    if (name == "--no-workbook-charts" && !r.inlineValue) {
        o.workbookCharts = false;
        return;
    }
    if (readOutputOption(o, r))
        return; // the outputs are no loan term or setting
    if (name == "--reconcile") {
        o.reconcile = r.value();
        return;
    }
    if (name == "--compare") {
        o.compare.push_back(r.fileName());
        while (!r.inlineValue && k + 1 < args.size() && !args[k + 1].empty() &&
               args[k + 1][0] != '-')
            o.compare.push_back(args[++k]);
        return;
    }
    const std::string whole = args[k];
    if (name == "--adjustable" && !r.inlineValue) {
        o.adjustable = true;
    } else if (const LoanField* f = findOption(name)) {
        readFieldOption(o, *f, r);
        if (f->analysis())
            return; // the analysis is no loan term: it may be asked of a document

    } else if (name == "--solve") {
        std::string text = r.value();
        o.solve = findUnknownByName(text);
        if (!o.solve)
            throw UsageError{name + ": '" + text + "' is not one of " +
                             joinNames(unknownChoices())};
    } else if (name.empty() || name[0] != '-') {
        if (o.document)
            throw UsageError{"one document at a time: '" + whole + "'"};
        if (whole.empty())
            throw UsageError{"the document name is empty"};
        o.document = whole;
        return;
    } else {
        throw UsageError{"unknown option '" + whole + "' (see --help)"};
    }
    if (o.firstTermOption.empty())
        o.firstTermOption = name;
}

} // namespace

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    std::set<std::string> given; // the options met so far, -o as --output
    for (std::size_t k = 0; k < args.size(); ++k)
        readOption(o, args, k, given);
    return o;
}

void checkTerms(Options& o) {
    const std::int32_t unknown = o.solve->solveFlag;
    struct Need {
        FieldId id;
        std::int32_t flag;
        const char* what;
    };
    constexpr Need kNeeds[] = {
        {FieldId::Amount, loan::kSolvePV, "the loan amount"},
        {FieldId::Rate, loan::kSolveRate, "the rate"},
        {FieldId::Payment, loan::kSolvePayment, "the payment"},
        {FieldId::Payments, loan::kSolveTerm, "the number of payments"},
    };
    for (const Need& n : kNeeds) {
        const std::string option = field(n.id).option;
        const bool given = o.term(n.id).has_value();
        if (n.flag == unknown && given)
            throw UsageError{option + ": " + n.what + " is the unknown (--solve " + o.solve->name +
                             "); leave it out"};
        if (n.flag != unknown && !given)
            throw UsageError{option + " is needed when solving for " + o.solve->name};
    }
    if (unknown == loan::kSolveFV && o.term(FieldId::EndingBalance))
        throw UsageError{"--ending-balance: the ending balance is the unknown (--solve "
                         "ending-balance); leave it out"};

    // The ranges of the Loan tab's entries.
    for (FieldId id : {FieldId::Amount, FieldId::Rate, FieldId::Payment, FieldId::EndingBalance,
                       FieldId::Points, FieldId::OtherCharges, FieldId::Payments}) {
        const LoanField& f = field(id);
        if (const std::optional<double>& v = o.term(id); v && !inFieldRange(f, *v))
            throw UsageError{std::string(f.option) + ": must be " + fieldRangeText(f)};
    }
    const std::optional<double>& prepaid = o.term(FieldId::PrepaidDays);
    if (prepaid && *prepaid < 0)
        throw UsageError{"--prepaid-days: must be 0 or above"};

    const auto loanStart = std::int32_t(*o.term(FieldId::LoanStart));
    const auto paymentStart = std::int32_t(*o.term(FieldId::PaymentStart));
    if (!datesInOrder(loanStart, paymentStart))
        throw UsageError{"--payment-start: must not be before the loan start"};
    if (prepaid && !prepaidDaysFit((long long)std::min(*prepaid, 9e18), loanStart, paymentStart))
        throw UsageError{"--prepaid-days: " + prepaidDaysLimit(loanStart, paymentStart)};
}

namespace {

// The models an analysis field belongs to, "|" between them: "refinance|compare".
std::string fieldModels(const LoanField& f) {
    std::string models;
    for (AnalysisModel m : {AnalysisModel::Comparison, AnalysisModel::Refinancing,
                            AnalysisModel::Consolidation, AnalysisModel::ExtraPayment})
        if (f.models & analysisModelBit(m))
            models += (models.empty() ? "" : "|") + std::string(analysisModelName(m));
    return models;
}

// Refuses an option given without the model, or one model, it belongs to.
void needModel(const Options& o, FieldId id, const std::string& option = {}) {
    const LoanField& f = field(id);
    if (o.analysisModel && (f.models & analysisModelBit(*o.analysisModel)))
        return;
    throw UsageError{(option.empty() ? std::string(f.option) : option) + ": only with " +
                     field(FieldId::AnalysisModel).option + " " + fieldModels(f)};
}

// What Loan Comparison and Debt Consolidation need of the options alone.
void checkModelNeeds(const Options& o) {
    const std::string model = std::string(field(FieldId::AnalysisModel).option) + " " +
                              analysisModelName(*o.analysisModel);
    switch (*o.analysisModel) {
    case AnalysisModel::Comparison:
        if (o.compare.empty())
            throw UsageError{model + ": fewer than two loans to compare; give the others with "
                                     "--compare DOC [DOC...]"};
        if (o.compare.size() + 1 > kMaxComparedLoans)
            throw UsageError{"--compare: at most " + std::to_string(kMaxComparedLoans - 1) +
                             " documents to compare this loan with"};
        break;
    case AnalysisModel::Consolidation:
        // A document may hold the debts; the options alone must give them.
        if (const std::string why = debtCountProblem(o.debts.size());
            !why.empty() && (!o.document || o.debts.size() > kMaxDebts))
            throw UsageError{model + ": " + why + " Give each as " + field(FieldId::Debt).option +
                             " BALANCE:RATE:PAYMENT."};
        if (o.term(FieldId::Amount))
            throw UsageError{std::string(field(FieldId::Amount).option) +
                             ": the new loan's amount is the debts' sum (with the fee when it is "
                             "financed); leave it out"};
        if (o.solve && o.solve->solveFlag == loan::kSolvePV)
            throw UsageError{"--solve amount: the new loan's amount is the debts' sum; solve for "
                             "another quantity"};
        break;
    default:
        break;
    }
}

} // namespace

void checkAnalysisOptions(const Options& o) {
    for (const auto& [f, v] : o.analysisValues) {
        needModel(o, f->id);
        if (!inFieldRange(*f, v))
            throw UsageError{std::string(f->option) + ": " + fieldRangeMessage(*f)};
    }
    if (o.effect)
        needModel(o, FieldId::ExtraEffect);
    if (!o.lumps.empty())
        needModel(o, FieldId::LumpSums);
    if (o.financeCosts)
        needModel(o, FieldId::FinanceCosts);
    if (!o.debts.empty())
        needModel(o, FieldId::Debt);
    if (o.financeFee)
        needModel(o, FieldId::FinanceFee);
    if (!o.compare.empty() && o.analysisModel != AnalysisModel::Comparison)
        throw UsageError{"--compare: only with " +
                         std::string(field(FieldId::AnalysisModel).option) + " " +
                         analysisModelName(AnalysisModel::Comparison)};
    if (o.analysisModel)
        checkModelNeeds(o);
}

void applyAnalysisOptions(const Options& o, AnalysisPlan& a) {
    if (o.analysisModel)
        a.model = *o.analysisModel;
    for (const auto& [f, v] : o.analysisValues)
        setAnalysisValue(*f, a, fromGiven(*f, v));
    if (o.effect)
        a.effect = *o.effect;
    if (!o.lumps.empty())
        a.lumps = o.lumps;
    if (o.financeCosts)
        a.financeCosts = true;
    if (!o.debts.empty())
        a.debts = o.debts;
    if (o.financeFee)
        a.financeFee = true;
}

} // namespace amortiva
