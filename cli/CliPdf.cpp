// The PDF report of amortiva-cli, printed through the same report and print job as the window.
#include "cli/CliPdf.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <clocale>
#include <memory>
#include <ostream>

#include "cli/CliApp.h"
#include "platform/PrivateFolder.h"
#include "print/LoanReport.h"
#include "print/PageSettings.h"
#include "print/PrintDestination.h"

namespace amortiva {

std::int32_t reportPageCount(std::size_t rows) {
    return LoanReport::pageCount(std::int32_t(std::min<std::size_t>(rows, INT32_MAX)));
}

int writeReportPdf(const loan& l, const std::vector<AmorTableItem>& rows,
                   const Message* pageSettings, const PdfRequest& request, std::ostream& err) {
    std::unique_ptr<QTemporaryDir> ownRuntime; // outlives the application made here
    std::unique_ptr<QGuiApplication> ownApp;
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt wants a runtime folder and warns on stderr when the environment gives none it can
        // use (and then makes one in /tmp); a headless run takes the user's private one.
        // Without one, a folder of this run's own (mode 0700, a name nobody can guess).
        QString runtime = privateRuntimeFolder();
        if (runtime.isEmpty()) {
            ownRuntime = std::make_unique<QTemporaryDir>();
            if (ownRuntime->isValid())
                runtime = ownRuntime->path();
        }
        if (!runtime.isEmpty() && qgetenv("XDG_RUNTIME_DIR") != QFile::encodeName(runtime))
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        // Qt takes the environment's locale for the C library; the text outputs keep "C".
        const std::string locale = std::setlocale(LC_ALL, nullptr);
        static int argc = 1;
        static char name[] = "amortiva-cli";
        static char* argv[] = {name, nullptr};
        ownApp = std::make_unique<QGuiApplication>(argc, argv);
        std::setlocale(LC_ALL, locale.c_str());
    } else if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        err << "amortiva-cli: cannot write " << request.path
            << ": PDF output needs a GUI application\n";
        return kExitFailure;
    }

    const QString path = QString::fromLocal8Bit(request.path.c_str());
    const QString title =
        request.documentPath.empty()
            ? QFileInfo(path).completeBaseName()
            : QFileInfo(QString::fromLocal8Bit(request.documentPath.c_str())).fileName();
    const QPageLayout fallback = defaultReportLayout(localePaper());
    const QPageLayout layout = pageSettings ? pageLayoutFrom(*pageSettings, fallback) : fallback;

    PrintOutcome outcome;
    {
        PdfFileDestination destination(path, layout, title);
        outcome = printLoanReport(ReportData{l, rows, title, request.plan}, destination,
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
