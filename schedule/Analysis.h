// The analysis models: questions asked of the document's loan ("keep") against an analysed
// alternative ("new"). Each model solves the loan through amortizeLoan, with its dates, method,
// frequency and plans, and answers with the same AnalysisResult: labelled figures, a summary of
// each side, the balances of both over time and the new schedule. The window's Analysis view, the
// report and the command line read only AnalysisResult, whatever the model.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ComputeControl.h"
#include "engine/loan.h"
#include "engine/loanTable.h"
#include "schedule/AnalysisFigures.h"
#include "schedule/DebtConsolidation.h"
#include "schedule/LoanComparison.h"
#include "schedule/ScheduleDriver.h"

namespace amortiva {

// An amount paid on top of one payment (counted from 1).
struct LumpSum {
    long payment = 0;
    double amount = 0;
    bool operator==(const LumpSum&) const = default;
};

// The analysis model chosen and every model's entries. Rates are fractions per year.
struct AnalysisPlan {
    using Model = AnalysisModel;
    // What extra payments do: end the loan sooner, or lower the later regular payments.
    enum class Effect : std::int32_t { ShorterTerm, LowerPayment };

    Model model = Model::None;

    // Extra Payment: `extra` on payments extraStart .. extraStart + extraCount - 1 (extraCount 0:
    // to the end), and the lump sums.
    double extra = 0;
    long extraStart = 1;
    long extraCount = 0;
    std::vector<LumpSum> lumps;
    Effect effect = Effect::ShorterTerm;

    // Refinancing: after payment refinanceAfter (0: at once), a new loan of the balance (and the
    // cash out) at newRate over newPayments, with points (one point = 1 % of the new amount) and
    // closing costs paid in cash or financed; the savings discounted at discountRate, which also
    // discounts a comparison's costs to its horizon.
    long refinanceAfter = 0;
    double newRate = 0;
    long newPayments = 360;
    double newPoints = 0;
    double closingCosts = 0;
    double cashOut = 0;
    bool financeCosts = false;
    double discountRate = 0.05;

    // Loan Comparison: the horizon in whole years from the loan start (the loans compared are
    // named each time, never kept).
    long horizonYears = 10;

    // Debt Consolidation: the debts kept and the new loan's fee, financed or paid in cash.
    std::vector<Debt> debts;
    double consolidationFee = 0;
    bool financeFee = false;

    ComparisonTerms comparisonTerms() const { return {horizonYears, discountRate}; }
    ConsolidationTerms consolidationTerms() const { return {debts, consolidationFee, financeFee}; }

    bool operator==(const AnalysisPlan&) const = default;
};

// The model's command-line name ("extra-payment", "refinance", "compare", "consolidate"; "none"
// for None) and its menu label ("Extra Payment", ...; "None").
const char* analysisModelName(AnalysisPlan::Model model);
const char* analysisModelLabel(AnalysisPlan::Model model);
// The model a command-line name stands for; false for a name of none.
bool analysisModelByName(std::string_view name, AnalysisPlan::Model& model);
// Whether runAnalysis answers the model (None is no model to answer).
bool analysisAnswers(AnalysisPlan::Model model);
// The effect's command-line name: "term" or "payment".
const char* analysisEffectName(AnalysisPlan::Effect effect);
bool analysisEffectByName(std::string_view name, AnalysisPlan::Effect& effect);

// Lump sums as text, "12:5000, 24:2500.5", and back. Parsing takes ',' or ' ' between the items
// and "." as the decimal point; false (and `lumps` untouched) for text that is not such a list:
// a payment that is not a whole number from 1, an amount that is no number from 0.
std::string lumpSumsText(const std::vector<LumpSum>& lumps);
bool parseLumpSums(std::string_view text, std::vector<LumpSum>& lumps);
// One lump sum, "K:AMOUNT", as the command line gives it; false for another text.
bool parseLumpSum(std::string_view text, LumpSum& lump);

// One figure of a model's answer: its label as the view and the report show it, its json key,
// what it counts and its value; NaN for none, with `none` saying why.
struct AnalysisFigure {
    enum class Kind { Amount, Count, Date };
    std::string label; // "Interest saved"
    std::string json;  // "interestSaved"
    Kind kind = Kind::Amount;
    double value = std::numeric_limits<double>::quiet_NaN(); // a date as its Julian day number
    std::string none;
    bool known() const { return value == value; }
};

// One side of the answer: the regular payment, the payments made, their interest and total, the
// date of the last payment, and the balance after each payment (payment 1 falls on
// `firstPaymentDate`, each next one period of `frequency` later).
struct AnalysisSide {
    std::int32_t frequency = 12; // payments a year
    double payment = 0;
    long payments = 0;
    double totalInterest = 0;
    double totalPayments = 0;
    std::int32_t payoffDate = 0;
    std::int32_t firstPaymentDate = 0;
    double startingBalance = 0; // owed before the first payment
    std::vector<double> balances;
};

struct AnalysisResult {
    AnalysisPlan::Model model = AnalysisPlan::Model::None;
    // Why the model cannot answer, a sentence; empty when it did.
    std::string message;
    std::vector<AnalysisFigure> figures;
    AnalysisSide keep, fresh; // "keep" and "new"
    loanTable schedule =
        loanTable(0);            // the new schedule; its payment 1 falls on fresh.firstPaymentDate
    std::int32_t frequency = 12; // the new schedule's payments a year
    // A model that sets loans side by side gives them as a table too: Loan Comparison one column
    // per loan (this loan first), Debt Consolidation the debts kept and the new loan; each figure
    // one value per column. Empty for the others.
    std::vector<std::string> columns;
    std::vector<FigureRow> table;
    // The comparison or the consolidation the answer was made of (the consolidation without its
    // schedule and balances, which are `schedule` and `keep.balances` here).
    std::optional<ComparisonResult> compared;
    std::optional<ConsolidationResult> consolidated;
    bool ok() const { return message.empty(); }
};

// The model's answer for the loan `l` with `inputs`; a comparison sets it beside `others` (one to
// three loans), and its "new" side is the cheapest of them. A loan that does not solve, a model
// that is None, and entries the model refuses (an extra past the last payment, a refinance after
// a payment the schedule does not have, a new loan no payment solves, no other loan to compare
// with, a debt its payment does not pay off) give a result with a message and nothing else. A
// consolidation's new loan is `l` with the debts' sum as its amount.
AnalysisResult runAnalysis(const ::loan& l, const ScheduleInputs& inputs, const AnalysisPlan& plan,
                           ComputeControl* control = nullptr,
                           std::span<const ComparedLoan> others = {});
// The same on the loan's schedule `keep` as amortizeLoan gave it (a failed one is refused).
AnalysisResult runAnalysis(const AmortizeResult& keep, const ScheduleInputs& inputs,
                           const AnalysisPlan& plan, ComputeControl* control = nullptr,
                           std::span<const ComparedLoan> others = {});

// A figure's value as the view shows it: "1,803.040" for an amount (grouped), "184", a date as
// MM/DD/CCYY; the figure's `none` text for no value.
std::string analysisFigureText(const AnalysisFigure& figure);

// One line of the side-by-side figures: its label and the keep and new values as shown.
struct AnalysisSideLine {
    std::string label, keep, fresh;
};
// The lines of the two sides: regular payment, payments, total interest, total of payments and
// last payment date.
std::vector<AnalysisSideLine> analysisSideLines(const AnalysisResult& result);

// The answer as a grid of texts, as the view and the report show it: the titles ("" over the
// labels, then "Keep" and "New", or the columns of a model's table) and the lines, each its label
// and one text per column: the side-by-side lines (or the model's table), then each figure in the
// last column.
struct AnalysisGrid {
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> lines;
};
AnalysisGrid analysisGrid(const AnalysisResult& result);

// The answer as text, as the command line's summary prints it: the model, the side-by-side
// lines under "Keep" and "New", then each figure; the message alone for a refusal.
std::string analysisText(const AnalysisResult& result);

} // namespace amortiva
