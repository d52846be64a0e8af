// Debt Consolidation: debts kept, each paid by its own monthly payment until it is paid off,
// against one new loan of their sum (and a fee, financed or paid in cash). The new loan is the
// document's loan with that amount, solved and amortized by amortizeLoan. Qt-free.
#pragma once

#include <string>
#include <vector>

#include "engine/loan.h"
#include "engine/loanTable.h"
#include "schedule/AnalysisFigures.h"
#include "schedule/ScheduleDriver.h"

namespace amortiva {

// One debt kept: amounts in currency units, the rate annual, a fraction.
struct Debt {
    double balance = 0;
    double rate = 0;
    double payment = 0; // paid every month
    bool operator==(const Debt&) const = default;
};

struct ConsolidationTerms {
    std::vector<Debt> debts;
    double fee = 0;          // currency units
    bool financeFee = false; // the fee joins the new loan's amount; else it is paid in cash
};

inline constexpr std::size_t kMinDebts = 2, kMaxDebts = 10;

// How one debt is paid off: each month its balance accrues balance x rate / 12 and the payment
// is made; the month whose payment can settle the balance is the last and pays only what is owed.
struct DebtPayoff {
    long months = 0;
    double interest = 0;
    double paid = 0;
};

// Why `count` debts cannot be consolidated ("A consolidation takes two to ten debts; 1 is
// given."); empty when they can.
std::string debtCountProblem(std::size_t count);
// Why `debt` (the `number`th, counted from 1) cannot be paid off by its own payment: its payment
// does not cover its first month's interest, or it would take more than loan::kMaxPayments
// months; empty when it can.
std::string debtProblem(const Debt& debt, std::size_t number);
// The payoff of a debt that debtProblem passes.
DebtPayoff payOff(const Debt& debt);

// The new loan's amount: the debts' balances, and the fee when it is financed.
double consolidationAmount(const ConsolidationTerms& terms);

// One way of paying: the payment, how many payments and months until debt-free, the interest and
// everything paid (the new loan's payments and ending balance with its points, prepaid interest,
// other charges and a fee paid in cash).
struct PayingSummary {
    double payment = 0;
    long payments = 0;
    long months = 0;
    double totalInterest = 0;
    double totalPaid = 0;
};

struct ConsolidationResult {
    bool ok = false;
    std::string message;             // why not; empty when ok
    std::vector<DebtPayoff> payoffs; // one per debt, in the order given
    PayingSummary keep, consolidated;
    double costSaved = 0; // everything paid keeping the debts less everything paid consolidating
    std::vector<double> keepBalances;  // what the debts kept owe together after each month
    loanTable schedule = loanTable(0); // the new loan's schedule
    // The figures, keep and new.
    std::vector<FigureRow> figures() const;
};

// Consolidates `terms.debts` (2 to 10) into `newLoan` (its amount replaced by
// consolidationAmount) with `inputs`. Fails, naming the debt, for a debt debtProblem refuses,
// and with the driver's message when the new loan cannot be solved.
ConsolidationResult consolidateDebts(const ConsolidationTerms& terms, const ::loan& newLoan,
                                     const ScheduleInputs& inputs);

} // namespace amortiva
