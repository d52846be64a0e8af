// Layout and pagination of the loan report.
#include "print/LoanReport.h"

#include <QtGui/QPagedPaintDevice>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "calendar/CDate.h"
#include "chart/LoanCharts.h"
#include "document/LoanFields.h"
#include "engine/RowSums.h"
#include "print/PrintDestination.h"
#include "schedule/CellFormat.h"
#include "schedule/ScheduleExport.h"

namespace amortiva {

namespace {

constexpr double kReportFontSize = 9;

struct Column {
    const char* heading;
    int cell; // AmorTableItem cell
    double left, right;
};

// The ten printed schedule columns; the cumulative columns and the year are left out.
constexpr std::array<Column, LoanReport::kColumns> kColumnTable{{
    {"Pmt#", AmorTableItem::kPaymentNumber, 0, 40},
    {"Date", AmorTableItem::kDate, 45, 105},
    {"Beg. Balance", AmorTableItem::kBeginningBalance, 110, 185},
    {"Payment", AmorTableItem::kPayment, 190, 265},
    {"Accrued Int.", AmorTableItem::kAccruedInterest, 270, 345},
    {"Interest Paid", AmorTableItem::kInterestPaid, 350, 425},
    {"Principal Paid", AmorTableItem::kPrincipalPaid, 430, 505},
    {"Interest Due", AmorTableItem::kInterestDue, 510, 585},
    {"Principal Due", AmorTableItem::kPrincipalDue, 590, 665},
    {"Ending Bal.", AmorTableItem::kEndingBalance, 670, 745},
}};

constexpr double kBlockWidth = 120, kBlockStep = 125, kPairStep = 2 * kBlockStep;
// A block's lines; a row of blocks takes this much of the page's height, the first row at least
// the report's own 72 points above the headings.
constexpr double blockHeight(int lines) {
    return lines * TextView::kLinePitch;
}
constexpr double blockRowStep(int lines) {
    return blockHeight(lines) + 6;
}
constexpr double firstHeadingTop(int lines) {
    return std::max(72.0, blockRowStep(lines));
}
constexpr double kHeadingHeight = 15, kBodyBelowHeading = 19, kLaterBodyTop = 17;
// The charts' page: as wide as the report and as tall as a later page's headings and rows; the
// charts are laid out as on a screen of 96 pixels an inch and scaled onto it.
constexpr double kChartsHeight = 520;
constexpr double kScreenPixelsPerPoint = 96.0 / 72.0;
// Columns laid out to a narrower page: the payment number and the date keep the room their
// texts need at 9 points; the eight amounts share the rest.
constexpr double kNarrowNumberWidth = 30, kNarrowDateWidth = 55, kNarrowGap = 3;

// The last line of a row of summary blocks whose top is at `top`, across `width`.
QRectF disclosureLine(double top, double width, int lines) {
    return QRectF(0, top + (lines - 1) * TextView::kLinePitch, width, TextView::kLinePitch);
}

std::int32_t rowsIn(double height) {
    return std::max<std::int32_t>(1, std::int32_t(std::floor(height / TextView::kLinePitch)));
}

// "%-15.<decimals>f": the value left-aligned in at least 15 characters, "." as the decimal point
// whatever the locale, and no "-0.000".
QString leftFixed(double value, int decimals) {
    return QString::fromStdString(leftFixedText(value, 15, decimals));
}

QString dateText(const CDate& date) {
    char text[11];
    return QString::fromLatin1(date.cStr(text, "MM/DD/CCYY"));
}

QString cellText(const AmorTableItem& row, int cell) {
    return QString::fromLatin1(row.cell(cell));
}

} // namespace

const char* LoanReport::SetFreq(std::int32_t perYear) {
    switch (perYear) {
    case 0:
        return "Continuous";
    case 1:
        return "Annual";
    case 2:
        return "Semiannual";
    case 3:
        return "Every Four Months";
    case 4:
        return "Quarterly";
    case 6:
        return "Bimonthly";
    case 12:
        return "Monthly";
    case 13:
        return "Every Four Weeks";
    case 24:
        return "Every half month";
    case 26:
        return "Biweekly";
    case 52:
        return "Weekly";
    case 360:
    case 364:
    case 365:
    case 366:
        return "Daily";
    default:
        return "";
    }
}

const char* LoanReport::methodName(std::int32_t computeMethod) {
    switch (computeMethod) {
    case ::loan::kActuarial:
        return "Actuarial";
    case ::loan::kUSRule:
        return "U.S. Rule";
    default:
        return "Rule of 78";
    }
}

static_assert(std::tuple_size_v<decltype(ReportLayout::blocks)> == LoanReport::kBlocks);
static_assert(std::tuple_size_v<decltype(ReportLayout::columns)> == LoanReport::kColumns);

ReportLayout::ReportLayout(int lines) : summaryLines(lines), headingTop(firstHeadingTop(lines)) {
    for (int b = 0; b < LoanReport::kBlocks; ++b)
        blocks[std::size_t(b)] = QRectF(b * kBlockStep, 0, kBlockWidth, blockHeight(lines));
    for (int c = 0; c < LoanReport::kColumns; ++c)
        columns[std::size_t(c)] =
            QRectF(QPointF(kColumnTable[std::size_t(c)].left, 0),
                   QPointF(kColumnTable[std::size_t(c)].right, kHeadingHeight));
    charts = QRectF(0, 0, kReportWidth, kChartsHeight);
    disclosure = disclosureLine(0, kReportWidth, lines);
}

int ReportLayout::summaryLinesFor(const std::optional<SummaryFigures>& summary) {
    // The five lines of every loan, the plan's line and the capitalized interest's line under
    // them, and the disclosure's line under all.
    if (!summary)
        return kSummaryLines;
    const int lines = 5 + (summary->plan ? 1 : 0) + (summary->rounding ? 1 : 0) +
                      (showsNonZero(summary->interestCapitalized) ? 1 : 0) +
                      (summary->disclosure ? 1 : 0);
    return std::max(kSummaryLines, lines);
}

ReportLayout ReportLayout::forArea(const QSizeF& size, int summaryLines) {
    ReportLayout layout(summaryLines);
    if (size.width() <= 0 || size.height() <= 0)
        return layout;
    if (size.width() >= kReportWidth) {
        // The report's own rows, fewer only where margins leave a page too short for them.
        layout.firstPageRows =
            std::min(kFirstPageRows, rowsIn(size.height() - layout.headingTop - kBodyBelowHeading));
        layout.rowsPerPage = std::min(kRowsPerPage, rowsIn(size.height() - kLaterBodyTop));
        return layout;
    }
    layout.reflowed = true;
    const double w = layout.width = size.width();
    // The three pairs of blocks (labels and values), as many to a row as the width takes.
    const int pairsPerRow =
        std::clamp(int((w + kPairStep - (kBlockStep + kBlockWidth)) / kPairStep), 1, 3);
    const double blockWidth = std::min(kBlockWidth, (w - (kBlockStep - kBlockWidth)) / 2);
    for (int b = 0; b < LoanReport::kBlocks; ++b) {
        const int pair = b / 2, row = pair / pairsPerRow, column = pair % pairsPerRow;
        const double left = column * kPairStep + (b % 2) * (kBlockStep - kBlockWidth + blockWidth);
        layout.blocks[std::size_t(b)] =
            QRectF(left, row * blockRowStep(summaryLines), blockWidth, blockHeight(summaryLines));
    }
    const int blockRows = (3 + pairsPerRow - 1) / pairsPerRow;
    layout.headingTop =
        firstHeadingTop(summaryLines) + (blockRows - 1) * blockRowStep(summaryLines);
    // The payment number, the date, and eight amounts of equal width.
    const double amount =
        std::max(10.0, (w - kNarrowNumberWidth - kNarrowDateWidth - 9 * kNarrowGap) / 8);
    double left = 0;
    for (int c = 0; c < LoanReport::kColumns; ++c) {
        const double width = c == 0 ? kNarrowNumberWidth : c == 1 ? kNarrowDateWidth : amount;
        layout.columns[std::size_t(c)] = QRectF(left, 0, width, kHeadingHeight);
        left += width + kNarrowGap;
    }
    layout.firstPageRows = rowsIn(size.height() - layout.headingTop - kBodyBelowHeading);
    layout.rowsPerPage = rowsIn(size.height() - kLaterBodyTop);
    layout.charts = QRectF(0, 0, w, std::min(size.height(), kChartsHeight));
    layout.disclosure =
        disclosureLine((blockRows - 1) * blockRowStep(summaryLines), w, summaryLines);
    return layout;
}

std::int32_t ReportLayout::pageCount(std::int32_t rows, bool charts) const {
    const std::int32_t chartPage = charts && rows > 0 ? 1 : 0;
    if (rows <= firstPageRows)
        return 1 + chartPage;
    const std::int64_t later = (std::int64_t(rows) - firstPageRows + rowsPerPage - 1) / rowsPerPage;
    return std::int32_t(std::min<std::int64_t>(1 + later + chartPage, INT32_MAX));
}

std::int64_t ReportLayout::firstRowOf(std::int64_t page) const {
    return page <= 1 ? 0 : firstPageRows + (page - 2) * std::int64_t(rowsPerPage);
}

LoanReport::LoanReport(const ::loan& l, std::vector<AmorTableItem> rows, const QFont& font,
                       const std::optional<SummaryFigures>& summary,
                       std::optional<LoanChartData> charts)
    : loan_(l), rows_(std::move(rows)), font_(font),
      rowCount_(std::int32_t(std::min<std::size_t>(rows_.size(), INT32_MAX))),
      summaryLines_(ReportLayout::summaryLinesFor(summary)) {
    font_.setPointSizeF(kReportFontSize);
    // Charts of a loan without a schedule would have nothing to show.
    if (charts && !charts->empty() && rowCount_ > 0)
        charts_ = std::move(charts);

    for (int b = 0; b < kBlocks; ++b)
        views_[b].alignment = b % 2 == 0 ? Qt::AlignRight : Qt::AlignLeft;

    // Without rows there are no dates to show; the frequencies are the loan's all the same.
    QString firstDate, lastDate;
    if (rowCount_ > 0) {
        firstDate =
            cellText(rows_[std::min<std::size_t>(1, rows_.size() - 1)], AmorTableItem::kDate);
        lastDate = cellText(rows_.back(), AmorTableItem::kDate);
    }
    // Totals the last run did not establish are left blank, as in the summary.
    const bool totalsKnown = summary && summary->scheduleKnown;
    auto total = [&](double v) { return totalsKnown ? leftFixed(v, 3) : QString(); };
    // Per pair of blocks: its labels and their values, one line each.
    std::array<QStringList, 3> labels{
        QStringList{"Loan Balance:", "Number of Payments:", "Amortization Method:",
                    "Loan Start Date:", "Periodic Payment:"},
        QStringList{"Payment Start Date:", "Loan End Date:", "Payment Frequency:",
                    "Compound Frequency:", "Total Payments:"},
        QStringList{"Nominal Annual Rate:", "Effective Annual Rate:", "Periodic Rate:",
                    "Daily Rate:", "Total Interest:"}};
    std::array<QStringList, 3> values{
        QStringList{leftFixed(loan_.PV, 3),
                    QString::number(loan_.TotalPayPeriods).leftJustified(6, QLatin1Char(' ')),
                    QString::fromLatin1(methodName(loan_.ComputeMethod)),
                    dateText(loan_.LoanStartDate), leftFixed(loan_.PerPayment, 3)},
        QStringList{firstDate, lastDate, QString::fromLatin1(SetFreq(loan_.NPPerYear)),
                    QString::fromLatin1(SetFreq(loan_.CompoundPerYear)),
                    total(summary ? summary->totalPayments : 0)},
        QStringList{leftFixed(loan_.NomAnRate * 100, 6), leftFixed(loan_.EffAnRate * 100, 6),
                    leftFixed(loan_.PerRate * 100, 6), leftFixed(loan_.DailyRate * 100, 6),
                    total(summary ? summary->totalInterest : 0)}};
    if (summary && summary->plan) {
        // A sixth line in each pair of blocks.
        const auto lines = planLines(*summary->plan);
        labels[0] << QStringLiteral("Payment Series:");
        labels[1] << QStringLiteral("Payments:");
        labels[2] << QStringLiteral("Rate Range:");
        values[0] << QString::fromStdString(lines[0].second);
        values[1] << QString::fromStdString(lines[2].second + " to " + lines[1].second);
        values[2] << QString::fromStdString(lines[3].second);
    }
    if (summary && summary->rounding) {
        // How the figures are rounded: a line in each pair of blocks.
        const RoundingPolicy& p = summary->rounding->policy;
        auto name = [&](FieldId id) {
            return QString::fromLatin1(roundingChoiceNames(id)[std::size_t(roundingChoice(id, p))]);
        };
        const bool daily = p.accrual == RoundingPolicy::Accrual::Daily;
        labels[0] << QStringLiteral("Payment Rounding:");
        labels[1] << QStringLiteral("Interest Rounding:");
        labels[2] << QStringLiteral("Accrual, Last Pmt.:");
        values[0] << name(FieldId::RoundPayment) +
                         (p.payment == RoundingPolicy::Payment::Exact
                              ? QString()
                              : QStringLiteral(" ") + name(FieldId::RoundUnit));
        values[1] << name(FieldId::RoundInterest);
        values[2] << name(FieldId::Accrual) +
                         (daily ? QStringLiteral(" ") + name(FieldId::AccrualBasis) : QString()) +
                         QStringLiteral(", ") + name(FieldId::LastPayment);
    }
    // Interest the payments did not cover joined the balance: a line of its own, under the loan's
    // terms, when it shows.
    // (A report given no summary sums its rows' figures.)
    auto rowsCapitalized = [this] {
        RunningSum sum;
        for (const AmorTableItem& row : rows_)
            if (!row.isSuperItem())
                sum.add(row.capitalized);
        return sum.value();
    };
    const double capitalized = summary ? summary->interestCapitalized : rowsCapitalized();
    if (showsNonZero(capitalized)) {
        labels[0] << QStringLiteral("Interest Capitalized:");
        values[0] << leftFixed(capitalized, 3);
    }
    for (std::size_t pair = 0; pair < 3; ++pair) {
        views_[2 * pair].text = labels[pair].join(u'\n');
        views_[2 * pair + 1].text = values[pair].join(u'\n');
    }
    if (summary && summary->disclosure) {
        const Disclosure& d = *summary->disclosure;
        auto amount = [](double v) { return QString::fromStdString(fixedText(v, 3)); };
        disclosure_.alignment = Qt::AlignHCenter;
        disclosure_.text =
            QStringLiteral("Truth in Lending   Annual Percentage Rate: %1   Finance Charge: %2   "
                           "Amount Financed: %3   Total of Payments: %4")
                .arg(QString::fromStdString(aprText(d)), amount(d.financeCharge),
                     amount(d.amountFinanced), amount(d.totalOfPayments));
        if (d.irregular)
            disclosure_.text += QStringLiteral("   Irregular");
    }

    for (int c = 0; c < kColumns; ++c) {
        views_[kFirstHeading + c].alignment = Qt::AlignRight;
        views_[kFirstHeading + c].text = QString::fromLatin1(kColumnTable[c].heading);
        views_[kFirstBody + c].alignment = Qt::AlignRight;
    }
    setContentArea(QSizeF());
}

void LoanReport::setContentArea(const QSizeF& size) {
    layout_ = ReportLayout::forArea(size, summaryLines_);
    bodiesMoved_ = false;
    for (int b = 0; b < kBlocks; ++b)
        views_[b].frame = layout_.blocks[std::size_t(b)];
    // The line's text sits clear of its box.
    disclosure_.frame = layout_.disclosure.adjusted(3, 1, -3, 1);
    const double bodyTop = layout_.headingTop + kBodyBelowHeading;
    for (int c = 0; c < kColumns; ++c) {
        const QRectF& column = layout_.columns[std::size_t(c)];
        views_[kFirstHeading + c].frame =
            QRectF(column.left(), layout_.headingTop, column.width(), kHeadingHeight);
        views_[kFirstBody + c].frame = QRectF(column.left(), bodyTop, column.width(),
                                              layout_.firstPageRows * TextView::kLinePitch);
    }
}

void LoanReport::setAnalysis(std::optional<AnalysisResult> analysis) {
    analysis_.reset();
    if (analysis && analysis->model != AnalysisPlan::Model::None)
        analysis_ = std::move(analysis);
}

std::int32_t LoanReport::pageTotal() const {
    const std::int32_t pages = layout_.pageCount(rowCount_, hasCharts());
    return analysis_ && pages < INT32_MAX ? pages + 1 : pages;
}

bool LoanReport::hasPages(PageRange range) const {
    if (analysis_ && range.first == pageTotal())
        return true;
    std::int64_t first = std::max<std::int32_t>(range.first, 1);
    if (charts_ && first <= kChartPage)
        return true;
    if (charts_)
        --first; // the schedule's own page
    if (first == 1)
        return true;
    return layout_.firstRowOf(first) <= std::int64_t(rowCount_) - 1;
}

int LoanReport::Print(LoanPrintJob& job, PageRange range) {
    setContentArea(job.PrintableRect().size());
    const std::int64_t first = std::max<std::int32_t>(range.first, 1);
    // With charts, the report's pages from the third on are the schedule's from the second on.
    const bool chartsAsked =
        charts_ && first <= kChartPage && (range.last <= 0 || range.last >= kChartPage);
    auto schedulePage = [this](std::int64_t page) {
        return charts_ && page >= kChartPage ? std::max<std::int64_t>(page - 1, 1) : page;
    };
    const std::int64_t scheduleFirst = charts_ && first == kChartPage ? 2 : schedulePage(first);
    const std::int64_t firstRow = layout_.firstRowOf(scheduleFirst);
    std::int64_t lastRow = std::int64_t(rowCount_) - 1;
    if (range.last > 0)
        lastRow = std::min(lastRow, layout_.firstRowOf(schedulePage(range.last) + 1) - 1);
    // A run that would draw nothing would still put out an empty page.
    if (!hasPages(range))
        return -1;
    job.setFirstPage(std::int32_t(first));

    if (!job.BeginJob() || !job.CanContinue()) {
        job.CancelJob();
        return -1;
    }
    if (first == 1) {
        for (int b = 0; b < kBlocks; ++b)
            job.DrawView(views_[b], font_, views_[b].frame.topLeft());
        if (!disclosure_.text.isEmpty()) {
            job.DrawPicture(layout_.disclosure.adjusted(0, 0, 0, 2),
                            [](QPainter& painter, const QRectF& target) {
                                painter.setPen(QPen(Qt::black, 0));
                                painter.setBrush(Qt::NoBrush);
                                painter.drawRect(target);
                            });
            job.DrawView(disclosure_, font_, disclosure_.frame.topLeft());
        }
    }

    // The charts come once the first page is out: before the first row of the second page.
    bool chartsDue = chartsAsked;
    std::array<QString, kColumns> texts;
    const bool drawn = walkScheduleRows(
        firstRow, lastRow, [this](std::int64_t i) { return &rows_[std::size_t(i)]; },
        [&](std::int64_t i, const AmorTableItem& row) {
            if (chartsDue && i >= layout_.firstPageRows) {
                chartsDue = false;
                DrawCharts(job);
            }
            // A year row shows its year where a payment row shows its number.
            for (int c = 0; c < kColumns; ++c)
                texts[c] = cellText(row, c == 0 && row.isSuperItem() ? AmorTableItem::kYear
                                                                     : kColumnTable[c].cell);
            DrawScheduleLine(job, std::int32_t(i), texts, row.isSuperItem());
            return job.CanContinue();
        });
    if (drawn && chartsDue)
        DrawCharts(job);
    if (drawn && analysis_ && (range.last <= 0 || range.last >= pageTotal()))
        DrawAnalysis(job);
    if (!drawn) {
        job.CancelJob();
        return -1;
    }
    return job.CommitJob() ? 0 : -1;
}

void LoanReport::DrawScheduleLine(LoanPrintJob& job, std::int32_t i,
                                  const std::array<QString, kColumns>& texts, bool yearRow) {
    for (int c = 0; c < kColumns; ++c)
        views_[kFirstBody + c].appendLine(texts[c], yearRow);

    const std::int32_t firstRows = layout_.firstPageRows;
    if (i == firstRows - 1 || (i >= firstRows && (i - firstRows + 1) % layout_.rowsPerPage == 0) ||
        i == rowCount_ - 1) {
        const double headingTop = i < firstRows ? layout_.headingTop : 0;
        for (int c = 0; c < kColumns; ++c) {
            const TextView& heading = views_[kFirstHeading + c];
            TextView& body = views_[kFirstBody + c];
            job.DrawView(heading, font_, QPointF(heading.frame.left(), headingTop));
            job.DrawView(body, font_, body.frame.topLeft());
            body.clear();
        }
        job.SpoolPage();
    }

    // Later pages carry the headings at the top and the rows from just below them.
    if (i >= firstRows - 1 && !bodiesMoved_) {
        bodiesMoved_ = true;
        for (int c = 0; c < kColumns; ++c) {
            QRectF& frame = views_[kFirstBody + c].frame;
            frame = QRectF(frame.left(), kLaterBodyTop, frame.width(),
                           layout_.rowsPerPage * TextView::kLinePitch);
        }
    }
}

void LoanReport::DrawCharts(LoanPrintJob& job) {
    const QRectF frame = layout_.charts;
    job.DrawPicture(frame, [this, frame](QPainter& painter, const QRectF& target) {
        renderLoanCharts(painter, target, frame.size() * kScreenPixelsPerPoint, *charts_,
                         ChartColors::paper());
    });
    job.SpoolPage();
}

void LoanReport::DrawAnalysis(LoanPrintJob& job) {
    const AnalysisResult& a = *analysis_;
    const double width = std::min(layout_.width, ReportLayout::kReportWidth);
    const AnalysisGrid grid = analysisGrid(a);
    const std::size_t count = std::max<std::size_t>(3, grid.titles.size());
    const double labelWidth = width * 0.4, valueWidth = width * 0.6 / double(count - 1);
    std::vector<TextView> columns(count);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        columns[c].alignment = c == 0 ? Qt::AlignLeft : Qt::AlignRight;
        columns[c].frame = QRectF(c == 0 ? 0 : labelWidth + double(c - 1) * valueWidth, 0,
                                  c == 0 ? labelWidth : valueWidth, 0);
    }
    auto line = [&](const std::vector<std::string>& texts, bool bold) {
        for (std::size_t c = 0; c < columns.size(); ++c)
            columns[c].appendLine(QString::fromStdString(c < texts.size() ? texts[c] : ""), bold);
    };
    line({std::string("Analysis: ") + analysisModelLabel(a.model)}, true);
    if (!a.ok()) {
        line({a.message}, false);
    } else {
        line(grid.titles, true);
        for (const std::vector<std::string>& texts : grid.lines)
            line(texts, false);
    }
    const double textHeight = double(columns[0].text.count(u'\n')) * TextView::kLinePitch;
    for (TextView& view : columns) {
        view.frame.setHeight(textHeight);
        job.DrawView(view, font_, view.frame.topLeft());
    }
    if (a.ok()) {
        const double top = textHeight + TextView::kLinePitch;
        const QRectF frame(0, top, width, std::max(150.0, layout_.charts.height() - top));
        job.DrawPicture(frame, [&a, frame](QPainter& painter, const QRectF& target) {
            renderAnalysisChart(painter, target, frame.size() * kScreenPixelsPerPoint, a,
                                ChartColors::paper());
        });
    }
    job.SpoolPage();
}

PrintOutcome printLoanReport(ReportData data, PrintDestination& destination, PageRange range,
                             const QFont& font) {
    LoanReport report(data.loan, std::move(data.rows), font, data.summary, std::move(data.charts));
    report.setAnalysis(std::move(data.analysis));
    if (QPagedPaintDevice* device = destination.device())
        report.setContentArea(LoanPrintJob::contentArea(device->pageLayout()).size());
    if (!report.hasPages(range)) {
        const std::int32_t pages = report.pageTotal();
        return {false, QStringLiteral("The report has %1 %2; there is no page %3.")
                           .arg(pages)
                           .arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"))
                           .arg(range.first)};
    }
    LoanPrintJob job(data.title, destination);
    job.setFont(font);
    if (report.Print(job, range) == 0)
        return {true, QString()};
    QString why = destination.errorString();
    if (why.isEmpty())
        why = QStringLiteral("The printer stopped before the last page.");
    return {false, why};
}

} // namespace amortiva
