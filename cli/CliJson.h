// amortiva-cli's json output: the solved loan, its plans, the solved value, the summary and the
// schedule's rows.
#pragma once

#include <string>
#include <vector>

#include "engine/PaymentPlan.h"
#include "engine/RatePlan.h"
#include "schedule/Analysis.h"
#include "schedule/ScheduleDriver.h"

namespace amortiva {

// The json text of a calculation, `text` being its summary as printed, `otherCharges` the other
// prepaid finance charges given.
// `plan` is the analysis asked for and `analysis` its answer (null for none).
std::string jsonOutput(const AmortizeResult& r, const std::vector<RowValues>& values,
                       const std::string& text, const PaymentPlan& payments, const RatePlan& rates,
                       double otherCharges, const AnalysisPlan& plan = {},
                       const AnalysisResult* analysis = nullptr);

} // namespace amortiva
