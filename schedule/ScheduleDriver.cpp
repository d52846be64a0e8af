// Solving, summary figures and schedule rows shared by the window and the command line.
#include "schedule/ScheduleDriver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

#include "codes/CommandCodes.h"
#include "engine/RowSums.h"
#include "engine/StructuredSchedule.h"
#include "engine/TimeValue.h"
#include "schedule/CellFormat.h"

namespace amortiva {

bool MemoryLatch::find(const std::string& key, bool& expanded) const {
    const auto it = first_.find(key);
    if (it == first_.end())
        return false;
    expanded = it->second;
    return true;
}

void MemoryLatch::add(const std::string& key, bool expanded) {
    entries_.emplace_back(key, expanded);
    first_.emplace(key, expanded);
}

std::string latchKey(long index) {
    char key[32];
    std::snprintf(key, sizeof key, "%6ld", index);
    return key;
}

std::string seriesText(const PaymentPlan& p, long payments) {
    std::string text = seriesLabel(p.series);
    if (text.empty())
        return "";
    if (p.series == PaymentPlan::Series::Regular)
        return text;
    long last = payments;
    if (p.numberOfPeriods > 0)
        last = std::min(payments, p.first() + p.numberOfPeriods - 1);
    return text + ", payments " + std::to_string(p.first()) + " to " + std::to_string(last);
}

std::vector<std::pair<std::string, std::string>> planLines(const PlanFigures& p) {
    return {{"Payment series", p.series},
            {"Highest payment", fixedText(p.highestPayment, 3)},
            {"Lowest payment", fixedText(p.lowestPayment, 3)},
            {"Rate range",
             fixedText(p.lowestRate * 100, 6) + " to " + fixedText(p.highestRate * 100, 6)}};
}

std::string aprText(const Disclosure& d) {
    if (!d.aprKnown())
        return "cannot be computed";
    return fixedText(d.apr * 100, 3) + " % (" + fixedText(d.apr * 100, 2) + " %)";
}

std::string summaryText(const SummaryFigures& f, const CDate& today) {
    CDate ending = today;
    if (f.endingDate != 0)
        ending = long(f.endingDate);
    char date[16];
    ending.cStr(date, "MM/DD/CCYY");
    auto amount = [](bool known, double v) { return known ? leftFixedText(v, 15, 3) : ""; };
    auto rate = [&](double v) { return f.ratesKnown ? leftFixedText(v * 100, 15, 6) : ""; };
    std::string days;
    if (f.scheduleKnown) {
        days = std::to_string(f.totalDays);
        days.resize(std::max<std::size_t>(days.size(), 8), ' ');
    }
    std::string text;
    text.reserve(256);
    text += "Points paid:       " + amount(f.amountKnown, f.pointsPaid) + '\n';
    text += "Prepaid interest:  " + amount(f.amountKnown, f.prepaidInterest) + '\n';
    text += "Amount financed:   " + amount(f.amountKnown, f.amountFinanced) + '\n';
    text += "Total payments:    " + amount(f.scheduleKnown, f.totalPayments) + '\n';
    text += "Total interest:    " + amount(f.scheduleKnown, f.totalInterest) + '\n';
    if (f.scheduleKnown && showsNonZero(f.interestCapitalized))
        text += "Int. capitalized:  " + amount(true, f.interestCapitalized) + '\n';
    text += "Eff. annual rate:  " + rate(f.effAnRate) + '\n';
    text += "Periodic rate:     " + rate(f.perRate) + '\n';
    text += "Daily rate:        " + rate(f.dailyRate) + '\n';
    text += std::string("Ending date:       ") + (f.scheduleKnown ? date : "") + '\n';
    text += "Total days:        " + days;
    // A line after the ten: the label, padded to the column of the figures, and the figure.
    auto addLine = [&](const std::string& label, const std::string& value) {
        text += '\n' + label + ':';
        text.resize(std::max<std::size_t>(text.size() + 1, text.rfind('\n') + 20), ' ');
        text += value;
    };
    if (f.disclosure) {
        addLine("Annual percentage rate", aprText(*f.disclosure));
        addLine("Finance charge", amount(true, f.disclosure->financeCharge));
        addLine("Total of payments", amount(true, f.disclosure->totalOfPayments));
    }
    if (f.rounding)
        addLine(f.rounding->kind == RoundingPolicy::Last::Adjust ? "Last pmt. adjusted"
                                                                 : "Balance left",
                amount(true, f.rounding->amount));
    if (f.plan)
        for (const auto& [label, value] : planLines(*f.plan))
            addLine(label, value);
    // The Loan tab keeps the text in 796 bytes.
    if (text.size() > 795)
        text.resize(795);
    return text;
}

std::string groupedSummaryText(const std::string& text) {
    static constexpr std::string_view kAmountLabels[] = {
        "Points paid:",    "Prepaid interest:", "Amount financed:", "Total payments:",
        "Total interest:", "Int. capitalized:", "Highest payment:", "Lowest payment:",
        "Finance charge:", "Total of payments:"};
    std::string out;
    out.reserve(text.size() + 32);
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + begin, end - begin);
        bool amount = false;
        for (std::string_view label : kAmountLabels)
            amount = amount || line.substr(0, label.size()) == label;
        const std::size_t colon = line.find(':');
        const std::size_t value = line.find_first_not_of(' ', colon + 1);
        if (amount && value != std::string_view::npos) {
            std::size_t valueEnd = line.find(' ', value);
            if (valueEnd == std::string_view::npos)
                valueEnd = line.size();
            const std::string grouped = groupedAmount(line.substr(value, valueEnd - value));
            // The padding after the figure gives way to the commas, so the line keeps its width.
            std::string_view rest = line.substr(valueEnd);
            const std::size_t added = grouped.size() - (valueEnd - value);
            rest.remove_prefix(std::min({added, rest.size(), rest.find_first_not_of(' ')}));
            out.append(line.substr(0, value));
            out.append(grouped);
            out.append(rest);
        } else {
            out.append(line);
        }
        if (end == text.size())
            break;
        out.push_back('\n');
        begin = end + 1;
    }
    return out;
}

SummaryFigures widestSummaryFigures() {
    constexpr double kAmount = 99999999999.999, kRate = 99.99999999;
    SummaryFigures f;
    f.pointsPaid = f.prepaidInterest = f.amountFinanced = f.totalPayments = f.totalInterest =
        f.interestCapitalized = kAmount;
    f.effAnRate = f.perRate = f.dailyRate = kRate;
    f.endingDate = std::int32_t(CDate(12, 31, 9999).JulianDay());
    f.totalDays = 9999999;
    PlanFigures plan;
    PaymentPlan widest;
    widest.series = PaymentPlan::Series::FixedPrincipal;
    widest.startingPeriod = long(loan::kMaxPayments);
    plan.series = seriesText(widest, long(loan::kMaxPayments));
    plan.lowestPayment = plan.highestPayment = kAmount;
    plan.lowestRate = plan.highestRate = kRate;
    f.plan = plan;
    Disclosure d;
    d.prepaidCharges = d.amountFinanced = d.totalOfPayments = d.financeCharge = kAmount;
    d.apr = kRate;
    f.disclosure = d;
    f.rounding = RoundingResidual{RoundingPolicy::Last::Adjust, kAmount, RoundingPolicy{}};
    return f;
}

std::optional<SolvedValue> solvedValue(const loan& l) {
    SolvedValue v;
    switch (std::int32_t(l.SFlag)) {
    case 30:
    case 31:
        v = {code::UPba, "UpdatePV", false, l.PV, 0};
        break;
    case 46:
    case 47:
        v = {code::UPar, "UpdateAPR", false, l.NomAnRate * 100, 0};
        break;
    case 54:
    case 55:
        v = {code::UPtp, "UpdateTPP", true, double(l.TotalPayPeriods), l.TotalPayPeriods};
        break;
    case 58:
    case 59:
        v = {code::UPpm, "UpdatePPayment", false, l.PerPayment, 0};
        break;
    case 60:
    case 61:
        v = {code::UPfv, "UpdateFV", false, l.FV, 0};
        break;
    default:
        return std::nullopt;
    }
    return v;
}

int solvedValueDecimals(const SolvedValue& v) {
    return v.code == code::UPar ? kRateDecimals : kAmountDecimals;
}

std::string solvedValueText(const SolvedValue& v) {
    std::string text =
        v.isCount ? std::to_string(v.count) : fixedText(v.value, solvedValueDecimals(v));
    if (text.size() < 15)
        text.insert(0, 15 - text.size(), ' ');
    return text;
}

const char* solveStatusMessage(SolveStatus status) {
    switch (status) {
    case SolveStatus::Solved:
        return "";
    case SolveStatus::NoRate:
        return "No annual interest rate solves this loan.";
    case SolveStatus::NegativeRate:
        return "No annual interest rate of 0 % or more solves this loan: the payments repay less "
               "than the loan amount.";
    case SolveStatus::RateDoesNotMatter:
        return "The payments do not depend on the rate.";
    case SolveStatus::PastLastDate:
        return "The schedule would run past 12/31/9999.";
    case SolveStatus::OutOfRange:
        return "The solved value lies outside the range of its entry.";
    case SolveStatus::NotComputable:
        return "The figures of this loan are too large to compute.";
    case SolveStatus::Cancelled:
        return "The calculation was cancelled.";
    case SolveStatus::NoTerm:
        return "No number of payments solves this loan: the payment does not pay off the balance.";
    case SolveStatus::TooManyPayments: {
        static const std::string text = "The schedule would have more than " +
                                        std::to_string(loan::kMaxPayments) + " payments.";
        return text.c_str();
    }
    }
    return "";
}

namespace {

void setAmount(AmorTableItem::CellBuffer& cell, double value) {
    formatAmount(cell, value);
}

// Copies `length` bytes of `text` into `cell`, cut as snprintf would cut them, and ends it.
void setCell(AmorTableItem::CellBuffer& cell, const char* text, std::size_t length) {
    length = std::min(length, sizeof cell - 1);
    std::memcpy(cell, text, length);
    cell[length] = '\0';
}

// "   %6ld      ", written directly: this runs for every row.
void setPaymentNumber(AmorTableItem::CellBuffer& cell, long number) {
    char digits[24];
    const char* end = std::to_chars(digits, std::end(digits), number).ptr;
    const std::size_t length = std::size_t(end - digits);
    char text[3 + sizeof digits + 6];
    const std::size_t pad = 3 + (length < 6 ? 6 - length : 0);
    std::memset(text, ' ', pad);
    std::memcpy(text + pad, digits, length);
    std::memset(text + pad + length, ' ', 6);
    setCell(cell, text, pad + length + 6);
}

void setDate(AmorTableItem::CellBuffer& cell, const CDate& date) {
    formatDate(cell, date);
}

CDate periodDate(const CDate& start, std::int32_t frequency, long periods) {
    CDate d = start;
    d.AddTimePeriod(frequency, periods);
    return d;
}

} // namespace

AmorTableItem widestScheduleRow() {
    AmorTableItem::CellBuffer texts[AmorTableItem::kCells] = {};
    for (AmorTableItem::CellBuffer& cell : texts)
        setAmount(cell, 99999999999.999);
    std::snprintf(texts[AmorTableItem::kYear], AmorTableItem::kCellSize, "%10ld", 9999L);
    setPaymentNumber(texts[AmorTableItem::kPaymentNumber], long(loan::kMaxPayments));
    setDate(texts[AmorTableItem::kDate], CDate(12, 31, 9999));
    AmorTableItem row;
    row.setItem(texts);
    // The rate column: a rate of four integer digits, and every mark.
    formatFixed(row.rate, sizeof row.rate, 9999.999999, 11, 6);
    row.marks = kPaymentChange | kRateChange | kNegativeAmortization;
    return row;
}

namespace {

// Whether the year row at full-list index `index` is expanded; a key the latch does not hold yet
// is added, expanded.
bool latchedExpanded(Latch& latch, std::size_t index) {
    const std::string key = latchKey(long(index));
    bool expanded = true;
    if (!latch.find(key, expanded)) {
        expanded = true;
        latch.add(key, true);
    }
    return expanded;
}

} // namespace

void applyLatch(std::vector<AmorTableItem>& rows, Latch& latch) {
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (rows[k].isSuperItem())
            rows[k].expanded = latchedExpanded(latch, k);
}

void buildScheduleRows(const loanTable& t, const CDate& paymentStart, std::int32_t frequency,
                       Latch& latch, std::vector<AmorTableItem>& rows,
                       std::vector<RowValues>* values, ComputeControl* control) {
    rows.clear();
    if (values)
        values->clear();
    const long n = long(t.count);
    if (n == 0)
        return;
    // Room for every payment row and a year row for each year, at one row a year at least.
    rows.reserve(std::size_t(n) + std::size_t(n) / 12 + 2);
    if (values)
        values->reserve(rows.capacity());
    RowValues rowValues;
    const double blank = std::numeric_limits<double>::quiet_NaN();

    AmorTableItem::CellBuffer texts[AmorTableItem::kCells] = {};
    int currentYear = paymentStart.Year;
    int lastYearWithRow = 0;
    std::size_t insertion = 0;
    // Each year's totals are summed from its own rows, so that they are the sum of the rows however
    // large the running totals around them have grown.
    RunningSum yearInterest, yearPrincipal, yearPayment, yearAccrued, yearCapitalized;
    double yearBeginning = t.BegBalance[0];

    // The year row of a year is built when the year closes; its slot is held from the start.
    rows.emplace_back();
    if (values)
        values->emplace_back();

    auto closeYear = [&]() {
        AmorTableItem::CellBuffer yearTexts[AmorTableItem::kCells];
        std::memcpy(yearTexts, texts, sizeof yearTexts);
        std::snprintf(yearTexts[AmorTableItem::kYear], AmorTableItem::kCellSize, "%10ld",
                      long(currentYear));
        setAmount(yearTexts[AmorTableItem::kBeginningBalance], yearBeginning);
        setAmount(yearTexts[AmorTableItem::kInterestPaid], yearInterest.value());
        setAmount(yearTexts[AmorTableItem::kAccruedInterest], yearAccrued.value());
        setAmount(yearTexts[AmorTableItem::kPrincipalPaid], yearPrincipal.value());
        setAmount(yearTexts[AmorTableItem::kPayment], yearPayment.value());

        rows[insertion] = AmorTableItem(0, true, latchedExpanded(latch, insertion), yearTexts);
        rows[insertion].capitalized = yearCapitalized.value();
        if (values) {
            RowValues& v = (*values)[insertion];
            v = rowValues;
            v[AmorTableItem::kYear] = currentYear;
            v[AmorTableItem::kPaymentNumber] = blank;
            v[AmorTableItem::kBeginningBalance] = yearBeginning;
            v[AmorTableItem::kInterestPaid] = yearInterest.value();
            v[AmorTableItem::kAccruedInterest] = yearAccrued.value();
            v[AmorTableItem::kPrincipalPaid] = yearPrincipal.value();
            v[AmorTableItem::kPayment] = yearPayment.value();
        }
    };

    CDate date = paymentStart;
    for (long r = 0; r < n; ++r) {
        if (control && r % 1024 == 0) {
            if (control->cancelled()) {
                rows.clear();
                if (values)
                    values->clear();
                return;
            }
            control->report(double(r) / double(n));
        }
        texts[AmorTableItem::kYear][0] = '\0';
        setPaymentNumber(texts[AmorTableItem::kPaymentNumber], r + 1);
        setDate(texts[AmorTableItem::kDate], date);
        // All that is owed before the payment: the principal and the interest carried into the
        // row unpaid (U.S. Rule), as the row before ended and as the year row begins.
        const double beginning = r > 0 ? t.BegBalance[r] + t.InterestDue[r - 1] : t.BegBalance[r];
        setAmount(texts[AmorTableItem::kBeginningBalance], beginning);
        setAmount(texts[AmorTableItem::kPayment], t.PaymentAmount[r]);
        setAmount(texts[AmorTableItem::kCumulPayment], t.CumPayment[r]);
        setAmount(texts[AmorTableItem::kAccruedInterest], t.AccruedInterest[r]);
        setAmount(texts[AmorTableItem::kInterestPaid], t.InterestPaid[r]);
        setAmount(texts[AmorTableItem::kCumulInterestPaid], t.CumInterestPaid[r]);
        setAmount(texts[AmorTableItem::kPrincipalPaid], t.PrincipalPaid[r]);
        setAmount(texts[AmorTableItem::kCumulPrincipalPaid], t.CumPrincipalPaid[r]);
        setAmount(texts[AmorTableItem::kInterestDue], t.InterestDue[r]);
        setAmount(texts[AmorTableItem::kPrincipalDue], t.PrincipalDue[r]);
        const double ending = t.EndingBalance(r);
        setAmount(texts[AmorTableItem::kEndingBalance], ending);

        yearAccrued.add(t.AccruedInterest[r]);
        yearInterest.add(t.InterestPaid[r]);
        yearPrincipal.add(t.PrincipalPaid[r]);
        yearPayment.add(t.PaymentAmount[r]);
        yearCapitalized.add(t.InterestCapitalized[r]);
        rows.emplace_back(1, false, false, texts);
        rows.back().capitalized = t.InterestCapitalized[r];
        if (values) {
            rowValues = {blank,
                         double(r + 1),
                         double(date.JulianDay()),
                         beginning,
                         t.PaymentAmount[r],
                         t.CumPayment[r],
                         t.AccruedInterest[r],
                         t.InterestPaid[r],
                         t.CumInterestPaid[r],
                         t.PrincipalPaid[r],
                         t.CumPrincipalPaid[r],
                         t.InterestDue[r],
                         t.PrincipalDue[r],
                         ending};
            values->push_back(rowValues);
        }

        const CDate next = periodDate(paymentStart, frequency, r + 1);
        if (next.Year != currentYear) {
            closeYear();
            lastYearWithRow = currentYear;
            currentYear = next.Year;
            yearBeginning = ending;
            yearInterest = yearPrincipal = yearPayment = yearAccrued = yearCapitalized =
                RunningSum();
            insertion = rows.size();
            rows.emplace_back();
            if (values)
                values->emplace_back();
        }
        date = next;
    }

    if (currentYear != lastYearWithRow && rows.size() > insertion + 1) {
        closeYear();
    } else {
        rows.pop_back(); // the slot held for a year that got no payments
        if (values)
            values->pop_back();
    }
}

namespace {

// The engine's reason for a failed solve, as a status. What a solve that the engine calls
// successful gives is checked by the driver afterwards (ranges, dates, finite figures).
SolveStatus failureStatus(const ::loan& l) {
    switch (l.Failure) {
    case ::loan::SolveFailure::NoRate:
        return SolveStatus::NoRate;
    case ::loan::SolveFailure::NegativeRate:
        return SolveStatus::NegativeRate;
    case ::loan::SolveFailure::RateDoesNotMatter:
        return SolveStatus::RateDoesNotMatter;
    case ::loan::SolveFailure::NoTerm:
        return SolveStatus::NoTerm;
    case ::loan::SolveFailure::NotComputable:
        return SolveStatus::NotComputable;
    case ::loan::SolveFailure::None:
        break;
    }
    if (!l.Solved)
        return l.unknown() == ::loan::kSolveTerm ? SolveStatus::NoTerm : SolveStatus::NoRate;
    return SolveStatus::Solved;
}

// An amount as a cell shows it, without the padding: scientific from 10^15 on.
std::string amountText(double v) {
    char text[AmorTableItem::kCellSize];
    formatAmount(text, v);
    std::string s = text;
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

// The smallest payment a schedule can show: half a mill, which rounds to 0.001.
constexpr double kLeastPayment = 0.0005;

// `v` in the shortest form that reads back as the same double ("1.1e-98").
std::string shortestText(double v) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

// Why the solved value of `l` lies outside the range of its entry; "" when it does not.
std::string rangeProblem(const ::loan& l) {
    const std::string limit = fixedText(entryrange::kMaxAmount, 0);
    auto outside = [&](const char* what, double v, bool zeroAllowed) -> std::string {
        const bool low = zeroAllowed ? v < -0.0005 : !(v > 0);
        if (!low && !(v > entryrange::kMaxAmount))
            return "";
        return std::string("The solved ") + what + ", " + amountText(v) +
               ", is outside its range (" + (zeroAllowed ? "0" : "above 0") + " to " + limit + ").";
    };
    switch (l.unknown()) {
    case ::loan::kSolvePV:
        return outside("loan amount", l.PV, false);
    case ::loan::kSolvePayment:
        if (l.PerPayment > 0 && l.PerPayment < kLeastPayment)
            return "The solved payment, " + shortestText(l.PerPayment) +
                   ", rounds to nothing: a payment must be at least half a mill (0.0005).";
        return outside("payment", l.PerPayment, false);
    case ::loan::kSolveFV:
        return outside("ending balance", l.FV, true);
    case ::loan::kSolveRate:
        if (l.NomAnRate * 100 > entryrange::kMaxRatePercent)
            return "No annual interest rate of at most " +
                   fixedText(entryrange::kMaxRatePercent, 0) + " % solves this loan.";
        return "";
    default:
        return "";
    }
}

bool finite(double v) {
    return std::isfinite(v);
}

bool loanIsFinite(const ::loan& l) {
    return finite(l.PV) && finite(l.NomAnRate) && finite(l.PerPayment) && finite(l.FV) &&
           finite(l.Years) && finite(l.EffAnRate) && finite(l.PerRate) && finite(l.DailyRate) &&
           finite(l.AccumInt);
}

bool tableIsFinite(const loanTable& t) {
    double sum = 0;
    for (const auto* column : {&t.BegBalance, &t.InterestPaid, &t.CumInterestPaid, &t.PrincipalPaid,
                               &t.CumPrincipalPaid, &t.PaymentAmount, &t.CumPayment, &t.InterestDue,
                               &t.AccruedInterest, &t.PrincipalDue, &t.InterestCapitalized})
        for (double v : *column)
            sum += v * 0; // NaN or infinite makes the sum NaN
    return !std::isnan(sum);
}

// The rates of `l` from its own rate and frequencies, for a summary whose solve failed.
void givenRates(const ::loan& l, SummaryFigures& s) {
    s.effAnRate =
        l.CompoundPerYear > 0 ? nai2eai(l.NomAnRate, l.CompoundPerYear) : nai2eai(l.NomAnRate);
    s.perRate = PeriodicInterest(l.NomAnRate, l.NPPerYear, l.CompoundPerYear, l.Years);
    s.dailyRate = l.DayCountBasis != 0 ? l.NomAnRate / l.DayCountBasis : 0;
    s.ratesKnown = finite(s.effAnRate) && finite(s.perRate) && finite(s.dailyRate);
}

// What a computation that was asked to stop gives: the loan as given, nothing else.
AmortizeResult cancelledResult(const ::loan& given, std::vector<RowValues>* values) {
    AmortizeResult result;
    result.loan = given;
    result.status = SolveStatus::Cancelled;
    result.message = solveStatusMessage(result.status);
    result.summary.scheduleKnown = result.summary.amountKnown = result.summary.ratesKnown = false;
    if (values)
        values->clear();
    return result;
}

// Points, prepaid interest and the other prepaid finance charges.
double prepaidCharges(const SummaryFigures& s, const ScheduleInputs& in) {
    return s.pointsPaid + s.prepaidInterest + in.otherCharges;
}

// Whether the annual rate changes over a schedule.
bool rateChanges(const std::vector<double>& annualRates) {
    const auto [low, high] = std::minmax_element(annualRates.begin(), annualRates.end());
    return low != annualRates.end() && *low != *high;
}

// The disclosure of the solved loan `l` (solved from `given`) on its schedule: an adjustable
// rate's schedule with the index held at its value at the loan date, the plan's limits and cap
// applied and the payment recast as the schedule does.
Disclosure loanDisclosure(const ::loan& given, const ::loan& l, const ScheduleInputs& in,
                          const StructuredSchedule& schedule, const SummaryFigures& s) {
    DisclosureTerms t;
    t.amount = l.PV;
    t.prepaidCharges = prepaidCharges(s, in);
    t.loanDate = l.LoanStartDate;
    t.firstPayment = CDate::fromJulianDay(in.paymentStartDate);
    t.frequency = l.NPPerYear;
    t.guess = l.NomAnRate;
    const StructuredSchedule* disclosed = &schedule;
    StructuredSchedule held;
    bool solved = true;
    if (in.rates.adjustable && in.rates.indexChange != 0) {
        RatePlan rates = in.rates;
        rates.indexChange = 0;
        ::loan copy = given;
        held = amortize(copy, in.payments, rates);
        solved = copy.Solved && held.table.count > 0;
        if (solved)
            disclosed = &held;
    }
    const loanTable& table = disclosed->table;
    t.irregular =
        in.payments.series != PaymentPlan::Series::Regular || rateChanges(disclosed->AnnualRate);
    const std::size_t last = table.count - 1;
    Disclosure d = disclose(t, std::span<const double>(table.PaymentAmount.data(), table.count),
                            table.PrincipalDue[last] + table.InterestDue[last]);
    if (!solved)
        d.apr = std::numeric_limits<double>::quiet_NaN();
    return d;
}

// The share of the work the solve takes; the rows take the rest.
constexpr double kSolveShare = 0.95;

} // namespace

void markRows(const std::vector<double>& annualRates, const std::vector<std::uint8_t>& marks,
              std::vector<AmorTableItem>& rows) {
    std::size_t payment = 0;
    AmorTableItem* year = nullptr;
    for (AmorTableItem& row : rows) {
        if (row.isSuperItem()) {
            year = &row;
            continue;
        }
        if (payment < annualRates.size())
            formatFixed(row.rate, sizeof row.rate, annualRates[payment] * 100, 11, 6);
        if (payment < marks.size()) {
            row.marks = marks[payment];
            if (year)
                year->marks |= row.marks;
        }
        ++payment;
    }
}

AmortizeResult amortizeLoan(const ::loan& given, const ScheduleInputs& in, bool fill, Latch& latch,
                            std::vector<RowValues>* values, ComputeControl* control) {
    AmortizeResult result;
    result.loan = given;
    ::loan& l = result.loan;
    const std::int32_t frequency = l.NPPerYear;
    const CDate paymentStart = CDate::fromJulianDay(in.paymentStartDate);
    if (values)
        values->clear();

    if (control)
        control->beginStage(0, kSolveShare);
    StructuredSchedule schedule = amortize(l, in.payments, in.rates, control);
    RoundingResidual residual;
    if (l.Solved && !in.rounding.exact() && !stopRequested(control) &&
        !roundSchedule(l, schedule, in.payments, in.rounding, residual, control))
        l.Failure = ::loan::SolveFailure::NotComputable, l.Solved = false;
    if (stopRequested(control))
        return cancelledResult(given, values);
    const loanTable& table = schedule.table;

    result.status = failureStatus(l);
    const SolveStatus engineStatus = result.status;
    // A solved rate that shows as below 0 % (six decimals) is no rate an entry could hold.
    if (result.status == SolveStatus::Solved && l.unknown() == ::loan::kSolveRate &&
        l.NomAnRate * 100 < -0.0000005)
        result.status = SolveStatus::NegativeRate;
    // A schedule too long to hold or to date is refused for that, even where its figures would
    // not be computable either: the length is what the user can change.
    const bool counted =
        result.status == SolveStatus::Solved || result.status == SolveStatus::NotComputable;
    if (counted && l.TotalPayPeriods > ::loan::kMaxPayments)
        result.status = SolveStatus::TooManyPayments;
    CDate ending = paymentStart;
    if ((result.status == SolveStatus::Solved || result.status == SolveStatus::NotComputable) &&
        l.TotalPayPeriods > 0) {
        ending.AddTimePeriod(frequency, long(l.TotalPayPeriods) - 1);
        if (ending.Year > 9999)
            result.status = SolveStatus::PastLastDate;
    }
    if (result.status == SolveStatus::Solved && !loanIsFinite(l))
        result.status = SolveStatus::NotComputable;
    if (result.status == SolveStatus::Solved) {
        result.message = rangeProblem(l);
        if (!result.message.empty())
            result.status = SolveStatus::OutOfRange;
    }
    if (result.status == SolveStatus::Solved &&
        (!tableIsFinite(table) || (table.count == 0 && l.TotalPayPeriods > 0)))
        result.status = SolveStatus::NotComputable;

    SummaryFigures& s = result.summary;
    if (result.status == SolveStatus::Solved) {
        result.solved = solvedValue(l);
        s.pointsPaid = l.PV * in.pointsPaid / 100;
        s.prepaidInterest = l.PV * in.prePaidIntDays * l.DailyRate;
        s.amountFinanced = l.PV - prepaidCharges(s, in);
        if (table.count > 0) {
            const std::size_t last = table.count - 1;
            s.totalPayments = table.CumPrincipalPaid[last] + table.CumInterestPaid[last];
            s.totalInterest = table.CumInterestPaid[last];
        }
        RunningSum capitalized;
        for (std::uint32_t r = 0; r < table.count; ++r)
            capitalized.add(table.InterestCapitalized[r]);
        s.interestCapitalized = capitalized.value();
        s.effAnRate = l.EffAnRate;
        s.perRate = l.PerRate;
        s.dailyRate = l.DailyRate;
        s.endingDate = ending.JulianDay();
        s.totalDays = ending.JulianDay() - in.paymentStartDate;
        if (!finite(s.pointsPaid) || !finite(s.prepaidInterest) || !finite(s.amountFinanced) ||
            !finite(s.totalPayments) || !finite(s.interestCapitalized)) {
            result.status = SolveStatus::NotComputable;
        } else if (!(in.otherCharges >= 0) || (in.otherCharges > 0 && in.otherCharges >= l.PV)) {
            result.status = SolveStatus::OutOfRange;
            result.message =
                "The other prepaid finance charges, " + amountText(in.otherCharges) +
                (in.otherCharges >= 0 ? ", must be below the loan amount, " + amountText(l.PV) + "."
                                      : ", must be 0 or more.");
        } else if (s.amountFinanced < -0.0005) {
            // Points and prepaid interest are taken out of the amount lent; more than all of it
            // leaves no loan to finance.
            result.status = SolveStatus::OutOfRange;
            result.message = std::string(in.otherCharges > 0 ? "The prepaid finance charges, "
                                                             : "The points and the prepaid "
                                                               "interest, ") +
                             amountText(prepaidCharges(s, in)) +
                             ", come to more than the loan amount, " + amountText(l.PV) + ".";
        }
    }

    if (result.status != SolveStatus::Solved) {
        // Nothing that was not solved: the loan as given, and only the figures that follow
        // from the entries themselves.
        // The engine's own reason (a refused plan, a failed structured solve) where it is the
        // reason the loan failed.
        if (result.message.empty() && result.status == engineStatus)
            result.message = schedule.message;
        if (result.message.empty())
            result.message = solveStatusMessage(result.status);
        result.solved.reset();
        l = given;
        s = SummaryFigures{};
        s.scheduleKnown = false;
        const bool rateGiven = l.unknown() != ::loan::kSolveRate;
        if (rateGiven)
            givenRates(l, s);
        else
            s.ratesKnown = false;
        s.amountKnown = l.unknown() != ::loan::kSolvePV && (rateGiven || in.prePaidIntDays == 0);
        if (s.amountKnown) {
            const double daily = rateGiven ? s.dailyRate : 0;
            s.pointsPaid = l.PV * in.pointsPaid / 100;
            s.prepaidInterest = l.PV * in.prePaidIntDays * daily;
            s.amountFinanced = l.PV - prepaidCharges(s, in);
            s.amountKnown =
                finite(s.pointsPaid) && finite(s.prepaidInterest) && finite(s.amountFinanced);
        }
        return result;
    }

    if (schedule.structured && table.count > 0) {
        PlanFigures plan;
        plan.series = seriesText(in.payments, long(table.count));
        const auto [low, high] = std::minmax_element(
            table.PaymentAmount.begin(), table.PaymentAmount.begin() + std::ptrdiff_t(table.count));
        plan.lowestPayment = *low;
        plan.highestPayment = *high;
        if (!schedule.AnnualRate.empty()) {
            const auto [lowRate, highRate] =
                std::minmax_element(schedule.AnnualRate.begin(), schedule.AnnualRate.end());
            plan.lowestRate = *lowRate;
            plan.highestRate = *highRate;
        }
        s.plan = std::move(plan);
    }
    if (table.count > 0)
        s.disclosure = loanDisclosure(given, l, in, schedule, s);
    if (!in.rounding.exact())
        s.rounding = residual;
    result.annualRates = std::move(schedule.AnnualRate);
    result.marks = std::move(schedule.Marks);
    if (fill) {
        // A solve that said nothing of its progress leaves the whole bar to the rows.
        if (control)
            control->beginStage(std::max(0.0, control->progress()), 1);
        buildScheduleRows(table, paymentStart, frequency, latch, result.rows, values, control);
        if (stopRequested(control))
            return cancelledResult(given, values);
        markRows(result.annualRates, result.marks, result.rows);
    }
    result.table = std::move(schedule.table);
    return result;
}

} // namespace amortiva
