// The document window and the application, driven through real key events and menu actions on
// the offscreen platform.
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QUndoStack>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>

#include <cmath>

#include "WindowDriving.h"
#include "app/AmortivaApp.h"
#include "codes/CommandCodes.h"
#include "input/ContactInputBox.h"
#include "input/DateInputControl.h"
#include "input/InputCodes.h"
#include "input/InputTabView.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "input/PopTextControl.h"
#include "table/AmortizeTableView.h"
#include "window/AmortivaWindow.h"
#include "window/LoanStatusBox.h"
#include "schedule/CellFormat.h"

using namespace amortiva;
using namespace windowtest;

namespace {

long jd(int y, int m, int d) {
    return CDate(m, d, y).JulianDay();
}

// Types the eight digits of a date into a date field over what it shows, as a person does: the
// cursor on the first digit, the digits overwriting it one by one.
void typeDateDigits(DateInputControl* field, const QString& digits) {
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    edit->setSelection(0, 1);
    QTest::keyClicks(edit, digits);
}

// The first payment row of the schedule; null when there is none.
const AmorTableItem* firstPayment(const AmortivaWindow* w) {
    for (const AmorTableItem& row : w->ScheduleRows())
        if (!row.isSuperItem())
            return &row;
    return nullptr;
}

QString firstPaymentDate(const AmortivaWindow* w) {
    const AmorTableItem* row = firstPayment(w);
    return row ? QString::fromLatin1(row->cell(AmorTableItem::kDate)).trimmed() : QString();
}

// What the document holds for the field named `name`, as text.
QString documentValue(AmortivaWindow* w, const QString& name) {
    DocumentState& d = w->state();
    if (name == "LoanBalance")
        return QString::number(d.loan.PV);
    if (name == "AnnualPercentageRate")
        return QString::number(d.loan.NomAnRate * 100);
    if (name == "NumberOfPayments")
        return QString::number(std::lround(d.loan.Years * d.loan.NPPerYear));
    if (name == "PointsPaid")
        return QString::number(d.PointsPaid);
    if (name == "EndingBalance")
        return QString::number(d.loan.FV);
    if (name == "PrepaidInterestDays")
        return QString::number(d.PrePaidIntDays);
    if (name == "LoanStartDate")
        return QString::number(d.LoanStartDate);
    if (name == "PaymentStartDate")
        return QString::number(d.PaymentStartdate);
    if (name == "NumberOfPeriods")
        return QString::number(d.Payments.numberOfPeriods);
    if (name == "RateCapFloor")
        return QString::number(d.Rates.rateCapFloor * 100);
    if (name == "InitialRateIndex")
        return QString::number(d.Rates.initialRateIndex * 100);
    return QString();
}

} // namespace

class AmortivaWindowTest : public QObject {
    Q_OBJECT

private:
    AmortivaWindow* newWindow() { return openNewWindow(); }
    static QFileDialog* exportPanel() {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(t);
                d && d->objectName() == "ExportPanel" && d->isVisible())
                return d;
        return nullptr;
    }
    void closeAll() { closeAllWindows(); }
    // A window with a 30-year mortgage entered, calculation enabled.
    AmortivaWindow* mortgage() {
        AmortivaWindow* w = newWindow();
        LoanInputBox* box = w->loanBox();
        enter(box->loanBalance(), "100000");
        enter(box->annualRate(), "7.5");
        enter(box->numberOfPayments(), "360");
        return w;
    }

private slots:
    void cleanup() { closeAll(); }

    void newWindowStartsAsANewDocument() {
        AmortivaWindow* w = newWindow();
        QVERIFY(w->DocumentTitle().startsWith("Untitled "));
        QCOMPARE(w->windowTitle(), w->DocumentTitle() + "[*]");
        QVERIFY(!w->isWindowModified());
        // A document without a file offers "Save", which asks where to save.
        QVERIFY(w->action(code::MFsv)->isEnabled());
        QVERIFY(!w->action(code::MCca)->isEnabled());
        QVERIFY(!w->loanBox()->calculateButton()->isEnabled());
        QVERIFY(w->action(code::MCta)->isChecked());
        QVERIFY(!w->action(code::MCau)->isChecked());
        // The unknown a new document solves for, the payment, is marked as the other choices are.
        for (const auto& u : unknownChoices())
            QCOMPARE(w->action(u.code)->isChecked(), u.code == code::SUpa);
        QVERIFY(w->action(code::SMac)->isChecked());
        QVERIFY(w->action(code::COmo)->isChecked());
        QVERIFY(w->action(code::PAmo)->isChecked());
        QVERIFY(w->action(code::D365)->isChecked());
        QCOMPARE(w->minimumSize(), QSize(715, 300));
        QCOMPARE(QApplication::focusWidget(), w->loanBox()->loanBalance()->lineEdit());
        QCOMPARE(w->loanBox()->periodicPayment()->Text(), QString("Unknown"));
        QCOMPARE(w->action(code::MCca)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Equal));
        QCOMPARE(w->statusBox()->field(3)->Text(), QString("Day Count Basis = 365"));
        QCOMPARE(w->statusBox()->field(1)->Text(), QString("Compound Freq. = Monthly"));
    }

    void calculateNeedsAmountRateAndPaymentsInAnyOrder_data() {
        QTest::addColumn<QStringList>("order");
        QTest::newRow("amount first") << QStringList{"amount", "rate", "payments"};
        QTest::newRow("payments first") << QStringList{"payments", "amount", "rate"};
        QTest::newRow("rate first") << QStringList{"rate", "payments", "amount"};
    }
    void calculateNeedsAmountRateAndPaymentsInAnyOrder() {
        QFETCH(QStringList, order);
        AmortivaWindow* w = newWindow();
        LoanInputBox* box = w->loanBox();
        for (int k = 0; k < order.size(); ++k) {
            QVERIFY(!box->calculateButton()->isEnabled());
            if (order[k] == "amount")
                enter(box->loanBalance(), "100000");
            else if (order[k] == "rate")
                enter(box->annualRate(), "7.5");
            else
                enter(box->numberOfPayments(), "360");
        }
        QVERIFY(box->calculateButton()->isEnabled());
        QVERIFY(w->action(code::MCca)->isEnabled());
        QCOMPARE(w->state().loan.NomAnRate, 0.075);
        QCOMPARE(w->state().loan.Years, 30.0);
    }

    void invalidEntryDisablesAndCorrectionRecalculates() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MCau);
        QVERIFY(w->state().AutoCalculate);
        QCOMPARE(w->loanBox()->calculateButton()->text(), QString("Auto Calc"));
        enter(w->loanBox()->loanBalance(), "0");
        QVERIFY(!w->loanBox()->calculateButton()->isEnabled());
        QVERIFY(!w->action(code::MCca)->isEnabled());
        QVERIFY(w->ScheduleRows().empty());
        enter(w->loanBox()->loanBalance(), "100000");
        QVERIFY(w->loanBox()->calculateButton()->isEnabled());
        QTRY_COMPARE(w->loanBox()->periodicPayment()->Text().trimmed(), QString("699.215"));
        QVERIFY(w->ScheduleRows().size() > 360);
        QCOMPARE(w->ScheduleItemCount(), int(w->ScheduleRows().size()));
    }

    void calculateFillsTableAndSummary() {
        AmortivaWindow* w = mortgage();
        QTest::mouseClick(w->loanBox()->calculateButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QTRY_COMPARE(w->loanBox()->periodicPayment()->Text().trimmed(), QString("699.215"));
        QVERIFY(w->ScheduleItemCount() > 360);
        QVERIFY(w->loanBox()->infoView()->toPlainText().startsWith("Points paid:"));
        QCOMPARE(w->table()->FullListCountItems(), w->ScheduleItemCount());
        // Turning the table off empties it but still updates the summary.
        choose(w, code::MCta);
        QVERIFY(!w->action(code::MCta)->isChecked());
        choose(w, code::MCca);
        QCOMPARE(w->ScheduleItemCount(), 0);
        QVERIFY(w->loanBox()->infoView()->toPlainText().contains("Total payments:    251717.223"));
    }

    void paymentFrequencyKeepsThePaymentCount() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MCca);
        choose(w, code::PAbw);
        QCOMPARE(w->state().loan.NPPerYear, 26);
        QCOMPARE(w->state().loan.Years, 360.0 / 26);
        QTRY_COMPARE(w->statusBox()->field(2)->Text(), QString("Payment Freq. = Biweekly"));
        QVERIFY(w->action(code::PAbw)->isChecked());
        QVERIFY(!w->action(code::PAmo)->isChecked());
    }

    void prepaidDaysBeyondTheDatesDisableCalculation() {
        AmortivaWindow* w = mortgage();
        LoanInputBox* box = w->loanBox();
        const std::int32_t span = w->state().PaymentStartdate - w->state().LoanStartDate;
        enter(box->prepaidDays(), QString::number(span + 1));
        QCOMPARE(w->state().loan.PrePaidIntDays, span + 1);
        QVERIFY(!box->calculateButton()->isEnabled());
        enter(box->prepaidDays(), QString::number(span));
        QVERIFY(box->calculateButton()->isEnabled());
        // With another entry still refused, fitting days do not enable calculation.
        enter(box->loanBalance(), "0");
        enter(box->prepaidDays(), "1");
        QVERIFY(!box->calculateButton()->isEnabled());
    }

    void tooManyPaymentsIsRefusedWithTheReason() {
        AmortivaWindow* w = mortgage();
        enter(w->loanBox()->numberOfPayments(), "100001");
        QVERIFY(!w->loanBox()->calculateButton()->isEnabled());
        QTRY_VERIFY(w->findChild<QMessageBox*>("EntryAlert"));
        QVERIFY(w->findChild<QMessageBox*>("EntryAlert")->text().contains("100000"));
    }

    void unknownValueProcedure() {
        AmortivaWindow* w = mortgage();
        LoanInputBox* box = w->loanBox();
        choose(w, code::SUpa); // already the unknown
        QCOMPARE(std::int32_t(w->state().loan.SFlag), 59);
        QCOMPARE(w->state().LoanCalculateFlag, 0x1FFu);
        choose(w, code::SUar);
        QVERIFY(w->action(code::SUar)->isChecked());
        QCOMPARE(std::int32_t(w->state().loan.SFlag), 47);
        QCOMPARE(box->annualRate()->Text(), QString("Unknown"));
        QVERIFY(box->annualRate()->lineEdit()->isReadOnly());
        QVERIFY(!box->periodicPayment()->lineEdit()->isReadOnly());
        // The released payment field showed "0" and fired itself: the entry was refused.
        QTRY_COMPARE(box->periodicPayment()->Text(), QString("0"));
        QTRY_VERIFY(!box->calculateButton()->isEnabled());
        enter(box->periodicPayment(), "800");
        QCOMPARE(w->state().loan.PerPayment, 800.0);
        QVERIFY(box->calculateButton()->isEnabled());
    }

    void failedRateSolveIsReported() {
        AmortivaWindow* w = mortgage();
        choose(w, code::SUar);
        // Twelve payments of 1 repay 100,000 at no rate.
        enter(w->loanBox()->periodicPayment(), "1");
        enter(w->loanBox()->numberOfPayments(), "12");
        choose(w, code::MCca);
        QTRY_VERIFY(w->findChild<QMessageBox*>("SolveAlert"));
        QVERIFY(
            w->findChild<QMessageBox*>("SolveAlert")->text().contains("No annual interest rate"));
        QCOMPARE(w->loanBox()->annualRate()->Text(), QString("Unknown"));
        QVERIFY(w->ScheduleRows().empty());
        // The summary shows nothing that was not solved: no rate, no totals, no ending date.
        const QString summary = w->loanBox()->infoView()->toPlainText();
        QVERIFY2(summary.contains("Eff. annual rate:  \n"), qPrintable(summary));
        QVERIFY2(summary.contains("Total payments:    \n"), qPrintable(summary));
        QVERIFY2(summary.contains("Ending date:       \n"), qPrintable(summary));
        QVERIFY2(!summary.contains('-'), qPrintable(summary));
        QVERIFY2(summary.contains("Points paid:       0.000"), qPrintable(summary));
    }

    void solvedLoanAmountIsTheOneShownAndPrinted() {
        AmortivaWindow* w = mortgage();
        choose(w, code::SUla);
        enter(w->loanBox()->periodicPayment(), "699.22");
        // A first payment six weeks after the loan start: the amount carries odd interest.
        typeDate(w->loanBox()->paymentStartDate(), w->state().LoanStartDate + 45);
        choose(w, code::MCca);
        QTRY_VERIFY(w->loanBox()->loanBalance()->Text() != QString("Unknown"));
        const double shown = w->loanBox()->loanBalance()->Text().trimmed().toDouble();
        QVERIFY(shown > 90000 && shown < 100000);
        // The window's rows, the loan they come from and the document agree on the amount.
        QCOMPARE(std::round(w->ScheduleLoan().PV * 1000) / 1000, shown);
        QCOMPARE(w->state().loan.PV, w->ScheduleLoan().PV);
        QCOMPARE(QString(w->ScheduleRows()[1].cell(AmorTableItem::kBeginningBalance)).trimmed(),
                 w->loanBox()->loanBalance()->Text().trimmed());
    }

    void pastedFiguresThatAreNoEntryAreRefusedWithTheReason_data() {
        QTest::addColumn<quint32>("entry");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("reason");
        const QString amount = "The loan amount must be above 0 and at most 1000000000000.";
        const auto noNumber = [](const char* text) {
            return QString("\"%1\" is not a number: write digits with one \".\" as the decimal "
                           "point.")
                .arg(text);
        };
        QTest::newRow("inf") << quint32(code::LBen) << "inf" << noNumber("inf");
        QTest::newRow("1e999") << quint32(code::LBen) << "1e999" << noNumber("1e999");
        QTest::newRow("exponent") << quint32(code::ARen) << "1e1" << noNumber("1e1");
        QTest::newRow("too large") << quint32(code::LBen) << "5000000000000" << amount;
        QTest::newRow("rate") << quint32(code::ARen) << "1000000"
                              << "The annual percentage rate must be from 0 to 1000 %.";
        // More than 100 points would leave a negative amount financed.
        QTest::newRow("points") << quint32(code::POen) << "150"
                                << "The number of points paid must be from 0 to 100.";
        // Parsing alone would read these as 7, 1.234 and 360.
        QTest::newRow("comma decimal")
            << quint32(code::ARen) << "7,5"
            << "\"7,5\" is not a number: write digits with one \".\" as the decimal point.";
        QTest::newRow("grouped")
            << quint32(code::LBen) << "1.234,5"
            << "\"1.234,5\" is not a number: write digits with one \".\" as the decimal point.";
        QTest::newRow("hexadecimal")
            << quint32(code::ARen) << "0x10"
            << "\"0x10\" is not a number: write digits with one \".\" as the decimal point.";
        QTest::newRow("exponent in a count")
            << quint32(code::NPen) << "1e3"
            << "\"1e3\" is not a number: write digits with one \".\" as the decimal point.";
        QTest::newRow("trailing text")
            << quint32(code::NPen) << "360 months"
            << "\"360 months\" is not a number: write digits with one \".\" as the decimal point.";
    }
    void pastedFiguresThatAreNoEntryAreRefusedWithTheReason() {
        QFETCH(quint32, entry);
        QFETCH(QString, pasted);
        QFETCH(QString, reason);
        AmortivaWindow* w = mortgage();
        QVERIFY(w->loanBox()->calculateButton()->isEnabled());
        QLineEdit* edit = w->loanBox()->numberField(entry)->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QGuiApplication::clipboard()->setText(pasted);
        edit->paste();
        QCOMPARE(edit->text(), pasted);
        QTest::keyClick(edit, Qt::Key_Return);
        settle();
        QVERIFY(!w->loanBox()->calculateButton()->isEnabled());
        QCOMPARE(w->state().LoanCalculateFlag & entryBit(entry), 0u);
        QTRY_VERIFY(w->findChild<QMessageBox*>("EntryAlert"));
        QCOMPARE(w->findChild<QMessageBox*>("EntryAlert")->text(), reason);
    }

    void newDocumentsPaymentStartFollowsTheFrequency() {
        AmortivaWindow* w = newWindow();
        DateInputControl* paymentStart = w->loanBox()->paymentStartDate();
        const long loanStart = w->state().LoanStartDate;
        choose(w, code::PAan);
        CDate year = CDate::fromJulianDay(loanStart);
        year.AddTimePeriod(1, 1);
        QCOMPARE(long(w->state().PaymentStartdate), long(year.JulianDay()));
        QCOMPARE(long(paymentStart->Value()), long(year.JulianDay()));
        char text[16];
        QCOMPARE(paymentStart->Text(), QString(year.cStr(text, "MM/DD/CCYY")));
        choose(w, code::PAwe);
        QCOMPARE(long(w->state().PaymentStartdate), loanStart + 7);
        // A payment start typed by the user stays.
        typeDate(paymentStart, loanStart + 10);
        choose(w, code::PAqu);
        QCOMPARE(long(w->state().PaymentStartdate), loanStart + 10);
        QCOMPARE(long(paymentStart->Value()), loanStart + 10);
    }

    void dailyCompoundingKeepsItsBasis() {
        AmortivaWindow* w = newWindow();
        choose(w, code::COda);
        choose(w, code::D360);
        QCOMPARE(w->state().loan.CompoundPerYear, 365);
        QCOMPARE(w->state().loan.DayCountBasis, 360);
        QTRY_COMPARE(w->statusBox()->field(3)->Text(), QString("Day Count Basis = 360"));
        QCOMPARE(w->statusBox()->field(1)->Text(), QString("Compound Freq. = Daily"));
    }

    void statusBoxReplaysTheSettings_data() {
        QTest::addColumn<int>("basis");
        QTest::addColumn<int>("compound");
        QTest::addColumn<int>("payments");
        QTest::addColumn<QString>("basisText");
        QTest::addColumn<QString>("compoundText");
        QTest::addColumn<QString>("paymentText");
        QTest::newRow("odd basis") << 361 << 12 << 12 << "Day Count Basis = 365"
                                   << "Compound Freq. = Monthly"
                                   << "Payment Freq. = Monthly";
        QTest::newRow("daily") << 360 << 365 << 4 << "Day Count Basis = 360"
                               << "Compound Freq. = Daily"
                               << "Payment Freq. = Quarterly";
        QTest::newRow("continuous") << 366 << 0 << 0 << "Day Count Basis = 366"
                                    << "Compound Freq. = Continuous"
                                    << "Payment Freq. = Daily";
    }
    void statusBoxReplaysTheSettings() {
        QFETCH(int, basis);
        QFETCH(int, compound);
        QFETCH(int, payments);
        AmortivaWindow* w = newWindow();
        w->state().DayCountBasis = basis;
        w->state().loan.CompoundPerYear = compound;
        w->state().loan.NPPerYear = payments;
        w->state().AutoCalculate = true;
        w->UpdateStatusBar();
        QCoreApplication::processEvents();
        QTEST(w->statusBox()->field(3)->Text(), "basisText");
        QTEST(w->statusBox()->field(1)->Text(), "compoundText");
        QTEST(w->statusBox()->field(2)->Text(), "paymentText");
        QVERIFY(w->state().AutoCalculate);
        QVERIFY(w->ScheduleRows().empty());
    }

    void statusBoxPopUpChangesTheMethod() {
        AmortivaWindow* w = newWindow();
        PopTextControl* method = w->statusBox()->field(0);
        QTimer::singleShot(50, method, [method] {
            QMenu* m = method->Menu();
            for (QAction* a : m->actions())
                if (a->text() == "Rule of 78")
                    m->setActiveAction(a);
            QTest::keyClick(m, Qt::Key_Return);
        });
        method->MouseDown(method->mapToGlobal(QPoint(5, 5)));
        QTRY_COMPARE(method->Text(), QString("Method = Rule of 78"));
        QCOMPARE(w->state().loan.ComputeMethod, 2);
        QVERIFY(w->action(code::SM78)->isChecked());
    }

    void yearRowsAndTheLatch() {
        AmortivaWindow* w = mortgage();
        typeDate(w->loanBox()->loanStartDate(), jd(2024, 2, 10));
        typeDate(w->loanBox()->paymentStartDate(), jd(2024, 3, 10));
        enter(w->loanBox()->numberOfPayments(), "24");
        choose(w, code::MCca);
        QCOMPARE(w->ScheduleRows().size(), std::size_t(27));
        QVERIFY(w->ScheduleRows()[11].superItem);
        // Collapse the second year; it stays collapsed after recalculation.
        w->table()->Collapse(11, true);
        choose(w, code::MCca);
        QVERIFY(!w->table()->IsExpanded(11));
        QVERIFY(w->table()->IsExpanded(0));
        QTRY_VERIFY(w->LoanModified());
    }

    void arrangeModes() {
        AmortivaWindow* w = mortgage();
        typeDate(w->loanBox()->loanStartDate(), jd(2024, 2, 10));
        typeDate(w->loanBox()->paymentStartDate(), jd(2024, 3, 10));
        enter(w->loanBox()->numberOfPayments(), "24");
        choose(w, code::MCca);
        choose(w, code::STca);
        for (int k : {0, 11, 24})
            QVERIFY(!w->table()->IsExpanded(k));
        choose(w, code::STea);
        for (int k : {0, 11, 24})
            QVERIFY(w->table()->IsExpanded(k));
        w->table()->Collapse(11, false);
        choose(w, code::STia);
        QVERIFY(!w->table()->IsExpanded(0));
        QVERIFY(w->table()->IsExpanded(11));
        QVERIFY(!w->table()->IsExpanded(24));
    }

    void editMenuFollowsTheFocus() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MCca);
        QMenu* edit = w->menu("EditMenu");
        w->table()->setFocus();
        w->table()->DeselectAll();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->table()));
        w->MenusBeginning();
        for (std::uint32_t c : {code::CCUT, code::COPY, code::PSTE, code::REDO})
            QVERIFY(!w->action(c)->isEnabled());
        // Outside a field being typed in, Undo is the document's: the last entry.
        QVERIFY(w->action(code::UNDO)->isEnabled());
        QCOMPARE(w->action(code::UNDO)->text(), QString("&Undo Number of Payments"));
        w->table()->Select(1, 1);
        w->MenusBeginning();
        QVERIFY(w->action(code::COPY)->isEnabled());
        QVERIFY(!w->action(code::CCUT)->isEnabled());
        // A read-only text view with a selection: Copy but not Cut.
        QPlainTextEdit* info = w->loanBox()->infoView();
        info->setFocus();
        info->selectAll();
        emit edit->aboutToShow();
        QVERIFY(w->action(code::COPY)->isEnabled());
        QVERIFY(!w->action(code::CCUT)->isEnabled());
        QVERIFY(w->action(code::UNDO)->isEnabled());
        QVERIFY(w->action(code::SALL)->isEnabled());
    }

    void switchesMarkButDoNotRecalculate() {
        AmortivaWindow* w = mortgage();
        Message opened(code::OLco); // as if freshly opened
        w->MessageReceived(opened);
        QCoreApplication::processEvents();
        QVERIFY(!w->LoanModified());
        choose(w, code::MCta);
        QVERIFY(!w->LoanModified());
        QVERIFY(w->ScheduleRows().empty());
        choose(w, code::MCau);
        QTRY_VERIFY(w->LoanModified());
        QVERIFY(w->ScheduleRows().empty());
        QVERIFY(w->action(code::MCau)->isChecked());
    }

    // After a calculation, any change to what it took dims the summary and the schedule under a
    // note, until they are calculated again; a change that changes nothing leaves them plain.
    void resultsOfChangedEntriesAreDimmedUntilCalculated_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("outdated");
        QTest::addColumn<bool>("calculable");
        QTest::newRow("amount") << "amount" << true << true;
        QTest::newRow("rate") << "rate" << true << true;
        QTest::newRow("payment start") << "date" << true << true;
        QTest::newRow("method") << "method" << true << true;
        QTest::newRow("unknown") << "unknown" << true << true;
        QTest::newRow("amount refused") << "refused" << true << false;
        QTest::newRow("same amount again") << "same" << false << true;
        QTest::newRow("table switch") << "table" << false << true;
    }
    void resultsOfChangedEntriesAreDimmedUntilCalculated() {
        QFETCH(QString, change);
        QFETCH(bool, outdated);
        QFETCH(bool, calculable);
        AmortivaWindow* w = mortgage();
        auto* note = w->findChild<QLabel*>("OutdatedNote");
        QVERIFY(note);
        QPlainTextEdit* summary = w->loanBox()->infoView();
        const QColor plainText = summary->palette().color(QPalette::Text);
        const QAbstractItemModel* rows = w->table()->model();
        auto paymentColour = [rows] {
            return rows->index(0, 6, rows->index(0, 0)).data(Qt::ForegroundRole).value<QColor>();
        };
        auto verifyPlain = [&] {
            QVERIFY(!w->ResultsOutdated());
            QVERIFY(!note->isVisible());
            QVERIFY(!w->table()->IsDimmed());
            QVERIFY(qGray(paymentColour().rgb()) < 80); // black, or red for a growing balance
            QCOMPARE(summary->palette().color(QPalette::Text), plainText);
            for (NumberInputControl* field : w->loanBox()->findChildren<NumberInputControl*>())
                QCOMPARE(field->lineEdit()->palette().color(QPalette::Text), plainText);
        };
        // Nothing calculated yet: nothing to call old.
        QVERIFY(!w->ResultsOutdated());
        choose(w, code::MCca);
        verifyPlain();

        LoanInputBox* box = w->loanBox();
        if (change == "amount")
            enter(box->loanBalance(), "120000");
        else if (change == "rate")
            enter(box->annualRate(), "6.25");
        else if (change == "date")
            typeDate(box->paymentStartDate(), CDate(6, 1, 2030).JulianDay());
        else if (change == "method")
            choose(w, code::SM78);
        else if (change == "unknown")
            choose(w, code::SUpp);
        else if (change == "refused")
            enter(box->loanBalance(), "0");
        else if (change == "same")
            enter(box->loanBalance(), "100000");
        else
            choose(w, code::MCta);
        for (const QMessageBox* alert : w->findChildren<QMessageBox*>())
            const_cast<QMessageBox*>(alert)->close();
        settle();
        if (!outdated) {
            verifyPlain();
            return;
        }
        QVERIFY(w->ResultsOutdated());
        QVERIFY(note->isVisible());
        QVERIFY(note->text().contains("before the last change"));
        QCOMPARE(note->text().contains("Calculate brings them up to date"), calculable);
        QVERIFY(w->table()->IsDimmed());
        QVERIFY(qGray(paymentColour().rgb()) > 100);
        QVERIFY(summary->palette().color(QPalette::Text) != plainText);
        // The solved value with them; the entries stay as they are.
        for (NumberInputControl* field : w->loanBox()->findChildren<NumberInputControl*>())
            QCOMPARE(field->lineEdit()->palette().color(QPalette::Text) != plainText,
                     field->lineEdit()->isReadOnly());
        // The rows and the summary still show what they showed.
        QVERIFY(w->ScheduleItemCount() > 360);

        if (!calculable)
            enter(box->loanBalance(), "100000");
        if (w->ResultsOutdated())
            choose(w, code::MCca);
        if (change == "unknown") {
            // Solved for the term, and shown as current again.
            QCOMPARE(box->numberOfPayments()->Text().trimmed(), QString("360"));
        }
        verifyPlain();
    }

    void autoCalculateKeepsResultsCurrent() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MCau);
        choose(w, code::MCca);
        enter(w->loanBox()->loanBalance(), "150000");
        QVERIFY(!w->ResultsOutdated());
        QCOMPARE(w->ScheduleLoan().PV, 150000.0);
        // An entry the calculation cannot take leaves the last results, marked as old.
        enter(w->loanBox()->numberOfPayments(), "0");
        for (QMessageBox* alert : w->findChildren<QMessageBox*>())
            alert->close();
        QVERIFY(w->ResultsOutdated());
        QVERIFY(w->findChild<QLabel*>("OutdatedNote")->isVisible());
        enter(w->loanBox()->numberOfPayments(), "240");
        QVERIFY(!w->ResultsOutdated());
        QCOMPARE(w->ScheduleLoan().TotalPayPeriods, 240);
        QVERIFY(!w->findChild<QLabel*>("OutdatedNote")->isVisible());
        w->state().AutoCalculate = false;
    }

    void untitledNumbersAreNeverReused() {
        AmortivaWindow* a = newWindow();
        const int first = a->DocumentTitle().mid(9).toInt();
        AmortivaWindow* b = newWindow();
        QCOMPARE(b->DocumentTitle(), QString("Untitled %1").arg(first + 1));
        a->Quit();
        b->Quit();
        QCoreApplication::processEvents();
        AmortivaWindow* c = newWindow();
        QCOMPARE(c->DocumentTitle(), QString("Untitled %1").arg(first + 2));
    }

    void cascadeRestartsAtTheStart() {
        AmortivaWindow* a = newWindow();
        AmortivaWindow* b = newWindow();
        // Small enough for a few steps on the screen.
        for (AmortivaWindow* w : {a, b})
            w->resize(w->minimumSize());
        a->MoveToCascadePosition(true);
        b->MoveToCascadePosition(false);
        QCOMPARE(a->pos(), QPoint(10, 30));
        QCOMPARE(b->pos(), QPoint(30, 50));
        // A position that would leave the screen starts over.
        AmortivaApp::cascadePosition() = QPoint(5000, 5000);
        a->MoveToCascadePosition(false);
        QCOMPARE(a->pos(), QPoint(10, 30));
    }

    void closingAModifiedWindowAsks() {
        AmortivaWindow* w = mortgage();
        QTRY_VERIFY(w->LoanModified());
        QPointer<AmortivaWindow> guard(w);
        w->close();
        QCoreApplication::processEvents();
        QVERIFY(guard);
        auto* prompt = w->findChild<QMessageBox*>("SavePrompt");
        QVERIFY(prompt);
        QCOMPARE(prompt->text(),
                 QString("Save changes to \"%1\" before closing?").arg(w->DocumentTitle()));
        for (QAbstractButton* b : prompt->buttons())
            if (b->text() == "Don't save")
                b->click();
        QTRY_VERIFY(!guard);
    }

    // Export writes the rows of the entries as they are: calculated at 5 %, the rate changed to
    // 10 % without calculating, the file holds the 10 % rows.
    void exportTakesTheScheduleOfTheEntries() {
        QTemporaryDir dir;
        AmortivaWindow* w = mortgage();
        enter(w->loanBox()->annualRate(), "5");
        enter(w->loanBox()->numberOfPayments(), "24");
        choose(w, code::MCca);
        const QString atFive = w->loanBox()->periodicPayment()->Text().trimmed();
        enter(w->loanBox()->annualRate(), "10");
        QVERIFY(!w->ScheduleIsCurrent());
        choose(w, code::MFec);
        QFileDialog* panel = nullptr;
        QTRY_VERIFY((panel = exportPanel()));
        // Computed before the panel came up: the table shows the 10 % rows.
        QVERIFY(w->ScheduleIsCurrent());
        const QString atTen = w->loanBox()->periodicPayment()->Text().trimmed();
        QVERIFY(atTen != atFive);
        panel->setDirectory(dir.path());
        const QString name = QFileInfo(panel->selectedFiles().value(0)).fileName();
        QVERIFY(name.endsWith(" schedule.csv"));
        static_cast<QDialog*>(panel)->accept();
        QFile file(dir.filePath(name));
        QTRY_VERIFY(file.exists());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("," + atTen.toLatin1() + ","));
        QVERIFY(!text.contains("," + atFive.toLatin1() + ","));
    }

    // File > Export as Workbook writes the rows shown, in the table's sorted order, as number
    // cells, a collapsed year as a collapsed outline summary over hidden payments, and the Loan
    // sheet; the Charts sheet is left out when its box is cleared. The figures keep "." under any
    // locale.
    void exportAsWorkbookWritesTheScheduleShown() {
        QTemporaryDir dir;
        AmortivaWindow* w = mortgage();
        enter(w->loanBox()->numberOfPayments(), "24");
        choose(w, code::MCca);
        w->table()->SetSortKey(3, false); // "Pmt.#", last payment first within each year
        w->table()->Collapse(0, true);
        enter(w->tabView()->borrowerBox()->field(code::BNam), "Jane Roe");
        QAction* item = w->action(code::MFxl);
        QVERIFY(item);
        QCOMPARE(item->text(), QString::fromUtf8("Export as &Workbook…"));
        choose(w, code::MFxl);
        QFileDialog* panel = nullptr;
        QTRY_VERIFY((panel = exportPanel()));
        auto* charts = panel->findChild<QCheckBox*>("ExportChartsBox");
        QVERIFY(charts && charts->isVisible() && charts->isChecked());
        QVERIFY(!panel->findChild<QCheckBox*>("ExportHeaderBox")->isVisible());
        charts->setChecked(false);
        panel->setDirectory(dir.path());
        const QString name = QFileInfo(panel->selectedFiles().value(0)).fileName();
        QVERIFY2(name.endsWith(" schedule.xlsx"), qPrintable(name));
        static_cast<QDialog*>(panel)->accept();
        const QString file = dir.filePath(name);
        QTRY_VERIFY(QFile::exists(file));
        auto part = [&file](const QString& name) {
            QProcess unzip;
            unzip.start("unzip", {"-p", file, name});
            unzip.waitForFinished();
            return QString::fromUtf8(unzip.readAllStandardOutput());
        };
        const QString sheet = part("xl/worksheets/sheet1.xml");
        QVERIFY(sheet.contains(R"(<row r="2" collapsed="1">)"));
        QVERIFY(sheet.contains(R"(<row r="3" hidden="1" outlineLevel="1">)"));
        const QString payment = w->loanBox()->periodicPayment()->Text().trimmed();
        static const QRegularExpression paymentCell(R"re(<c r="E4" s="\d+"><v>([^<]*)</v>)re");
        const QRegularExpressionMatch m = paymentCell.match(sheet);
        QVERIFY(m.hasMatch());
        QCOMPARE(QString::fromStdString(amortiva::fixedText(m.captured(1).toDouble(), 3)), payment);
        QVERIFY(!sheet.contains(QRegularExpression("<v>[^<]*,")));
        QCOMPARE(sheet.count("<row "), int(w->ScheduleRows().size()) + 1);
        for (std::int32_t i = 0; i < w->table()->FullListCountItems(); ++i) {
            const AmorTableItem* row = w->table()->FullListItemAt(i);
            if (row->isSuperItem())
                continue;
            const QString number = QString(row->cell(AmorTableItem::kPaymentNumber)).trimmed();
            const QString cell = QStringLiteral(R"(<c r="B%1" s="2"><v>%2</v>)").arg(i + 2).arg(number);
            QVERIFY2(sheet.contains(cell), qPrintable(cell));
        }
        QVERIFY(!sheet.contains(R"(<c r="B3" s="2"><v>1</v>)"));
        const QString loanSheet = part("xl/worksheets/sheet2.xml");
        QVERIFY(loanSheet.contains("Periodic Payment"));
        QVERIFY2(loanSheet.contains("<t>Borrower</t></is></c><c r=\"B") &&
                     loanSheet.contains("<t>Jane Roe</t>"),
                 qPrintable(loanSheet));
        QVERIFY(!part("xl/workbook.xml").contains("Charts"));
    }

    void exportTakesAnEntryStillBeingTyped() {
        AmortivaWindow* w = mortgage();
        enter(w->loanBox()->numberOfPayments(), "24");
        choose(w, code::MCca);
        const QString before = w->loanBox()->periodicPayment()->Text();
        typeOnly(w->loanBox()->annualRate(), "12");
        QCOMPARE(w->state().loan.NomAnRate, 0.075);
        choose(w, code::MFet);
        QTRY_VERIFY(exportPanel());
        QCOMPARE(w->state().loan.NomAnRate, 0.12);
        QVERIFY(w->ScheduleIsCurrent());
        QVERIFY(w->loanBox()->periodicPayment()->Text() != before);
        exportPanel()->reject();
    }

    void exportAndCopyRefuseEntriesThatCannotBeComputed() {
        AmortivaWindow* w = newWindow();
        enter(w->loanBox()->loanBalance(), "1000");
        choose(w, code::MFet);
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = w->findChild<QMessageBox*>("ScheduleAlert")));
        QVERIFY2(alert->text().contains("\"Annual Percentage Rate\", \"Number of Payments\""),
                 qPrintable(alert->text()));
        QVERIFY(alert->text().startsWith("Export"));
        QVERIFY(!exportPanel());
    }

    // With "Amortization Schedule…" off there are no rows to write: Export says so and asks for
    // no file, rather than writing an empty one.
    void exportWithTheScheduleOffSaysSo() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MCta);
        choose(w, code::MCca);
        QVERIFY(w->ScheduleRows().empty());
        choose(w, code::MFec);
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = w->findChild<QMessageBox*>("ScheduleAlert")));
        QVERIFY2(alert->text().contains("\"Amortization Schedule…\""), qPrintable(alert->text()));
        QVERIFY(alert->text().startsWith("Export"));
        settle();
        QVERIFY(!exportPanel());
        // Switched on again, the export goes ahead.
        alert->close();
        choose(w, code::MCta);
        choose(w, code::MFec);
        QTRY_VERIFY(exportPanel());
        QVERIFY(!w->ScheduleRows().empty());
        exportPanel()->reject();
    }

    // An entry still being typed when an export is asked for counts at once: refused, it leaves
    // the last results marked as old.
    void anExportTakesTheTypedEntryAndShowsTheResultsOld() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MCca);
        QVERIFY(!w->ResultsOutdated());
        typeOnly(w->loanBox()->numberOfPayments(), "0");
        choose(w, code::MFet);
        QTRY_VERIFY(w->findChild<QMessageBox*>("ScheduleAlert"));
        QVERIFY(!exportPanel());
        QVERIFY(w->ResultsOutdated());
        QVERIFY(w->findChild<QLabel*>("OutdatedNote")->isVisible());
        QVERIFY(w->table()->IsDimmed());
    }

    void copyOfAStaleScheduleAsksForANewSelection() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MCca);
        QGuiApplication::clipboard()->setText("before");
        w->table()->setFocus();
        w->table()->Select(1, 1);
        enter(w->loanBox()->annualRate(), "8");
        w->table()->setFocus();
        w->table()->Select(1, 1);
        choose(w, code::COPY);
        QMessageBox* note = nullptr;
        QTRY_VERIFY((note = w->findChild<QMessageBox*>("CopyRecomputedAlert")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        QVERIFY(w->ScheduleIsCurrent());
        note->close();
        settle();
        QApplication::setActiveWindow(w);
        // Chosen again, the rows copy with the figures the entries give.
        w->table()->setFocus();
        QTRY_VERIFY(w->table()->hasFocus());
        w->table()->Select(1, 1);
        choose(w, code::COPY);
        QVERIFY2(QGuiApplication::clipboard()->text().contains(
                     w->loanBox()->periodicPayment()->Text().trimmed()),
                 qPrintable(QGuiApplication::clipboard()->text() + " / " +
                            w->loanBox()->periodicPayment()->Text()));
    }

    // A date typed and left with Tab or a click is taken as Enter takes it: the schedule is of
    // that date (or, without Auto Calculate, shown as outdated until calculated), and a payment
    // start that follows the loan start moves with it.
    void aDateLeftByTabOrClickIsUsed_data() {
        QTest::addColumn<bool>("byTab");
        QTest::addColumn<bool>("autoCalculate");
        QTest::newRow("Tab, Auto Calculate") << true << true;
        QTest::newRow("click, Auto Calculate") << false << true;
        QTest::newRow("Tab, calculated by hand") << true << false;
    }
    void aDateLeftByTabOrClickIsUsed() {
        QFETCH(bool, byTab);
        QFETCH(bool, autoCalculate);
        AmortivaWindow* w = mortgage();
        if (autoCalculate)
            choose(w, code::MCau);
        choose(w, code::MCca);
        QTRY_VERIFY(firstPayment(w));
        DateInputControl* loanStart = w->loanBox()->loanStartDate();
        DateInputControl* paymentStart = w->loanBox()->paymentStartDate();
        typeDateDigits(loanStart, "03152025");
        QCOMPARE(loanStart->Text(), QString("03/15/2025"));
        if (byTab)
            QTest::keyClick(loanStart->lineEdit(), Qt::Key_Tab);
        else
            QTest::mouseClick(w->loanBox()->loanBalance()->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(!loanStart->lineEdit()->hasFocus());
        settle();
        QCOMPARE(long(w->state().LoanStartDate), jd(2025, 3, 15));
        QCOMPARE(long(w->state().PaymentStartdate), jd(2025, 4, 15));
        QCOMPARE(paymentStart->Text(), QString("04/15/2025"));
        if (!autoCalculate) {
            QVERIFY(w->ResultsOutdated());
            QVERIFY(w->findChild<QLabel*>("OutdatedNote")->isVisible());
            choose(w, code::MCca);
        }
        QTRY_COMPARE(firstPaymentDate(w), QString("04/15/2025"));
        QTRY_VERIFY(!w->ResultsOutdated());
        // Passing through the payment start, which the program moved, enters nothing: it still
        // follows the loan start.
        paymentStart->lineEdit()->setFocus();
        QTest::keyClick(paymentStart->lineEdit(), Qt::Key_Tab);
        settle();
        QVERIFY(w->state().PaymentStartFollows);
    }

    // Every field of every tab takes its entry when it is left with Tab, as on Enter: the
    // document holds it at once, and the field shows it as it shows its figures.
    void everyFieldTakesItsEntryOnLeaving_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("shown");
        QTest::newRow("loan balance") << 0 << "LoanBalance" << "300000" << "300000"
                                      << "300000.000";
        QTest::newRow("rate") << 0 << "AnnualPercentageRate" << "6.25" << "6.25" << "6.250000";
        QTest::newRow("payments") << 0 << "NumberOfPayments" << "240" << "240" << "240";
        QTest::newRow("points") << 0 << "PointsPaid" << "1.5" << "1.5" << "1.500";
        QTest::newRow("ending balance") << 0 << "EndingBalance" << "500" << "500" << "500.000";
        QTest::newRow("prepaid days") << 0 << "PrepaidInterestDays" << "3" << "3" << "3";
        QTest::newRow("loan start") << 0 << "LoanStartDate" << "02012030"
                                    << QString::number(jd(2030, 2, 1)) << "02/01/2030";
        QTest::newRow("payment start") << 0 << "PaymentStartDate" << "12312099"
                                       << QString::number(jd(2099, 12, 31)) << "12/31/2099";
        QTest::newRow("payment tab") << 2 << "NumberOfPeriods" << "12" << "12" << "12";
        QTest::newRow("interest tab") << 1 << "RateCapFloor" << "5" << "5" << "5";
        QTest::newRow("analysis tab") << 3 << "InitialRateIndex" << "2.5" << "2.5" << "2.5";
    }
    void everyFieldTakesItsEntryOnLeaving() {
        QFETCH(int, tab);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, held);
        QFETCH(QString, shown);
        AmortivaWindow* w = mortgage();
        w->tabView()->setCurrentIndex(tab);
        auto* field = w->tabView()->widget(tab)->findChild<TextControl*>(name);
        QVERIFY(field);
        if (auto* date = qobject_cast<DateInputControl*>(field)) {
            typeDateDigits(date, typed);
        } else {
            field->lineEdit()->setFocus();
            QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field->lineEdit(), typed);
        }
        QTest::keyClick(field->lineEdit(), Qt::Key_Tab);
        settle();
        QVERIFY(!field->lineEdit()->hasFocus());
        QCOMPARE(documentValue(w, name), held);
        QCOMPARE(field->Text().trimmed(), shown);
        QVERIFY(field->Problem().isEmpty());
        QTRY_VERIFY(w->LoanModified());
    }

    // A Borrower field left with Tab counts as a change to the document.
    void aContactFieldLeftWithTabChangesTheDocument() {
        AmortivaWindow* w = newWindow();
        Message opened(code::OLco);
        w->MessageReceived(opened);
        settle();
        QVERIFY(!w->LoanModified());
        w->tabView()->setCurrentIndex(5);
        auto* name = w->tabView()->widget(5)->findChildren<TextControl*>().value(0);
        QVERIFY(name);
        name->lineEdit()->setFocus();
        QTest::keyClicks(name->lineEdit(), "Ada");
        QTest::keyClick(name->lineEdit(), Qt::Key_Tab);
        QTRY_VERIFY(w->LoanModified());
    }

    // The rate solved is kept whole as the entry it becomes: solving for the payment again gives
    // the payment the rate was solved from, not one of a rate cut to the decimals shown.
    void aSolvedRateGivesBackItsPayment() {
        AmortivaWindow* w = mortgage();
        choose(w, code::SUar);
        enter(w->loanBox()->periodicPayment(), "800");
        choose(w, code::MCca);
        NumberInputControl* rate = w->loanBox()->annualRate();
        QTRY_VERIFY(rate->Text() != "Unknown");
        const double solved = w->state().loan.NomAnRate;
        QCOMPARE(rate->Text().trimmed(), QString::fromStdString(fixedText(solved * 100, 6)));
        QVERIFY(rate->Text().trimmed() != QString::fromStdString(fixedText(solved * 100, 3)));
        choose(w, code::SUpa);
        QTRY_VERIFY(!rate->lineEdit()->isReadOnly());
        settle();
        QVERIFY(w->state().loan.NomAnRate == solved);
        choose(w, code::MCca);
        QTRY_COMPARE(w->loanBox()->periodicPayment()->Text().trimmed(), QString("800.000"));
        QVERIFY(std::fabs(w->state().loan.PerPayment - 800) < 1e-9);
    }

    // A new document whose unknown becomes the rate asks for the payment, without marking the
    // 0 the freed field shows as refused; a 0 the user enters is refused with the reason.
    void aFreedFieldIsNotMarkedUntilTypedInto() {
        AmortivaWindow* w = newWindow();
        choose(w, code::SUar);
        settle();
        QCOMPARE(w->loanBox()->periodicPayment()->Text(), QString("0"));
        for (const TextControl* field : w->loanBox()->findChildren<TextControl*>())
            QVERIFY2(field->Problem().isEmpty(), qPrintable(field->objectName()));
        QVERIFY(!w->statusBar()->isVisible());
        QVERIFY(!w->loanBox()->calculateButton()->isEnabled());
        QVERIFY(w->loanBox()->calculateButton()->toolTip().contains("\"Periodic Payment\""));
        enter(w->loanBox()->periodicPayment(), "0");
        QVERIFY(!w->loanBox()->periodicPayment()->Problem().isEmpty());
    }

    // Undo and Redo of an entry: the value goes back through the entry, the schedule follows
    // with Auto Calculate, and the menu items name what they undo and redo.
    void undoAndRedoAnEntry() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MCau);
        choose(w, code::MCca);
        NumberInputControl* amount = w->loanBox()->loanBalance();
        enter(amount, "120000");
        QTRY_COMPARE(w->ScheduleLoan().PV, 120000.0);
        QCOMPARE(w->action(code::UNDO)->text(), QString("&Undo Loan Balance"));
        QVERIFY(!w->action(code::REDO)->isEnabled());
        w->table()->setFocus();
        choose(w, code::UNDO);
        QCOMPARE(w->state().loan.PV, 100000.0);
        QCOMPARE(amount->Text().trimmed(), QString("100000.000"));
        QTRY_COMPARE(w->loanBox()->periodicPayment()->Text().trimmed(), QString("699.215"));
        QTRY_COMPARE(w->ScheduleLoan().PV, 100000.0);
        QVERIFY(w->LoanModified());
        QCOMPARE(w->action(code::REDO)->text(), QString("&Redo Loan Balance"));
        QVERIFY(w->action(code::REDO)->isEnabled());
        // Ctrl+Shift+Z from a field not being typed in is the document's Redo.
        amount->lineEdit()->setFocus();
        QTest::keyClick(amount->lineEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        settle();
        QCOMPARE(w->state().loan.PV, 120000.0);
        QTRY_COMPARE(w->ScheduleLoan().PV, 120000.0);
        // Ctrl+Z there is the document's Undo too.
        QTest::keyClick(amount->lineEdit(), Qt::Key_Z, Qt::ControlModifier);
        settle();
        QCOMPARE(w->state().loan.PV, 100000.0);
    }

    // While an entry is being typed, Ctrl+Z is the field's own: it takes back the typing and
    // leaves the document and its history as they are.
    void ctrlZInAFieldBeingTypedIsTheFieldsOwn() {
        AmortivaWindow* w = mortgage();
        NumberInputControl* rate = w->loanBox()->annualRate();
        const QString before = rate->Text();
        const int commands = w->UndoStack()->count();
        rate->lineEdit()->setFocus();
        QTest::keyClick(rate->lineEdit(), Qt::Key_End);
        QTest::keyClicks(rate->lineEdit(), "9");
        QCOMPARE(rate->Text(), before + "9");
        QTest::keyClick(rate->lineEdit(), Qt::Key_Z, Qt::ControlModifier);
        settle();
        QCOMPARE(rate->Text(), before);
        QCOMPARE(w->state().loan.NomAnRate, 0.075);
        QCOMPARE(w->state().loan.Years, 30.0);
        QCOMPARE(w->UndoStack()->count(), commands);
        QCOMPARE(w->UndoStack()->index(), commands);
    }

    // Undo and Redo of the settings: each goes back through the same path as the menu choice,
    // the menus, the status box and the document following.
    void undoAndRedoASetting_data() {
        QTest::addColumn<quint32>("choice");
        QTest::addColumn<quint32>("before");
        QTest::addColumn<QString>("undoText");
        QTest::newRow("payment frequency") << quint32(code::PAbw) << quint32(code::PAmo)
                                           << "&Undo Payment Frequency";
        QTest::newRow("method") << quint32(code::SM78) << quint32(code::SMac)
                                << "&Undo Compute Method";
        QTest::newRow("compounding") << quint32(code::COda) << quint32(code::COmo)
                                     << "&Undo Compound Frequency";
        QTest::newRow("basis") << quint32(code::D360) << quint32(code::D365)
                               << "&Undo Day Count Basis";
        QTest::newRow("auto calculate") << quint32(code::MCau) << quint32(code::MCau)
                                        << "&Undo Auto Calculate";
        QTest::newRow("schedule") << quint32(code::MCta) << quint32(code::MCta)
                                  << "&Undo Amortization Schedule";
    }
    void undoAndRedoASetting() {
        QFETCH(quint32, choice);
        QFETCH(quint32, before);
        QFETCH(QString, undoText);
        AmortivaWindow* w = mortgage();
        choose(w, code::MCca);
        auto settings = [w] {
            const DocumentState& d = w->state();
            return QList<double>{double(d.loan.NPPerYear),   double(d.loan.CompoundPerYear),
                                 double(d.ComputeMethod),    double(d.DayCountBasis),
                                 double(d.AutoCalculate),    double(d.TableCalculate),
                                 d.loan.Years,               double(d.PaymentStartdate)};
        };
        auto boxTexts = [w] {
            QStringList texts;
            for (int k = 0; k < 4; ++k)
                texts << w->statusBox()->field(k)->Text();
            return texts;
        };
        const QList<double> original = settings();
        const QStringList originalBox = boxTexts();
        choose(w, choice);
        settle();
        const QList<double> changed = settings();
        const QStringList changedBox = boxTexts();
        QVERIFY(changed != original);
        QCOMPARE(w->action(code::UNDO)->text(), undoText);
        w->table()->setFocus();
        choose(w, code::UNDO);
        settle();
        QCOMPARE(settings(), original);
        QTRY_COMPARE(boxTexts(), originalBox);
        // Marked as before: the earlier choice, Auto Calculate off, the schedule on.
        QCOMPARE(w->action(before)->isChecked(), before != code::MCau);
        QVERIFY(w->LoanModified());
        choose(w, code::REDO);
        settle();
        QCOMPARE(settings(), changed);
        QTRY_COMPARE(boxTexts(), changedBox);
        w->state().AutoCalculate = false;
    }

    // Undoing a change of the unknown gives the freed field back the entry it held: the rate
    // typed before it became the unknown, and the payment is the unknown again.
    void undoAChangeOfTheUnknown() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MCca);
        choose(w, code::SUar);
        QCOMPARE(w->loanBox()->annualRate()->Text(), QString("Unknown"));
        QCOMPARE(w->action(code::UNDO)->text(), QString("&Undo Unknown Value"));
        w->table()->setFocus();
        choose(w, code::UNDO);
        settle();
        QVERIFY(w->action(code::SUpa)->isChecked());
        QCOMPARE(std::int32_t(w->state().loan.SFlag) & ~1, 58);
        QCOMPARE(w->loanBox()->annualRate()->Text().trimmed(), QString("7.500000"));
        QVERIFY(!w->loanBox()->annualRate()->lineEdit()->isReadOnly());
        QCOMPARE(w->state().loan.NomAnRate, 0.075);
        QVERIFY(w->loanBox()->periodicPayment()->lineEdit()->isReadOnly());
        QVERIFY(w->loanBox()->calculateButton()->isEnabled());
        choose(w, code::REDO);
        settle();
        QCOMPARE(w->loanBox()->annualRate()->Text(), QString("Unknown"));
        QCOMPARE(std::int32_t(w->state().loan.SFlag) & ~1, 46);
    }

    // An undone entry leaves the figures calculated before it outdated, as the entry did.
    void anUndoneEntryOutdatesTheFigures() {
        AmortivaWindow* w = mortgage();
        enter(w->loanBox()->loanBalance(), "120000");
        choose(w, code::MCca);
        QTRY_COMPARE(w->ScheduleLoan().PV, 120000.0);
        QTRY_VERIFY(!w->ResultsOutdated());
        w->table()->setFocus();
        choose(w, code::UNDO);
        QVERIFY(w->ResultsOutdated());
        QVERIFY(w->findChild<QLabel*>("OutdatedNote")->isVisible());
        choose(w, code::REDO);
        QVERIFY(!w->ResultsOutdated());
    }

    void lastWindowClosingQuits() {
        // Runs last: closing every window posts the application's quit.
        closeAll();
        AmortivaWindow* w = newWindow();
        QCOMPARE(AmortivaApp::instance()->CountRegWindProcHolds(), 1);
        QSignalSpy quitting(AmortivaApp::instance(), &QCoreApplication::aboutToQuit);
        w->Quit();
        QTRY_COMPARE(AmortivaApp::instance()->CountRegWindProcHolds(), 0);
    }
};

int main(int argc, char** argv) {
    AmortivaApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_DISABLE_KEYPAD_NAVIGATION
    AmortivaWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_AmortivaWindow.moc"
