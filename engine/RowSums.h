// The running totals of a schedule's rows: sums with the rounding of each addition carried along
// (Neumaier), so that a total over 100,000 rows is still the sum of its rows to the last digit.
#pragma once

#include <cmath>
#include <cstddef>

#include "engine/loanTable.h"

namespace amortiva {

class RunningSum {
public:
    // Adds `v` and answers the sum so far.
    double add(double v) {
        const double t = sum_ + v;
        lost_ += std::fabs(sum_) >= std::fabs(v) ? (sum_ - t) + v : (v - t) + sum_;
        sum_ = t;
        return value();
    }
    double value() const { return sum_ + lost_; }

private:
    double sum_ = 0, lost_ = 0;
};

// Settles what each row's payment leaves of its interest, then writes the running totals
// ("Cumul." columns) of `t` as the sums of its rows; false when any figure of the rows is not
// finite. The rows come with InterestPaid the interest the row owes and PrincipalPaid the
// payment less it. Where the payment is below that interest (the principal below 0, the
// interest above 0) the payment pays what it covers, none of it when the payment is below 0 (an
// advance), and the rest is capitalized: InterestPaid = max(payment, 0), PrincipalPaid =
// payment - InterestPaid (0, or the advance), InterestCapitalized = the interest not paid. The
// principal owed after the row stays the same figure.
bool finishRows(loanTable& t);

// Writes row r of `t` but its balance after: the balance b before it, its interest h, its payment
// m, and what the payment pays of the interest (`paid`) and of the principal, and the interest it
// leaves unpaid (`carried`).
// (Inline: the row walks call it once a row.)
inline void setRow(loanTable& t, std::size_t r, double b, double h, double m, double paid,
                   double principal, double carried) {
    t.BegBalance[r] = b;
    t.AccruedInterest[r] = h;
    t.PaymentAmount[r] = m;
    t.InterestPaid[r] = paid;
    t.PrincipalPaid[r] = principal;
    t.InterestDue[r] = carried;
}

// Works out and writes row r of `t` but its balance after: the balance b before it, its interest
// h and payment m, and what of them the payment pays. The interest is paid first; under the U.S. Rule
// (`usRule`) interest the payment does not cover is carried in `carried` (interest owed, not
// added to the balance) and paid before the principal of later rows. Answers the principal paid.
double writeRow(loanTable& t, std::size_t r, double b, double h, double m, bool usRule,
                double& carried);

} // namespace amortiva
