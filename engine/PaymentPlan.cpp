// The check of a payment series' entries.
#include "engine/PaymentPlan.h"

#include <cmath>
#include <iterator>

#include "engine/loan.h"

namespace amortiva {

namespace {

bool negative(double v) {
    return !(v >= 0); // NaN counts as negative
}

} // namespace

const char* seriesLabel(PaymentPlan::Series series) {
    static constexpr const char* kNames[] = {"Regular",       "Amount Step",   "Percent Step",
                                             "Skip Payment",  "Interest Only", "Fixed Principal",
                                             "Existing Fixed"};
    const auto s = std::size_t(series);
    return s < std::size(kNames) ? kNames[s] : "";
}

std::string validate(const PaymentPlan& p, long payments) {
    using Series = PaymentPlan::Series;
    if (p.series == Series::Regular)
        return {};
    // The ranges of single entries, in the words the entries use for them.
    auto counts = [] { return std::to_string(loan::kMaxPayments); };
    if (p.startingPeriod < 1 || p.startingPeriod > loan::kMaxPayments)
        return "Starting Period must be a whole number from 1 to " + counts() + ".";
    if (p.numberOfPeriods < 0 || p.numberOfPeriods > loan::kMaxPayments)
        return "Number of Periods must be a whole number from 0 to " + counts() + ".";
    if (payments > 0 && p.first() > payments)
        return "The series starts at payment " + std::to_string(p.first()) +
               ", after the last payment (payment " + std::to_string(payments) + ").";
    switch (p.series) {
    case Series::AmountStep:
    case Series::PercentStep:
        if (!(p.numberPerLevel >= 1 && p.numberPerLevel <= loan::kMaxPayments) ||
            p.numberPerLevel != std::floor(p.numberPerLevel))
            return "Number Per Level must be a whole number from 1 to " + counts() + ".";
        if (negative(p.startingAmount))
            return "Starting Amount cannot be negative (0 means the regular payment).";
        if (p.series == Series::AmountStep && !std::isfinite(p.amountChange))
            return "Amount Change must be a number.";
        if (p.series == Series::PercentStep && !(p.percentChange > -1 && p.percentChange <= 10))
            return "Percent Change must be above -100 and at most 1000 %.";
        break;
    case Series::SkipPayment:
        if (p.makeCount < 0 || p.skipCount < 0)
            return "Number to Make and Number to Skip cannot be negative.";
        if (p.makeCount + p.skipCount == 0)
            return "Number to Make and Number to Skip cannot both be 0.";
        if (negative(p.makeAmount) || negative(p.skipAmount))
            return "Amount to Make and Amount to Skip cannot be negative.";
        break;
    case Series::FixedPrincipal:
        if (negative(p.principalAmount))
            return "Principal Amount cannot be negative.";
        break;
    case Series::ExistingFixed:
        if (negative(p.noteBalance) || negative(p.notePrincipal) || negative(p.noteRate))
            return "Note Balance, Principal Payment and Rate for Note cannot be negative.";
        break;
    case Series::Regular:
    case Series::InterestOnly:
        break;
    }
    return {};
}

} // namespace amortiva
