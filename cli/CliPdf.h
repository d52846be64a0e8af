// --pdf of amortiva-cli: the printed loan report of a solved loan written as a PDF file, headless.
// Built only together with the desktop libraries (AMORTIVA_CLI_PDF); the rest of the command line
// stays free of Qt.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/loan.h"
#include "schedule/AmorTableItem.h"
#include "schedule/Analysis.h"
#include "schedule/ScheduleDriver.h"

namespace amortiva {

class HeadlessGui;
class Message;
struct LoanChartData;

struct PdfRequest {
    std::string path;
    std::string documentPath; // the document the loan came from; empty for options
    std::int32_t firstPage = 1;
    std::int32_t lastPage = 0;             // 0: to the end
    std::optional<SummaryFigures> summary; // the summary's figures
    std::optional<AnalysisResult> analysis; // the analysis of the report's last page, if any
};

// Pages the report of `rows` rows takes, with the page of the charts or without it, on the pages
// `pageSettings` set up (null for none: the locale's paper in landscape).
std::int32_t reportPageCount(std::size_t rows, bool charts, const Message* pageSettings,
                             const std::optional<SummaryFigures>& summary);

// Prints the report of `l` and `rows` to the PDF file of `request`. The page frame is titled with
// the document's file name as its window is, or for a loan given by options with the PDF file's
// name. `pageSettings` are the document's page settings, or null for none (the locale's paper in
// landscape). `charts`, when given, are drawn on the page after the summary. Draws through `gui`.
// Returns kExitOk, or kExitFailure after telling `err` why.
int writeReportPdf(const HeadlessGui& gui, const loan& l, const std::vector<AmorTableItem>& rows,
                   const LoanChartData* charts, const Message* pageSettings,
                   const PdfRequest& request, std::ostream& err);

} // namespace amortiva
