// LoanChartView: the two loan charts of a document window, one above the other, in the colours
// of the window's palette (light or dark, followed as it changes), growing with the window, with
// the figures under the pointer shown as a tooltip. The charts are built from the figures the
// window hands over, when they are shown: handing over a long schedule while the table is in view
// costs nothing until the charts are looked at.
#pragma once

#include <QtWidgets/QWidget>

#include "chart/ChartData.h"

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace amortiva {

class LoanChartView : public QWidget {
    Q_OBJECT
public:
    explicit LoanChartView(QWidget* parent = nullptr);

    // The figures of the last calculation; the charts are rebuilt from them.
    void setData(LoanChartData data);
    const LoanChartData& data() const { return data_; }
    // Results of earlier entries: the charts fade (the window's note says why, as for the table).
    void setStale(bool stale);
    bool isStale() const { return stale_; }

    // The charts as shown (built first when they are due); for tests and printing.
    QChart* balanceChart();
    QChart* yearChart();
    QChartView* balanceView() const { return balanceView_; }
    QChartView* yearView() const { return yearView_; }
    // What the pointer shows at `position` of `view` (one of the two); empty outside a plot.
    QString toolTipAt(QChartView* view, const QPoint& position);

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void rebuild();
    void applyColors();

    LoanChartData data_;
    bool dirty_ = true;
    bool stale_ = false;
    QChartView* balanceView_ = nullptr;
    QChartView* yearView_ = nullptr;
};

} // namespace amortiva
