// amortiva-cli's json output: the solved loan, its plans, the solved value, the summary and the
// schedule's rows.
#pragma once

#include <string>
#include <vector>

#include "engine/PaymentPlan.h"
#include "engine/RatePlan.h"
#include "schedule/ScheduleDriver.h"

namespace amortiva {

// The json text of a calculation, `text` being its summary as printed, `otherCharges` the other
// prepaid finance charges given, `rounding` the policy it was rounded by.
std::string jsonOutput(const AmortizeResult& r, const std::vector<RowValues>& values,
                       const std::string& text, const PaymentPlan& payments, const RatePlan& rates,
                       double otherCharges, const RoundingPolicy& rounding);

} // namespace amortiva
