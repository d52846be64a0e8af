// The loan charts: building them from the chart figures, their colours, the pointer's texts and
// drawing them without a window.
#include "chart/LoanCharts.h"

#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtSvg/QSvgGenerator>
#include <QtWidgets/QGraphicsLayout>
#include <QtWidgets/QGraphicsScene>

#include <algorithm>
#include <cmath>

#include "calendar/CDate.h"
#include "schedule/CellFormat.h"

namespace amortiva {

namespace {

// About this many labelled years fit under a chart; more years label every k-th.
constexpr int kYearLabels = 12;
// Bars are parted by an edge up to this many years; more touch.
constexpr std::size_t kEdgedBars = 120;
// The balance chart's share of the height when both are drawn one above the other.
constexpr double kBalanceShare = 0.55;

int yearStep(std::size_t years) {
    return std::max(1, int(std::ceil(double(years) / kYearLabels)));
}

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QString amountText(double v) {
    return QString::fromStdString(fixedText(v, 3));
}

QString dateText(double julianDay) {
    char text[11];
    return QString::fromLatin1(CDate::fromJulianDay(long(julianDay)).cStr(text, "MM/DD/CCYY"));
}

QList<QPointF> toPoints(const std::vector<ChartPoint>& points, int columns) {
    const std::vector<ChartPoint> kept =
        columns > 0 ? thinToColumns(points, columns) : std::vector<ChartPoint>();
    const std::vector<ChartPoint>& from = columns > 0 ? kept : points;
    QList<QPointF> list;
    list.reserve(qsizetype(from.size()));
    for (const ChartPoint& p : from)
        list.append(QPointF(p.x, p.y));
    return list;
}

// A value axis over [low, high], with 0 inside it and some room when the two meet.
QValueAxis* valueAxis(const char* name, const char* title, double low, double high,
                      const char* format) {
    auto* axis = new QValueAxis;
    axis->setObjectName(QString::fromLatin1(name));
    axis->setTitleText(QString::fromLatin1(title));
    axis->setLabelFormat(QString::fromLatin1(format));
    // A figure the table shows as 0.000 (a paid-off balance's rounding dust, -2e-12) counts as 0:
    // it would stretch the axis to a whole step below or above 0.
    constexpr double kShownZero = 0.0005;
    if (std::abs(low) < kShownZero)
        low = 0;
    if (std::abs(high) < kShownZero)
        high = 0;
    if (!(high > low)) {
        low -= 1;
        high += 1;
    }
    axis->setRange(low, high);
    axis->applyNiceNumbers();
    return axis;
}

std::pair<double, double> rangeOf(const std::vector<ChartPoint>& points, bool withZero) {
    double low = withZero ? 0 : points.empty() ? 0 : points.front().y;
    double high = low;
    for (const ChartPoint& p : points) {
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    return {low, high};
}

QLineSeries* lineSeries(const char* name, const QString& title, const std::vector<ChartPoint>& p,
                        int columns) {
    auto* series = new QLineSeries;
    series->setObjectName(QString::fromLatin1(name));
    series->setName(title);
    series->replace(toPoints(p, columns));
    return series;
}

} // namespace

bool yearBarsTouch(const LoanChartData& data) {
    return data.years.size() > kEdgedBars;
}

ChartColors ChartColors::fromPalette(const QPalette& palette) {
    ChartColors c;
    c.background = palette.color(QPalette::Active, QPalette::Base);
    c.text = palette.color(QPalette::Active, QPalette::Text);
    c.grid = mix(c.background, c.text, 0.2);
    const bool dark = c.background.lightnessF() < 0.5;
    c.balance = palette.color(QPalette::Active, QPalette::Highlight);
    if (std::abs(c.balance.lightnessF() - c.background.lightnessF()) < 0.25)
        c.balance = dark ? QColor(120, 170, 255) : QColor(30, 90, 190);
    c.principal = c.balance;
    c.interest = dark ? QColor(255, 170, 80) : QColor(215, 110, 20);
    c.payment = dark ? QColor(110, 210, 130) : QColor(30, 140, 60);
    c.rate = dark ? QColor(230, 120, 220) : QColor(160, 40, 150);
    return c;
}

ChartColors ChartColors::paper() {
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(30, 90, 190));
    return fromPalette(palette);
}

ChartColors ChartColors::faded() const {
    ChartColors c = *this;
    for (QColor* color :
         {&c.text, &c.grid, &c.balance, &c.interest, &c.principal, &c.payment, &c.rate})
        *color = mix(*color, background, 0.55);
    return c;
}

QChart* makeBalanceChart(const LoanChartData& data, int columns) {
    auto* chart = new QChart;
    chart->setObjectName(QStringLiteral("BalanceChart"));
    chart->setTitle(QString::fromLatin1(charttext::kBalanceTitle));
    chart->setLocalizeNumbers(false);
    chart->legend()->setVisible(data.showsPlan);
    chart->legend()->setAlignment(Qt::AlignBottom);

    auto* dates = new QCategoryAxis;
    dates->setObjectName(QStringLiteral("DateAxis"));
    dates->setTitleText(QString::fromLatin1(charttext::kDateAxis));
    dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    double first = data.empty() ? 0 : data.balance.front().x;
    double last = data.empty() ? 1 : data.balance.back().x;
    if (!(last > first))
        last = first + 1;
    dates->setRange(first, last);
    dates->setStartValue(first);
    const int step = yearStep(data.years.size());
    // A year row closer than half the usual spacing to the last one labelled (the last payment a
    // month into a year of its own) stays unlabelled: the two labels would run into each other.
    const double closest = step * 365.25 / 2;
    double previous = first;
    bool labelled = false;
    for (std::size_t y = 0; y < data.years.size(); y += std::size_t(step)) {
        const ChartYear& year = data.years[y];
        if (year.date <= previous || year.date > last ||
            (labelled && year.date - previous < closest))
            continue;
        labelled = true;
        dates->append(QString::number(year.year), year.date);
        previous = year.date;
    }
    chart->addAxis(dates, Qt::AlignBottom);

    const auto [low, high] = rangeOf(data.balance, true);
    QValueAxis* balances = valueAxis("BalanceAxis", charttext::kBalanceAxis, low, high, "%.0f");
    chart->addAxis(balances, Qt::AlignLeft);
    QLineSeries* balance =
        lineSeries("BalanceSeries", QStringLiteral("Ending balance"), data.balance, columns);
    chart->addSeries(balance);
    balance->attachAxis(dates);
    balance->attachAxis(balances);

    if (data.showsPlan) {
        // The payment and the rate, each on an axis of its own at the right.
        struct Line {
            const char *series, *axis, *title, *axisTitle, *format;
            const std::vector<ChartPoint>& points;
        };
        for (const Line& l : {Line{"PaymentSeries", "PaymentAxis", "Payment",
                                   charttext::kPaymentAxis, "%.0f", data.payment},
                              Line{"RateSeries", "RateAxis", "Annual rate", charttext::kRateAxis,
                                   "%.2f", data.rate}}) {
            const auto [lineLow, lineHigh] = rangeOf(l.points, true);
            QValueAxis* axis = valueAxis(l.axis, l.axisTitle, lineLow, lineHigh, l.format);
            chart->addAxis(axis, Qt::AlignRight);
            QLineSeries* series =
                lineSeries(l.series, QString::fromLatin1(l.title), l.points, columns);
            chart->addSeries(series);
            series->attachAxis(dates);
            series->attachAxis(axis);
        }
    }
    return chart;
}

QChart* makeYearChart(const LoanChartData& data) {
    auto* chart = new QChart;
    chart->setObjectName(QStringLiteral("YearChart"));
    chart->setTitle(QString::fromLatin1(charttext::kYearTitle));
    chart->setLocalizeNumbers(false);
    // Beside the bars, which take what height the chart has.
    chart->legend()->setAlignment(Qt::AlignRight);

    auto* series = new QStackedBarSeries;
    series->setObjectName(QStringLiteral("YearSeries"));
    auto* interest = new QBarSet(QStringLiteral("Interest"));
    auto* principal = new QBarSet(QStringLiteral("Principal"));
    QList<qreal> interests, principals;
    interests.reserve(qsizetype(data.years.size()));
    principals.reserve(qsizetype(data.years.size()));
    double low = 0, high = 0;
    for (const ChartYear& y : data.years) {
        interests.append(y.interest);
        principals.append(y.principal);
        // Stacked bars pile the positive parts up and the negative ones down.
        high = std::max(high, std::max(y.interest, 0.0) + std::max(y.principal, 0.0));
        low = std::min(low, std::min(y.interest, 0.0) + std::min(y.principal, 0.0));
    }
    interest->append(interests);
    principal->append(principals);
    series->append(interest);
    series->append(principal);
    // Bars of many years touch, so that those narrower than a pixel add up to solid colour.
    series->setBarWidth(yearBarsTouch(data) ? 1.0 : 0.8);
    chart->addSeries(series);

    auto* years = new QCategoryAxis;
    years->setObjectName(QStringLiteral("YearAxis"));
    years->setTitleText(QString::fromLatin1(charttext::kYearAxis));
    years->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const double count = double(std::max<std::size_t>(data.years.size(), 1));
    years->setRange(-0.5, count - 0.5);
    years->setStartValue(-0.5);
    const int step = yearStep(data.years.size());
    for (std::size_t y = 0; y < data.years.size(); y += std::size_t(step))
        years->append(QString::number(data.years[y].year), double(y));
    chart->addAxis(years, Qt::AlignBottom);
    series->attachAxis(years);

    QValueAxis* amounts = valueAxis("AmountAxis", charttext::kAmountAxis, low, high, "%.0f");
    chart->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);
    return chart;
}

void applyChartColors(QChart* chart, const ChartColors& colors) {
    chart->setBackgroundBrush(colors.background);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setTitleBrush(colors.text);
    chart->legend()->setLabelColor(colors.text);
    auto seriesColor = [&](const QString& name) {
        if (name == QLatin1String("PaymentSeries") || name == QLatin1String("PaymentAxis"))
            return colors.payment;
        if (name == QLatin1String("RateSeries") || name == QLatin1String("RateAxis"))
            return colors.rate;
        if (name == QLatin1String("NewBalanceSeries"))
            return colors.payment;
        return colors.balance;
    };
    for (QAbstractAxis* axis : chart->axes()) {
        const bool own = axis->objectName() == QLatin1String("PaymentAxis") ||
                         axis->objectName() == QLatin1String("RateAxis");
        const QColor text = own ? seriesColor(axis->objectName()) : colors.text;
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        axis->setGridLineColor(colors.grid);
        axis->setLinePenColor(colors.grid);
        axis->setGridLineVisible(!own);
        axis->setShadesVisible(false);
    }
    for (QAbstractSeries* s : chart->series()) {
        if (auto* line = qobject_cast<QLineSeries*>(s)) {
            QPen pen(seriesColor(line->objectName()));
            pen.setWidthF(2);
            line->setPen(pen);
        } else if (auto* bars = qobject_cast<QStackedBarSeries*>(s)) {
            for (QBarSet* set : bars->barSets()) {
                set->setColor(set->label() == QLatin1String("Interest") ? colors.interest
                                                                        : colors.principal);
                // A thin edge in the background's colour parts the bars; bars of a long
                // schedule, a pixel wide or less, would be all edge and vanish.
                if (std::size_t(set->count()) <= kEdgedBars)
                    set->setBorderColor(colors.background);
                else
                    set->setPen(Qt::NoPen);
                set->setLabelColor(colors.text);
            }
        }
    }
}

QString balanceToolTip(const LoanChartData& data, double x) {
    const std::size_t k = nearestPoint(data.balance, x);
    if (k >= data.balance.size())
        return QString();
    QString text = QStringLiteral("Payment %1, %2\nEnding balance: %3")
                       .arg(k + 1)
                       .arg(dateText(data.balance[k].x), amountText(data.balance[k].y));
    if (data.showsPlan && k < data.payment.size() && k < data.rate.size())
        text += QStringLiteral("\nPayment: %1\nAnnual rate: %2 %")
                    .arg(amountText(data.payment[k].y),
                         QString::fromStdString(fixedText(data.rate[k].y, 6)));
    return text;
}

QString yearToolTip(const LoanChartData& data, double x) {
    if (data.years.empty() || !std::isfinite(x))
        return QString();
    const long last = long(data.years.size()) - 1;
    const ChartYear& y = data.years[std::size_t(std::clamp(std::lround(x), 0L, last))];
    return QStringLiteral("%1\nInterest: %2\nPrincipal: %3")
        .arg(y.year)
        .arg(amountText(y.interest), amountText(y.principal));
}

QChart* makeAnalysisChart(const AnalysisResult& result, int columns) {
    auto* chart = new QChart;
    chart->setObjectName(QStringLiteral("AnalysisChart"));
    chart->setTitle(QString::fromLatin1(charttext::kAnalysisTitle));
    chart->setLocalizeNumbers(false);
    chart->legend()->setAlignment(Qt::AlignBottom);
    const std::vector<ChartPoint> keep = analysisBalances(result.keep, result.keep.frequency);
    const std::vector<ChartPoint> fresh = analysisBalances(result.fresh, result.fresh.frequency);
    std::vector<ChartPoint> both = keep;
    both.insert(both.end(), fresh.begin(), fresh.end());
    const auto [low, high] = rangeOf(both, true);
    QValueAxis* years = valueAxis(
        "DateAxis", charttext::kYearAxis, keep.empty() ? 0 : keep.front().x,
        std::max(keep.empty() ? 1 : keep.back().x, fresh.empty() ? 1 : fresh.back().x), "%.0f");
    chart->addAxis(years, Qt::AlignBottom);
    QValueAxis* balances = valueAxis("BalanceAxis", charttext::kBalanceAxis, low, high, "%.0f");
    chart->addAxis(balances, Qt::AlignLeft);
    for (const auto& [name, title, points] :
         {std::tuple{"KeepBalanceSeries", "Keep", &keep}, {"NewBalanceSeries", "New", &fresh}}) {
        QLineSeries* line = lineSeries(name, QString::fromLatin1(title), *points, columns);
        chart->addSeries(line);
        line->attachAxis(years);
        line->attachAxis(balances);
    }
    return chart;
}

void renderAnalysisChart(QPainter& painter, const QRectF& target, const QSizeF& layoutSize,
                         const AnalysisResult& result, const ChartColors& colors) {
    QGraphicsScene scene;
    QChart* chart = makeAnalysisChart(result, std::max(1, int(layoutSize.width())));
    applyChartColors(chart, colors);
    chart->setAnimationOptions(QChart::NoAnimation);
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), layoutSize));
    if (chart->layout())
        chart->layout()->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), layoutSize));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    scene.render(&painter, target, scene.sceneRect(), Qt::IgnoreAspectRatio);
    painter.restore();
}

void renderLoanCharts(QPainter& painter, const QRectF& target, const QSizeF& layoutSize,
                      const LoanChartData& data, const ChartColors& colors) {
    QGraphicsScene scene;
    const double width = layoutSize.width(), height = layoutSize.height();
    const double split = std::round(height * kBalanceShare);
    QChart* balance = makeBalanceChart(data, std::max(1, int(width)));
    QChart* years = makeYearChart(data);
    for (QChart* chart : {balance, years}) {
        applyChartColors(chart, colors);
        chart->setAnimationOptions(QChart::NoAnimation);
        scene.addItem(chart); // the scene owns the charts from here
    }
    balance->setGeometry(QRectF(0, 0, width, split));
    years->setGeometry(QRectF(0, split, width, height - split));
    for (QChart* chart : {balance, years})
        if (chart->layout())
            chart->layout()->activate();
    scene.setSceneRect(QRectF(0, 0, width, height));
    // Each chart onto its part of the target.
    const double sx = target.width() / width, sy = target.height() / height;
    for (QChart* chart : {balance, years}) {
        const QRectF source = chart->geometry();
        const QRectF part(target.left() + source.left() * sx, target.top() + source.top() * sy,
                          source.width() * sx, source.height() * sy);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, chart == balance || !yearBarsTouch(data));
        scene.render(&painter, part, source, Qt::IgnoreAspectRatio);
        painter.restore();
    }
}

QByteArray loanChartImage(const LoanChartData& data, const QSize& size, ChartImageFormat format,
                          const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const ChartColors colors = ChartColors::paper();
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (format == ChartImageFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        // The generator writes the title as it is given: a name with '<' or '&' (a document's
        // name) would otherwise break the file or put markup into it.
        svg.setTitle(title.toHtmlEscaped());
        svg.setResolution(96);
        QPainter painter(&svg);
        painter.fillRect(area, colors.background);
        renderLoanCharts(painter, area, area.size(), data, colors);
        painter.end();
    } else {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(colors.background);
        QPainter painter(&image);
        renderLoanCharts(painter, area, area.size(), data, colors);
        painter.end();
        image.save(&buffer, "PNG");
    }
    return bytes;
}

} // namespace amortiva
