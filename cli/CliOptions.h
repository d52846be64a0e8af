// amortiva-cli's options: what they are, their usage text, reading them and checking them as the
// Loan tab and the plan tabs check their entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/DocumentState.h"
#include "document/LoanFields.h"

namespace amortiva {

enum class Format { Summary, Csv, Tsv, Json, Xlsx };

struct Options {
    // The loan's terms as given, by their field (dates as Julian day numbers).
    std::optional<double> terms[std::size_t(FieldId::OtherCharges) + 1];
    std::optional<double>& term(FieldId id) { return terms[std::size_t(id)]; }
    const std::optional<double>& term(FieldId id) const { return terms[std::size_t(id)]; }
    const UnknownChoice* solve = nullptr;
    const Choice* method = nullptr;
    const Choice* compounding = nullptr;
    const Choice* frequency = nullptr;
    const Choice* basis = nullptr;
    Format format = Format::Summary;
    std::optional<std::string> output;
    std::optional<std::string> document; // a loan document to compute instead of the options
    std::optional<std::string> save;     // where to write the loan as a document
    std::optional<std::string> pdf;      // where to print the report
    std::optional<std::pair<long long, long long>> pages; // first and last page to print
    std::optional<std::string> chart;                     // where to draw the charts
    std::optional<std::pair<int, int>> chartSize;         // their width and height in pixels
    std::optional<double> checkApr; // a disclosed annual percentage rate to check, in percent
    std::string firstTermOption; // the first loan term or setting given, if any
    bool help = false;
    bool header = false; // a line of column titles above csv and tsv rows
    bool workbookCharts = true; // the Charts sheet of an xlsx workbook
    // The payment series and the rate plan, as given: the series, whether the rate adjusts, and
    // the value of each of their options (as given, a percent in percent).
    std::optional<PaymentPlan::Series> series;
    bool adjustable = false;
    std::vector<std::pair<const LoanField*, double>> planValues;
    PaymentPlan paymentPlan; // the plans the options above describe
    RatePlan ratePlan;
    // The analysis as given: the model, the first of its options met, each number (as given, a
    // percent in percent), the effect, the flags, the lump sums, the debts (their rates as
    // fractions) and the other loans' documents to compare with.
    std::optional<AnalysisModel> analysisModel;
    std::string firstAnalysisOption;
    std::vector<std::pair<const LoanField*, double>> analysisValues;
    std::optional<AnalysisPlan::Effect> effect;
    bool financeCosts = false;
    bool financeFee = false;
    std::vector<LumpSum> lumps;
    std::vector<Debt> debts;
    std::vector<std::string> compare;
    // The rounding options given: the preset's and each choice's index among its names.
    std::vector<std::pair<FieldId, int>> roundingChoices;
    std::optional<std::string> reconcile; // a lender's statement to reconcile the loan with
};

struct UsageError {
    std::string message;
};

// The text --help prints.
std::string usageText();

// Reads the arguments; throws UsageError for an option that is unknown, given twice, or whose
// value is not of its kind.
Options parseOptions(const std::vector<std::string>& args);

// Checks the loan's terms as the Loan tab's validators and the window's date checks would, once
// the defaults are filled in.
void checkTerms(Options& o);

// The plans the series and rate options describe, each value checked against its range and
// against the series or rate plan it belongs to.
void planFromOptions(const Options& o, PaymentPlan& payments, RatePlan& rates);

// Checks that each analysis option goes with the model asked for and lies in its range, and that
// the model has what it needs of the options alone: a loan to compare with, debts to
// consolidate and a loan amount left to them.
void checkAnalysisOptions(const Options& o);

// The analysis options over the analysis a document (or a new one) holds: the model and the
// options given replace what they name; lump sums and debts given replace the document's.
void applyAnalysisOptions(const Options& o, AnalysisPlan& analysis);
// The rounding policy the options give: "Exact", then the preset, then each choice given.
RoundingPolicy roundingFromOptions(const Options& o);

// True when `path` ends in `suffix` (lower case), in any case.
bool endsWithSuffix(const std::string& path, std::string_view suffix);

} // namespace amortiva
