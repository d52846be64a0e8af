// Debt Consolidation: the debts' own payoffs against the one new loan.
#include "schedule/DebtConsolidation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/RowSums.h"
#include "schedule/CellFormat.h"

namespace amortiva {

namespace {

// The payoff, stopping after `cap` months with the balance still owed; with `balances`, the
// balance after each month is added to its month's sum there.
DebtPayoff payOffWithin(const Debt& d, long cap, double& owed,
                        std::vector<double>* balances = nullptr) {
    DebtPayoff p;
    RunningSum interest, paid;
    double balance = d.balance;
    while (balance > 0 && p.months < cap) {
        const double accrued = balance * d.rate / 12;
        interest.add(accrued);
        ++p.months;
        if (balance + accrued <= d.payment) {
            paid.add(balance + accrued);
            balance = 0;
        } else {
            paid.add(d.payment);
            balance = balance + accrued - d.payment;
        }
        if (balances) {
            if (balances->size() < std::size_t(p.months))
                balances->resize(std::size_t(p.months), 0.0);
            (*balances)[std::size_t(p.months - 1)] += balance;
        }
    }
    p.interest = interest.value();
    p.paid = paid.value();
    owed = balance;
    return p;
}

} // namespace

std::string debtCountProblem(std::size_t count) {
    if (count >= kMinDebts && count <= kMaxDebts)
        return {};
    return "A consolidation takes two to ten debts; " + std::to_string(count) +
           (count == 1 ? " is" : " are") + " given.";
}

std::string debtProblem(const Debt& d, std::size_t number) {
    const std::string name = "Debt " + std::to_string(number);
    const double firstInterest = d.balance * d.rate / 12;
    if (!(d.payment > firstInterest))
        return name + ": its payment of " + fixedText(d.payment, 3) +
               " does not cover its first month's interest of " + fixedText(firstInterest, 3) + ".";
    double owed = 0;
    payOffWithin(d, ::loan::kMaxPayments, owed);
    if (owed > 0)
        return name + ": its payment of " + fixedText(d.payment, 3) + " takes more than " +
               std::to_string(::loan::kMaxPayments) + " months to pay it off.";
    return {};
}

DebtPayoff payOff(const Debt& d) {
    double owed = 0;
    return payOffWithin(d, ::loan::kMaxPayments, owed);
}

double consolidationAmount(const ConsolidationTerms& t) {
    RunningSum sum;
    for (const Debt& d : t.debts)
        sum.add(d.balance);
    if (t.financeFee)
        sum.add(t.fee);
    return sum.value();
}

ConsolidationResult consolidateDebts(const ConsolidationTerms& terms, const ::loan& newLoan,
                                     const ScheduleInputs& inputs) {
    ConsolidationResult result;
    const std::size_t count = terms.debts.size();
    if (result.message = debtCountProblem(count); !result.message.empty())
        return result;
    RunningSum payment, interest, paid;
    for (std::size_t k = 0; k < count; ++k) {
        const Debt& d = terms.debts[k];
        if (std::string why = debtProblem(d, k + 1); !why.empty()) {
            result.message = std::move(why);
            return result;
        }
        double owed = 0;
        const DebtPayoff& p = result.payoffs.emplace_back(
            payOffWithin(d, ::loan::kMaxPayments, owed, &result.keepBalances));
        payment.add(d.payment);
        interest.add(p.interest);
        paid.add(p.paid);
        result.keep.months = std::max(result.keep.months, p.months);
    }
    result.keep.payment = payment.value();
    result.keep.payments = result.keep.months;
    result.keep.totalInterest = interest.value();
    result.keep.totalPaid = paid.value();

    ::loan l = newLoan;
    l.setPV(consolidationAmount(terms), false);
    MemoryLatch latch;
    AmortizeResult r = amortizeLoan(l, inputs, false, latch);
    if (r.status != SolveStatus::Solved) {
        result.message = "The new loan: " + r.message;
        return result;
    }
    const SummaryFigures& s = r.summary;
    PayingSummary& c = result.consolidated;
    c.payment = r.loan.PerPayment;
    c.payments = r.loan.TotalPayPeriods;
    c.months = long(std::ceil(double(c.payments) * 12 / r.loan.NPPerYear - 1e-9));
    c.totalInterest = s.totalInterest;
    c.totalPaid = s.totalPayments + r.loan.FV + s.pointsPaid + s.prepaidInterest +
                  inputs.otherCharges + (terms.financeFee ? 0 : terms.fee);
    result.costSaved = result.keep.totalPaid - c.totalPaid;
    result.schedule = std::move(r.table);
    result.ok = true;
    return result;
}

std::vector<FigureRow> ConsolidationResult::figures() const {
    struct Row {
        const char* label;
        const char* json;
        FigureKind kind;
        double keep, consolidated;
    };
    const Row rows[] = {
        {"Payment", "payment", FigureKind::Amount, keep.payment, consolidated.payment},
        {"Payments", "payments", FigureKind::Count, double(keep.payments),
         double(consolidated.payments)},
        {"Months to be debt-free", "months", FigureKind::Count, double(keep.months),
         double(consolidated.months)},
        {"Total interest", "totalInterest", FigureKind::Amount, keep.totalInterest,
         consolidated.totalInterest},
        {"Total paid", "totalPaid", FigureKind::Amount, keep.totalPaid, consolidated.totalPaid},
    };
    std::vector<FigureRow> list;
    for (const Row& r : rows)
        list.push_back(FigureRow{r.label, r.json, r.kind, {r.keep, r.consolidated}});
    list.push_back(
        FigureRow{"Cost saved", "costSaved", FigureKind::Amount, {std::nan(""), costSaved}});
    return list;
}

} // namespace amortiva
