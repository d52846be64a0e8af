// The loan's workbook: the schedule's rows, the Loan sheet's terms, settings, plans, summary and
// the Lender and Borrower texts, written complete-or-nothing like every other output. The window
// and amortiva-cli export through it.
#pragma once

#include <QtCore/QString>

#include <string>
#include <utility>
#include <vector>

#include "calendar/CDate.h"
#include "document/DocumentState.h"
#include "schedule/ScheduleWorkbook.h"

namespace amortiva {

struct LoanWorkbookRequest {
    LineFormat columns = allColumns(); // the Schedule sheet's columns
    bool grouped = false;              // amounts with thousands separators
    bool charts = true;                // the Charts sheet
    // The rows' indices in the order the Schedule sheet lists them; null for their own order.
    const std::vector<std::int32_t>* order = nullptr;
    // The Borrower and Lender texts by their document keys ("BNam" ... "LNot").
    std::vector<std::pair<std::string, std::string>> texts;
};

// The file type of a workbook.
inline constexpr const char* kWorkbookMimeType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// A solved schedule as the workbook takes it: the solved loan, its summary, its rows with their
// values, and the annual rate of each payment row (fractions).
struct WorkbookSchedule {
    const ::loan& loan;
    const SummaryFigures& summary;
    const std::vector<AmorTableItem>& rows;
    const std::vector<RowValues>& values;
    const std::vector<double>& annualRates;
};

// The Loan sheet's lines of a solved loan: the terms and settings as `doc` holds them, with the
// solved `loan`, the payment series and the rate plan when set, the summary and the
// non-empty texts. An ending date of 0 is `today`.
std::vector<WorkbookLine> loanSheetLines(const DocumentState& doc, const ::loan& loan,
                                         const SummaryFigures& summary,
                                         const LoanWorkbookRequest& request, const CDate& today);

// Writes the workbook of `schedule` to `path` through the safe writer. False, with the reason in
// `error`, when it was not written; an earlier file then stays.
bool writeLoanWorkbook(const QString& path, const DocumentState& doc,
                       const WorkbookSchedule& schedule, const LoanWorkbookRequest& request,
                       const CDate& today, QString* error);

} // namespace amortiva
