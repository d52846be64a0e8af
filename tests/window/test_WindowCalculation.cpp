// A document window's calculations on its worker: a long one leaves that window and the others
// live and shows its progress in the status strip; Esc and "Cancel" stop it, the figures shown
// staying the last complete ones under the outdated note; a newer request replaces an older one;
// a document that calculates as it opens opens at once; closing a window mid-way stops its
// calculation.
//
// The long calculation is a daily loan of 100,000 payments whose adjustable rate changes at every
// payment, with the payment unknown (the payment recast at each change). However fast that is, a
// hold (ScheduleComputation::setHoldForTests) keeps any calculation of that many payments under
// way, telling its progress, until it is cancelled.
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include "WindowDriving.h"
#include "app/AmortivaApp.h"
#include "codes/CommandCodes.h"
#include "document/LoanDocumentFile.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "platform/Handler.h"
#include "table/AmortizeTableView.h"
#include "window/AmortivaWindow.h"
#include "window/ScheduleComputation.h"

using namespace amortiva;
using namespace windowtest;

namespace {

constexpr long kLongPayments = 100000;
constexpr long kShortPayments = 400; // two calendar years of daily payments, and a day

// Holds a calculation of kLongPayments or more until it is cancelled, a quarter of it told done.
void holdLongCalculations(const DocumentState& request, ComputeControl& control) {
    if (request.loan.Years * request.loan.NPPerYear < double(kLongPayments) - 0.5)
        return;
    control.report(0.25);
    while (!control.cancelled())
        QThread::msleep(2);
}

long jd(int y, int m, int d) {
    return CDate(m, d, y).JulianDay();
}

QString summaryOf(const AmortivaWindow* w) {
    return w->loanBox()->infoView()->toPlainText();
}

bool exportPanelShows() {
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == "ExportPanel" && t->isVisible())
            return true;
    return false;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString firstRowText(const AmortivaWindow* w) {
    if (w->ScheduleRows().size() < 2)
        return {};
    return QString::fromLatin1(w->ScheduleRows()[1].cell(AmorTableItem::kEndingBalance));
}

} // namespace

class WindowCalculationTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A document of 250,000 at 5 %, daily payments from 01/15/2024 whose rate changes at each.
    QString rateChangingDaily(const char* name, long payments, bool autoCalculate) {
        DocumentState doc{CDate(1, 14, 2024)};
        for (std::uint32_t c : {code::D365, code::COda, code::PAda})
            doc.applyChoice(c);
        doc.enterDate(code::LSen, std::int32_t(jd(2024, 1, 14)), true);
        doc.enterDate(code::PSen, std::int32_t(jd(2024, 1, 15)), true);
        doc.enterNumber(code::LBen, 250000);
        doc.enterNumber(code::ARen, 5);
        doc.enterNumber(code::NPen, double(payments));
        doc.Rates.adjustable = true;
        doc.Rates.initialChangePeriod = 1;
        doc.Rates.changeInterval = 1;
        doc.Rates.initialRateIndex = 0.05;
        doc.Rates.indexChange = 1e-7;
        doc.AutoCalculate = autoCalculate;
        const QString path = dir_.filePath(QString::fromLatin1(name));
        QString error;
        if (!writeDocumentFile(path, documentMessage(doc, DocumentLayout()), &error))
            qWarning("%s", qPrintable(error));
        return path;
    }
    static AmortivaWindow* open(const QString& path) {
        AmortivaWindow* w = AmortivaApp::instance()->OpenNewDocument(path);
        (void)QTest::qWaitForWindowExposed(w);
        w->activateWindow();
        QCoreApplication::processEvents();
        return w;
    }
    // Clicks Calculate; the calculation is under way when it returns.
    static void startCalculating(AmortivaWindow* w) {
        QTest::mouseClick(w->loanBox()->calculateButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    static void verifyProgressShows(AmortivaWindow* w) {
        QVERIFY(w->isComputing());
        QTRY_VERIFY(w->calculationProgress()->isVisible());
        QVERIFY(w->cancelCalculationButton()->isVisible());
        QVERIFY(w->action(code::MCcn)->isEnabled());
        // The calculation tells how far it has come.
        QTRY_VERIFY(w->calculationProgress()->value() > 0);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        ScheduleComputation::setHoldForTests(holdLongCalculations);
    }
    void cleanupTestCase() { ScheduleComputation::setHoldForTests(nullptr); }
    void cleanup() {
        closeAllWindows();
        // Every calculation a test started has stopped.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    }

    // While one window calculates for minutes, it keeps painting and taking input, and another
    // window's entry is calculated and shown.
    void aLongCalculationLeavesEveryWindowLive() {
        // (A document is calculated as it opens: the other window is set up first, while no
        // calculation runs.)
        AmortivaWindow* other = openNewWindow();
        choose(other, code::MCau);
        AmortivaWindow* slow = open(rateChangingDaily("live.amortiva", kLongPayments, false));
        startCalculating(slow);
        verifyProgressShows(slow);

        other->activateWindow();
        LoanInputBox* box = other->loanBox();
        enterWithoutWaiting(box->loanBalance(), "100000");
        enterWithoutWaiting(box->annualRate(), "7.5");
        enterWithoutWaiting(box->numberOfPayments(), "360");
        QTRY_COMPARE(other->ScheduleItemCount(), 360 + 31);
        QVERIFY(other->ScheduleIsCurrent());
        QVERIFY(!other->calculationProgress()->isVisible());
        // The slow window still calculates, and its own entries still take keys.
        QVERIFY(slow->isComputing());
        TextControl* points = slow->loanBox()->pointsPaid();
        points->lineEdit()->setFocus();
        QTest::keyClicks(points->lineEdit(), "1");
        QVERIFY(points->lineEdit()->text().endsWith(u'1'));
        slow->CancelComputation();
        QVERIFY(!slow->isComputing());
    }

    // Esc and the strip's "Cancel" stop the calculation: the summary and the rows stay those of
    // the last complete calculation, under the note that they are of earlier entries.
    void cancellingKeepsTheLastFigures_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("Cancel button") << false;
    }
    void cancellingKeepsTheLastFigures() {
        QFETCH(bool, escape);
        AmortivaWindow* w = open(rateChangingDaily("cancel.amortiva", kShortPayments, false));
        startCalculating(w);
        settle();
        QVERIFY(w->ScheduleIsCurrent());
        const QString summary = summaryOf(w);
        const std::int32_t rows = w->ScheduleItemCount();
        const QString first = firstRowText(w);
        QCOMPARE(rows, kShortPayments + 2);

        enterWithoutWaiting(w->loanBox()->numberOfPayments(), QString::number(kLongPayments));
        QVERIFY(!w->isComputing()); // Auto Calculate is off
        startCalculating(w);
        verifyProgressShows(w);
        const auto* note = w->findChild<QLabel*>("OutdatedNote");
        QVERIFY(note->isVisible());
        QVERIFY2(note->text().contains("being calculated"), qPrintable(note->text()));

        if (escape) {
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            // Pressed in an entry field, as when the calculation was set off by an entry.
            QLineEdit* field = w->loanBox()->loanBalance()->lineEdit();
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Escape);
        } else {
            QTest::mouseClick(w->cancelCalculationButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(!w->isComputing());
        QVERIFY(!w->calculationProgress()->isVisible());
        QVERIFY(!w->cancelCalculationButton()->isVisible());
        QVERIFY(!w->action(code::MCcn)->isEnabled());
        QCOMPARE(summaryOf(w), summary);
        QCOMPARE(w->ScheduleItemCount(), rows);
        QCOMPARE(firstRowText(w), first);
        QVERIFY(!w->ScheduleIsCurrent());
        QVERIFY(w->ResultsOutdated());
        QVERIFY(note->isVisible());
        QVERIFY2(note->text().contains("Calculate brings them up to date"),
                 qPrintable(note->text()));
        // The stopped calculation's result never arrives.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        settle();
        QCOMPARE(w->ScheduleItemCount(), rows);
    }

    // A calculation that is done at once changes nothing on the screen before its figures: the
    // figures shown are not dimmed, and no note comes and goes, while it runs.
    void aQuickCalculationDimsNothing() {
        AmortivaWindow* w = openNewWindow();
        choose(w, code::MCau);
        LoanInputBox* box = w->loanBox();
        enter(box->loanBalance(), "100000");
        enter(box->annualRate(), "7.5");
        enter(box->numberOfPayments(), "360");
        QVERIFY(w->ScheduleIsCurrent());
        const auto* note = w->findChild<QLabel*>("OutdatedNote");
        enterWithoutWaiting(box->loanBalance(), "120000");
        QVERIFY(!w->ResultsOutdated());
        QVERIFY(!note->isVisible());
        settle();
        QVERIFY(w->ScheduleIsCurrent());
        QVERIFY(!w->ResultsOutdated());
        QVERIFY(!note->isVisible());
        QVERIFY(summaryOf(w).contains("120000.000"));
    }

    // A document that calculates as it opens shows its window at once, calculating; an entry
    // made meanwhile replaces that calculation, and only the newer one's figures are shown.
    void aNewerRequestReplacesTheOlder() {
        AmortivaWindow* w = open(rateChangingDaily("opening.amortiva", kLongPayments, true));
        QVERIFY(w->isVisible());
        QVERIFY(w->isComputing());
        enterWithoutWaiting(w->loanBox()->numberOfPayments(), QString::number(kShortPayments));
        QTRY_VERIFY(!w->isComputing());
        QCOMPARE(w->ScheduleItemCount(), kShortPayments + 2);
        QVERIFY(w->ScheduleIsCurrent());
        QVERIFY(!w->ResultsOutdated());
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        settle();
        QCOMPARE(w->ScheduleItemCount(), kShortPayments + 2);
    }

    // Export asked for while the figures are of earlier entries waits for the calculation of the
    // present ones, and goes on only once they are shown: a cancelled calculation exports nothing.
    void exportWaitsForTheCalculation() {
        AmortivaWindow* w = open(rateChangingDaily("export.amortiva", kShortPayments, false));
        startCalculating(w);
        settle();
        enterWithoutWaiting(w->loanBox()->numberOfPayments(), QString::number(kLongPayments));
        amortiva::PostMessage(w->table(), Message(code::MFec));
        QCoreApplication::processEvents();
        QVERIFY(w->isComputing());
        QVERIFY(!exportPanelShows());
        w->CancelComputation();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        settle();
        QVERIFY(!exportPanelShows());

        // Figures the calculation brings up to date: the panel then opens for them.
        enterWithoutWaiting(w->loanBox()->numberOfPayments(), QString::number(kShortPayments + 1));
        amortiva::PostMessage(w->table(), Message(code::MFec));
        QCoreApplication::processEvents();
        QTRY_VERIFY(exportPanelShows());
        QVERIFY(w->ScheduleIsCurrent());
        QCOMPARE(w->ScheduleItemCount(), kShortPayments + 1 + 2);
    }

    // Save waits for the calculation under way, so that the document keeps the value it solves;
    // cancelled, the document is saved as it stands, nothing of it lost.
    void saveWaitsForTheCalculation() {
        const QString path = rateChangingDaily("save.amortiva", kLongPayments, false);
        const QByteArray before = contents(path);
        AmortivaWindow* w = open(path);
        enterWithoutWaiting(w->loanBox()->pointsPaid(), "1.5");
        QTRY_VERIFY(w->LoanModified());
        startCalculating(w);
        QVERIFY(w->isComputing());
        w->action(code::MFsv)->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(contents(path), before);
        QVERIFY(w->LoanModified());
        QTest::mouseClick(w->cancelCalculationButton(), Qt::LeftButton);
        QTRY_VERIFY(!w->LoanModified());
        QVERIFY(contents(path) != before);
        Message saved(0);
        QString error;
        QVERIFY(readDocumentFile(path, saved, &error));
        LoanDocument stored;
        QVERIFY(parseDocument(saved, stored));
        QCOMPARE(stored.pointsPaid, 1.5);
    }

    // Closing a window mid-way stops its calculation: the window goes at once and the worker
    // ends soon after, touching nothing of the window.
    void closingTheWindowStopsItsCalculation() {
        AmortivaWindow* w = open(rateChangingDaily("closing.amortiva", kLongPayments, false));
        startCalculating(w);
        verifyProgressShows(w);
        AmortivaWindow* next = openNewWindow();
        QPointer<AmortivaWindow> gone(w);
        w->Quit();
        QTRY_VERIFY(gone.isNull());
        QVERIFY(QThreadPool::globalInstance()->waitForDone(15000));
        // The program goes on: another window calculates as ever.
        LoanInputBox* box = next->loanBox();
        enter(box->loanBalance(), "100000");
        enter(box->annualRate(), "7.5");
        enter(box->numberOfPayments(), "12");
        choose(next, code::MCca);
        QVERIFY(next->ScheduleIsCurrent());
        QVERIFY(next->ScheduleItemCount() > 12);
    }
};

int main(int argc, char** argv) {
    AmortivaApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    WindowCalculationTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_WindowCalculation.moc"
