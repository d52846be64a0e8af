// Analysis plans the model tests share: extra payments and a refinancing, each entry given.
#pragma once

#include <utility>
#include <vector>

#include "schedule/Analysis.h"

namespace analysistest {

// An extra of `extra` on payments start .. start + count - 1 (count 0: to the end), and lumps.
inline amortiva::AnalysisPlan
extraPlan(double extra, long start = 1, long count = 0,
          amortiva::AnalysisPlan::Effect effect = amortiva::AnalysisPlan::Effect::ShorterTerm,
          std::vector<amortiva::LumpSum> lumps = {}) {
    amortiva::AnalysisPlan p;
    p.model = amortiva::AnalysisPlan::Model::ExtraPayment;
    p.extra = extra;
    p.extraStart = start;
    p.extraCount = count;
    p.effect = effect;
    p.lumps = std::move(lumps);
    return p;
}

// A refinancing after payment `after` at `rate` (a fraction) over `payments`.
inline amortiva::AnalysisPlan refinancePlan(long after, double rate, long payments,
                                            double costs = 0, double points = 0, double cashOut = 0,
                                            bool financed = false, double discount = 0) {
    amortiva::AnalysisPlan p;
    p.model = amortiva::AnalysisPlan::Model::Refinancing;
    p.refinanceAfter = after;
    p.newRate = rate;
    p.newPayments = payments;
    p.closingCosts = costs;
    p.newPoints = points;
    p.cashOut = cashOut;
    p.financeCosts = financed;
    p.discountRate = discount;
    return p;
}

} // namespace analysistest
