// Loan Comparison: two to four loans, each with its own terms, points and fees, set side by side
// over a horizon: what each costs in all, what it still owes at the horizon, and what its cost
// to the horizon is worth today at a discount rate; the cheapest is the one whose present value
// of cost is lowest. Each loan is solved and amortized by amortizeLoan, as its window would.
// Qt-free.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/loan.h"
#include "engine/loanTable.h"
#include "schedule/AnalysisFigures.h"
#include "schedule/ScheduleDriver.h"

namespace amortiva {

// How loans are compared.
struct ComparisonTerms {
    long horizonYears = 10;     // whole years from the loan start
    double discountRate = 0.05; // annual, fraction, compounded as each loan's own rate is
};

// One loan to compare: its name (a document's, or "This loan"), its terms and what its schedule
// takes besides them.
struct ComparedLoan {
    std::string name;
    ::loan terms;
    ScheduleInputs inputs;
};

// What one loan costs. Amounts in currency units, the APR a fraction (NaN when no rate solves
// the disclosure).
struct LoanCost {
    std::string name;
    double payment = 0;       // the regular payment
    double totalInterest = 0; // interest paid over the whole schedule
    double points = 0;        // points paid, in currency units
    double fees = 0;          // prepaid interest and the other prepaid finance charges
    double totalCost = 0;     // every payment, the ending balance, the points and the fees
    double apr = 0;
    long horizonPayments = 0;    // payments up to the horizon (at most all of them)
    double balanceAtHorizon = 0; // owed after the last payment up to the horizon
    // The payments up to the horizon and the balance then, each discounted to the loan date,
    // plus the points and fees paid on it.
    double presentValueOfCost = 0;
    // The loan's schedule and its payments a year, for an answer that shows it.
    loanTable schedule = loanTable(0);
    std::int32_t frequency = 12;
};

struct ComparisonResult {
    bool ok = false;
    std::string message; // why the loans cannot be compared; empty when ok
    std::vector<LoanCost> loans;
    std::size_t cheapest = 0; // index of the loan with the lowest present value of cost
    // The figures, one value per loan in the order given.
    std::vector<FigureRow> figures() const;
};

inline constexpr std::size_t kMinComparedLoans = 2, kMaxComparedLoans = 4;

// Compares `loans` (2 to 4) over `terms`. Fails, saying which loan and why, when a loan cannot
// be solved or its cost to the horizon is not a finite number.
ComparisonResult compareLoans(std::span<const ComparedLoan> loans, const ComparisonTerms& terms);

// The cost of the solved loan `solved`, whose schedule gave the rows of `table` (amortizeLoan's)
// and `summary`, over `terms`. Its present value discounts each payment k by what
// one unit lent on the same dates, odd first period and compounding at the discount rate (the
// Actuarial method, no payments) would have grown to by then.
LoanCost loanCost(const ::loan& solved, const ScheduleInputs& inputs, const SummaryFigures& summary,
                  const loanTable& table, const ComparisonTerms& terms);

} // namespace amortiva
