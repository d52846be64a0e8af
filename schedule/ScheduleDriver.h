// The Qt-free half of the computation driver: solve and amortize a loan, work out the summary
// figures, and build the schedule rows (payment rows under one year row per calendar year, each
// year kept expanded or collapsed as its latch says). The document window and amortiva-cli both
// call amortizeLoan, so they always show the same figures.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calendar/CDate.h"
#include "engine/ComputeControl.h"
#include "engine/Disclosure.h"
#include "engine/PaymentPlan.h"
#include "engine/RatePlan.h"
#include "engine/Rounding.h"
#include "engine/loan.h"
#include "schedule/AmorTableItem.h"

namespace amortiva {

// Which year rows are expanded, keyed by the year row's index in the full list ("%6ld").
class Latch {
public:
    virtual ~Latch() = default;
    // True when a value is stored under `key`; the value goes to `expanded`.
    virtual bool find(const std::string& key, bool& expanded) const = 0;
    virtual void add(const std::string& key, bool expanded) = 0;
};

// A latch kept in memory, in the order keys were added; a key is found in constant time. A key
// added twice keeps its first value, as a message field does.
class MemoryLatch : public Latch {
public:
    bool find(const std::string& key, bool& expanded) const override;
    void add(const std::string& key, bool expanded) override;
    const std::vector<std::pair<std::string, bool>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, bool>> entries_;
    std::unordered_map<std::string, bool> first_; // the first value added under each key
};

// The latch key of a year row at full-list index `index`: "%6ld".
std::string latchKey(long index);

// A row whose every cell is as wide as that cell is in any schedule the table shows, for sizing
// its columns: the latest year and date, the largest payment number, and in every other cell the
// widest amount of the cells' fixed form (15 characters: 11 digits, the point and 3 decimals);
// a rate of four integer digits with every mark. Each cell keeps the padding the rows' cells
// have.
AmorTableItem widestScheduleRow();

// The range of the Loan tab's entries. The window, amortiva-cli and the document reader share it
// through DocumentState's validators, and a solve whose result leaves it fails.
namespace entryrange {
inline constexpr double kMaxAmount = 1e12; // loan amount, payment and ending balance
// annual percentage rate, from 0: the highest rate a solve may give
inline constexpr double kMaxRatePercent = 100 * ::loan::kHighestRate;
inline constexpr double kMaxPoints = 100; // points paid, from 0
} // namespace entryrange

// What the summary and the report add for a schedule with a payment series or an adjustable rate.
struct PlanFigures {
    std::string series; // the series and the payments it covers: "Interest Only, payments 1 to 60"
    double lowestPayment = 0, highestPayment = 0;
    double lowestRate = 0, highestRate = 0; // annual, fractions
};

// The series of `plan` in words, with the payments it covers of a schedule of `payments`:
// "Percent Step, payments 13 to 72"; "Regular" for none.
std::string seriesText(const PaymentPlan& plan, long payments);

// The lines PlanFigures give, label and value: the series, the highest and the lowest payment
// ("%.3f") and the rate range ("7.500000 to 9.500000", percent).
std::vector<std::pair<std::string, std::string>> planLines(const PlanFigures& plan);

// The annual percentage rate of a disclosure, three decimals and the two-decimal figure:
// "9.686 % (9.69 %)"; "cannot be computed" when no rate solves it.
std::string aprText(const Disclosure& d);

// The ten figures of the Loan tab's summary. Rates are fractions. A figure the last run did not
// establish (a failed solve) is marked unknown and shown blank.
struct SummaryFigures {
    double pointsPaid = 0;
    double prepaidInterest = 0;
    double amountFinanced = 0;
    double totalPayments = 0;
    double totalInterest = 0; // interest paid
    // Interest the payments did not cover, added to the principal (negative amortization).
    double interestCapitalized = 0;
    double effAnRate = 0;
    double perRate = 0;
    double dailyRate = 0;
    std::int32_t endingDate = 0; // Julian day number, 0 for today
    std::int32_t totalDays = 0;
    bool amountKnown = true;   // points paid, prepaid interest and amount financed
    bool ratesKnown = true;    // the effective, periodic and daily rates
    bool scheduleKnown = true; // total payments and interest, ending date and total days
    // Present for a solved schedule with a payment series or an adjustable rate.
    std::optional<PlanFigures> plan;
    // The lending disclosure of a solved schedule (its apr NaN when no rate solves it).
    std::optional<Disclosure> disclosure;
    // What the rounding of a solved schedule leaves (present unless the figures are exact).
    std::optional<RoundingResidual> rounding;
};

// The summary text: ten labelled lines, as the Loan tab shows it, "." as the decimal point
// whatever the locale, an "Int. capitalized:" line after "Total interest:" when capitalized
// interest shows (showsNonZero), the disclosure's annual percentage rate, finance charge and total
// of payments when there is one, what rounding leaves ("Last pmt. adjusted:" under "adjust",
// "Balance left:" under "level") when the figures are rounded, and the lines of the plan figures
// after them when there are any.
// `today` stands in for an ending date of 0; an unknown figure leaves its line with the label
// alone. Never longer than 795 bytes.
std::string summaryText(const SummaryFigures& figures, const CDate& today);
// A summary text with a ',' between each three digits of its amounts (points, prepaid interest,
// amount financed, totals, highest and lowest payment), for the screen only; rates, dates and
// counts stay as they are.
std::string groupedSummaryText(const std::string& text);

// Figures whose summary text is as wide and as long as any: amounts in the widest fixed form of
// the cells, rates of four integer digits, a date and day count of the last years a schedule can
// reach, and a plan of the longest series name over six-digit payment numbers.
SummaryFigures widestSummaryFigures();

// The solved unknown as the update message to the Loan tab carries it.
struct SolvedValue {
    std::uint32_t code = 0; // 'UPba', 'UPar', 'UPtp', 'UPpm' or 'UPfv'
    const char* field = ""; // "UpdatePV", "UpdateAPR", ...
    bool isCount = false;   // true for 'UPtp' (an int32 count)
    double value = 0;       // the amount, or the rate in percent
    std::int32_t count = 0; // the number of payments for 'UPtp'
};

// The update for the loan's current unknown; nothing for an SFlag that names none.
std::optional<SolvedValue> solvedValue(const loan& l);

// The decimals a solved value shows: kRateDecimals for the rate, kAmountDecimals for an amount.
int solvedValueDecimals(const SolvedValue& v);

// The text of a solved value: "%15.3f" ("%15.6f" for the rate; "." as the decimal point, no
// "-0.000"), or "%15ld" for the number of payments.
std::string solvedValueText(const SolvedValue& v);

enum class SolveStatus {
    Solved,
    NoRate,            // no annual rate reproduces the payments
    NegativeRate,      // only a rate below 0 % would: the payments repay less than the amount
    RateDoesNotMatter, // every rate gives the same payments
    NoTerm,            // no number of payments pays the loan down
    TooManyPayments,   // more than loan::kMaxPayments payments
    PastLastDate,      // the schedule would run past 12/31/9999
    OutOfRange,        // the solved value lies outside the range of its entry
    NotComputable,     // a figure would not be a finite number
    Cancelled,         // the computation was asked to stop: nothing of it is of use
};

// A one-line explanation of a failed solve ("" for Solved). OutOfRange gets a general text here;
// amortizeLoan's message names the value.
const char* solveStatusMessage(SolveStatus status);

// What the window holds besides its loan.
struct ScheduleInputs {
    ScheduleInputs(std::int32_t start = 0, double points = 0, std::int32_t prepaidDays = 0,
                   PaymentPlan paymentPlan = {}, RatePlan ratePlan = {})
        : paymentStartDate(start), pointsPaid(points), prePaidIntDays(prepaidDays),
          payments(paymentPlan), rates(ratePlan) {}
    std::int32_t paymentStartDate = 0; // Julian day number
    double pointsPaid = 0;             // points, one point = 1 % of the loan amount
    std::int32_t prePaidIntDays = 0;
    PaymentPlan payments; // "Regular" with `rates` fixed: the loan's plain schedule
    RatePlan rates;
    double otherCharges = 0; // other prepaid finance charges, in currency units
    RoundingPolicy rounding; // exact unless set
};

// The 14 values of one schedule row, in cell order, as numbers: the year (year rows), the payment
// number (payment rows), the date as a Julian day number and the eleven amounts. NaN stands for
// a cell the row leaves blank.
using RowValues = std::array<double, AmorTableItem::kCells>;

// What one solve and amortization gives: the solved loan, its rows and how the solve went.
struct AmortizeResult {
    SolveStatus status = SolveStatus::Solved;
    std::string message;               // why the solve failed; empty when solved
    ::loan loan;                       // the solved loan; the loan as given when the solve failed
    std::optional<SolvedValue> solved; // absent when the solve failed
    SummaryFigures summary;
    std::vector<AmorTableItem> rows; // empty unless fill was asked and the solve succeeded
    // Per payment (not per year row), when solved: the annual rate in effect (a fraction) and
    // the RowMark bits (StructuredSchedule.h).
    std::vector<double> annualRates;
    std::vector<std::uint8_t> marks;
    // The solved schedule itself, when solved (the analysis models walk it again).
    loanTable table = loanTable(0);
};

// Solves and amortizes a copy of `l` and returns it with the summary figures and, when `fill`
// is true, the rows (and their values into `values` when given). `l` itself is not changed. A
// solve that fails (no rate, no term, a rate below 0 % or one that does not matter), a schedule
// of more than loan::kMaxPayments payments or one running past 12/31/9999, a solved value outside
// its entry's range and a figure that is not finite build no rows and report their status.
// With a `control`, the solve and the rows report their progress to it, and stop when it asks
// them to: the result is then Cancelled, as a failed solve, without rows.
AmortizeResult amortizeLoan(const ::loan& l, const ScheduleInputs& inputs, bool fill, Latch& latch,
                            std::vector<RowValues>* values = nullptr,
                            ComputeControl* control = nullptr);

// Gives the payment rows of `rows` (in order, year rows skipped) the rates (fractions) and RowMark
// bits of the payments, and each year row the marks of its payments.
void markRows(const std::vector<double>& annualRates, const std::vector<std::uint8_t>& marks,
              std::vector<AmorTableItem>& rows);

// Builds the payment rows and year rows of `table` into `rows` (emptied first), and their values
// into `values` when given. Row r falls on the payment start advanced by r periods of
// `frequency`. Every so many rows it reports to `control` and stops, leaving `rows` and `values`
// empty, when the control asks.
void buildScheduleRows(const loanTable& table, const CDate& paymentStart, std::int32_t frequency,
                       Latch& latch, std::vector<AmorTableItem>& rows,
                       std::vector<RowValues>* values = nullptr, ComputeControl* control = nullptr);

// Gives each year row of `rows` the expanded state `latch` holds under its key (latchKey of its
// index); a key the latch does not hold is added, expanded.
void applyLatch(std::vector<AmorTableItem>& rows, Latch& latch);

} // namespace amortiva
