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
// prepaid finance charges given, `rounding` the policy it was rounded by, `analysis` the members
// analysisJson gives.
std::string jsonOutput(const AmortizeResult& r, const std::vector<RowValues>& values,
                       const std::string& text, const PaymentPlan& payments, const RatePlan& rates,
                       double otherCharges, const RoundingPolicy& rounding,
                       const std::string& analysis);

// The analysis asked for as the json member "analysisPlan" (every field; rates as fractions),
// followed by the member "analysis": null without a model's answer, else the model's figures:
// Extra Payment's and Refinancing's by their names with the "keep" and "new" summaries, a
// comparison's "loans" (one object per loan in the order given, the APR in percent) and
// "cheapest" (its number, from 1), or a consolidation's "keep" and "new" summaries, "costSaved"
// and each debt's payoff.
struct AnalysisFiguresJson {
    const AnalysisResult* answer = nullptr;
    const ComparisonResult* comparison = nullptr;
    const ConsolidationResult* consolidation = nullptr;
};
std::string analysisJson(const AnalysisPlan& plan, AnalysisFiguresJson figures = {});

} // namespace amortiva
