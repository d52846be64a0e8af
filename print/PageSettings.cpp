// Page settings to and from their message.
#include "print/PageSettings.h"

#include <QtCore/QLocale>
#include <QtCore/QRectF>

#include <cmath>

namespace amortiva {

namespace {

// Paper from a business card to the largest page a PDF holds.
constexpr double kMinPaper = 144, kMaxPaper = 14400;
constexpr double kDefaultMargin = 10;

bool usablePaper(const QSizeF& size) {
    return std::isfinite(size.width()) && std::isfinite(size.height()) &&
           size.width() >= kMinPaper && size.height() >= kMinPaper && size.width() <= kMaxPaper &&
           size.height() <= kMaxPaper;
}

bool usableMargins(const QMarginsF& m, const QSizeF& orientedPaper) {
    for (double v : {m.left(), m.top(), m.right(), m.bottom()})
        if (!std::isfinite(v) || v < 0)
            return false;
    return orientedPaper.width() - m.left() - m.right() >= kMinReportPage &&
           orientedPaper.height() - m.top() - m.bottom() >= kMinReportPage;
}

} // namespace

QString reportPageProblem(const QPageLayout& layout) {
    const QSizeF area = layout.paintRect(QPageLayout::Point).size();
    if (area.width() >= kMinReportPage && area.height() >= kMinReportPage)
        return QString();
    return QStringLiteral("The page leaves %1 x %2 points inside its margins; the report needs at "
                          "least %3 x %3 points.")
        .arg(QString::number(std::floor(area.width()), 'f', 0),
             QString::number(std::floor(area.height()), 'f', 0),
             QString::number(kMinReportPage, 'f', 0));
}

QPageSize localePaper() {
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}

QPageLayout defaultReportLayout(const QPageSize& paper) {
    const QMarginsF m(kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin);
    return QPageLayout(paper, QPageLayout::Landscape, m, QPageLayout::Point);
}

Message pageSettingsMessage(const QPageLayout& layout, const QString& printerName) {
    Message m(kPageSettingsCode);
    const QPageSize size = layout.pageSize();
    m.AddString("PaperName", size.name());
    m.AddRect("PaperSize", QRectF(QPointF(0, 0), size.size(QPageSize::Point)));
    m.AddInt32("Orientation", layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    m.AddRect("Margins", QRectF(QPointF(margins.left(), margins.top()),
                                QPointF(margins.right(), margins.bottom())));
    if (!printerName.isEmpty())
        m.AddString("Printer", printerName);
    return m;
}

QPageLayout pageLayoutFrom(const Message& settings, const QPageLayout& fallback) {
    QPageSize paper = fallback.pageSize();
    QRectF sizeRect;
    if (settings.FindRect("PaperSize", &sizeRect) == Status::Ok &&
        usablePaper(QSizeF(sizeRect.right(), sizeRect.bottom()))) {
        QString name;
        settings.FindString("PaperName", &name);
        // A size within a whisker of a standard one is that paper again.
        paper = QPageSize(QSizeF(sizeRect.right(), sizeRect.bottom()), QPageSize::Point, name,
                          QPageSize::FuzzyMatch);
    }

    QPageLayout::Orientation orientation = fallback.orientation();
    std::int32_t stored = 0;
    if (settings.FindInt32("Orientation", &stored) == Status::Ok && (stored == 0 || stored == 1))
        orientation = stored == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;

    QSizeF oriented = paper.size(QPageSize::Point);
    if (orientation == QPageLayout::Landscape)
        oriented.transpose();

    QMarginsF margins = fallback.margins(QPageLayout::Point);
    QRectF marginRect;
    if (settings.FindRect("Margins", &marginRect) == Status::Ok) {
        const QMarginsF m(marginRect.left(), marginRect.top(), marginRect.right(),
                          marginRect.bottom());
        if (usableMargins(m, oriented))
            margins = m;
    }
    if (!usableMargins(margins, oriented))
        margins = QMarginsF(kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin);
    return QPageLayout(paper, orientation, margins, QPageLayout::Point);
}

QString printerNameFrom(const Message& settings) {
    QString name;
    if (settings.FindString("Printer", &name) != Status::Ok)
        return QString();
    return name;
}

bool reportChartsFrom(const Message* settings) {
    bool charts = true;
    if (settings && settings->FindBool("ReportCharts", &charts) != Status::Ok)
        charts = true;
    return charts;
}

void setReportCharts(Message& settings, bool charts) {
    // Only leaving them out is written down: settings of documents from before the charts, which
    // print them, stay as they were.
    settings.RemoveName("ReportCharts");
    if (!charts)
        settings.AddBool("ReportCharts", false);
}

} // namespace amortiva
