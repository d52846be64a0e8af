#include "engine/RowSums.h"

#include <algorithm>

#include "engine/loanTable.h"

namespace amortiva {

namespace {

// Capitalizes the interest row k's payment does not cover (see finishRows).
void capitalizeShortfall(loanTable& t, std::uint32_t k) {
    const double owed = t.InterestPaid[k], payment = t.PaymentAmount[k];
    if (!(owed > 0 && t.PrincipalPaid[k] < 0)) {
        t.InterestCapitalized[k] = 0;
        return;
    }
    const double paid = std::max(payment, 0.0);
    const double principal = payment - paid;
    // As principal - (payment - owed): the principal owed after the row does not move.
    t.InterestCapitalized[k] = principal - t.PrincipalPaid[k];
    t.InterestPaid[k] = paid;
    t.PrincipalPaid[k] = principal;
}

} // namespace

bool finishRows(loanTable& t) {
    RunningSum interest, principal, payments;
    double check = 0;
    for (std::uint32_t k = 0; k < t.count; ++k) {
        capitalizeShortfall(t, k);
        t.CumInterestPaid[k] = interest.add(t.InterestPaid[k]);
        t.CumPrincipalPaid[k] = principal.add(t.PrincipalPaid[k]);
        t.CumPayment[k] = payments.add(t.PaymentAmount[k]);
        // Zero unless a figure is not finite, which makes it NaN.
        check += (t.BegBalance[k] + t.InterestPaid[k] + t.PrincipalPaid[k] + t.PaymentAmount[k] +
                  t.InterestDue[k] + t.AccruedInterest[k] + t.PrincipalDue[k] +
                  t.InterestCapitalized[k]) *
                 0.0;
    }
    const std::uint32_t last = t.count ? t.count - 1 : 0;
    return check == 0 &&
           (t.count == 0 ||
            std::isfinite(t.CumInterestPaid[last] + t.CumPrincipalPaid[last] + t.CumPayment[last]));
}

double writeRow(loanTable& t, std::size_t r, double b, double h, double m, bool usRule,
                double& carried) {
    const double owed = carried + h;
    double paid = h, principal = m - h;
    if (usRule) {
        if (m >= owed || owed <= 0)
            paid = owed, principal = m - owed, carried = 0;
        else
            paid = std::max(m, 0.0), principal = m - paid, carried = owed - paid;
    }
    setRow(t, r, b, h, m, paid, principal, carried);
    return principal;
}


} // namespace amortiva
