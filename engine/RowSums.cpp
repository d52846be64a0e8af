#include "engine/RowSums.h"

#include "engine/loanTable.h"

namespace amortiva {

bool finishRows(loanTable& t) {
    RunningSum interest, principal, payments;
    double check = 0;
    for (std::uint32_t k = 0; k < t.count; ++k) {
        t.CumInterestPaid[k] = interest.add(t.InterestPaid[k]);
        t.CumPrincipalPaid[k] = principal.add(t.PrincipalPaid[k]);
        t.CumPayment[k] = payments.add(t.PaymentAmount[k]);
        // Zero unless a figure is not finite, which makes it NaN.
        check += (t.BegBalance[k] + t.InterestPaid[k] + t.PrincipalPaid[k] + t.PaymentAmount[k] +
                  t.InterestDue[k] + t.AccruedInterest[k] + t.PrincipalDue[k]) *
                 0.0;
    }
    const std::uint32_t last = t.count ? t.count - 1 : 0;
    return check == 0 &&
           (t.count == 0 ||
            std::isfinite(t.CumInterestPaid[last] + t.CumPrincipalPaid[last] + t.CumPayment[last]));
}

} // namespace amortiva
