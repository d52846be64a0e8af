// AnalysisInputBox: the Analysis tab. The "Model:" menu picks an analysis model; its items go to
// the window, which posts them back here. Four rate-index fields stay for the tab's life; the
// first three are an adjustable rate's index, margin and index change, fire 'ATen' to the window
// and are read with GetRateIndex. The models, their period fields and the "Index Adjustment
// Interval:" are an entry form only: nothing reads them.
#pragma once

#include <QtWidgets/QWidget>

#include <array>

#include "engine/RatePlan.h"
#include "platform/Handler.h"

namespace amortiva {

class MenuField;
class NumberInputControl;

class AnalysisInputBox : public QWidget, public Handler {
    Q_OBJECT
public:
    explicit AnalysisInputBox(const QString& name = QStringLiteral("Analysis"),
                              QWidget* parent = nullptr);

    // The current model's fields ("Starting Period:", "Number of Periods:"), null when absent.
    NumberInputControl* startingPeriod() const { return m_modelFields[0]; }
    NumberInputControl* numberOfPeriods() const { return m_modelFields[1]; }
    NumberInputControl* initialRateIndex() const { return m_rateIndex[0]; }
    NumberInputControl* rateMargin() const { return m_rateIndex[1]; }
    NumberInputControl* indexChangePerAdjustment() const { return m_rateIndex[2]; }
    NumberInputControl* indexAdjustmentInterval() const { return m_rateIndex[3]; }
    MenuField* modelField() const { return m_modelField; }

    // The index, margin and index change into `plan`, as fractions.
    void GetRateIndex(RatePlan& plan) const;
    // Shows the plan's index, margin and index change, announcing nothing.
    void SetRateIndex(const RatePlan& plan);

    void SetLoanComparison();
    void SetRefinancing();
    void SetDebtConsolidation();
    // Replaces the period fields with new ones showing "0".
    void SetExtraPayment();

    // 'AMlc', 'AMre', 'AMdc', 'AMep' call the operations above; every other message goes up to
    // the window.
    void MessageReceived(Message& message) override;

protected:
    bool event(QEvent* e) override { return handleEvent(e) || QWidget::event(e); }

private:
    void DeleteInputCtrl();
    void SetRateIndex();

    std::array<NumberInputControl*, 2> m_modelFields{};
    std::array<NumberInputControl*, 4> m_rateIndex{};
    MenuField* m_modelField;
    QWidget* m_modelColumn;
    QWidget* m_rateColumn;
};

} // namespace amortiva
