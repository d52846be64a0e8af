// PaymentPlan: a series of payments that departs from the level payment over payments
// S .. S + L - 1 of a schedule, and the check of its entries.
//
// Payment numbers count from 1 (the first payment). Amounts are currency units; the percent
// change and the note's rate are fractions (0.05 for 5 %), the note's rate per year.
#pragma once

#include <cstdint>
#include <string>

namespace amortiva {

struct PaymentPlan {
    enum class Series : std::int32_t {
        Regular,        // every payment is the regular payment
        AmountStep,     // Starting Amount + level x Amount Change
        PercentStep,    // Starting Amount x (1 + Percent Change)^level
        SkipPayment,    // Number to Make of Amount to Make, then Number to Skip of Amount to Skip
        InterestOnly,   // the period's interest (and any interest carried)
        FixedPrincipal, // the period's interest + Principal Amount
        ExistingFixed,  // Principal Payment + an existing note's interest
    };

    Series series = Series::Regular;
    long startingPeriod = 1;   // first payment of the series, from 1
    long numberOfPeriods = 0;  // payments in the series; 0 = to the last payment
    double startingAmount = 0; // step patterns; 0 = the regular payment
    double amountChange = 0;   // Amount Step, per level
    double percentChange = 0;  // Percent Step, per level, fraction
    double numberPerLevel = 1; // payments per level of the step patterns, a whole number >= 1
    double makeAmount = 0;     // Skip Payment; 0 = the regular payment
    double skipAmount = 0;
    long makeCount = 1;
    long skipCount = 1;
    double principalAmount = 0; // Fixed Principal
    double noteBalance = 0;     // Existing Fixed: the note's balance at the series' start
    double notePrincipal = 0;   // Existing Fixed: principal paid on the note each period
    double noteRate = 0;        // Existing Fixed: annual rate of the note, fraction

    // First payment of the series (1-based).
    long first() const { return startingPeriod < 1 ? 1 : startingPeriod; }
    // Whether payment k (1-based) lies in the series.
    bool covers(long k) const {
        return series != Series::Regular && k >= first() &&
               (numberOfPeriods == 0 || k - first() < numberOfPeriods);
    }
};

// The series' name as the Payment tab shows it: "Amount Step", "Fixed Principal", ...; empty
// for a value that names none.
const char* seriesLabel(PaymentPlan::Series series);

// What is wrong with the plan's entries, as a message for the user; empty when nothing is.
// `payments` is the schedule's number of payments, or 0 when it is still to be solved.
std::string validate(const PaymentPlan& plan, long payments);

} // namespace amortiva
