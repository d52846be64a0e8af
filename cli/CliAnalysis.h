// amortiva-cli's analysis models: the options over the document's analysis fields, what a model
// needs before the loan is calculated, and the model's figures as text and json.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "cli/CliOptions.h"
#include "document/DocumentState.h"

namespace amortiva {

// Puts the analysis options into `doc` and readies its loan for its model: a consolidation's loan
// gets the debts' sum as its amount. kExitOk, or kExitUsage after telling `err` why the model
// cannot run (an entry outside its range, too few debts, a debt its payment does not pay off, a
// loan solved for its amount).
int prepareAnalysis(const Options& o, DocumentState& doc, std::ostream& err);

// A loan document read into a new document state, checked as the command line checks its own
// document; false after telling the error stream why.
using LoanLoader = std::function<bool(const std::string& path, DocumentState& doc)>;

// The model's figures: the summary output's lines, the json members and, for the models the
// report prints, their answer.
struct AnalysisReport {
    std::string text;
    std::string json;
    std::optional<AnalysisResult> answer;
};

// Runs the document's model on `doc`, whose loan amortized as `keep` (none, and a comparison
// without documents to compare with: only the analysis fields' json), `today` standing in for a
// compared document's missing dates. kExitOk; kExitUsage when a document to compare cannot be
// read or the model refuses its entries; kExitNoSolve when a loan cannot be solved.
int analyseLoan(const Options& o, const DocumentState& doc, const AmortizeResult& keep,
                const LoanLoader& load, const CDate& today, AnalysisReport& report,
                std::ostream& err);

} // namespace amortiva
