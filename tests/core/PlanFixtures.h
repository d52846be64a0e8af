// Plans the driver's tests share: an interest-only series and a 5/1 adjustable rate.
#pragma once

#include "engine/PaymentPlan.h"
#include "engine/RatePlan.h"

namespace plantest {

inline amortiva::PaymentPlan interestOnly(long periods) {
    amortiva::PaymentPlan p;
    p.series = amortiva::PaymentPlan::Series::InterestOnly;
    p.numberOfPeriods = periods;
    return p;
}

// A 5/1 adjustable rate with 2/2/5 caps, worst case (no index).
inline amortiva::RatePlan fiveOneArm() {
    amortiva::RatePlan arm;
    arm.adjustable = true;
    arm.initialChangePeriod = 60;
    arm.changeInterval = 12;
    arm.maxInitialChange = arm.maxSubsequentChange = 0.02;
    arm.rateCapFloor = 0.05;
    return arm;
}

} // namespace plantest
