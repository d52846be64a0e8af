// "Page Setup…" and "Print…" for a document window: the page and print dialogs on a QPrinter
// set up from the window's page settings, and the print run of the loan report. The run prints
// from a copy of the loan and rows taken once the print dialog is confirmed; a run that does not
// complete is not delivered, and the user is told so.
#include "print/PrintLoan.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtPrintSupport/QPageSetupDialog>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QVBoxLayout>

#include "print/LoanReport.h"
#include "print/PageSettings.h"

namespace {

// A printer of the platform's. Its engine spools what it is given; aborting drops the job where
// the engine can (Qt's CUPS engine cannot, and submits what was drawn).
class PrinterDestination : public amortiva::PrintDestination {
public:
    explicit PrinterDestination(QPrinter& printer) : printer_(printer) {}

    QPagedPaintDevice* device() override { return &printer_; }
    bool canContinue() const override { return !failed(); }
    bool commit() override { return !failed(); }
    void abandon() override { printer_.abort(); }
    QString errorString() const override {
        switch (printer_.printerState()) {
        case QPrinter::Aborted:
            return QStringLiteral("The print job was cancelled.");
        case QPrinter::Error:
            return QStringLiteral("The printer %1 reported an error.").arg(printer_.printerName());
        default:
            return QString();
        }
    }

private:
    bool failed() const {
        const QPrinter::PrinterState s = printer_.printerState();
        return s == QPrinter::Aborted || s == QPrinter::Error;
    }
    QPrinter& printer_;
};

// Sets `printer` up from the window's page settings; without any, the paper is the printer's
// own (the locale's for a PDF file) in landscape.
void configurePrinter(QPrinter& printer, const std::optional<amortiva::Message>& settings) {
    if (settings) {
        const QString name = amortiva::printerNameFrom(*settings);
        if (!name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull())
            printer.setPrinterName(name);
    }
    const QPageSize paper = printer.outputFormat() == QPrinter::NativeFormat
                                ? printer.pageLayout().pageSize()
                                : amortiva::localePaper();
    const QPageLayout fallback = amortiva::defaultReportLayout(paper);
    const QPageLayout layout = settings ? amortiva::pageLayoutFrom(*settings, fallback) : fallback;
    if (!printer.setPageLayout(layout)) {
        // A printer that refuses the margins still takes the paper and the orientation.
        printer.setPageSize(layout.pageSize());
        printer.setPageOrientation(layout.orientation());
    }
}

} // namespace

namespace amortiva {

std::unique_ptr<PrintDestination> makePrintDestination(QPrinter& printer, const QString& title,
                                                       QString& error) {
    if (printer.outputFormat() == QPrinter::NativeFormat)
        return std::make_unique<PrinterDestination>(printer);
    if (printer.outputFileName().isEmpty()) {
        error = QStringLiteral("No file was chosen to print to.");
        return nullptr;
    }
    return std::make_unique<PdfFileDestination>(printer.outputFileName(), printer.pageLayout(),
                                                title);
}

PrintDestinationMaker& printDestinationMaker() {
    static PrintDestinationMaker maker = makePrintDestination;
    return maker;
}

} // namespace amortiva

namespace amortiva {

PrintController::PrintController(QWidget* window, const std::optional<Message>& settings,
                                 SettingsKeeper keep)
    : window_(window), settings_(settings), keep_(std::move(keep)) {}

Message PrintController::settingsOf(const QPrinter& printer, bool charts) {
    Message settings = pageSettingsMessage(
        printer.pageLayout(),
        printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString());
    setReportCharts(settings, charts);
    return settings;
}

void PrintController::SetupPage() {
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer, settings_);
    printer.setDocName(QStringLiteral("document"));

    // The dialog hands its choices to the printer only when run with exec(). The window may go
    // while it is up.
    QPointer<QPageSetupDialog> dialog = new QPageSetupDialog(&printer, window_);
    dialog->setObjectName(QStringLiteral("PageSetupDialog"));
    const int result = dialog->exec();
    delete dialog.data();
    if (!window_ || result != QDialog::Accepted)
        return;
    // The page setup leaves the charts' choice of the print dialog as it was.
    keep_(settingsOf(printer, reportChartsFrom(settings_ ? &*settings_ : nullptr)));
}

std::optional<QString> PrintController::Print(const ::loan& loan,
                                              const std::vector<AmorTableItem>& rows,
                                              const LoanChartData& charts, const QString& title,
                                              const std::optional<SummaryFigures>& summary,
                                              const AnalysisResult* analysis) {
    if (!settings_) {
        SetupPage();
        if (!window_ || !settings_)
            return std::nullopt;
    }

    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer, settings_);
    printer.setDocName(title);
    const bool chartsBefore = reportChartsFrom(&*settings_);
    // The pages of the report on the paper set up, and on the same paper turned, which the
    // dialog may still choose.
    const std::int32_t rowCount = std::int32_t(std::min<std::size_t>(rows.size(), INT32_MAX));
    auto pagesOn = [&](const QPageLayout& layout) {
        return ReportLayout::forArea(LoanPrintJob::contentArea(layout).size(),
                                     ReportLayout::summaryLinesFor(summary))
                   .pageCount(rowCount, chartsBefore && !charts.empty()) +
               (analysis ? 1 : 0);
    };
    QPageLayout turned = printer.pageLayout();
    turned.setOrientation(turned.orientation() == QPageLayout::Portrait ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
    const int pages = pagesOn(printer.pageLayout());
    printer.setFromTo(1, pages);

    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, window_);
    dialog->setObjectName(QStringLiteral("PrintDialog"));
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                       QAbstractPrintDialog::PrintShowPageSize |
                       QAbstractPrintDialog::PrintCollateCopies);
    dialog->setMinMax(1, std::max(pages, pagesOn(turned)));
    // The report's own choice: whether page 2 shows the charts.
    auto* reportTab = new QWidget;
    reportTab->setWindowTitle(QStringLiteral("Report"));
    // The window, and the dialog with it, may go while the dialog is up.
    QPointer<QCheckBox> chartsBox = new QCheckBox(QStringLiteral("Print the charts"), reportTab);
    chartsBox->setObjectName(QStringLiteral("ReportChartsCheckBox"));
    chartsBox->setToolTip(QStringLiteral(
        "Page 2 of the report shows the balance over time and the interest and principal of "
        "each year"));
    chartsBox->setChecked(chartsBefore);
    (new QVBoxLayout(reportTab))->addWidget(chartsBox);
    dialog->setOptionTabs({reportTab});
    const int result = dialog->exec();
    const bool chartsChosen = chartsBox && chartsBox->isChecked();
    delete dialog.data();
    if (!window_ || result != QDialog::Accepted)
        return std::nullopt;
    keep_(settingsOf(printer, chartsChosen));
    if (const QString problem = reportPageProblem(printer.pageLayout()); !problem.isEmpty())
        return QStringLiteral("\"%1\" was not printed. %2").arg(title, problem);

    // The copy the run prints from: a recalculation from here on leaves it alone.
    ReportData data{loan, rows, title, summary};
    if (chartsChosen)
        data.charts = charts;
    if (analysis)
        data.analysis = *analysis;
    PageRange range;
    if (printer.printRange() == QPrinter::PageRange) {
        // The report numbers its pages up from the first one asked for, so it prints one span.
        if (printer.pageRanges().toRangeList().size() > 1)
            return QStringLiteral("\"%1\" was not printed. Choose one range of pages, such as 2-5.")
                .arg(title);
        range.first = printer.fromPage();
        range.last = printer.toPage();
    }

    PrintOutcome outcome;
    if (auto destination = printDestinationMaker()(printer, title, outcome.error))
        outcome = printLoanReport(std::move(data), *destination, range, QGuiApplication::font());
    if (!outcome.printed)
        return QStringLiteral("\"%1\" was not printed. %2").arg(title, outcome.error);
    return std::nullopt;
}

} // namespace amortiva
