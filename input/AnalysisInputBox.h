// AnalysisInputBox: the Analysis tab. The "Model:" menu picks an analysis model ("None" at
// first); its items go to the window, which hands them back here. The chosen model's entries are
// the rows of the table of fields that belong to it, laid out in two columns beside the four
// rate-index fields, which stay for the tab's life; the first three are an adjustable rate's
// index, margin and index change. Every entry fires 'ATen' to the window; GetAnalysis and
// GetRateIndex read them. "Index Adjustment Interval:" is an entry form only: nothing reads it.
#pragma once

#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/LoanFields.h"
#include "engine/RatePlan.h"
#include "platform/Handler.h"
#include "schedule/Analysis.h"

class QListWidget;
class QTableWidget;

namespace amortiva {

class MenuField;
class NumberInputControl;
class TextControl;

class AnalysisInputBox : public QWidget, public Handler {
    Q_OBJECT
public:
    explicit AnalysisInputBox(const QString& name = QStringLiteral("Analysis"),
                              QWidget* parent = nullptr);

    // The current model's number field of a row, null when the model has none.
    NumberInputControl* entryField(FieldId id) const;
    // The Extra Payment model's period fields ("Starting Period:", "Number of Periods:").
    NumberInputControl* startingPeriod() const { return entryField(FieldId::ExtraStart); }
    NumberInputControl* numberOfPeriods() const { return entryField(FieldId::ExtraCount); }
    // The lump sums' text, the effect's and the costs' menus; null when the model has none.
    TextControl* lumpSumsField() const { return m_lumpSums; }
    MenuField* effectField() const { return m_effect; }
    MenuField* costsField() const { return m_costs; }
    // Debt Consolidation's fee menu ("Paid in Cash", "Financed") and its table of debts (balance,
    // annual rate in percent, monthly payment; two to ten rows); null for the other models.
    MenuField* feeField() const { return m_fee; }
    QTableWidget* debtsTable() const { return m_debts; }
    // Loan Comparison's list of the documents this loan is compared with (their paths), kept for
    // the window's life and never in the document; null for the other models.
    QListWidget* comparedList() const { return m_compared; }
    const std::vector<QString>& comparedDocuments() const { return m_comparedPaths; }
    // Adds a document to compare with (at most three; the same one once) and tells the window.
    void AddComparedDocument(const QString& path);
    // What "Add Open Window" offers: the files of the other windows' documents.
    void SetOpenDocuments(std::function<std::vector<QString>()> openDocuments) {
        m_openDocuments = std::move(openDocuments);
    }
    NumberInputControl* initialRateIndex() const { return m_rateIndex[0]; }
    NumberInputControl* rateMargin() const { return m_rateIndex[1]; }
    NumberInputControl* indexChangePerAdjustment() const { return m_rateIndex[2]; }
    NumberInputControl* indexAdjustmentInterval() const { return m_rateIndex[3]; }
    MenuField* modelField() const { return m_modelField; }

    // The index, margin and index change into `plan`, as fractions.
    void GetRateIndex(RatePlan& plan) const;
    // Shows the plan's index, margin and index change, announcing nothing.
    void SetRateIndex(const RatePlan& plan);

    // The model and the entries the tab shows into `plan`; the other models' entries stay as
    // the tab was last given them. Lump sums that are no list of them keep the ones before and
    // mark their field with the problem.
    void GetAnalysis(AnalysisPlan& plan) const;
    // Shows the plan's model with its entries, announcing nothing.
    void SetAnalysis(const AnalysisPlan& plan);

    // Each replaces the model's fields with the new model's, showing the entries last given.
    void SetNone();
    void SetLoanComparison();
    void SetRefinancing();
    void SetDebtConsolidation();
    void SetExtraPayment();

    // 'AMno', 'AMlc', 'AMre', 'AMdc', 'AMep' call the operations above; 'AEst', 'AElp' set the
    // effect, 'AEca', 'AEfi' the costs (Debt Consolidation's fee under that model); 'ADch', which
    // the tab sends up when a debt or a compared document changes, comes back and is done; every
    // other message goes up to the window.
    void MessageReceived(Message& message) override;

protected:
    bool event(QEvent* e) override { return handleEvent(e) || QWidget::event(e); }

private:
    void DeleteInputCtrl();
    void SetRateIndex();
    void SetModel(AnalysisPlan::Model model);
    // Takes what the model's fields hold into m_plan.
    void harvest() const;
    QWidget* makeDebts(QWidget* column);
    QWidget* makeCompared(QWidget* column);
    void showCompared();
    // Tells the window that the debts or the documents compared changed.
    void tellChanged();

    // The plan the tab stands for: the entries of the fields shown and of the models not shown.
    mutable AnalysisPlan m_plan;
    std::vector<std::pair<FieldId, NumberInputControl*>> m_numbers;
    std::vector<QWidget*> m_modelWidgets; // everything the model made, to delete with it
    TextControl* m_lumpSums = nullptr;
    MenuField* m_effect = nullptr;
    MenuField* m_costs = nullptr;
    MenuField* m_fee = nullptr;
    QTableWidget* m_debts = nullptr;
    QListWidget* m_compared = nullptr;
    std::vector<QString> m_comparedPaths;
    std::function<std::vector<QString>()> m_openDocuments;
    std::array<NumberInputControl*, 4> m_rateIndex{};
    MenuField* m_modelField;
    std::array<QWidget*, 2> m_modelColumns{};
    QWidget* m_rateColumn;
};

} // namespace amortiva
