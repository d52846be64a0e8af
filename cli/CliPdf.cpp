// The PDF report of amortiva-cli, printed through the same report and print job as the window.
#include "cli/CliPdf.h"

#include <QtGui/QGuiApplication>

#include <ostream>

#include "chart/ChartData.h"
#include "cli/CliApp.h"
#include "cli/CliGui.h"
#include "print/LoanReport.h"
#include "print/PageSettings.h"
#include "print/PrintDestination.h"

namespace amortiva {

namespace {

QPageLayout reportPageLayout(const Message* pageSettings) {
    const QPageLayout fallback = defaultReportLayout(localePaper());
    return pageSettings ? pageLayoutFrom(*pageSettings, fallback) : fallback;
}

} // namespace

std::int32_t reportPageCount(std::size_t rows, bool charts, const Message* pageSettings,
                             const std::optional<SummaryFigures>& summary) {
    const QRectF area = LoanPrintJob::contentArea(reportPageLayout(pageSettings));
    return ReportLayout::forArea(area.size(), ReportLayout::summaryLinesFor(summary))
        .pageCount(std::int32_t(std::min<std::size_t>(rows, INT32_MAX)), charts);
}

int writeReportPdf(const HeadlessGui& gui, const loan& l, const std::vector<AmorTableItem>& rows,
                   const LoanChartData* charts, const Message* pageSettings,
                   const PdfRequest& request, std::ostream& err) {
    if (!gui.ready(request.path, err))
        return kExitFailure;

    const QString path = QString::fromLocal8Bit(request.path.c_str());
    const QString title = drawnOutputTitle(request.path, request.documentPath);
    const QPageLayout layout = reportPageLayout(pageSettings);

    PrintOutcome outcome;
    {
        PdfFileDestination destination(path, layout, title);
        ReportData data{l, rows, title, request.summary};
        if (charts)
            data.charts = *charts;
        data.analysis = request.analysis;
        outcome = printLoanReport(std::move(data), destination,
                                  PageRange{request.firstPage, request.lastPage},
                                  QGuiApplication::font());
    }
    if (!outcome.printed) {
        err << "amortiva-cli: the report was not printed: "
            << outcome.error.toLocal8Bit().constData() << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace amortiva
