// The fields of the payment series and the rate plan, each declared once: its command-line
// option, its document key, its range, and where it lives in the plans. amortiva-cli reads its
// options through this table, and the loan document writes and reads the plans through it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/PaymentPlan.h"
#include "engine/RatePlan.h"

namespace amortiva {

constexpr unsigned seriesBit(PaymentPlan::Series s) {
    return 1u << unsigned(s);
}
// Every series but Regular.
inline constexpr unsigned kAnySeries = ~seriesBit(PaymentPlan::Series::Regular);

struct PlanField {
    const char* option; // "--series-start"
    const char* key;    // "PaySeriesStart", an int32 field for a count, else a double
    // The range of the option's value, in percent for a percent.
    double low, high;
    bool lowOpen;    // the low end itself is refused
    bool whole;      // a count of payments
    bool percent;    // given in percent, kept as a fraction
    unsigned series; // seriesBit of each series it belongs to; 0: the adjustable rate
    // Its place: exactly one of these is set.
    long PaymentPlan::*paymentCount = nullptr;
    double PaymentPlan::*paymentAmount = nullptr;
    long RatePlan::*rateCount = nullptr;
    double RatePlan::*rateAmount = nullptr;
};

// In the order a document stores them ("RateAdjustable" stands before the first field of the
// rate plan).
std::span<const PlanField> planFields();
const PlanField* findPlanField(std::string_view option);
// True for the rate plan's first field, which a document's "RateAdjustable" stands before.
bool opensRatePlan(const PlanField& f);

// The value as the plans hold it (a percent as a fraction), and setting it.
double planValue(const PlanField& f, const PaymentPlan& p, const RatePlan& r);
void setPlanValue(const PlanField& f, PaymentPlan& p, RatePlan& r, double value);
// The value of a count (a `whole` field), exactly.
long planCount(const PlanField& f, const PaymentPlan& p, const RatePlan& r);

// Whether a value as given (a percent in percent) lies in the field's range.
bool inPlanRange(const PlanField& f, double given);
// The range in words: "a whole number from 0 to 100000", "above -100 and at most 1000".
std::string planRangeText(const PlanField& f);

// What is wrong with the counts of plans read from a document, naming the field; empty when
// nothing is. A count is never negative, whatever the series (0 is each count's "not given").
std::string documentCountProblem(const PaymentPlan& p, const RatePlan& r);

} // namespace amortiva
