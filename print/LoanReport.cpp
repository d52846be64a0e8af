// Layout and pagination of the loan report.
#include "print/LoanReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "calendar/CDate.h"
#include "chart/LoanCharts.h"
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

constexpr double kBlockWidth = 120, kBlockHeight = 65, kBlockStep = 125;
constexpr double kHeadingTop = 75, kHeadingBottom = 90, kBodyTop = 91, kBodyBottom = 560;
constexpr double kFirstPageHeadingTop = 72, kLaterBodyTop = 17, kBodyGrowth = 36;
// The right edge of the widest row of views: the last summary block and the last column.
constexpr double kReportWidth = 745;
// The charts' page: as wide as the report and as tall as a later page's headings and rows; the
// charts are laid out as on a screen of 96 pixels an inch and scaled onto it.
constexpr double kChartsHeight = 520;
constexpr double kScreenPixelsPerPoint = 96.0 / 72.0;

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
        return "Contimuous";
    case 1:
        return "Annual";
    case 2:
        return "Semiannual";
    case 3:
        return "Every 4 months";
    case 4:
        return "Quarterly";
    case 6:
        return "Bimonthly";
    case 12:
        return "Monthly";
    case 13:
        return "Every 4 Weeks";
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

std::int32_t LoanReport::pageCount(std::int32_t rows, bool charts) {
    const std::int32_t chartPage = charts && rows > 0 ? 1 : 0;
    // Page p ends with row 35 p; the first page also holds row 0.
    if (rows <= kFirstPageRows)
        return 1 + chartPage;
    return (rows - 1 + kRowsPerPage - 1) / kRowsPerPage + chartPage;
}

LoanReport::LoanReport(const ::loan& l, std::vector<AmorTableItem> rows, const QFont& font,
                       const std::optional<PlanFigures>& plan, std::optional<LoanChartData> charts)
    : loan_(l), rows_(std::move(rows)), font_(font),
      rowCount_(std::int32_t(std::min<std::size_t>(rows_.size(), INT32_MAX))) {
    font_.setPointSizeF(kReportFontSize);
    // Charts of a loan without a schedule would have nothing to show.
    if (charts && !charts->empty() && rowCount_ > 0)
        charts_ = std::move(charts);

    for (int b = 0; b < kBlocks; ++b) {
        TextView& v = views_[b];
        v.frame = QRectF(b * kBlockStep, 0, kBlockWidth, kBlockHeight);
        v.alignment = b % 2 == 0 ? Qt::AlignRight : Qt::AlignLeft;
    }
    views_[0].text = QStringLiteral(
        "Loan Balance:\nNumber of Payments:\nAmortization Method:\nLoan Start Date:");
    views_[2].text = QStringLiteral(
        "Payment Start Date:\nLoan End Date:\nPayment Frequency:\nCompound Frequency:");
    views_[4].text =
        QStringLiteral("Nominal Annual Rate:\nEffective Anual Rate:\nPeriodic Rate:\nDaily Rate:");

    const QString paymentName = QString::fromLatin1(SetFreq(loan_.NPPerYear));
    const QString compoundName = QString::fromLatin1(SetFreq(loan_.CompoundPerYear));
    views_[1].text = leftFixed(loan_.PV, 3) + u'\n' +
                     QString::number(loan_.TotalPayPeriods).leftJustified(6, QLatin1Char(' ')) +
                     u'\n' + QString::fromLatin1(methodName(loan_.ComputeMethod)) + u'\n' +
                     dateText(loan_.LoanStartDate);
    // Without rows there are no dates to show; the frequencies are the loan's all the same.
    QString firstDate, lastDate;
    if (rowCount_ > 0) {
        firstDate =
            cellText(rows_[std::min<std::size_t>(1, rows_.size() - 1)], AmorTableItem::kDate);
        lastDate = cellText(rows_.back(), AmorTableItem::kDate);
    }
    views_[3].text = firstDate + u'\n' + lastDate + u'\n' + paymentName + u'\n' + compoundName;
    views_[5].text =
        leftFixed(loan_.NomAnRate * 100, 6) + u'\n' + leftFixed(loan_.EffAnRate * 100, 6) + u'\n' +
        leftFixed(loan_.PerRate * 100, 6) + u'\n' + leftFixed(loan_.DailyRate * 100, 6) + u'\n';
    if (plan) {
        // A fifth line in each pair of blocks, which have room for it.
        const auto lines = planLines(*plan);
        const QString label[] = {QStringLiteral("Payment Series:"), QStringLiteral("Payments:"),
                                 QStringLiteral("Rate Range:")};
        const QString value[] = {QString::fromStdString(lines[0].second),
                                 QString::fromStdString(lines[2].second + " to " + lines[1].second),
                                 QString::fromStdString(lines[3].second)};
        for (int pair = 0; pair < 3; ++pair) {
            QString& labels = views_[2 * pair].text;
            QString& values = views_[2 * pair + 1].text;
            if (!values.endsWith(u'\n'))
                values += u'\n';
            labels += u'\n' + label[pair];
            values += value[pair];
        }
    }

    // Interest the payments did not cover joined the balance: a line of its own, under the loan's
    // terms, when it shows.
    RunningSum capitalized;
    for (const AmorTableItem& row : rows_)
        if (!row.isSuperItem())
            capitalized.add(row.capitalized);
    if (showsNonZero(capitalized.value())) {
        if (!views_[1].text.endsWith(u'\n'))
            views_[1].text += u'\n';
        views_[0].text += QStringLiteral("\nInterest Capitalized:");
        views_[1].text += leftFixed(capitalized.value(), 3);
    }

    for (int c = 0; c < kColumns; ++c) {
        const Column& col = kColumnTable[c];
        TextView& heading = views_[kFirstHeading + c];
        heading.frame = QRectF(QPointF(col.left, kHeadingTop), QPointF(col.right, kHeadingBottom));
        heading.alignment = Qt::AlignRight;
        heading.text = QString::fromLatin1(col.heading);
        TextView& body = views_[kFirstBody + c];
        body.frame = QRectF(QPointF(col.left, kBodyTop), QPointF(col.right, kBodyBottom));
        body.alignment = Qt::AlignRight;
    }
}

bool LoanReport::hasPages(PageRange range) const {
    std::int64_t first = std::max<std::int32_t>(range.first, 1);
    if (charts_ && first <= kChartPage)
        return true;
    if (charts_)
        --first; // the schedule's own page
    if (first == 1)
        return true;
    return std::int64_t(kRowsPerPage) * first - (kRowsPerPage - 1) <= std::int64_t(rowCount_) - 1;
}

int LoanReport::Print(LoanPrintJob& job, PageRange range) {
    // A page narrower than the report (a portrait page) takes it scaled to its width.
    const QRectF area = job.PrintableRect();
    if (area.width() > 0 && area.width() < kReportWidth)
        job.setContentScale(area.width() / kReportWidth);
    const std::int64_t first = std::max<std::int32_t>(range.first, 1);
    // With charts, the report's pages from the third on are the schedule's from the second on.
    const bool chartsAsked =
        charts_ && first <= kChartPage && (range.last <= 0 || range.last >= kChartPage);
    auto schedulePage = [this](std::int64_t page) {
        return charts_ && page >= kChartPage ? std::max<std::int64_t>(page - 1, 1) : page;
    };
    const std::int64_t scheduleFirst = charts_ && first == kChartPage ? 2 : schedulePage(first);
    const std::int64_t firstRow =
        scheduleFirst == 1 ? 0 : kRowsPerPage * scheduleFirst - (kRowsPerPage - 1);
    std::int64_t lastRow = std::int64_t(rowCount_) - 1;
    if (range.last > 0)
        lastRow = std::min(lastRow, std::int64_t(kRowsPerPage) * schedulePage(range.last));
    // A run that would draw nothing would still put out an empty page.
    if (!hasPages(range))
        return -1;
    job.setFirstPage(std::int32_t(first));

    if (!job.BeginJob() || !job.CanContinue()) {
        job.CancelJob();
        return -1;
    }
    if (first == 1)
        for (int b = 0; b < kBlocks; ++b)
            job.DrawView(views_[b], font_, views_[b].frame.topLeft());

    // The charts come once the first page is out: before the first row of the second page.
    bool chartsDue = chartsAsked;
    std::array<QString, kColumns> texts;
    const bool drawn = walkScheduleRows(
        firstRow, lastRow, [this](std::int64_t i) { return &rows_[std::size_t(i)]; },
        [&](std::int64_t i, const AmorTableItem& row) {
            if (chartsDue && i > kRowsPerPage) {
                chartsDue = false;
                DrawCharts(job);
            }
            for (int c = 0; c < kColumns; ++c)
                texts[c] = cellText(row, kColumnTable[c].cell) + u'\n';
            DrawScheduleLine(job, std::int32_t(i), texts);
            return job.CanContinue();
        });
    if (drawn && chartsDue)
        DrawCharts(job);
    if (!drawn) {
        job.CancelJob();
        return -1;
    }
    return job.CommitJob() ? 0 : -1;
}

void LoanReport::DrawScheduleLine(LoanPrintJob& job, std::int32_t i,
                                  const std::array<QString, kColumns>& texts) {
    for (int c = 0; c < kColumns; ++c)
        views_[kFirstBody + c].text += texts[c];

    if ((i > 0 && i % kRowsPerPage == 0) || i == rowCount_ - 1) {
        const double headingTop = i <= kRowsPerPage ? kFirstPageHeadingTop : 0;
        for (int c = 0; c < kColumns; ++c) {
            const TextView& heading = views_[kFirstHeading + c];
            TextView& body = views_[kFirstBody + c];
            job.DrawView(heading, font_, QPointF(heading.frame.left(), headingTop));
            job.DrawView(body, font_, body.frame.topLeft());
            body.text.clear();
        }
        job.SpoolPage();
    }

    if (i >= kRowsPerPage && !bodiesMoved_) {
        bodiesMoved_ = true;
        for (int c = 0; c < kColumns; ++c) {
            QRectF& frame = views_[kFirstBody + c].frame;
            frame =
                QRectF(frame.left(), kLaterBodyTop, frame.width(), frame.height() + kBodyGrowth);
        }
    }
}

void LoanReport::DrawCharts(LoanPrintJob& job) {
    const QRectF frame(0, 0, kReportWidth, kChartsHeight);
    job.DrawPicture(frame, [this](QPainter& painter, const QRectF& target) {
        renderLoanCharts(painter, target,
                         QSizeF(kReportWidth, kChartsHeight) * kScreenPixelsPerPoint, *charts_,
                         ChartColors::paper());
    });
    job.SpoolPage();
}

PrintOutcome printLoanReport(ReportData data, PrintDestination& destination, PageRange range,
                             const QFont& font) {
    LoanReport report(data.loan, std::move(data.rows), font, data.plan, std::move(data.charts));
    if (!report.hasPages(range)) {
        const std::int32_t pages = LoanReport::pageCount(report.rowCount(), report.hasCharts());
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
