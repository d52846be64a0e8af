// The check of an adjustable rate's entries, and the rate each payment carries.
#include "engine/RatePlan.h"

#include <algorithm>
#include <cmath>

#include "engine/loan.h"

namespace amortiva {

std::string validate(const RatePlan& p) {
    if (!p.adjustable)
        return {};
    // The ranges of single entries, in the words the entries use for them.
    auto counts = [] { return std::to_string(loan::kMaxPayments); };
    if (p.initialChangePeriod < 1 || p.initialChangePeriod > loan::kMaxPayments)
        return "Initial Change Period must be a whole number from 1 to " + counts() + ".";
    if (p.changeInterval < 1 || p.changeInterval > loan::kMaxPayments)
        return "Subsequent Change Interval must be a whole number from 1 to " + counts() + ".";
    for (double limit : {p.maxInitialChange, p.maxSubsequentChange, p.rateCapFloor})
        if (!(limit >= 0) || !std::isfinite(limit))
            return "Max. Initial Change, Max. Subsequent Change and Rate Cap/Floor cannot be "
                   "negative (0 means no limit).";
    for (double v : {p.initialRateIndex, p.rateMargin, p.indexChange})
        if (!std::isfinite(v))
            return "Initial Rate Index, Rate Margin and Index Change Per Adjustment must be "
                   "numbers.";
    // The worst case rises by its limit at each change: a change without a limit and no cap
    // would have it rise without end.
    if (isWorstCase(p) && (p.maxInitialChange == 0 || p.maxSubsequentChange == 0) &&
        p.rateCapFloor == 0)
        return "Rate Cap/Floor or a limit for each change is needed: with Initial Rate Index and "
               "Rate Margin both 0 the rate rises by its limit at each change, and a limit of 0 is "
               "no limit.";
    return {};
}

std::vector<double> annualRates(const RatePlan& p, double r0, long payments) {
    std::vector<double> rates(std::size_t(std::max(0L, payments)), r0);
    if (!p.adjustable || p.initialChangePeriod < 1 || p.changeInterval < 1)
        return rates;
    const bool worstCase = isWorstCase(p);
    double index = p.initialRateIndex, rate = r0;
    long m = 1;
    for (long from = p.initialChangePeriod; from < payments; ++m) {
        const double limit = m == 1 ? p.maxInitialChange : p.maxSubsequentChange;
        double target;
        if (!worstCase)
            target = index + p.rateMargin;
        else if (limit > 0)
            target = rate + limit;
        else
            target = r0 + p.rateCapFloor; // no limit: to the cap (validate refuses no cap either)
        if (limit > 0)
            target = std::clamp(target, rate - limit, rate + limit);
        if (p.rateCapFloor > 0)
            target = std::clamp(target, r0 - p.rateCapFloor, r0 + p.rateCapFloor);
        rate = std::max(0.0, target);
        index += p.indexChange;
        const long to = from + std::min(payments - from, p.changeInterval);
        std::fill(rates.begin() + from, rates.begin() + to, rate);
        from = to;
    }
    return rates;
}

} // namespace amortiva
