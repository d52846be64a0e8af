// The schedule as a spreadsheet workbook (.xlsx, written with libxlsxwriter): a "Schedule" sheet
// with one row per year row and payment row, each year's payments grouped under their year row;
// a "Loan" sheet of label and value pairs; and, when asked, a "Charts" sheet whose balance line
// and interest and principal bars read the Schedule sheet's cells. Every figure is a number cell
// at full precision, shown as the table shows it; numbers are written with "." whatever the
// process locale. Qt-free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "schedule/ScheduleDriver.h"
#include "schedule/ScheduleExport.h"

namespace amortiva {

// One line of the Loan sheet: a label and a value of one kind.
struct WorkbookLine {
    enum class Kind { Text, Amount, Count, Date, Percent };
    std::string label;
    Kind kind = Kind::Text;
    double number = 0; // an amount, a count, a Julian day number, or a percent as a fraction
    std::string text;  // a Text line's value
};

struct WorkbookContent {
    const std::vector<AmorTableItem>* rows = nullptr;
    const std::vector<RowValues>* values = nullptr; // the rows' values, one per row
    const std::vector<double>* annualRates = nullptr; // per payment row, fractions
    // The indices of the rows in the order the sheet lists them (a sorted table's order, each
    // year's payments still under it); null for the rows' own order. The charts keep the rows'
    // own order.
    const std::vector<std::int32_t>* order = nullptr;
    // The Schedule sheet's columns: "Year" first, then the shown columns at display positions
    // 3 to 15 as for the delimited lines, then "Rate" and "Marks".
    LineFormat columns;
    bool grouped = false; // amounts with thousands separators
    bool charts = true;
    std::vector<WorkbookLine> loan;
};

// The columns of every line at their places: the default layout of an export.
LineFormat allColumns();

// The spreadsheet's day number (1 for 01/01/1900, as spreadsheets count, with their 02/29/1900)
// of a Julian day number; 0 for a day before 03/01/1900, which is written as its text instead.
double spreadsheetDay(std::int32_t julianDay);

// Writes the workbook to the file `path` (a new or private file: libxlsxwriter writes it in
// place), its working files in the folder `workFolder`. False, with the reason in `error`, when
// it could not be written.
bool writeScheduleWorkbook(const char* path, const char* workFolder, const WorkbookContent& content,
                           std::string* error);

} // namespace amortiva
