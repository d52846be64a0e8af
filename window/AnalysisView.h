// AnalysisView: the document window's Analysis view, shown in place of the schedule table: the
// answer of the analysis model chosen on the Analysis tab. The loan as it stands ("Keep") and the
// analysed one ("New") side by side with the model's figures, a chart of both balances over
// time, and the new schedule. It shows any model's AnalysisResult the same way.
#pragma once

#include <QtWidgets/QWidget>

#include <vector>

#include "schedule/AmorTableItem.h"
#include "schedule/Analysis.h"

class QLabel;
class QTableWidget;
class ColumnListView;
QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace amortiva {

class AnalysisView : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisView(QWidget* parent = nullptr);

    // Shows `result`; nothing but a note for none, a model's refusal as its message.
    void setResult(AnalysisResult result);
    const AnalysisResult& result() const { return result_; }
    // Dims the figures of earlier entries.
    void setStale(bool stale);

    // What it shows: the heading (the model, or why there is no answer), the figures (label,
    // keep, new), the chart and the new schedule.
    QLabel* heading() const { return heading_; }
    QTableWidget* figures() const { return figures_; }
    QChartView* chart() const { return chart_; }
    ColumnListView* schedule() const { return schedule_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // Whether a model answered: one is chosen and took the loan.
    bool answered() const { return result_.model != AnalysisPlan::Model::None && result_.ok(); }
    void showFigures();
    void showChart();

    AnalysisResult result_;
    std::vector<AmorTableItem> rows_;
    bool stale_ = false;
    QLabel* heading_;
    QTableWidget* figures_;
    QChartView* chart_;
    ColumnListView* schedule_;
};

} // namespace amortiva
