// The Payment, Interest and Analysis tabs in a document window: their entries reach the schedule,
// mark the document, recalculate with Auto Calculate, are refused with a message where the loan
// cannot take them, and go through a saved document and back. Also the messages of refused
// Loan tab entries and the Calculate button's tooltip.
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

#include <cmath>

#include "../input/InputTestSupport.h"
#include "WindowDriving.h"
#include "app/AmortivaApp.h"
#include "codes/CommandCodes.h"
#include "engine/StructuredSchedule.h"
#include "input/AnalysisInputBox.h"
#include "input/DateInputControl.h"
#include "input/InputTabView.h"
#include "input/InterestInputBox.h"
#include "input/LoanInputBox.h"
#include "input/MenuField.h"
#include "input/NumberInputControl.h"
#include "input/PaymentInputBox.h"
#include "table/AmortizeTableView.h"
#include "window/AmortivaWindow.h"

using namespace amortiva;
using namespace windowtest;

namespace {

// Chooses `item` in a tab's pattern menu as a person would.
void choosePattern(MenuField* field, const QString& item) {
    test::answerNextMenu([item](QMenu* menu) { test::chooseItem(menu, item); });
    QTest::mouseClick(field->MenuButton(), Qt::LeftButton);
    settle();
}

// The payment rows of the schedule, in order.
QList<const AmorTableItem*> paymentRows(const AmortivaWindow* w) {
    QList<const AmorTableItem*> rows;
    for (const AmorTableItem& row : w->ScheduleRows())
        if (!row.isSuperItem())
            rows.append(&row);
    return rows;
}

double cellValue(const AmorTableItem* row, int cell) {
    return QString::fromLatin1(row->cell(cell)).trimmed().toDouble();
}

void closeAlerts(AmortivaWindow* w) {
    for (QMessageBox* box : w->findChildren<QMessageBox*>())
        box->close();
    settle();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Puts `text` into a field as a paste would (keys could not type every text) and presses Enter.
void pasteAndEnter(TextControl* field, const QString& text) {
    field->lineEdit()->setFocus();
    field->SetText(text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    settle();
}

} // namespace

class PlanTabsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    AmortivaWindow* newWindow(const QString& path = QString()) {
        auto* w = AmortivaApp::instance()->OpenNewDocument(path);
        (void)QTest::qWaitForWindowExposed(w);
        w->activateWindow();
        settle();
        return w;
    }
    // A 30-year mortgage of 100000 at 7.5 %, calculating automatically.
    AmortivaWindow* mortgage() {
        AmortivaWindow* w = newWindow();
        LoanInputBox* box = w->loanBox();
        enter(box->loanBalance(), "100000");
        enter(box->annualRate(), "7.5");
        enter(box->numberOfPayments(), "360");
        choose(w, code::MCau);
        choose(w, code::MCca);
        return w;
    }
    static PaymentInputBox* payment(AmortivaWindow* w) { return w->tabView()->paymentBox(); }
    static InterestInputBox* interest(AmortivaWindow* w) { return w->tabView()->interestBox(); }
    static AnalysisInputBox* analysis(AmortivaWindow* w) { return w->tabView()->analysisBox(); }
    void closeAll() { closeAllWindows(); }

private slots:
    void cleanup() { closeAll(); }

    // Five interest-only years, typed into the Payment tab, reach the schedule at once: the
    // principal is untouched through payment 60, and the document is changed.
    void anInterestOnlySeriesActsOnTheSchedule() {
        AmortivaWindow* w = mortgage();
        QCOMPARE(paymentRows(w).size(), 360);
        const double plainPayment = cellValue(paymentRows(w)[0], AmorTableItem::kPayment);
        Message opened(code::OLco); // as if freshly opened: nothing to save yet
        w->MessageReceived(opened);
        settle();
        QVERIFY(!w->LoanModified());

        w->tabView()->setCurrentWidget(payment(w));
        choosePattern(payment(w)->seriesField(), QStringLiteral("Interest Only"));
        QVERIFY(w->LoanModified());
        QCOMPARE(w->state().Payments.series, PaymentPlan::Series::InterestOnly);
        enter(payment(w)->numberOfPeriods(), "60");
        QCOMPARE(w->state().Payments.numberOfPeriods, 60L);
        QVERIFY(w->ScheduleIsCurrent());

        const QList<const AmorTableItem*> rows = paymentRows(w);
        QCOMPARE(rows.size(), 360);
        for (int k = 0; k < 60; ++k) {
            QCOMPARE(cellValue(rows[k], AmorTableItem::kPrincipalPaid), 0.0);
            QCOMPARE(cellValue(rows[k], AmorTableItem::kEndingBalance), 100000.0);
        }
        // 300 payments then repay the loan, each more than the plain payment.
        QVERIFY(cellValue(rows[60], AmorTableItem::kPayment) > plainPayment);
        QCOMPARE(cellValue(rows[359], AmorTableItem::kEndingBalance), 0.0);
        QVERIFY(!w->statusBar()->isVisible());
    }

    // Typing alone (before Enter) already marks the document changed; saving takes the typed
    // value, even with the focus still in the field.
    void typingInAPlanFieldChangesTheDocument() {
        AmortivaWindow* w = newWindow();
        Message opened(code::OLco);
        w->MessageReceived(opened);
        settle();
        w->tabView()->setCurrentWidget(interest(w));
        typeOnly(interest(w)->rateCapFloor(), "5");
        QVERIFY(w->LoanModified());
        QVERIFY(w->state().Rates.rateCapFloor == 0);
        w->tabView()->setCurrentWidget(analysis(w));
        typeOnly(analysis(w)->indexAdjustmentInterval(), "3");
        // Still the cap: the interval is kept nowhere, and leaving the cap's field committed it.
        QCOMPARE(w->state().Rates.rateCapFloor, 0.05);
    }

    void refusedPlans_data() {
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("fraction per level")
            << "Amount Step"
            << "Number Per Level:"
            << "1.5"
            << "Number Per Level must be a whole number from 1 to 100000.";
        QTest::newRow("after the last payment")
            << "Amount Step"
            << "Starting Period:"
            << "361"
            << "The series starts at payment 361, after the last payment (payment 360).";
        QTest::newRow("no number") << "Amount Step"
                                   << "Amount Change:"
                                   << "12abc"
                                   << "\"12abc\" is not a number";
        QTest::newRow("beyond the field") << "Skip Payment"
                                          << "Amount to Make:"
                                          << "5000000000000"
                                          << "Amount to Make must be from 0 to 1000000000000.";
    }

    // A plan the loan cannot take keeps the schedule from being computed and says why, in the
    // status strip and in the greyed Calculate's tooltip; mending it computes again.
    void refusedPlans() {
        QFETCH(QString, series);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(QString, message);
        AmortivaWindow* w = mortgage();
        w->tabView()->setCurrentWidget(payment(w));
        choosePattern(payment(w)->seriesField(), series);
        NumberInputControl* field = fieldLabelled(payment(w), label);
        QVERIFY(field);
        const QString before = field->Text();
        pasteAndEnter(field, text);
        QPushButton* calculate = w->loanBox()->calculateButton();
        QVERIFY(!calculate->isEnabled());
        QVERIFY(!w->action(code::MCca)->isEnabled());
        QVERIFY2(calculate->toolTip().contains(message), qPrintable(calculate->toolTip()));
        QVERIFY(w->statusBar()->isVisible());
        QVERIFY2(w->entryMessage()->text().contains(message),
                 qPrintable(w->entryMessage()->text()));
        // Told once, and marked at the field it names or, for a late start, at the start.
        QCOMPARE(w->entryMessage()->text().count(message), 1);
        QVERIFY(!w->entryMessage()->text().contains(QStringLiteral("Number Per Level: Number")));
        QVERIFY2(field->Problem().contains(message), qPrintable(field->Problem()));
        QVERIFY(!w->ScheduleIsCurrent());

        pasteAndEnter(field, before);
        QVERIFY(calculate->isEnabled());
        QVERIFY(w->ScheduleIsCurrent());
        QVERIFY(!w->statusBar()->isVisible());
        QVERIFY(field->Problem().isEmpty());
    }

    // Each payment eleven times the one before leaves a first payment that would show as 0.000:
    // the solve is refused with the figure, as amortiva-cli refuses it, and nothing is shown.
    void aSolvedPaymentThatRoundsToNothingIsRefused() {
        AmortivaWindow* w = mortgage();
        enter(w->loanBox()->numberOfPayments(), "100");
        w->tabView()->setCurrentWidget(payment(w));
        choosePattern(payment(w)->seriesField(), QStringLiteral("Percent Step"));
        enter(fieldLabelled(payment(w), "Number Per Level:"), "1");
        closeAlerts(w);
        enter(fieldLabelled(payment(w), "Percent Change:"), "1000");
        QTRY_VERIFY(w->findChild<QMessageBox*>("SolveAlert"));
        const QString text = w->findChild<QMessageBox*>("SolveAlert")->text();
        QVERIFY2(text.contains(QRegularExpression(
                     QStringLiteral("^The solved payment, [0-9.]+e-[0-9]+, rounds to nothing: a "
                                    "payment must be at least half a mill \\(0\\.0005\\)\\.$"))),
                 qPrintable(text));
        QVERIFY(!w->ScheduleIsCurrent());
        QVERIFY(w->ScheduleRows().empty());
        QCOMPARE(w->loanBox()->periodicPayment()->Text(), QString("Unknown"));
    }

    // The Rule of 78 spreads a precomputed charge over level payments; the rate cannot be the
    // unknown while it adjusts. Both are refused with the engine's reason, whichever comes first.
    void choicesThePlansCannotTake() {
        AmortivaWindow* w = mortgage();
        w->tabView()->setCurrentWidget(interest(w));
        choosePattern(interest(w)->patternField(), QStringLiteral("Adjustable"));
        QVERIFY(w->state().Rates.adjustable);
        enter(interest(w)->initialChangePeriod(), "60");
        enter(interest(w)->subsequentChangeInterval(), "12");
        enter(interest(w)->maxInitialChange(), "2");
        enter(interest(w)->maxSubsequentChange(), "2");
        QVERIFY(w->ScheduleIsCurrent());
        QVERIFY(w->loanBox()->calculateButton()->isEnabled());

        choose(w, code::SUar);
        QVERIFY(!w->loanBox()->calculateButton()->isEnabled());
        QVERIFY(w->entryMessage()->text().contains("With an adjustable rate the annual rate is "
                                                   "an entry"));
        choose(w, code::SUpa);
        QVERIFY(w->loanBox()->calculateButton()->isEnabled());

        choose(w, code::SM78);
        QVERIFY(!w->loanBox()->calculateButton()->isEnabled());
        QVERIFY(w->entryMessage()->text().contains("The Rule of 78"));
        choosePattern(interest(w)->patternField(), QStringLiteral("Fixed"));
        QVERIFY(w->loanBox()->calculateButton()->isEnabled());
        QVERIFY(!w->statusBar()->isVisible());
    }

    // An adjustable rate with its index from the Analysis tab: the rate moves to index + margin
    // at payment 61, within the first change's limit.
    void theAnalysisIndexDrivesTheRate() {
        AmortivaWindow* w = mortgage();
        w->tabView()->setCurrentWidget(interest(w));
        choosePattern(interest(w)->patternField(), QStringLiteral("Adjustable"));
        enter(interest(w)->initialChangePeriod(), "60");
        enter(interest(w)->subsequentChangeInterval(), "12");
        enter(interest(w)->maxInitialChange(), "2");
        w->tabView()->setCurrentWidget(analysis(w));
        enter(analysis(w)->initialRateIndex(), "6");
        enter(analysis(w)->rateMargin(), "2.5");
        QCOMPARE(w->state().Rates.initialRateIndex, 0.06);
        QCOMPARE(w->state().Rates.rateMargin, 0.025);
        QVERIFY(w->ScheduleIsCurrent());
        const QList<const AmorTableItem*> rows = paymentRows(w);
        QCOMPARE(QString::fromLatin1(rows[59]->rate).trimmed(), QStringLiteral("7.500000"));
        // 6 + 2.5 = 8.5, within 7.5 + 2.
        QCOMPARE(QString::fromLatin1(rows[60]->rate).trimmed(), QStringLiteral("8.500000"));
        QVERIFY(rows[60]->marks & kRateChange);
        QVERIFY(rows[60]->marks & kPaymentChange);
        QVERIFY(!(rows[61]->marks & (kRateChange | kPaymentChange)));
    }

    // Saved through the real window and opened in another, every plan field comes back in the
    // tabs and in the document, and the schedule is the same.
    void plansGoThroughASavedDocument() {
        AmortivaWindow* w = mortgage();
        w->tabView()->setCurrentWidget(payment(w));
        choosePattern(payment(w)->seriesField(), QStringLiteral("Percent Step"));
        enter(fieldLabelled(payment(w), "Percent Change:"), "7.5");
        enter(fieldLabelled(payment(w), "Number Per Level:"), "12");
        enter(fieldLabelled(payment(w), "Starting Amount:"), "550");
        enter(payment(w)->numberOfPeriods(), "60");
        w->tabView()->setCurrentWidget(interest(w));
        choosePattern(interest(w)->patternField(), QStringLiteral("Adjustable"));
        enter(interest(w)->initialChangePeriod(), "84");
        enter(interest(w)->subsequentChangeInterval(), "12");
        enter(interest(w)->maxInitialChange(), "2");
        enter(interest(w)->maxSubsequentChange(), "1");
        enter(interest(w)->rateCapFloor(), "5");
        w->tabView()->setCurrentWidget(analysis(w));
        enter(analysis(w)->indexChangePerAdjustment(), "0.25");
        QVERIFY(w->ScheduleIsCurrent());
        const std::vector<AmorTableItem> rows = w->ScheduleRows();

        Message save(code::SAVE);
        save.AddRef("directory", dir_.path());
        save.AddString("name", QStringLiteral("plans.amortiva"));
        w->MessageReceived(save);
        settle();
        QVERIFY(!w->LoanModified());
        const PaymentPlan payments = w->state().Payments;
        const RatePlan rates = w->state().Rates;
        w->Quit();
        settle();

        AmortivaWindow* r = newWindow(dir_.filePath("plans.amortiva"));
        QVERIFY(!r->LoanModified());
        QCOMPARE(payment(r)->seriesField()->MenuButton()->text(), QStringLiteral("Percent Step"));
        QCOMPARE(fieldLabelled(payment(r), "Percent Change:")->Text().trimmed(),
                 QStringLiteral("7.500"));
        QCOMPARE(fieldLabelled(payment(r), "Number Per Level:")->Text().trimmed(),
                 QStringLiteral("12.000"));
        QCOMPARE(payment(r)->numberOfPeriods()->Text().trimmed(), QStringLiteral("60"));
        QCOMPARE(interest(r)->patternField()->MenuButton()->text(), QStringLiteral("Adjustable"));
        QCOMPARE(interest(r)->rateCapFloor()->Text().trimmed(), QStringLiteral("5.000"));
        QCOMPARE(analysis(r)->indexChangePerAdjustment()->Text().trimmed(),
                 QStringLiteral("0.250"));
        QCOMPARE(int(r->state().Payments.series), int(payments.series));
        QCOMPARE(r->state().Payments.percentChange, payments.percentChange);
        QCOMPARE(r->state().Payments.startingAmount, payments.startingAmount);
        QCOMPARE(r->state().Rates.rateCapFloor, rates.rateCapFloor);
        QCOMPARE(r->state().Rates.indexChange, rates.indexChange);
        QCOMPARE(r->state().Rates.adjustable, true);
        // The tabs read back exactly what the document holds.
        QCOMPARE(payment(r)->GetPlan().percentChange, payments.percentChange);
        QVERIFY(r->ScheduleIsCurrent());
        QCOMPARE(r->ScheduleRows().size(), rows.size());
        for (std::size_t k = 0; k < rows.size(); ++k)
            for (int c = 0; c < AmorTableItem::kCells; ++c)
                QCOMPARE(QString::fromLatin1(r->ScheduleRows()[k].cell(c)),
                         QString::fromLatin1(rows[k].cell(c)));
    }

    void choosingAPatternStartsTheSeriesAfresh_data() {
        QTest::addColumn<QString>("next");
        QTest::newRow("the same pattern") << "Percent Step";
        QTest::newRow("another pattern") << "Amount Step";
    }
    // Choosing a pattern, even the one shown, starts its fields afresh: the series the document
    // computes is the one the fresh fields show, not the one they showed before.
    void choosingAPatternStartsTheSeriesAfresh() {
        QFETCH(QString, next);
        AmortivaWindow* w = mortgage();
        const double plainPayment = cellValue(paymentRows(w)[0], AmorTableItem::kPayment);
        w->tabView()->setCurrentWidget(payment(w));
        choosePattern(payment(w)->seriesField(), QStringLiteral("Percent Step"));
        enter(fieldLabelled(payment(w), "Starting Amount:"), "550");
        enter(fieldLabelled(payment(w), "Percent Change:"), "7.5");
        enter(fieldLabelled(payment(w), "Number Per Level:"), "12");
        enter(payment(w)->numberOfPeriods(), "60");
        QCOMPARE(cellValue(paymentRows(w)[0], AmorTableItem::kPayment), 550.0);

        choosePattern(payment(w)->seriesField(), next);
        QCOMPARE(fieldLabelled(payment(w), "Starting Amount:")->Text().toDouble(), 0.0);
        QCOMPARE(payment(w)->numberOfPeriods()->Text().toDouble(), 0.0);
        const PaymentPlan& kept = w->state().Payments;
        QCOMPARE(kept.startingAmount, 0.0);
        QCOMPARE(kept.percentChange, 0.0);
        QCOMPARE(kept.numberOfPeriods, 0L);
        // Starting at the regular payment and changing by nothing: the level schedule.
        QVERIFY(w->ScheduleIsCurrent());
        QVERIFY(!w->ResultsOutdated());
        for (const AmorTableItem* row : paymentRows(w).mid(0, 359))
            QCOMPARE(cellValue(row, AmorTableItem::kPayment), plainPayment);
    }

    void tabGoesThroughAPatternsFieldsInOrder_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("labels");
        const QStringList periods{"Starting Period:", "Number of Periods:"};
        QTest::newRow("interest only") << "Payment" << "Interest Only" << periods;
        QTest::newRow("regular again") << "Payment" << "Regular" << periods;
        QTest::newRow("amount step")
            << "Payment" << "Amount Step"
            << periods + QStringList{"Starting Amount:", "Amount Change:", "Number Per Level:"};
        QTest::newRow("skip payment") << "Payment" << "Skip Payment"
                                      << periods + QStringList{"Amount to Make:", "Amount to Skip:",
                                                               "Number to Make:", "Number to Skip:"};
        const QStringList rateIndex{"Initial Rate Index:", "Rate Margin:",
                                    "Index Change Per Adjustment:", "Index Adjustment Interval:"};
        QTest::newRow("extra payment")
            << "Analysis"
            << "Extra Payment"
            << QStringList{"Extra Payment:", "Starting Period:", "Number of Periods:",
                           "LumpSumsText", "EffectMenuButton"} +
                   rateIndex;
        QTest::newRow("refinancing") << "Analysis"
                                     << "Refinancing"
                                     << QStringList{"Refinance After Payment:", "New Rate:",
                                                    "New Number of Payments:",  "New Points:",
                                                    "Closing Costs:",           "Cash Out:",
                                                    "FinanceCostsButton",       "Discount Rate:"} +
                                            rateIndex;
    }

    // With the keyboard alone: from the pattern menu's button, Tab goes through the fields of the
    // pattern just chosen down each column, left column first, before it leaves the tab.
    void tabGoesThroughAPatternsFieldsInOrder() {
        QFETCH(QString, tab);
        QFETCH(QString, pattern);
        QFETCH(QStringList, labels);
        AmortivaWindow* w = newWindow();
        QWidget* box = tab == "Payment" ? static_cast<QWidget*>(payment(w)) : analysis(w);
        MenuField* menu =
            tab == "Payment" ? payment(w)->seriesField() : analysis(w)->findChild<MenuField*>();
        QVERIFY(menu);
        w->tabView()->setCurrentWidget(box);
        // Regular is chosen after another pattern, so that its fields are made anew too.
        if (pattern == "Regular")
            choosePattern(menu, QStringLiteral("Amount Step"));
        choosePattern(menu, pattern);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        menu->MenuButton()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(menu->MenuButton()));
        QStringList visited;
        for (int k = 0; k < labels.size(); ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto* field = qobject_cast<NumberInputControl*>(QApplication::focusWidget()->parent());
            visited << (field && box->isAncestorOf(field) ? field->Label()
                                                          : QApplication::focusWidget()->objectName());
        }
        QCOMPARE(visited, labels);
    }

    // Calculate from the keyboard while a figure is still being typed (the focus stays in its
    // field, nothing committed it yet) computes the loan the fields show, on every tab; a typed
    // figure the loan cannot take computes nothing and leaves the last results marked old.
    void calculateTakesTheFigureStillBeingTyped() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MCau); // calculating only when asked
        QVERIFY(!w->state().AutoCalculate);
        LoanInputBox* box = w->loanBox();
        auto calculateFrom = [w](TextControl* field) {
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field->lineEdit()));
            QTest::keyClick(field->lineEdit(), Qt::Key_Equal, Qt::ControlModifier);
            settle();
        };

        typeOnly(box->annualRate(), "10");
        calculateFrom(box->annualRate());
        QCOMPARE(w->state().loan.NomAnRate, 0.10);
        QCOMPARE(box->periodicPayment()->Text().trimmed(), QStringLiteral("877.572"));
        QVERIFY(w->ScheduleIsCurrent());
        QVERIFY(!w->ResultsOutdated());

        enter(box->annualRate(), "7.5");
        w->tabView()->setCurrentWidget(payment(w));
        choosePattern(payment(w)->seriesField(), QStringLiteral("Interest Only"));
        QTRY_VERIFY(!QApplication::activePopupWidget());
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        enter(payment(w)->numberOfPeriods(), "60");
        choose(w, code::MCca);
        typeOnly(payment(w)->numberOfPeriods(), "12");
        calculateFrom(payment(w)->numberOfPeriods());
        QCOMPARE(w->state().Payments.numberOfPeriods, 12L);
        QVERIFY(w->ScheduleIsCurrent());
        QVERIFY(!w->ResultsOutdated());
        const QList<const AmorTableItem*> rows = paymentRows(w);
        QCOMPARE(cellValue(rows[11], AmorTableItem::kPrincipalPaid), 0.0);
        QCOMPARE(cellValue(rows[12], AmorTableItem::kPayment), 705.720);

        w->tabView()->setCurrentWidget(box);
        typeOnly(box->numberOfPayments(), "0");
        calculateFrom(box->numberOfPayments());
        QVERIFY(!box->numberOfPayments()->Problem().isEmpty());
        QVERIFY(!w->ScheduleIsCurrent());
        QVERIFY(w->ResultsOutdated());
        QCOMPARE(paymentRows(w).size(), 360);
    }

    // Refused Loan tab entries are marked at their field and told in the status strip; while
    // Calculate is greyed its tooltip names what is missing.
    // Undo and Redo go back through a change of series and the entries made under it: the
    // series comes back with the figures it had, and an entry of a field the series made anew is
    // undone in the field that stands there now.
    void undoAndRedoASeriesAndItsEntries() {
        AmortivaWindow* w = mortgage();
        w->tabView()->setCurrentWidget(payment(w));
        choosePattern(payment(w)->seriesField(), QStringLiteral("Amount Step"));
        NumberInputControl* change = fieldLabelled(payment(w), QStringLiteral("Amount Change:"));
        QVERIFY(change);
        const QString shown = change->Text();
        enter(change, "50");
        QCOMPARE(w->state().Payments.amountChange, 50.0);
        choosePattern(payment(w)->seriesField(), QStringLiteral("Interest Only"));
        QCOMPARE(w->state().Payments.series, PaymentPlan::Series::InterestOnly);
        QCOMPARE(w->action(code::UNDO)->text(), QString("&Undo Payment Series"));
        auto undo = [w](std::uint32_t c) {
            w->table()->setFocus();
            choose(w, c);
        };
        undo(code::UNDO);
        QCOMPARE(w->state().Payments.series, PaymentPlan::Series::AmountStep);
        QCOMPARE(w->state().Payments.amountChange, 50.0);
        QCOMPARE(payment(w)->seriesField()->MarkedLabel(), QString("Amount Step"));
        QCOMPARE(w->action(code::UNDO)->text(), QString("&Undo Amount Change"));
        undo(code::UNDO);
        QCOMPARE(w->state().Payments.amountChange, 0.0);
        QCOMPARE(fieldLabelled(payment(w), QStringLiteral("Amount Change:"))->Text(), shown);
        undo(code::UNDO);
        QCOMPARE(w->state().Payments.series, PaymentPlan::Series::Regular);
        QTRY_COMPARE(paymentRows(w).size(), 360);
        undo(code::REDO);
        undo(code::REDO);
        QCOMPARE(w->state().Payments.amountChange, 50.0);
        undo(code::REDO);
        QCOMPARE(w->state().Payments.series, PaymentPlan::Series::InterestOnly);
        QVERIFY(!w->action(code::REDO)->isEnabled());
        // The Interest tab's pattern the same way.
        w->tabView()->setCurrentWidget(interest(w));
        choosePattern(interest(w)->patternField(), QStringLiteral("Adjustable"));
        QVERIFY(w->state().Rates.adjustable);
        undo(code::UNDO);
        QVERIFY(!w->state().Rates.adjustable);
        QCOMPARE(interest(w)->patternField()->MarkedLabel(), QString("Fixed"));
        w->state().AutoCalculate = false;
    }

    void loanTabEntriesSayWhatIsWrong() {
        AmortivaWindow* w = newWindow();
        LoanInputBox* box = w->loanBox();
        QPushButton* calculate = box->calculateButton();
        QVERIFY(!calculate->isEnabled());
        for (const char* label :
             {"\"Loan Balance\"", "\"Annual Percentage Rate\"", "\"Number of Payments\""})
            QVERIFY2(calculate->toolTip().contains(label), qPrintable(calculate->toolTip()));
        // Nothing typed yet: nothing told.
        QVERIFY(!w->statusBar()->isVisible());

        pasteAndEnter(box->loanBalance(), QStringLiteral("abc"));
        closeAlerts(w);
        QVERIFY(box->loanBalance()->Problem().startsWith("\"abc\" is not a number"));
        QVERIFY(w->entryMessage()->text().contains("Loan Balance: \"abc\" is not a number"));
        QVERIFY(w->statusBar()->isVisible());
        QVERIFY(calculate->toolTip().contains("\"abc\" is not a number"));
        QVERIFY(box->loanBalance()->toolTip().contains("currency units"));
        QVERIFY(box->loanBalance()->toolTip().contains("\"abc\" is not a number"));

        enter(box->loanBalance(), "0");
        QVERIFY(box->loanBalance()->Problem().contains("above 0"));
        enter(box->loanBalance(), "100000");
        QVERIFY(box->loanBalance()->Problem().isEmpty());
        QVERIFY(!w->statusBar()->isVisible());

        DateInputControl* start = box->loanStartDate();
        pasteAndEnter(start, QStringLiteral("02/30/2025"));
        QVERIFY2(start->Problem().contains("\"02/30/2025\" is no date"),
                 qPrintable(start->Problem()));
        QVERIFY(w->entryMessage()->text().contains("Loan Start Date: \"02/30/2025\""));
        typeDate(start, CDate(1, 15, 2025).JulianDay());
        QVERIFY(start->Problem().isEmpty());

        enter(box->annualRate(), "7");
        enter(box->numberOfPayments(), "360");
        QVERIFY(calculate->isEnabled());
        QVERIFY(!calculate->toolTip().contains("waits"));

        // Refused text stays refused when the other date is entered, though the document then
        // takes back the bit of the value it still holds.
        enter(box->prepaidDays(), "3");
        pasteAndEnter(box->prepaidDays(), QStringLiteral("abc"));
        closeAlerts(w);
        QVERIFY(!calculate->isEnabled());
        typeDate(box->paymentStartDate(), CDate(2, 20, 2025).JulianDay());
        QVERIFY(!box->prepaidDays()->Problem().isEmpty());
        QVERIFY(!calculate->isEnabled());
        enter(box->prepaidDays(), "3");
        QVERIFY(calculate->isEnabled());

        pasteAndEnter(start, QStringLiteral("02/30/2025"));
        QVERIFY(!calculate->isEnabled());
        typeDate(box->paymentStartDate(), CDate(2, 25, 2025).JulianDay());
        QVERIFY(!start->Problem().isEmpty());
        QVERIFY(!calculate->isEnabled());
        QVERIFY(calculate->toolTip().contains("Loan Start Date"));
        typeDate(start, CDate(1, 15, 2025).JulianDay());
        QVERIFY(calculate->isEnabled());
    }
};

int main(int argc, char** argv) {
    AmortivaApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_DISABLE_KEYPAD_NAVIGATION
    PlanTabsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_PlanTabs.moc"
