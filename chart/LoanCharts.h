// The two loan charts drawn with Qt Charts: the balance over time (with the payment and the
// annual rate on axes of their own when the loan has a payment series or an adjustable rate),
// and the interest and principal of each year as stacked bars. Also their colours, taken from a
// palette or for paper, the texts shown under the pointer, and drawing both charts onto any
// painter (a PDF page, an SVG or PNG image) without a window.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include "chart/ChartData.h"

class QPainter;
class QPalette;
QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace amortiva {

struct ChartColors {
    QColor background, text, grid, balance, interest, principal, payment, rate;
    // The colours of `palette`'s active group: its base behind the plot, its text for titles and
    // labels, and line and bar colours that stand out on a light and on a dark base alike.
    static ChartColors fromPalette(const QPalette& palette);
    // Black on white, for printing and image files.
    static ChartColors paper();
    // These colours faded towards the background: results that belong to earlier entries.
    ChartColors faded() const;
};

// Titles, as the charts show them.
namespace charttext {
inline constexpr const char* kBalanceTitle = "Balance over time";
inline constexpr const char* kYearTitle = "Interest and principal per year";
inline constexpr const char* kDateAxis = "Date";
inline constexpr const char* kBalanceAxis = "Balance";
inline constexpr const char* kPaymentAxis = "Payment";
inline constexpr const char* kRateAxis = "Annual rate (%)";
inline constexpr const char* kYearAxis = "Year";
inline constexpr const char* kAmountAxis = "Amount";
inline constexpr const char* kAnalysisTitle = "Balance kept and new";
} // namespace charttext

// The balance chart of `data`: one line of the ending balances (object name "BalanceSeries"),
// thinned to `columns` columns (thinToColumns; 0 keeps every point), with the years' row dates as
// the ticks of the date axis; with a plan also "PaymentSeries" and "RateSeries". The caller owns
// the chart.
QChart* makeBalanceChart(const LoanChartData& data, int columns);
// The year chart of `data`: a stacked bar series ("YearSeries") with the sets "Interest" and
// "Principal", one bar per year row. The caller owns the chart.
QChart* makeYearChart(const LoanChartData& data);
// True when the year chart's bars touch (a schedule of many years): drawn without antialiasing,
// bars narrower than a pixel then add up to solid colour instead of fading out.
bool yearBarsTouch(const LoanChartData& data);
// Colours a chart made above, its series, axes and legend.
void applyChartColors(QChart* chart, const ChartColors& colors);

// What the pointer shows over the balance chart at date `x` (a Julian day number): the nearest
// payment's number, date and ending balance, and with a plan its payment and annual rate. Empty
// without payments.
QString balanceToolTip(const LoanChartData& data, double x);
// What the pointer shows over the year chart at bar position `x` (0 for the first year row):
// the nearest year with its interest and principal. Empty without years.
QString yearToolTip(const LoanChartData& data, double x);

// Draws both charts, the balance chart above the year chart, into `target` of `painter`; they are
// laid out at `layoutSize` (in pixels at 96 dpi: what fonts and lines are measured against) and
// scaled onto `target`. The balance line is thinned to `layoutSize`'s width.
void renderLoanCharts(QPainter& painter, const QRectF& target, const QSizeF& layoutSize,
                      const LoanChartData& data, const ChartColors& colors);

// The analysis chart: the balance of each side over time, "KeepBalanceSeries" ("Keep") and
// "NewBalanceSeries" ("New"), each thinned to `columns` columns (0 keeps every point), against
// the year. The caller owns the chart.
QChart* makeAnalysisChart(const AnalysisResult& result, int columns);
// Draws the analysis chart into `target` of `painter`, laid out at `layoutSize` as
// renderLoanCharts lays out its charts.
void renderAnalysisChart(QPainter& painter, const QRectF& target, const QSizeF& layoutSize,
                         const AnalysisResult& result, const ChartColors& colors);

enum class ChartImageFormat { Svg, Png };
// Both charts as an image file's bytes, `size` pixels, in paper colours, titled `title` (SVG).
QByteArray loanChartImage(const LoanChartData& data, const QSize& size, ChartImageFormat format,
                          const QString& title);

} // namespace amortiva
