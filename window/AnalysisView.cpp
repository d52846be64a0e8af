// The Analysis view of a document window.
#include "window/AnalysisView.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include "chart/LoanCharts.h"
#include "schedule/ScheduleDriver.h"
#include "table/AmortizeTableView.h"
#include "table/ColumnListView.h"

namespace amortiva {

namespace {

QTableWidgetItem* cell(const std::string& text, Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

AnalysisView::AnalysisView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AnalysisView"));
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("AnalysisHeading"));
    heading_->setWordWrap(true);
    heading_->setTextFormat(Qt::PlainText);

    figures_ = new QTableWidget(0, 3, this);
    figures_->setObjectName(QStringLiteral("AnalysisFigures"));
    figures_->setHorizontalHeaderLabels({tr("Figure"), tr("Keep"), tr("New")});
    figures_->verticalHeader()->hide();
    figures_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    figures_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    figures_->setMinimumSize(1, 1);

    chart_ = new QChartView(this);
    chart_->setObjectName(QStringLiteral("AnalysisChartView"));
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setFrameShape(QFrame::NoFrame);
    chart_->setMinimumSize(1, 1);

    schedule_ = new ColumnListView(this);
    schedule_->setObjectName(QStringLiteral("AnalysisSchedule"));
    addScheduleColumns(*schedule_);
    schedule_->setMinimumSize(1, 1);

    auto* top = new QSplitter(Qt::Horizontal, this);
    top->addWidget(figures_);
    top->addWidget(chart_);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("AnalysisSplitter"));
    split->addWidget(top);
    split->addWidget(schedule_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 0);
    column->addWidget(heading_);
    column->addWidget(split, 1);
    setMinimumSize(1, 1);
    setResult({});
}

void AnalysisView::setResult(AnalysisResult result) {
    result_ = std::move(result);
    QString heading;
    if (result_.model == AnalysisPlan::Model::None)
        heading = tr("No analysis model is chosen: pick one on the Analysis tab to see this loan "
                     "(\"Keep\") beside an alternative (\"New\").");
    else if (!result_.ok())
        heading =
            QStringLiteral("%1: %2").arg(QString::fromLatin1(analysisModelLabel(result_.model)),
                                         QString::fromStdString(result_.message));
    else
        heading = QString::fromLatin1(analysisModelLabel(result_.model));
    heading_->setText(heading);
    showFigures();
    showChart();
    schedule_->MakeEmpty();
    rows_.clear();
    if (answered() && result_.schedule.count > 0) {
        MemoryLatch latch;
        buildScheduleRows(result_.schedule, CDate::fromJulianDay(result_.fresh.firstPaymentDate),
                          result_.frequency, latch, rows_);
        schedule_->AddList(&rows_);
    }
}

void AnalysisView::showFigures() {
    figures_->setRowCount(0);
    const AnalysisGrid grid = answered() ? analysisGrid(result_) : AnalysisGrid{};
    QStringList titles{tr("Figure"), tr("Keep"), tr("New")};
    if (!grid.titles.empty()) {
        titles.clear();
        for (const std::string& t : grid.titles)
            titles << (t.empty() ? tr("Figure") : QString::fromStdString(t));
    }
    figures_->setColumnCount(int(titles.size()));
    figures_->setHorizontalHeaderLabels(titles);
    figures_->setRowCount(int(grid.lines.size()));
    for (std::size_t row = 0; row < grid.lines.size(); ++row)
        for (std::size_t c = 0; c < grid.lines[row].size(); ++c)
            figures_->setItem(int(row), int(c),
                              cell(grid.lines[row][c], c == 0 ? Qt::AlignLeft : Qt::AlignRight));
}

void AnalysisView::showChart() {
    QChart* old = chart_->chart();
    QChart* chart =
        answered() ? makeAnalysisChart(result_, std::max(1, chart_->width())) : new QChart;
    const ChartColors colors = ChartColors::fromPalette(palette());
    applyChartColors(chart, stale_ ? colors.faded() : colors);
    chart_->setChart(chart);
    delete old;
}

void AnalysisView::setStale(bool stale) {
    if (stale == stale_)
        return;
    stale_ = stale;
    schedule_->SetDimmed(stale);
    showChart();
}

void AnalysisView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        showChart();
    QWidget::changeEvent(event);
}

} // namespace amortiva
