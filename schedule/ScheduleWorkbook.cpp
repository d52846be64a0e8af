// The workbook export through libxlsxwriter, under the C numeric locale for this thread.
#include "schedule/ScheduleWorkbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <locale.h>

#include "engine/StructuredSchedule.h"

namespace amortiva {

namespace {

// The spreadsheet day of 12/30/1899 as a Julian day number: spreadsheets count from there, and
// from 03/01/1900 (day 61) on their count agrees with the calendar.
constexpr std::int32_t kSpreadsheetEpoch = 2415019;
constexpr std::int32_t kFirstSpreadsheetDay = 61;

// libxlsxwriter prints numbers with the C library, which follows the thread's numeric locale.
class CNumericLocale {
public:
    CNumericLocale() : c_(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE))) {
        if (c_)
            previous_ = uselocale(c_);
    }
    ~CNumericLocale() {
        if (!c_)
            return;
        uselocale(previous_);
        freelocale(c_);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_;
    locale_t previous_ = nullptr;
};

struct Formats {
    explicit Formats(lxw_workbook* book, bool grouped) {
        header = workbook_add_format(book);
        format_set_bold(header);
        amount = workbook_add_format(book);
        format_set_num_format(amount, grouped ? "#,##0.000" : "0.000");
        date = workbook_add_format(book);
        format_set_num_format(date, "mm/dd/yyyy");
        count = workbook_add_format(book);
        format_set_num_format(count, "0");
        percent = workbook_add_format(book);
        format_set_num_format(percent, "0.000000%");
        label = workbook_add_format(book);
        format_set_bold(label);
    }
    lxw_format *header, *amount, *date, *count, *percent, *label;
};

// The cell (0..13) a Schedule sheet column shows, or -1 for "Rate" and "Marks".
std::vector<int> scheduleCells(const LineFormat& format) {
    std::vector<int> cells{AmorTableItem::kYear};
    for (int position = 3; position < AmorTableItem::kColumns; ++position) {
        const std::int32_t column = format.displayOrder[position];
        if (column > 2 && column < AmorTableItem::kColumns && (format.visibleMask >> column & 1u))
            cells.push_back(column - 2);
    }
    return cells;
}

constexpr const char* kRateTitle = "Rate";
constexpr const char* kMarksTitle = "Marks";

std::string markLetters(std::uint8_t marks) {
    std::string letters;
    for (const auto& [mark, letter] : {std::pair{kPaymentChange, "P"}, std::pair{kRateChange, "R"},
                                       std::pair{kNegativeAmortization, "N"}})
        if (marks & mark) {
            if (!letters.empty())
                letters += ' ';
            letters += letter;
        }
    return letters;
}

// One figure of a row: a number cell at full value, a date cell, or the cell's text where the
// value is no number a spreadsheet shows (a date before 1900).
void writeFigure(lxw_worksheet* sheet, lxw_row_t r, lxw_col_t c, int cell, double value,
                 const AmorTableItem& row, const Formats& f) {
    if (!std::isfinite(value))
        return;
    if (cell == AmorTableItem::kDate) {
        if (const double day = spreadsheetDay(std::int32_t(value)); day > 0)
            worksheet_write_number(sheet, r, c, day, f.date);
        else
            worksheet_write_string(sheet, r, c, row.cell(cell), nullptr);
    } else if (cell == AmorTableItem::kYear || cell == AmorTableItem::kPaymentNumber) {
        worksheet_write_number(sheet, r, c, value, f.count);
    } else {
        worksheet_write_number(sheet, r, c, value == 0 ? 0.0 : value, f.amount);
    }
}

// The Schedule sheet's columns: the cell each figure column shows, and the Rate and Marks columns.
struct Columns {
    const std::vector<int>& cells;
    lxw_col_t rate, marks;
};

// One row of the Schedule sheet at sheet row `r`: a year row as an outline summary, collapsed when
// the year is, a payment row at level 1 below it, hidden under a collapsed year.
void writeRow(lxw_worksheet* sheet, lxw_row_t r, const AmorTableItem& row,
              const RowValues* values, double rate, bool yearExpanded, const Columns& columns,
              const Formats& f) {
    lxw_row_col_options options{};
    if (row.superItem) {
        options.collapsed = !row.expanded;
    } else {
        options.level = 1;
        options.hidden = !yearExpanded;
    }
    worksheet_set_row_opt(sheet, r, LXW_DEF_ROW_HEIGHT, nullptr, &options);
    for (std::size_t c = 0; c < columns.cells.size() && values; ++c)
        writeFigure(sheet, r, lxw_col_t(c), columns.cells[c],
                    (*values)[std::size_t(columns.cells[c])], row, f);
    if (std::isfinite(rate))
        worksheet_write_number(sheet, r, columns.rate, rate, f.percent);
    if (row.marks)
        worksheet_write_string(sheet, r, columns.marks, markLetters(row.marks).c_str(), nullptr);
}

// Where the charts find their figures: the indices of the payment rows and of the year rows in
// the schedule's order, the sheet row each row went to, and the columns of the cells they read
// (-1: not shown).
struct ChartSource {
    std::vector<std::size_t> paymentRows, yearRows;
    std::vector<lxw_row_t> sheetRow;
    int dateColumn = -1, balanceColumn = -1, yearColumn = -1, interestColumn = -1,
        principalColumn = -1;
};

// The header row and the columns' widths; the columns the charts read.
ChartSource writeHeader(lxw_worksheet* sheet, const std::vector<int>& cells, const Formats& f) {
    const auto rateColumn = lxw_col_t(cells.size()), marksColumn = lxw_col_t(cells.size() + 1);
    ChartSource source;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const int column = int(c);
        switch (cells[c]) {
        case AmorTableItem::kYear:
            source.yearColumn = column;
            break;
        case AmorTableItem::kDate:
            source.dateColumn = column;
            break;
        case AmorTableItem::kEndingBalance:
            source.balanceColumn = column;
            break;
        case AmorTableItem::kInterestPaid:
            source.interestColumn = column;
            break;
        case AmorTableItem::kPrincipalPaid:
            source.principalColumn = column;
            break;
        }
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), c == 0 ? 8 : 16, nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), kColumnTitles[cells[c] + 2], f.header);
    }
    worksheet_set_column(sheet, rateColumn, rateColumn, 12, nullptr);
    worksheet_write_string(sheet, 0, rateColumn, kRateTitle, f.header);
    worksheet_write_string(sheet, 0, marksColumn, kMarksTitle, f.header);
    worksheet_outline_settings(sheet, LXW_TRUE, LXW_FALSE, LXW_FALSE, LXW_FALSE);
    worksheet_freeze_panes(sheet, 1, 0);
    return source;
}

ChartSource writeSchedule(lxw_workbook* book, const WorkbookContent& content, const Formats& f) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Schedule");
    const std::vector<int> cells = scheduleCells(content.columns);
    ChartSource source = writeHeader(sheet, cells, f);
    const std::vector<AmorTableItem>& rows = *content.rows;
    // Each payment row's place among the payments, which the rates are listed by.
    std::vector<std::int32_t> paymentIndex(rows.size(), -1);
    for (std::size_t k = 0, payment = 0; k < rows.size(); ++k)
        if (!rows[k].superItem) {
            paymentIndex[k] = std::int32_t(payment++);
            source.paymentRows.push_back(k);
        } else {
            source.yearRows.push_back(k);
        }
    source.sheetRow.resize(rows.size());
    const Columns layout{cells, lxw_col_t(cells.size()), lxw_col_t(cells.size() + 1)};
    const std::size_t listed = content.order ? content.order->size() : rows.size();
    bool yearExpanded = true;
    for (std::size_t n = 0; n < listed; ++n) {
        const std::size_t k = content.order ? std::size_t((*content.order)[n]) : n;
        if (k >= rows.size())
            continue;
        const auto r = lxw_row_t(n + 1);
        source.sheetRow[k] = r;
        if (rows[k].superItem)
            yearExpanded = rows[k].expanded;
        const double rate = paymentIndex[k] >= 0 && content.annualRates &&
                                    std::size_t(paymentIndex[k]) < content.annualRates->size()
                                ? (*content.annualRates)[std::size_t(paymentIndex[k])]
                                : std::nan("");
        writeRow(sheet, r, rows[k], k < content.values->size() ? &(*content.values)[k] : nullptr,
                 rate, yearExpanded, layout, f);
    }
    worksheet_autofilter(sheet, 0, 0, lxw_row_t(listed), layout.marks);
    return source;
}

void writeLoan(lxw_workbook* book, const std::vector<WorkbookLine>& lines, const Formats& f) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Loan");
    worksheet_set_column(sheet, 0, 0, 28, nullptr);
    worksheet_set_column(sheet, 1, 1, 24, nullptr);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const WorkbookLine& line = lines[k];
        const auto r = lxw_row_t(k);
        worksheet_write_string(sheet, r, 0, line.label.c_str(), f.label);
        switch (line.kind) {
        case WorkbookLine::Kind::Text:
            worksheet_write_string(sheet, r, 1, line.text.c_str(), nullptr);
            break;
        case WorkbookLine::Kind::Amount:
            worksheet_write_number(sheet, r, 1, line.number, f.amount);
            break;
        case WorkbookLine::Kind::Count:
            worksheet_write_number(sheet, r, 1, line.number, f.count);
            break;
        case WorkbookLine::Kind::Date:
            if (const double day = spreadsheetDay(std::int32_t(line.number)); day > 0)
                worksheet_write_number(sheet, r, 1, day, f.date);
            else
                worksheet_write_string(sheet, r, 1, line.text.c_str(), nullptr);
            break;
        case WorkbookLine::Kind::Percent:
            worksheet_write_number(sheet, r, 1, line.number, f.percent);
            break;
        }
    }
}

// A column of formulas on the Charts sheet, each taking one Schedule cell with its value cached,
// so that the charts follow an edit of the Schedule sheet.
struct ReferenceColumn {
    const char* title;
    const std::vector<std::size_t>* sourceRows;
    int sourceColumn;
    lxw_format* format;
};

// Writes the columns row by row, as the workbook's constant-memory mode asks.
void writeReferences(lxw_worksheet* sheet, const std::vector<ReferenceColumn>& columns,
                     const std::vector<lxw_row_t>& sheetRow, const WorkbookContent& content,
                     const Formats& f) {
    const std::vector<int> cells = scheduleCells(content.columns);
    std::size_t length = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!columns[c].title)
            continue;
        worksheet_write_string(sheet, 0, lxw_col_t(c), columns[c].title, f.header);
        length = std::max(length, columns[c].sourceRows->size());
    }
    std::string formula = "=Schedule!";
    for (std::size_t k = 0; k < length; ++k)
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const ReferenceColumn& column = columns[c];
            if (!column.title || k >= column.sourceRows->size())
                continue;
            const std::size_t source = (*column.sourceRows)[k];
            const int cell = cells[std::size_t(column.sourceColumn)];
            char reference[LXW_MAX_CELL_NAME_LENGTH];
            lxw_rowcol_to_cell_abs(reference, sheetRow[source], lxw_col_t(column.sourceColumn), 1,
                                   1);
            formula.resize(10);
            formula += reference;
            double value = (*content.values)[source][std::size_t(cell)];
            if (cell == AmorTableItem::kDate && std::isfinite(value))
                value = spreadsheetDay(std::int32_t(value));
            worksheet_write_formula_num(sheet, lxw_row_t(k + 1), lxw_col_t(c), formula.c_str(),
                                        column.format, std::isfinite(value) ? value : 0);
        }
}

lxw_chart* addChart(lxw_workbook* book, std::uint8_t type, const char* title, const char* xTitle,
                    const char* yTitle) {
    lxw_chart* chart = workbook_add_chart(book, type);
    chart_title_set_name(chart, title);
    chart_axis_set_name(chart->x_axis, xTitle);
    chart_axis_set_name(chart->y_axis, yTitle);
    return chart;
}

void addSeries(lxw_chart* chart, const char* name, lxw_col_t categories, lxw_col_t values,
               lxw_row_t last) {
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    chart_series_set_name(series, name);
    chart_series_set_categories(series, "Charts", 1, categories, last, categories);
    chart_series_set_values(series, "Charts", 1, values, last, values);
}

void writeCharts(lxw_workbook* book, const WorkbookContent& content, const ChartSource& s,
                 const Formats& f) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Charts");
    const bool balance = s.dateColumn >= 0 && s.balanceColumn >= 0 && !s.paymentRows.empty();
    const bool years = s.yearColumn >= 0 && s.interestColumn >= 0 && s.principalColumn >= 0 &&
                       !s.yearRows.empty();
    const ReferenceColumn none{nullptr, nullptr, 0, nullptr};
    std::vector<ReferenceColumn> columns(6, none);
    if (balance) {
        columns[0] = {"Date", &s.paymentRows, s.dateColumn, f.date};
        columns[1] = {"Balance", &s.paymentRows, s.balanceColumn, f.amount};
    }
    if (years) {
        columns[3] = {"Year", &s.yearRows, s.yearColumn, f.count};
        columns[4] = {"Interest", &s.yearRows, s.interestColumn, f.amount};
        columns[5] = {"Principal", &s.yearRows, s.principalColumn, f.amount};
    }
    writeReferences(sheet, columns, s.sheetRow, content, f);
    if (balance) {
        lxw_chart* chart = addChart(book, LXW_CHART_LINE, "Balance", "Date", "Balance");
        addSeries(chart, "Ending Bal.", 0, 1, lxw_row_t(s.paymentRows.size()));
        chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
        worksheet_insert_chart(sheet, 0, 7, chart);
    }
    if (years) {
        lxw_chart* chart =
            addChart(book, LXW_CHART_COLUMN, "Interest and principal", "Year", "Amount");
        addSeries(chart, "Interest", 3, 4, lxw_row_t(s.yearRows.size()));
        addSeries(chart, "Principal", 3, 5, lxw_row_t(s.yearRows.size()));
        worksheet_insert_chart(sheet, 16, 7, chart);
    }
}

} // namespace
LineFormat allColumns() {
    LineFormat format;
    for (int i = 0; i < AmorTableItem::kColumns; ++i)
        format.displayOrder[i] = i;
    format.visibleMask = 0xFFFF;
    return format;
}

double spreadsheetDay(std::int32_t julianDay) {
    const std::int32_t day = julianDay - kSpreadsheetEpoch;
    return day >= kFirstSpreadsheetDay ? double(day) : 0.0;
}

bool writeScheduleWorkbook(const char* path, const char* workFolder, const WorkbookContent& content,
                           std::string* error) {
    // A schedule longer than a sheet would lose its last rows.
    if (content.rows->size() + 1 > LXW_ROW_MAX) {
        if (error)
            *error = "the schedule has more rows than a spreadsheet's sheet holds (" +
                     std::to_string(LXW_ROW_MAX) + ")";
        return false;
    }
    const CNumericLocale numericLocale;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(workFolder);
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path, &options);
    if (!book) {
        if (error)
            *error = "the workbook could not be started";
        return false;
    }
    const Formats formats(book, content.grouped);
    const ChartSource source = writeSchedule(book, content, formats);
    writeLoan(book, content.loan, formats);
    if (content.charts)
        writeCharts(book, content, source, formats);
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR && error)
        *error = lxw_strerror(closed);
    return closed == LXW_NO_ERROR;
}

} // namespace amortiva
