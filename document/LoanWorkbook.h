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
    // The Borrower and Lender texts by their document keys ("BNam" ... "LNot").
    std::vector<std::pair<std::string, std::string>> texts;
};

// The file type of a workbook.
inline constexpr const char* kWorkbookMimeType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// The Loan sheet's lines of a solved loan: the terms and settings as `doc` holds them, with the
// solved value of `result`, the payment series and the rate plan when set, the summary and the
// non-empty texts. An ending date of 0 is `today`.
std::vector<WorkbookLine> loanSheetLines(const DocumentState& doc, const AmortizeResult& result,
                                         const LoanWorkbookRequest& request, const CDate& today);

// Writes the workbook of `result` (its rows with `values`) to `path` through the safe writer.
// False, with the reason in `error`, when it was not written; an earlier file then stays.
bool writeLoanWorkbook(const QString& path, const DocumentState& doc, const AmortizeResult& result,
                       const std::vector<RowValues>& values, const LoanWorkbookRequest& request,
                       const CDate& today, QString* error);

} // namespace amortiva
