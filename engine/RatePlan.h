// RatePlan: a fixed rate, or an adjustable one that changes after an initial period and then
// at a regular interval, toward an index plus a margin, limited at each change and over the
// life of the loan. annualRates() gives the rate each payment carries.
//
// Rates, changes, limits, the index and the margin are annual fractions (0.02 for 2 %); the
// periods are counted in payments.
#pragma once

#include <string>
#include <vector>

namespace amortiva {

struct RatePlan {
    bool adjustable = false;
    long initialChangePeriod = 0;   // payments 1 .. this carry the loan's rate; >= 1
    long changeInterval = 0;        // payments between later changes; >= 1
    double maxInitialChange = 0;    // limit of the first change either way; 0 = no limit
    double maxSubsequentChange = 0; // limit of each later change either way; 0 = no limit
    double rateCapFloor = 0;        // limit from the loan's rate either way; 0 = no limit
    double initialRateIndex = 0;    // the index at the first change
    double rateMargin = 0;          // added to the index
    double indexChange = 0;         // the index moves by this at each later change
};

// Whether the plan is the worst case: index and margin both 0, so the rate rises by its limit
// at each change.
inline bool isWorstCase(const RatePlan& p) {
    return p.initialRateIndex == 0 && p.rateMargin == 0;
}

// What is wrong with the plan's entries, as a message for the user; empty when nothing is. The
// worst case with a change of no limit (0) and no cap is refused: it would rise without end.
std::string validate(const RatePlan& plan);

// The annual rate (fraction) of each of the first `payments` payments of a loan at
// `initialRate`: the loan's rate throughout for a fixed plan. At change m the rate moves toward
// index_m + margin (with index and margin both 0, up by its limit: the worst case), limited to
// the change's limit from the rate before, then to the loan's rate +- the cap, never below 0.
std::vector<double> annualRates(const RatePlan& plan, double initialRate, long payments);

} // namespace amortiva
