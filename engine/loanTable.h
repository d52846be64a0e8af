// loanTable: an amortization schedule as parallel arrays of doubles, one entry per payment (row r
// is payment r + 1). All amounts are currency units.
//
// A row's interest is paid, carried or capitalized: InterestPaid is never more than a payment of
// 0 or more; interest a payment does not cover is carried unpaid (InterestDue, the U.S. Rule) or
// added to the principal (InterestCapitalized, negative amortization). So on every row
// BegBalance - PrincipalPaid + InterestCapitalized = PrincipalDue, and the row ends owing
// PrincipalDue + InterestDue.
#pragma once

#include <cstdint>
#include <vector>

class loanTable {
public:
    explicit loanTable(unsigned int rows = 0) : count(rows) { allocate(); }
    loanTable(const loanTable&) = default;
    loanTable& operator=(const loanTable&) = default;
    loanTable(loanTable&&) noexcept = default;
    loanTable& operator=(loanTable&&) noexcept = default;
    virtual ~loanTable() = default;

    // Sizes every array for `count` rows (contents zero).
    void allocate() {
        for (auto* column : {&BegBalance, &InterestPaid, &CumInterestPaid, &PrincipalPaid,
                             &CumPrincipalPaid, &PaymentAmount, &CumPayment, &InterestDue,
                             &AccruedInterest, &PrincipalDue, &InterestCapitalized})
            column->assign(count, 0.0);
    }

    std::uint32_t count;
    std::vector<double> BegBalance;       // principal owed before the payment
    std::vector<double> InterestPaid;     // interest the payment covers, carried interest included
    std::vector<double> CumInterestPaid;  // running total of interest
    std::vector<double> PrincipalPaid;    // the payment less InterestPaid (below 0: an advance)
    std::vector<double> CumPrincipalPaid; // running total of PrincipalPaid
    std::vector<double> PaymentAmount;    // the payment
    std::vector<double> CumPayment;       // running total of payments
    std::vector<double> InterestDue;      // accrued but unpaid after the payment (U.S. Rule)
    std::vector<double> AccruedInterest;  // interest accrued in the row's period
    std::vector<double> PrincipalDue;     // principal still owed after the payment
    std::vector<double> InterestCapitalized; // accrued, not paid, added to the principal

    // All that row r ends owing: its principal and the interest it carries unpaid.
    double EndingBalance(std::uint32_t r) const {
        return BegBalance[r] - PrincipalPaid[r] + InterestCapitalized[r] + InterestDue[r];
    }
};
