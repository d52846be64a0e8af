// "Page Setup…" and "Print…" of a document window on the offscreen platform: the dialogs are
// found among the top-level widgets and answered as a person would; the report is printed to a
// PDF file and read back.
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtPrintSupport/QPageSetupDialog>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include <functional>

#include "../window/WindowDriving.h"
#include "PdfReader.h"
#include "app/AmortivaApp.h"
#include "codes/CommandCodes.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "print/LoanReport.h"
#include "print/PageSettings.h"
#include "print/PrintLoan.h"
#include "window/AmortivaWindow.h"

using namespace amortiva;

namespace {

// Answers the next dialog of type D once it shows. `answered` turns true when it has been. The
// waiting ends with `owner`.
template <class D>
void whenShown(QObject* owner, std::function<void(D*)> answer, bool* answered = nullptr) {
    auto* poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, answered] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<D*>(w); dialog && dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                if (answered)
                    *answered = true;
                answer(dialog);
                return;
            }
    });
    poll->start();
}

template <class W> W* child(QWidget* dialog, const char* name) {
    W* w = dialog->findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qWarning("no %s in the dialog", name);
    return w;
}

// Prints to `path`, pages `first` to `last` (0: all pages).
void printToFile(QPrintDialog* dialog, const QString& path, int first = 0, int last = 0) {
    auto* printers = child<QComboBox>(dialog, "printers");
    printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
    child<QLineEdit>(dialog, "filename")->setText(path);
    if (first > 0) {
        child<QRadioButton>(dialog, "printRange")->setChecked(true);
        child<QSpinBox>(dialog, "from")->setValue(first);
        child<QSpinBox>(dialog, "to")->setValue(last);
    }
    dialog->accept();
}

void choose(AmortivaWindow* w, std::uint32_t c) {
    w->action(c)->trigger();
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
}

long jd(int y, int m, int d) {
    return CDate(m, d, y).JulianDay();
}

} // namespace

class PrintLoanTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QObject* answers_ = nullptr; // owns the dialogs' answers still waiting

    // A 30-year monthly loan from January 2024: 390 rows, 12 pages of schedule and one of charts.
    AmortivaWindow* mortgage() {
        AmortivaWindow* w = AmortivaApp::instance()->OpenNewDocument();
        DocumentState& doc = w->state();
        doc.enterDate(code::LSen, jd(2023, 12, 15), true);
        doc.enterDate(code::PSen, jd(2024, 1, 15), true);
        doc.enterNumber(code::NPen, 360);
        doc.enterNumber(code::ARen, 7.5);
        doc.enterNumber(code::LBen, 100000);
        w->Amortize(true);
        windowtest::settle();
        return w;
    }
    QString pdf(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    static QPageLayout portraitLetterLayout() {
        return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                           QMarginsF(20, 20, 20, 20), QPageLayout::Point);
    }
    static Message portraitLetter() { return pageSettingsMessage(portraitLetterLayout(), QString()); }
    // How the report takes portrait Letter pages.
    static ReportLayout portraitLetterReport() {
        return ReportLayout::forArea(LoanPrintJob::contentArea(portraitLetterLayout()).size());
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        answers_ = new QObject(this);
    }
    void cleanup() {
        delete answers_;
        printDestinationMaker() = makePrintDestination;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<AmortivaWindow*>(t)) {
                w->SetLoanModified(false);
                w->Quit();
            }
        for (int k = 0; k < 3; ++k)
            QCoreApplication::processEvents();
    }

    void pageSetupKeepsTheChosenSettings() {
        AmortivaWindow* w = mortgage();
        QVERIFY(!w->PrintConfig());
        bool startedLandscape = false;
        double topMargin = 0; // in points
        whenShown<QPageSetupDialog>(answers_, [&](QPageSetupDialog* d) {
            startedLandscape = child<QRadioButton>(d, "landscape")->isChecked();
            child<QRadioButton>(d, "portrait")->click();
            // The margin in the unit the dialog shows.
            const auto unit =
                qvariant_cast<QPageLayout::Unit>(child<QComboBox>(d, "unitCombo")->currentData());
            child<QDoubleSpinBox>(d, "topMargin")->setValue(12.5);
            topMargin = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(0, 12.5, 0, 0), unit)
                            .margins(QPageLayout::Point)
                            .top();
            d->accept();
        });
        QVERIFY(!w->LoanModified());
        choose(w, code::MFps);
        QTRY_VERIFY(w->PrintConfig().has_value());
        // The page settings belong to the document: closing now would ask to save them.
        QVERIFY(w->LoanModified());
        // A new document starts in landscape, the report being wider than a portrait page.
        QVERIFY(startedLandscape);
        const QPageLayout chosen = pageLayoutFrom(*w->PrintConfig(), QPageLayout());
        QCOMPARE(chosen.orientation(), QPageLayout::Portrait);
        QVERIFY(topMargin > 0);
        QVERIFY(qAbs(chosen.margins(QPageLayout::Point).top() - topMargin) < 0.01);
    }

    void cancelledPageSetupKeepsTheOldSettings_data() {
        QTest::addColumn<bool>("hadSettings");
        QTest::newRow("none yet") << false;
        QTest::newRow("earlier settings") << true;
    }
    void cancelledPageSetupKeepsTheOldSettings() {
        QFETCH(bool, hadSettings);
        AmortivaWindow* w = mortgage();
        if (hadSettings)
            w->PrintConfig() = portraitLetter();
        bool asked = false;
        whenShown<QPageSetupDialog>(
            answers_,
            [](QPageSetupDialog* d) {
                child<QRadioButton>(d, "reversePortrait")->click();
                d->reject();
            },
            &asked);
        choose(w, code::MFps);
        QTRY_VERIFY(asked);
        QVERIFY(!w->LoanModified());
        QCOMPARE(w->PrintConfig().has_value(), hadSettings);
        if (hadSettings)
            QVERIFY(*w->PrintConfig() == portraitLetter());
    }

    void printWritesTheChosenPages() {
        SKIP_WITHOUT_PDFTOTEXT();
        AmortivaWindow* w = mortgage();
        w->PrintConfig() = portraitLetter();
        const QString file = pdf("pages.pdf");
        // Page 2 holds the charts: the schedule's second and third pages are the report's 3 and 4.
        whenShown<QPrintDialog>(answers_, [file](QPrintDialog* d) { printToFile(d, file, 3, 4); });
        choose(w, code::MFpr);
        QTRY_VERIFY(QFile::exists(file));

        const QStringList pages = printtest::pdfPages(file);
        QCOMPARE(pages.size(), 2);
        // The rows of the schedule's pages 2 and 3; every year's row above its twelve payments,
        // showing its year where they show their numbers.
        const ReportLayout report = portraitLetterReport();
        const int firstRow = int(report.firstRowOf(2)), lastRow = int(report.firstRowOf(4)) - 1;
        QList<int> expected;
        for (int row = firstRow; row <= lastRow; ++row)
            expected << (row % 13 == 0 ? 2024 + row / 13 : row / 13 * 12 + row % 13);
        static const QRegularExpression numbered(
            QStringLiteral("^\\s*(\\d+)\\s+\\d\\d/\\d\\d/\\d{4}\\s"),
            QRegularExpression::MultilineOption);
        QList<int> shown;
        for (const QString& page : pages)
            for (auto it = numbered.globalMatch(page); it.hasNext();)
                shown.append(it.next().captured(1).toInt());
        QCOMPARE(shown, expected);
        for (int p = 0; p < 2; ++p) {
            QVERIFY(pages[p].contains(QStringLiteral("Page: %1").arg(p + 3)));
            QVERIFY(pages[p].contains(w->DocumentTitle()));
            QVERIFY(!pages[p].contains(QLatin1String("Loan Balance:")));
        }
        QVERIFY(w->PrintConfig().has_value());
        QCOMPARE(pageLayoutFrom(*w->PrintConfig(), QPageLayout()).orientation(),
                 QPageLayout::Portrait);
    }

    void printWithoutSettingsSetsUpThePageFirst() {
        SKIP_WITHOUT_PDFTOTEXT();
        AmortivaWindow* w = mortgage();
        const QString file = pdf("all.pdf");
        bool setUp = false;
        whenShown<QPageSetupDialog>(
            answers_,
            [this, file](QPageSetupDialog* d) {
                whenShown<QPrintDialog>(answers_,
                                        [file](QPrintDialog* p) { printToFile(p, file); });
                d->accept();
            },
            &setUp);
        choose(w, code::MFpr);
        QTRY_VERIFY(QFile::exists(file));
        QVERIFY(setUp);
        QVERIFY(w->PrintConfig().has_value());
        const QStringList pages = printtest::pdfPages(file);
        QCOMPARE(pages.size(), 13); // the schedule's 12 and the charts' page
        QVERIFY(pages[0].contains(QLatin1String("Loan Balance:")));
        QVERIFY(pages[1].contains(QLatin1String("Balance over time")));
        QVERIFY(pages[12].contains(QLatin1String("Page: 13")));
    }

    // "Print the charts" in the print dialog: unchecked, the report has no charts' page, and the
    // document keeps the choice for the next print and through the page setup.
    void chartsPageIsAChoiceTheDocumentKeeps() {
        SKIP_WITHOUT_PDFTOTEXT();
        AmortivaWindow* w = mortgage();
        w->PrintConfig() = portraitLetter();
        QVERIFY(reportChartsFrom(&*w->PrintConfig()));
        const QString file = pdf("nocharts.pdf");
        bool wasChecked = false;
        whenShown<QPrintDialog>(answers_, [file, &wasChecked](QPrintDialog* d) {
            auto* box = child<QCheckBox>(d, "ReportChartsCheckBox");
            wasChecked = box->isChecked();
            box->setChecked(false);
            printToFile(d, file);
        });
        choose(w, code::MFpr);
        QTRY_VERIFY(QFile::exists(file));
        QVERIFY(wasChecked);
        QStringList pages = printtest::pdfPages(file);
        const int schedulePages = portraitLetterReport().pageCount(390);
        QCOMPARE(pages.size(), schedulePages);
        QVERIFY(!pages[1].contains(QLatin1String("Balance over time")));
        QVERIFY(!reportChartsFrom(&*w->PrintConfig()));

        whenShown<QPageSetupDialog>(answers_, [](QPageSetupDialog* d) { d->accept(); });
        choose(w, code::MFps);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(!reportChartsFrom(&*w->PrintConfig()));

        QFile::remove(file);
        whenShown<QPrintDialog>(answers_, [file, &wasChecked](QPrintDialog* d) {
            auto* box = child<QCheckBox>(d, "ReportChartsCheckBox");
            wasChecked = box->isChecked();
            box->setChecked(true);
            printToFile(d, file);
        });
        choose(w, code::MFpr);
        QTRY_VERIFY(QFile::exists(file));
        QVERIFY(!wasChecked);
        pages = printtest::pdfPages(file);
        QCOMPARE(pages.size(), schedulePages + 1);
        QVERIFY(pages[1].contains(QLatin1String("Interest and principal per year")));
        QVERIFY(reportChartsFrom(&*w->PrintConfig()));
    }

    // Printing keeps the settings of the dialogs with the document, for its next save, and does
    // not mark it changed: closing it right after asks nothing.
    void printingLeavesTheDocumentUnchanged_data() {
        QTest::addColumn<bool>("hadSettings");
        QTest::addColumn<bool>("charts");
        QTest::newRow("settings as they were") << true << true;
        QTest::newRow("the charts left out") << true << false;
        QTest::newRow("the page set up first") << false << true;
    }
    void printingLeavesTheDocumentUnchanged() {
        SKIP_WITHOUT_PDFTOTEXT();
        QFETCH(bool, hadSettings);
        QFETCH(bool, charts);
        AmortivaWindow* w = mortgage();
        if (hadSettings)
            w->PrintConfig() = portraitLetter();
        const QString file = pdf("unchanged.pdf");
        auto print = [file, charts](QPrintDialog* d) {
            child<QCheckBox>(d, "ReportChartsCheckBox")->setChecked(charts);
            printToFile(d, file);
        };
        if (hadSettings)
            whenShown<QPrintDialog>(answers_, print);
        else
            whenShown<QPageSetupDialog>(answers_, [this, print](QPageSetupDialog* d) {
                whenShown<QPrintDialog>(answers_, print);
                d->accept();
            });
        QVERIFY(!w->LoanModified());
        choose(w, code::MFpr);
        QTRY_VERIFY(QFile::exists(file));
        QVERIFY(!printtest::pdfPages(file).isEmpty());
        QVERIFY(!w->LoanModified());
        QVERIFY(!w->isWindowModified());
        QVERIFY(w->PrintConfig().has_value());
        QCOMPARE(reportChartsFrom(&*w->PrintConfig()), charts);
    }

    void cancellingPrintsNothing_data() {
        QTest::addColumn<bool>("hadSettings");
        QTest::newRow("page setup cancelled") << false;
        QTest::newRow("print dialog cancelled") << true;
    }
    void cancellingPrintsNothing() {
        QFETCH(bool, hadSettings);
        AmortivaWindow* w = mortgage();
        if (hadSettings)
            w->PrintConfig() = portraitLetter();
        const QString file = pdf("cancelled.pdf");
        bool printAsked = false, done = false;
        whenShown<QPrintDialog>(
            answers_,
            [file, &done](QPrintDialog* d) {
                child<QLineEdit>(d, "filename")->setText(file);
                d->reject();
                done = true;
            },
            &printAsked);
        if (!hadSettings)
            whenShown<QPageSetupDialog>(answers_, [&done](QPageSetupDialog* d) {
                d->reject();
                done = true;
            });
        choose(w, code::MFpr);
        QTRY_VERIFY(done);
        QCoreApplication::processEvents();
        QCOMPARE(printAsked, hadSettings);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(w->PrintConfig().has_value(), hadSettings);
        if (hadSettings)
            QVERIFY(*w->PrintConfig() == portraitLetter());
    }

    void separatePageRangesAreRefused() {
        AmortivaWindow* w = mortgage();
        w->PrintConfig() = portraitLetter();
        const QString file = pdf("ranges.pdf");
        whenShown<QPrintDialog>(answers_, [file](QPrintDialog* d) {
            auto* printers = child<QComboBox>(d, "printers");
            printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
            child<QLineEdit>(d, "filename")->setText(file);
            child<QRadioButton>(d, "pagesRadioButton")->setChecked(true);
            child<QLineEdit>(d, "pagesLineEdit")->setText(QStringLiteral("1,3"));
            d->accept();
        });
        choose(w, code::MFpr);
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = w->findChild<QMessageBox*>(QStringLiteral("PrintErrorAlert"))));
        QVERIFY2(alert->text().contains(QLatin1String("one range of pages")),
                 qPrintable(alert->text()));
        QVERIFY(!QFile::exists(file));
    }

    // Calculated at 5 %, the rate typed as 10 % and not calculated: the report is of 10 %, in
    // its header and in its rows.
    void printTakesTheScheduleOfTheEntries() {
        SKIP_WITHOUT_PDFTOTEXT();
        AmortivaWindow* w = AmortivaApp::instance()->OpenNewDocument();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QApplication::setActiveWindow(w);
        LoanInputBox* box = w->loanBox();
        windowtest::typeDate(box->loanStartDate(), jd(2024, 1, 15));
        windowtest::typeDate(box->paymentStartDate(), jd(2024, 2, 15));
        windowtest::enter(box->loanBalance(), "20000");
        windowtest::enter(box->annualRate(), "5");
        windowtest::enter(box->numberOfPayments(), "12");
        choose(w, code::MCca);
        const QString atFive = box->periodicPayment()->Text().trimmed();
        windowtest::enter(box->annualRate(), "10");
        w->PrintConfig() = portraitLetter();
        const QString file = pdf("ten.pdf");
        whenShown<QPrintDialog>(answers_, [file](QPrintDialog* d) { printToFile(d, file); });
        choose(w, code::MFpr);
        QTRY_VERIFY2(QFile::exists(file), [w] {
            QStringList alerts;
            for (auto* m : w->findChildren<QMessageBox*>())
                alerts << m->objectName() + ": " + m->text();
            return qPrintable(alerts.join(" | "));
        }());
        const QString atTen = box->periodicPayment()->Text().trimmed();
        QVERIFY(atTen != atFive);
        const QString text = printtest::pdfPages(file).join(u'\n');
        QVERIFY2(text.contains(QLatin1String("10.000000")), qPrintable(text));
        QVERIFY2(text.contains(atTen), qPrintable(text));
        QVERIFY2(!text.contains(atFive), qPrintable(text));
    }

    void printRefusesEntriesThatCannotBeComputed() {
        AmortivaWindow* w = AmortivaApp::instance()->OpenNewDocument();
        windowtest::enter(w->loanBox()->loanBalance(), "20000");
        windowtest::enter(w->loanBox()->numberOfPayments(), "12");
        w->PrintConfig() = portraitLetter();
        bool asked = false;
        whenShown<QPrintDialog>(
            answers_, [](QPrintDialog* d) { d->reject(); }, &asked);
        choose(w, code::MFpr);
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = w->findChild<QMessageBox*>(QStringLiteral("ScheduleAlert"))));
        QVERIFY2(alert->text().startsWith(QStringLiteral("Print…")), qPrintable(alert->text()));
        QVERIFY2(alert->text().contains(QLatin1String("\"Annual Percentage Rate\".")),
                 qPrintable(alert->text()));
        QTest::qWait(50);
        QVERIFY(!asked);
    }

    void printerFailingMidRunIsReported() {
        // A printer that gives up part of the way into the second page.
        struct FailingPrinter : PdfFileDestination {
            using PdfFileDestination::PdfFileDestination;
            bool canContinue() const override {
                return ++asked_ < 40 && PdfFileDestination::canContinue();
            }
            mutable int asked_ = 0;
        };
        printDestinationMaker() = [](QPrinter& printer, const QString& title,
                                     QString&) -> std::unique_ptr<PrintDestination> {
            return std::make_unique<FailingPrinter>(printer.outputFileName(), printer.pageLayout(),
                                                    title);
        };
        AmortivaWindow* w = mortgage();
        w->PrintConfig() = portraitLetter();
        const QString file = pdf("failed.pdf");
        whenShown<QPrintDialog>(answers_, [file](QPrintDialog* d) { printToFile(d, file); });
        choose(w, code::MFpr);
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = w->findChild<QMessageBox*>(QStringLiteral("PrintErrorAlert"))));
        QVERIFY2(alert->text().contains(
                     QStringLiteral("\"%1\" was not printed").arg(w->DocumentTitle())),
                 qPrintable(alert->text()));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("failed*")}, QDir::Files),
                 QStringList());
    }
};

int main(int argc, char** argv) {
    AmortivaApp app(argc, argv);
    PrintLoanTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_PrintLoan.moc"
