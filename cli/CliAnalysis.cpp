// The analysis models on the command line.
#include "cli/CliAnalysis.h"

#include <QtCore/QFileInfo>

#include <ostream>
#include <utility>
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

int compare(const Options& o, const DocumentState& doc, const AmortizeResult& keep,
            const LoanLoader& load, const CDate& today, AnalysisReport& report, std::ostream& err) {
    std::vector<ComparedLoan> others;
    for (const std::string& path : o.compare) {
        DocumentState other(today);
        if (!load(path, other))
            return kExitUsage;
        others.push_back({documentName(path), other.loan, other.scheduleInputs()});
    }
    AnalysisResult r = runAnalysis(keep, doc.scheduleInputs(), doc.Analysis, nullptr, others);
    if (!r.ok()) {
        err << "amortiva-cli: " << modelOption(AnalysisModel::Comparison) << ": " << r.message
            << '\n';
        return kExitNoSolve;
    }
    report.text = "Loan Comparison over " + std::to_string(doc.Analysis.horizonYears) +
                  " years, discounted at " + fixedText(doc.Analysis.discountRate * 100, 6) +
                  " %:\n" + analysisText(r.columns, r.table);
    report.json = analysisJson(doc.Analysis, {nullptr, &*r.compared, nullptr});
    // The report's page of the analysis.
    report.answer = std::move(r);
    return kExitOk;
}

int consolidate(const DocumentState& doc, const AmortizeResult& keep, AnalysisReport& report,
                std::ostream& err) {
    const ConsolidationTerms terms = doc.Analysis.consolidationTerms();
    AnalysisResult r = runAnalysis(keep, doc.scheduleInputs(), doc.Analysis);
    if (!r.ok()) {
        err << "amortiva-cli: " << modelOption(AnalysisModel::Consolidation) << ": " << r.message
            << '\n';
        return kExitNoSolve;
    }
    report.text = "Debt Consolidation of " + std::to_string(terms.debts.size()) +
                  " debts into one loan of " + fixedText(consolidationAmount(terms), 3) + ":\n" +
                  analysisText(r.columns, r.table);
    report.json = analysisJson(doc.Analysis, {nullptr, nullptr, &*r.consolidated});
    report.answer = std::move(r);
    return kExitOk;
}

// Extra Payment and Refinancing, on the loan's own schedule.
int answer(const DocumentState& doc, const AmortizeResult& keep, AnalysisReport& report,
           std::ostream& err) {
    AnalysisResult r = runAnalysis(keep, doc.scheduleInputs(), doc.Analysis);
    if (!r.ok()) {
        err << "amortiva-cli: " << r.message << '\n';
        return kExitUsage;
    }
    report.text = analysisText(r);
    report.json = analysisJson(doc.Analysis, {&r, nullptr, nullptr});
    report.answer = std::move(r);
    return kExitOk;
}

} // namespace

int prepareAnalysis(const Options& o, DocumentState& doc, std::ostream& err) {
    applyAnalysisOptions(o, doc.Analysis);
    // A document's analysis entries outside their ranges are bad input, as the options' are.
    if (const std::string why = analysisRangeProblem(doc.Analysis); !why.empty()) {
        err << "amortiva-cli: " << why << '\n';
        return kExitUsage;
    }
    if (doc.Analysis.model != AnalysisModel::Consolidation)
        return kExitOk;
    const std::vector<Debt>& debts = doc.Analysis.debts;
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
    doc.enterNumber(code::LBen, consolidationAmount(doc.Analysis.consolidationTerms()));
    return kExitOk;
}

int analyseLoan(const Options& o, const DocumentState& doc, const AmortizeResult& keep,
                const LoanLoader& load, const CDate& today, AnalysisReport& report,
                std::ostream& err) {
    switch (doc.Analysis.model) {
    case AnalysisModel::Comparison:
        // The loans compared are named each time: a document alone compares with none.
        if (!o.compare.empty())
            return compare(o, doc, keep, load, today, report, err);
        break;
    case AnalysisModel::Consolidation:
        return consolidate(doc, keep, report, err);
    case AnalysisModel::Refinancing:
    case AnalysisModel::ExtraPayment:
        return answer(doc, keep, report, err);
    case AnalysisModel::None:
        break;
    }
    report.json = analysisJson(doc.Analysis);
    return kExitOk;
}

} // namespace amortiva
