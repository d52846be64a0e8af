// Loan Comparison: each loan's cost in all and to the horizon.
#include "schedule/LoanComparison.h"

#include <cmath>

namespace amortiva {

namespace {

// What one unit lent on the dates of `solved` grows to by each of its first `payments` payments
// at the annual rate `rate` (fraction), with no payment made: the loan's own odd first period,
// payment frequency and compounding, interest compounded (the Actuarial method). Empty when it
// cannot be computed.
std::vector<double> growthToPayments(const ::loan& solved, long payments, double rate) {
    ::loan unit = solved;
    unit.setComputeMethod(::loan::kActuarial, false);
    unit.set(1, rate, double(payments) / solved.NPPerYear, 0,
             ::loan::kSolveType(::loan::kSolveFV | (solved.SFlag & ::loan::kAdvance)),
             solved.NPPerYear, solved.CompoundPerYear, 0, solved.DayCountBasis, ::loan::kActuarial);
    const loanTable table = unit.amortize();
    if (!unit.Solved || long(table.count) != payments)
        return {};
    std::vector<double> growth(table.count);
    for (std::uint32_t r = 0; r < table.count; ++r)
        growth[r] = table.PrincipalDue[r] + table.InterestDue[r];
    return growth;
}

} // namespace

LoanCost loanCost(const ::loan& solved, const ScheduleInputs& inputs, const SummaryFigures& summary,
                  const loanTable& table, const ComparisonTerms& terms) {
    LoanCost c;
    c.payment = solved.PerPayment;
    c.totalInterest = summary.totalInterest;
    c.points = summary.pointsPaid;
    c.fees = summary.prepaidInterest + inputs.otherCharges;
    c.totalCost = summary.totalPayments + solved.FV + c.points + c.fees;
    c.apr = summary.disclosure ? summary.disclosure->apr : std::nan("");

    const long all = solved.TotalPayPeriods;
    const double perYear = solved.NPPerYear;
    c.horizonPayments = long(std::min(double(all), double(terms.horizonYears) * perYear));
    const std::vector<double> growth =
        growthToPayments(solved, c.horizonPayments, terms.discountRate);
    if (long(growth.size()) != c.horizonPayments) {
        c.presentValueOfCost = c.balanceAtHorizon = std::nan("");
        return c;
    }
    double present = c.points + c.fees;
    double balance = c.horizonPayments == 0 ? solved.PV : 0;
    const long rows = std::min(c.horizonPayments, long(table.count));
    for (long k = 0; k < rows; ++k) {
        present += table.PaymentAmount[std::size_t(k)] / growth[std::size_t(k)];
        balance = table.EndingBalance(std::uint32_t(k));
    }
    c.balanceAtHorizon = balance;
    if (c.horizonPayments > 0)
        present += balance / growth[std::size_t(c.horizonPayments - 1)];
    else
        present += balance;
    c.presentValueOfCost = present;
    return c;
}

ComparisonResult compareLoans(std::span<const ComparedLoan> loans, const ComparisonTerms& terms) {
    ComparisonResult result;
    if (loans.size() < kMinComparedLoans || loans.size() > kMaxComparedLoans) {
        result.message = "A comparison takes two to four loans; " + std::to_string(loans.size()) +
                         (loans.size() == 1 ? " is" : " are") + " given.";
        return result;
    }
    for (const ComparedLoan& given : loans) {
        MemoryLatch latch;
        AmortizeResult r = amortizeLoan(given.terms, given.inputs, false, latch);
        if (r.status != SolveStatus::Solved) {
            result.message = given.name + ": " + r.message;
            return result;
        }
        LoanCost cost = loanCost(r.loan, given.inputs, r.summary, r.table, terms);
        cost.name = given.name;
        cost.schedule = std::move(r.table);
        cost.frequency = r.loan.NPPerYear;
        if (!std::isfinite(cost.presentValueOfCost)) {
            result.message = given.name + ": its cost to the horizon at the discount rate is not "
                                          "a finite number.";
            return result;
        }
        result.loans.push_back(std::move(cost));
    }
    for (std::size_t k = 1; k < result.loans.size(); ++k)
        if (result.loans[k].presentValueOfCost < result.loans[result.cheapest].presentValueOfCost)
            result.cheapest = k;
    result.ok = true;
    return result;
}

std::vector<FigureRow> ComparisonResult::figures() const {
    struct Column {
        const char* label;
        const char* json;
        FigureKind kind;
        double LoanCost::*value;
    };
    static constexpr Column kColumns[] = {
        {"Payment", "payment", FigureKind::Amount, &LoanCost::payment},
        {"Total interest", "totalInterest", FigureKind::Amount, &LoanCost::totalInterest},
        {"Points", "points", FigureKind::Amount, &LoanCost::points},
        {"Fees", "fees", FigureKind::Amount, &LoanCost::fees},
        {"Total cost", "totalCost", FigureKind::Amount, &LoanCost::totalCost},
        {"APR", "apr", FigureKind::Percent, &LoanCost::apr},
        {"Balance at horizon", "balanceAtHorizon", FigureKind::Amount, &LoanCost::balanceAtHorizon},
        {"Present value of cost", "presentValueOfCost", FigureKind::Amount,
         &LoanCost::presentValueOfCost},
    };
    std::vector<FigureRow> list;
    for (const Column& c : kColumns) {
        FigureRow& f = list.emplace_back(FigureRow{c.label, c.json, c.kind, {}});
        for (const LoanCost& l : loans)
            f.values.push_back(l.*c.value);
    }
    FigureRow horizon{"Payments to horizon", "horizonPayments", FigureKind::Count, {}};
    FigureRow cheapestFlag{"Cheapest", "cheapest", FigureKind::Flag, {}};
    for (std::size_t k = 0; k < loans.size(); ++k) {
        horizon.values.push_back(double(loans[k].horizonPayments));
        cheapestFlag.values.push_back(k == cheapest ? 1 : 0);
    }
    list.push_back(std::move(horizon));
    list.push_back(std::move(cheapestFlag));
    return list;
}

} // namespace amortiva
