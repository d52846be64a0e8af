// The analysis models on the command line.
#include "cli/CliAnalysis.h"

#include <QtCore/QFileInfo>

#include <ostream>
#include <vector>

#include "cli/CliApp.h"
#include "cli/CliJson.h"
#include "codes/CommandCodes.h"
#include "schedule/CellFormat.h"

namespace amortiva {

namespace {

std::string modelOption(AnalysisModel model) {
    return std::string(field(FieldId::AnalysisModel).option) + " " + analysisModelName(model);
}

// A compared loan's name: its document's, without the folder and the suffix.
std::string documentName(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
}

int compare(const Options& o, const DocumentState& doc, const LoanLoader& load, const CDate& today,
            AnalysisReport& report, std::ostream& err) {
    std::vector<ComparedLoan> loans{{"This loan", doc.loan, doc.scheduleInputs()}};
    for (const std::string& path : o.compare) {
        DocumentState other(today);
        if (!load(path, other))
            return kExitUsage;
        loans.push_back({documentName(path), other.loan, other.scheduleInputs()});
    }
    const ComparisonResult r = compareLoans(loans, doc.Comparison);
    if (!r.ok) {
        err << "amortiva-cli: " << modelOption(AnalysisModel::Comparison) << ": " << r.message
            << '\n';
        return kExitNoSolve;
    }
    std::vector<std::string> columns;
    for (const ComparedLoan& l : loans)
        columns.push_back(l.name);
    report.text = "Loan Comparison over " + std::to_string(doc.Comparison.horizonYears) +
                  " years, discounted at " + fixedText(doc.Comparison.discountRate * 100, 6) +
                  " %:\n" + analysisText(columns, r.figures());
    report.json = analysisJson(doc.Model, doc.Comparison, doc.Consolidation, {&r, nullptr});
    return kExitOk;
}

int consolidate(const DocumentState& doc, AnalysisReport& report, std::ostream& err) {
    const ConsolidationResult r =
        consolidateDebts(doc.Consolidation, doc.loan, doc.scheduleInputs());
    if (!r.ok) {
        err << "amortiva-cli: " << modelOption(AnalysisModel::Consolidation) << ": " << r.message
            << '\n';
        return kExitNoSolve;
    }
    report.text = "Debt Consolidation of " + std::to_string(doc.Consolidation.debts.size()) +
                  " debts into one loan of " +
                  fixedText(consolidationAmount(doc.Consolidation), 3) + ":\n" +
                  analysisText({"Keep", "New"}, r.figures());
    report.json = analysisJson(doc.Model, doc.Comparison, doc.Consolidation, {nullptr, &r});
    return kExitOk;
}

} // namespace

int prepareAnalysis(const Options& o, DocumentState& doc, std::ostream& err) {
    applyAnalysisOptions(o, doc.Model, doc.Comparison, doc.Consolidation);
    if (o.analysis != AnalysisModel::Consolidation)
        return kExitOk;
    const std::vector<Debt>& debts = doc.Consolidation.debts;
    std::string why = debtCountProblem(debts.size());
    if (!why.empty())
        why +=
            " Give each as " + std::string(field(FieldId::Debt).option) + " BALANCE:RATE:PAYMENT.";
    for (std::size_t k = 0; why.empty() && k < debts.size(); ++k)
        why = debtProblem(debts[k], k + 1);
    if (why.empty() && doc.loan.unknown() == ::loan::kSolvePV)
        why = "the new loan's amount is the debts' sum; a loan solved for its amount cannot take "
              "it";
    if (!why.empty()) {
        err << "amortiva-cli: " << modelOption(AnalysisModel::Consolidation) << ": " << why << '\n';
        return kExitUsage;
    }
    doc.enterNumber(code::LBen, consolidationAmount(doc.Consolidation));
    return kExitOk;
}

int runAnalysis(const Options& o, const DocumentState& doc, const LoanLoader& load,
                const CDate& today, AnalysisReport& report, std::ostream& err) {
    switch (o.analysis.value_or(AnalysisModel::None)) {
    case AnalysisModel::Comparison:
        return compare(o, doc, load, today, report, err);
    case AnalysisModel::Consolidation:
        return consolidate(doc, report, err);
    default:
        report.json = analysisJson(doc.Model, doc.Comparison, doc.Consolidation, {});
        return kExitOk;
    }
}

} // namespace amortiva
