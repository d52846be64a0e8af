// "Page Setup…" and "Print…" of the document window: the page and print dialogs on a QPrinter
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

#include "print/LoanReport.h"
#include "print/PageSettings.h"
#include "window/AmortivaWindow.h"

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

amortiva::Message settingsOf(const QPrinter& printer) {
    return amortiva::pageSettingsMessage(
        printer.pageLayout(),
        printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString());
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

void AmortivaWindow::SetupPage() {
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer, PrintConfig());
    printer.setDocName(QStringLiteral("document"));

    // The dialog hands its choices to the printer only when run with exec(). The window may go
    // while it is up.
    QPointer<AmortivaWindow> self(this);
    QPointer<QPageSetupDialog> dialog = new QPageSetupDialog(&printer, this);
    dialog->setObjectName(QStringLiteral("PageSetupDialog"));
    const int result = dialog->exec();
    delete dialog.data();
    if (!self || result != QDialog::Accepted)
        return;
    keepPageSettings(settingsOf(printer));
}

void AmortivaWindow::keepPageSettings(const amortiva::Message& settings) {
    // The page settings are kept with the document: a change to them is a change to it.
    const bool changed = !PrintConfig() || !(*PrintConfig() == settings);
    PrintConfig() = settings;
    if (changed)
        SetLoanModified(true);
}

void AmortivaWindow::PrintLoan() {
    // The report is of the loan the entries show.
    if (EnsureCurrentSchedule(QStringLiteral("Print…")) == ScheduleState::Refused)
        return;
    QPointer<AmortivaWindow> self(this);
    if (!PrintConfig()) {
        SetupPage();
        if (!self || !PrintConfig())
            return;
    }

    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer, PrintConfig());
    const QString title = DocumentTitle();
    printer.setDocName(title);
    const int pages = amortiva::LoanReport::pageCount(
        std::int32_t(std::min<std::size_t>(ScheduleRows().size(), INT32_MAX)));
    printer.setFromTo(1, pages);

    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, this);
    dialog->setObjectName(QStringLiteral("PrintDialog"));
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                       QAbstractPrintDialog::PrintShowPageSize |
                       QAbstractPrintDialog::PrintCollateCopies);
    dialog->setMinMax(1, pages);
    const int result = dialog->exec();
    delete dialog.data();
    if (!self || result != QDialog::Accepted)
        return;
    keepPageSettings(settingsOf(printer));

    // The copy the run prints from: a recalculation from here on leaves it alone.
    amortiva::ReportData data{ScheduleLoan(), ScheduleRows(), title};
    amortiva::PageRange range;
    if (printer.printRange() == QPrinter::PageRange) {
        // The report numbers its pages up from the first one asked for, so it prints one span.
        if (printer.pageRanges().toRangeList().size() > 1) {
            showAlert(QStringLiteral("PrintErrorAlert"),
                      QStringLiteral("\"%1\" was not printed. Choose one range of pages, such as "
                                     "2-5.")
                          .arg(title));
            return;
        }
        range.first = printer.fromPage();
        range.last = printer.toPage();
    }

    amortiva::PrintOutcome outcome;
    if (auto destination = amortiva::printDestinationMaker()(printer, title, outcome.error))
        outcome = amortiva::printLoanReport(std::move(data), *destination, range,
                                            QGuiApplication::font());
    if (!outcome.printed)
        showAlert(QStringLiteral("PrintErrorAlert"),
                  QStringLiteral("\"%1\" was not printed. %2").arg(title, outcome.error));
}
