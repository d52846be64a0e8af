// The chart view of a document window.
#include "chart/LoanChartView.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include "chart/LoanCharts.h"

namespace amortiva {

LoanChartView::LoanChartView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LoanChartView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QChartView** view : {&balanceView_, &yearView_}) {
        *view = new QChartView(this);
        (*view)->setRenderHint(QPainter::Antialiasing);
        (*view)->setMouseTracking(true);
        (*view)->viewport()->setMouseTracking(true);
        (*view)->viewport()->installEventFilter(this);
        (*view)->setFrameShape(QFrame::NoFrame);
        // The charts shrink with the window as far as it goes; the window's own minimum holds.
        (*view)->setMinimumSize(1, 1);
        column->addWidget(*view, view == &balanceView_ ? 11 : 9);
    }
    // Each view takes its chart's minimum (titles, axes and legend) as its own; the two together
    // would squeeze the input tabs of a small window, so the charts give way instead.
    setMinimumSize(1, 1);
    balanceView_->setObjectName(QStringLiteral("BalanceChartView"));
    yearView_->setObjectName(QStringLiteral("YearChartView"));
}

void LoanChartView::setData(LoanChartData data) {
    data_ = std::move(data);
    dirty_ = true;
    if (isVisible())
        rebuild();
}

void LoanChartView::setStale(bool stale) {
    if (stale == stale_)
        return;
    stale_ = stale;
    applyColors();
}

QChart* LoanChartView::balanceChart() {
    if (dirty_)
        rebuild();
    return balanceView_->chart();
}

QChart* LoanChartView::yearChart() {
    if (dirty_)
        rebuild();
    return yearView_->chart();
}

void LoanChartView::rebuild() {
    dirty_ = false;
    // One point per pixel column of the widest plot this screen can show.
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const int columns = shown ? int(shown->size().width() * shown->devicePixelRatio()) : 4096;
    for (QChartView* view : {balanceView_, yearView_}) {
        QChart* chart = view == balanceView_ ? makeBalanceChart(data_, std::max(columns, 1))
                                             : makeYearChart(data_);
        chart->setAnimationOptions(QChart::NoAnimation);
        QChart* old = view->chart();
        view->setChart(chart); // the view owns the new chart and lets the old one go
        delete old;
        view->setRenderHint(QPainter::Antialiasing, view == balanceView_ || !yearBarsTouch(data_));
    }
    applyColors();
}

void LoanChartView::applyColors() {
    const ChartColors colors = ChartColors::fromPalette(palette());
    for (QChartView* view : {balanceView_, yearView_}) {
        if (view->chart())
            applyChartColors(view->chart(), stale_ ? colors.faded() : colors);
        view->setBackgroundBrush(colors.background);
    }
}

void LoanChartView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (dirty_)
        rebuild();
}

void LoanChartView::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange)
        applyColors();
}

QString LoanChartView::toolTipAt(QChartView* view, const QPoint& position) {
    QChart* chart = view == balanceView_ ? balanceChart() : yearChart();
    if (!chart)
        return QString();
    const QPointF scenePoint = view->mapToScene(position);
    const QPointF inChart = chart->mapFromScene(scenePoint);
    if (!chart->plotArea().contains(inChart) || chart->series().isEmpty())
        return QString();
    const QPointF value = chart->mapToValue(inChart, chart->series().front());
    return view == balanceView_ ? balanceToolTip(data_, value.x()) : yearToolTip(data_, value.x());
}

bool LoanChartView::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseMove) {
        for (QChartView* view : {balanceView_, yearView_}) {
            if (watched != view->viewport())
                continue;
            const auto* move = static_cast<QMouseEvent*>(e);
            const QString text = toolTipAt(view, move->position().toPoint());
            if (text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(move->globalPosition().toPoint(), text, view->viewport());
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace amortiva
