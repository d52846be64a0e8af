// The table of the plans' fields.
#include "document/PlanFields.h"

#include <cmath>

#include "engine/loan.h"
#include "schedule/CellFormat.h"
#include "schedule/ScheduleDriver.h"

namespace amortiva {

namespace {

using S = PaymentPlan::Series;
constexpr double kAmount = entryrange::kMaxAmount;
constexpr double kCount = double(loan::kMaxPayments);
constexpr double kPercent = entryrange::kMaxRatePercent;
constexpr unsigned kSteps = seriesBit(S::AmountStep) | seriesBit(S::PercentStep);

constexpr PlanField kFields[] = {
    {"--series-start", "PaySeriesStart", 1, kCount, false, true, false, kAnySeries,
     &PaymentPlan::startingPeriod},
    {"--series-periods", "PaySeriesPeriods", 0, kCount, false, true, false, kAnySeries,
     &PaymentPlan::numberOfPeriods},
    {"--starting-amount", "PayStartingAmount", 0, kAmount, false, false, false, kSteps, nullptr,
     &PaymentPlan::startingAmount},
    {"--amount-change", "PayAmountChange", -kAmount, kAmount, false, false, false,
     seriesBit(S::AmountStep), nullptr, &PaymentPlan::amountChange},
    {"--percent-change", "PayPercentChange", -100, kPercent, true, false, true,
     seriesBit(S::PercentStep), nullptr, &PaymentPlan::percentChange},
    {"--per-level", "PayPerLevel", 1, kCount, false, false, false, kSteps, nullptr,
     &PaymentPlan::numberPerLevel},
    {"--make-amount", "PayMakeAmount", 0, kAmount, false, false, false, seriesBit(S::SkipPayment),
     nullptr, &PaymentPlan::makeAmount},
    {"--skip-amount", "PaySkipAmount", 0, kAmount, false, false, false, seriesBit(S::SkipPayment),
     nullptr, &PaymentPlan::skipAmount},
    {"--make-count", "PayMakeCount", 0, kCount, false, true, false, seriesBit(S::SkipPayment),
     &PaymentPlan::makeCount},
    {"--skip-count", "PaySkipCount", 0, kCount, false, true, false, seriesBit(S::SkipPayment),
     &PaymentPlan::skipCount},
    {"--principal-amount", "PayPrincipalAmount", 0, kAmount, false, false, false,
     seriesBit(S::FixedPrincipal), nullptr, &PaymentPlan::principalAmount},
    {"--note-balance", "PayNoteBalance", 0, kAmount, false, false, false,
     seriesBit(S::ExistingFixed), nullptr, &PaymentPlan::noteBalance},
    {"--note-principal", "PayNotePrincipal", 0, kAmount, false, false, false,
     seriesBit(S::ExistingFixed), nullptr, &PaymentPlan::notePrincipal},
    {"--note-rate", "PayNoteRate", 0, kPercent, false, false, true, seriesBit(S::ExistingFixed),
     nullptr, &PaymentPlan::noteRate},
    {"--initial-change-period", "RateInitialChangePeriod", 1, kCount, false, true, false, 0,
     nullptr, nullptr, &RatePlan::initialChangePeriod},
    {"--change-interval", "RateChangeInterval", 1, kCount, false, true, false, 0, nullptr, nullptr,
     &RatePlan::changeInterval},
    {"--max-initial-change", "RateMaxInitialChange", 0, kPercent, false, false, true, 0, nullptr,
     nullptr, nullptr, &RatePlan::maxInitialChange},
    {"--max-change", "RateMaxChange", 0, kPercent, false, false, true, 0, nullptr, nullptr, nullptr,
     &RatePlan::maxSubsequentChange},
    {"--rate-cap", "RateCapFloor", 0, kPercent, false, false, true, 0, nullptr, nullptr, nullptr,
     &RatePlan::rateCapFloor},
    {"--index", "RateIndex", -kPercent, kPercent, false, false, true, 0, nullptr, nullptr, nullptr,
     &RatePlan::initialRateIndex},
    {"--margin", "RateMargin", -kPercent, kPercent, false, false, true, 0, nullptr, nullptr,
     nullptr, &RatePlan::rateMargin},
    {"--index-change", "RateIndexChange", -kPercent, kPercent, false, false, true, 0, nullptr,
     nullptr, nullptr, &RatePlan::indexChange},
};

// Text of a range end: "1000000000000", "-100", "0.5".
std::string rangeEnd(double v) {
    return fixedText(v, v == std::floor(v) ? 0 : 3);
}

} // namespace

std::span<const PlanField> planFields() {
    return kFields;
}

const PlanField* findPlanField(std::string_view option) {
    for (const PlanField& f : kFields)
        if (option == f.option)
            return &f;
    return nullptr;
}

bool opensRatePlan(const PlanField& f) {
    return f.series == 0 && (&f == kFields || (&f - 1)->series != 0);
}

double planValue(const PlanField& f, const PaymentPlan& p, const RatePlan& r) {
    if (f.paymentCount)
        return double(p.*f.paymentCount);
    if (f.paymentAmount)
        return p.*f.paymentAmount;
    if (f.rateCount)
        return double(r.*f.rateCount);
    return r.*f.rateAmount;
}

long planCount(const PlanField& f, const PaymentPlan& p, const RatePlan& r) {
    if (f.paymentCount)
        return p.*f.paymentCount;
    return f.rateCount ? r.*f.rateCount : 0;
}

void setPlanValue(const PlanField& f, PaymentPlan& p, RatePlan& r, double value) {
    if (f.paymentCount)
        p.*f.paymentCount = long(value);
    else if (f.paymentAmount)
        p.*f.paymentAmount = value;
    else if (f.rateCount)
        r.*f.rateCount = long(value);
    else
        r.*f.rateAmount = value;
}

bool inPlanRange(const PlanField& f, double v) {
    return (f.lowOpen ? v > f.low : v >= f.low) && v <= f.high;
}

std::string planRangeText(const PlanField& f) {
    return std::string(f.whole ? "a whole number " : "") + (f.lowOpen ? "above " : "from ") +
           rangeEnd(f.low) + (f.lowOpen ? " and at most " : " to ") + rangeEnd(f.high);
}

std::string documentCountProblem(const PaymentPlan& p, const RatePlan& r) {
    for (const PlanField& f : kFields)
        if (f.whole && planCount(f, p, r) < 0)
            return std::string("field \"") + f.key + "\" holds a negative count of payments";
    return {};
}

} // namespace amortiva
