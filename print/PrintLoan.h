// "Page Setup…" and "Print…" for a document window, and how "Print…" turns the printer the print
// dialog confirmed into the destination of the run: a PDF file written through a temporary file
// when the user prints to a file, else the printer itself. The maker is replaceable so that tests
// can stand in a printer that fails mid-run.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "chart/ChartData.h"
#include "engine/loan.h"
#include "platform/Message.h"
#include "print/PrintDestination.h"
#include "schedule/AmorTableItem.h"
#include "schedule/ScheduleDriver.h"

class QPrinter;
class QWidget;

namespace amortiva {

// Null, with the reason in `error`, when there is nowhere to print to.
using PrintDestinationMaker = std::function<std::unique_ptr<PrintDestination>(
    QPrinter& printer, const QString& title, QString& error)>;

std::unique_ptr<PrintDestination> makePrintDestination(QPrinter& printer, const QString& title,
                                                       QString& error);

// The maker "Print…" uses; makePrintDestination unless replaced.
PrintDestinationMaker& printDestinationMaker();

// The two print commands of one document window. The window keeps the page settings with its
// document and lends them for each command; the dialogs are its children, and once the window has
// gone while a dialog was up, nothing of it is touched.
class PrintController {
public:
    // Keeps the page settings the user confirmed.
    using SettingsKeeper = std::function<void(const Message& settings)>;

    // `window` parents the dialogs; `settings` are its page settings, none until set, which change
    // only through `keep`.
    PrintController(QWidget* window, const std::optional<Message>& settings, SettingsKeeper keep);

    // Shows the page setup dialog and keeps the settings the user confirms.
    void SetupPage();
    // Asks for the page settings first when there are none, shows the print dialog, and prints the
    // report of `loan` and `rows` titled `title`, from a copy taken once the dialog is confirmed,
    // with the page of `charts` when the dialog's "Print the charts" is checked (as the page
    // settings say; on when they do not). Returns the alert text when the report was not printed;
    // none when it was, when the user cancelled, or when the window went.
    // `summary`: the summary's figures of the schedule, if any; `analysis`: the analysis the
    // report's last page shows, if any.
    std::optional<QString> Print(const ::loan& loan, const std::vector<AmorTableItem>& rows,
                                 const LoanChartData& charts, const QString& title,
                                 const std::optional<SummaryFigures>& summary = std::nullopt,
                                 const AnalysisResult* analysis = nullptr);

private:
    // The settings of `printer`, with the charts' choice `charts`.
    static Message settingsOf(const QPrinter& printer, bool charts);

    QPointer<QWidget> window_;
    const std::optional<Message>& settings_;
    SettingsKeeper keep_;
};

} // namespace amortiva
