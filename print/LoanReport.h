// LoanReport: the printed loan report. Six summary blocks of terms, rates and totals on the first
// page (a fifth line across them: the periodic payment, the total of payments and the total
// interest; with a payment series or an adjustable rate, a sixth: the series, the payments' range
// and the rates' range; when interest was capitalized, an "Interest Capitalized:" line under the
// loan's terms), under them a boxed "Truth in Lending" line of the disclosure (the annual
// percentage rate, the finance charge, the amount financed, the total of payments, and
// "Irregular" when the loan is), then the schedule in ten columns, drawn page by page into a
// LoanPrintJob; year rows carry their year and print in bold. On a page as wide as the report
// (a landscape page) the layout is the report's own, 36 rows on the first page and 35 on each
// later one; a narrower page (portrait) takes the columns and blocks laid out to its width at the
// same type size, with as many rows as its height holds. With charts, the page after the first
// (the one with the summary) holds the two loan charts, and the schedule goes on from the third.
// With an analysis model in use, its page comes last: the figures of both sides and the model's,
// and the chart of both balances. It keeps its own copy of the loan and the rows, taken when
// printing starts, so the document window may recalculate while a run is under way.
#pragma once

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QFont>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "chart/ChartData.h"
#include "engine/loan.h"
#include "print/LoanPrintJob.h"
#include "schedule/AmorTableItem.h"
#include "schedule/Analysis.h"
#include "schedule/ScheduleDriver.h"

namespace amortiva {

class PrintDestination;

// Where the report's parts stand on pages whose content area has a given size.
struct ReportLayout {
    static constexpr std::int32_t kFirstPageRows = 36;
    static constexpr std::int32_t kRowsPerPage = 35;
    // The width of the report's own layout, in points.
    static constexpr double kReportWidth = 745;
    // The lines each summary block has room for, unless a loan's summary needs one more.
    static constexpr int kSummaryLines = 6;

    int summaryLines = kSummaryLines;
    bool reflowed = false; // narrower than the report: laid out to the page's width
    double width = kReportWidth;
    std::int32_t firstPageRows = kFirstPageRows, rowsPerPage = kRowsPerPage;
    double headingTop;              // of the first page, under the summary blocks
    std::array<QRectF, 6> blocks;   // the summary blocks' frames (their height: summaryLines lines)
    std::array<QRectF, 10> columns; // each column's left and right edge, the top and height unused
    QRectF charts;                  // the page of the charts
    // The boxed "Truth in Lending" line: the last line of the summary blocks' (last) row, across
    // the report's width.
    QRectF disclosure;

    // The report's own layout: a content area as wide as the report, or wider.
    explicit ReportLayout(int lines = kSummaryLines);
    // The layout for a content area of `size` points: the report's own where it is wide enough
    // (with fewer rows on a page too short for them), else laid out to its width.
    static ReportLayout forArea(const QSizeF& size, int summaryLines = kSummaryLines);
    // The lines the summary blocks of a report with `summary` take, the "Truth in Lending" line
    // under them included.
    static int summaryLinesFor(const std::optional<SummaryFigures>& summary);

    // Pages the whole report takes for `rows` rows (at least 1: the summary page), with the page
    // of the charts (when there are rows) or without it.
    std::int32_t pageCount(std::int32_t rows, bool charts = false) const;
    // The first row that schedule page `page` (from 1) holds.
    std::int64_t firstRowOf(std::int64_t page) const;
};

// Pages of one run: from `first` (below 1 counts as 1) to `last`; `last` 0 leaves the range open.
struct PageRange {
    std::int32_t first = 1;
    std::int32_t last = 0;
};

class LoanReport {
public:
    static constexpr int kBlocks = 6, kColumns = 10, kViews = 26;
    static constexpr int kFirstHeading = 6, kFirstBody = 16;

    // The page of the charts.
    static constexpr std::int32_t kChartPage = 2;

    // The report of `l` and its schedule rows, year rows included, in amortization order.
    // `font` is the plain font; the report uses it at 9 points. `summary`: the summary's figures
    // (totals and, with a payment series or an adjustable rate, the plan's), none when there are
    // none to show. With `charts` that hold a schedule, page 2 shows them.
    LoanReport(const ::loan& l, std::vector<AmorTableItem> rows, const QFont& font,
               const std::optional<SummaryFigures>& summary = std::nullopt,
               std::optional<LoanChartData> charts = std::nullopt);

    // The name of a frequency, from the payments or compoundings per year; "" for a count that
    // names none.
    static const char* SetFreq(std::int32_t perYear);
    static const char* methodName(std::int32_t computeMethod);
    // Pages the whole report takes for `rows` rows in the report's own (landscape) layout.
    static std::int32_t pageCount(std::int32_t rows, bool charts = false) {
        return ReportLayout().pageCount(rows, charts);
    }

    // Prints the pages of `range` into `job`: 0 when the run was committed, -1 when the job
    // stopped early or could not be delivered (nothing is committed then).
    int Print(LoanPrintJob& job, PageRange range);

    // Appends row `i`'s ten cell texts to the column bodies (in bold for a year row); at a page
    // end draws the headings and bodies and spools the page.
    void DrawScheduleLine(LoanPrintJob& job, std::int32_t i,
                          const std::array<QString, kColumns>& texts, bool yearRow = false);

    // Lays the report out for a content area of `size` points (done by Print for its job).
    void setContentArea(const QSizeF& size);
    const ReportLayout& layout() const { return layout_; }

    // Whether `range` holds any row of the schedule (or the summary page).
    bool hasPages(PageRange range) const;

    // The analysis its last page shows; none (or a model of None): no such page.
    void setAnalysis(std::optional<AnalysisResult> analysis);
    bool hasAnalysis() const { return analysis_.has_value(); }
    // Pages of the whole report in its layout, the analysis page included.
    std::int32_t pageTotal() const;

    const TextView& view(int index) const { return views_[index]; }
    // The "Truth in Lending" line; its text is empty when the report has no disclosure.
    const TextView& disclosureView() const { return disclosure_; }
    const QFont& font() const { return font_; }
    std::int32_t rowCount() const { return rowCount_; }
    bool hasCharts() const { return charts_.has_value(); }

private:
    // Draws the charts onto a page of their own and spools it.
    void DrawCharts(LoanPrintJob& job);
    // Draws the analysis page and spools it.
    void DrawAnalysis(LoanPrintJob& job);

    ::loan loan_;
    std::vector<AmorTableItem> rows_;
    QFont font_;
    std::int32_t rowCount_ = 0;
    int summaryLines_ = ReportLayout::kSummaryLines;
    ReportLayout layout_;
    bool bodiesMoved_ = false;
    std::array<TextView, kViews> views_;
    TextView disclosure_;
    std::optional<LoanChartData> charts_;
    std::optional<AnalysisResult> analysis_;
};

// What one print run takes: a copy of the document's loan and rows and the document's title,
// and the figures of the charts when the report is to show them.
struct ReportData {
    ::loan loan;
    std::vector<AmorTableItem> rows;
    QString title;
    std::optional<SummaryFigures> summary = std::nullopt; // the summary's figures, if any
    std::optional<LoanChartData> charts = std::nullopt;
    std::optional<AnalysisResult> analysis = std::nullopt; // the analysis page's, if any
};

// Outcome of a run, with the reason when nothing was printed.
struct PrintOutcome {
    bool printed = false;
    QString error;
};

// Prints the report of `data` to `destination` in a fresh job: the whole run, or nothing.
// `font` is the plain font.
PrintOutcome printLoanReport(ReportData data, PrintDestination& destination, PageRange range,
                             const QFont& font);

} // namespace amortiva
