// The Qt-free half of the computation driver: solve and amortize a loan, work out the summary
// figures, and build the schedule rows (payment rows under one year row per calendar year, each
// year kept expanded or collapsed as its latch says). The document window and amortiva-cli both
// call amortizeLoan, so they always show the same figures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calendar/CDate.h"
#include "engine/loan.h"
#include "table/AmorTableItem.h"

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

// The ten figures of the Loan tab's summary. Rates are fractions.
struct SummaryFigures {
    double pointsPaid = 0;
    double prepaidInterest = 0;
    double amountFinanced = 0;
    double totalPayments = 0;
    double totalInterest = 0;
    double effAnRate = 0;
    double perRate = 0;
    double dailyRate = 0;
    std::int32_t endingDate = 0; // Julian day number, 0 for today
    std::int32_t totalDays = 0;
};

// The summary text: ten labelled lines, as the Loan tab shows it. `today` stands in for an
// ending date of 0. Never longer than 795 bytes.
std::string summaryText(const SummaryFigures& figures, const CDate& today);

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

// The Loan tab's text for a solved value: "%15.3f", or "%15ld" for the number of payments.
std::string solvedValueText(const SolvedValue& v);

enum class SolveStatus { Solved, NoRate, NoTerm, TooManyPayments };

// A one-line explanation of a failed solve ("" for Solved).
const char* solveStatusMessage(SolveStatus status);

// What the window holds besides its loan.
struct ScheduleInputs {
    std::int32_t paymentStartDate = 0; // Julian day number
    double pointsPaid = 0;             // points, one point = 1 % of the loan amount
    std::int32_t prePaidIntDays = 0;
};

struct AmortizeResult {
    SolveStatus status = SolveStatus::Solved;
    std::optional<SolvedValue> solved; // absent when the solve failed
    SummaryFigures summary;
    std::vector<AmorTableItem> rows; // empty unless fill was asked and the solve succeeded
};

// Solves and amortizes `l`, restores its loan amount afterwards (the Loan tab has been told a
// solved amount), and builds the rows when `fill` is true. A failed rate or term solve, or a
// schedule of more than loan::kMaxPayments payments, builds no rows and reports its status.
AmortizeResult amortizeLoan(loan& l, const ScheduleInputs& inputs, bool fill, Latch& latch);

// Builds the payment rows and year rows of `table` into `rows` (emptied first). Row r falls
// on the payment start advanced by r periods of `frequency`.
void buildScheduleRows(const loanTable& table, const CDate& paymentStart, std::int32_t frequency,
                       Latch& latch, std::vector<AmorTableItem>& rows);

} // namespace amortiva
