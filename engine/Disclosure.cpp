// The actuarial disclosure of a loan.
#include "engine/Disclosure.h"

#include <algorithm>

#include "engine/RowSums.h"
#include "engine/Solve1D.h"

namespace amortiva {

namespace {

// The highest annual rate (fraction) the search looks to: 100,000 %.
constexpr double kHighestAnnualRate = 1000;

} // namespace

UnitPeriod unitPeriodOf(long frequency) {
    UnitPeriod u;
    u.frequency = frequency;
    const long months = CDate::PeriodMonths(frequency);
    u.days = double(months ? 30 * months : CDate::PeriodDays(frequency));
    // A day is a 365th of a year whatever the day-count basis of the interest.
    u.perYear = u.days == 1 ? 365.0 : double(frequency);
    return u;
}

UnitPeriod singlePaymentPeriod(const CDate& from, const CDate& to) {
    unsigned long months = 0, odd = 0;
    CDate::PeriodDays(from, to, months, odd, 12);
    const long days = long(to.JulianDay()) - long(from.JulianDay());
    UnitPeriod u = unitPeriodOf(1);
    if (odd == 0 && months >= 1 && months <= 12) {
        u.spanMonths = long(months);
        u.perYear = 12.0 / double(months);
        u.days = 30.0 * double(months);
    } else if (days > 0 && days <= 365) {
        u.spanDays = days;
        u.perYear = 365.0 / double(days);
        u.days = double(days);
    } else {
        u.days = 365;
    }
    return u;
}

UnitTime unitTime(const CDate& from, const CDate& to, const UnitPeriod& unit) {
    if (long(to.JulianDay()) <= long(from.JulianDay()))
        return {};
    // A single payment's own unit period is its whole term.
    if (unit.spanMonths > 0 || unit.spanDays > 0)
        return {1, 0};
    unsigned long periods = 0, days = 0;
    CDate::PeriodDays(from, to, periods, days, static_cast<unsigned long>(unit.frequency));
    return {long(periods), double(days) / unit.days};
}

double presentValue(std::span<const Flow> flows, double i) {
    const double v = 1 / (1 + i);
    RunningSum sum;
    long t = 0;
    double vt = 1; // v^t
    int run = 0;   // products since vt was last raised afresh, which bounds their rounding
    for (const Flow& f : flows) {
        // A payment a period after the one before (the common case) takes one product.
        if (f.time.periods == t + 1 && ++run < 64) {
            vt *= v;
        } else if (f.time.periods != t) {
            vt = std::pow(v, double(f.time.periods));
            run = 0;
        }
        t = f.time.periods;
        sum.add(f.amount * vt / (1 + f.time.fraction * i));
    }
    return sum.value();
}

double actuarialRate(double advance, std::span<const Flow> flows, const UnitPeriod& unit,
                     double guess) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    if (!(advance > 0) || flows.empty())
        return kNaN;
    double scale = advance;
    for (const Flow& f : flows)
        scale += std::fabs(f.amount);
    auto excess = [&](double i) { return presentValue(flows, i) - advance; };
    const double start = std::isfinite(guess) ? std::max(0.0, guess) / unit.perYear : 0.0;
    const double tolerance = 1e-13 * scale;
    const solve1d::Search s{.step = std::max(1e-4, start / 16),
                            .lowest = 0,
                            .highest = kHighestAnnualRate / unit.perYear,
                            .fromLastTrial = true,
                            .accuracy = tolerance};
    const solve1d::Result r =
        solve1d::solve(excess, start, excess(start), s, solve1d::Illinois{tolerance});
    return r.ok() ? r.x * unit.perYear : kNaN;
}

Disclosure disclose(const DisclosureTerms& t, std::span<const double> payments,
                    double endingBalance) {
    Disclosure d;
    d.prepaidCharges = t.prepaidCharges;
    d.amountFinanced = t.amount - t.prepaidCharges;
    d.irregular = t.irregular;
    d.tolerance = t.irregular ? kIrregularTolerance : kRegularTolerance;
    RunningSum total;
    for (double p : payments)
        total.add(p);
    total.add(endingBalance);
    d.totalOfPayments = total.value();
    d.financeCharge = d.totalOfPayments - d.amountFinanced;
    if (payments.empty())
        return d;

    // The ending balance is what is owed right after the last payment, whatever the timing of
    // the payments: one more payment, due with the last one.
    const UnitPeriod unit = payments.size() == 1 ? singlePaymentPeriod(t.loanDate, t.firstPayment)
                                                 : unitPeriodOf(t.frequency);
    const UnitTime first = unitTime(t.loanDate, t.firstPayment, unit);
    std::vector<Flow> flows;
    flows.reserve(payments.size());
    for (std::size_t k = 0; k < payments.size(); ++k)
        flows.push_back({payments[k], {first.periods + long(k), first.fraction}});
    flows.back().amount += endingBalance;
    d.apr = actuarialRate(d.amountFinanced, flows, unit, t.guess);
    return d;
}

bool aprWithinTolerance(const Disclosure& d, double disclosedApr) {
    return d.aprKnown() && std::isfinite(disclosedApr) &&
           std::fabs(disclosedApr - d.apr) <= d.tolerance + 1e-12;
}

} // namespace amortiva
