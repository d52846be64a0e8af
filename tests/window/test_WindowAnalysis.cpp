// The document window's analysis: the Analysis tab's model and entries reach every calculation,
// Window > "Analysis" shows both sides, the figures, their balances and the new schedule, a
// refused analysis says why, a saved document keeps it all, and Undo takes a model back.
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <memory>

#include "../input/InputTestSupport.h"
#include "WindowDriving.h"
#include "app/AmortivaApp.h"
#include "codes/CommandCodes.h"
#include "input/AnalysisInputBox.h"
#include "input/InputTabView.h"
#include "input/LoanInputBox.h"
#include "input/MenuField.h"
#include "input/NumberInputControl.h"
#include "input/TextControl.h"
#include "schedule/Analysis.h"
#include "schedule/CellFormat.h"
#include "table/AmortizeTableView.h"
#include "table/ColumnListView.h"
#include "window/AmortivaWindow.h"
#include "window/AnalysisView.h"

using namespace amortiva;
using namespace windowtest;

using Entries = QList<QPair<QString, QString>>;
using Cells = QList<QStringList>; // rows of the figures: the label, then one text per column

namespace {

AnalysisInputBox* analysis(AmortivaWindow* w) {
    return w->tabView()->analysisBox();
}

void chooseModel(AmortivaWindow* w, const QString& model) {
    w->tabView()->setCurrentWidget(analysis(w));
    test::answerNextMenu([model](QMenu* menu) { test::chooseItem(menu, model); });
    QTest::mouseClick(analysis(w)->modelField()->MenuButton(), Qt::LeftButton);
    settle();
    QVERIFY(waitForCalculations());
}

// The row of the figures table whose label is `label`: its texts, one per column.
QStringList figureRow(AnalysisView* view, const QString& label) {
    QTableWidget* t = view->figures();
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0) && t->item(r, 0)->text() == label) {
            QStringList row;
            for (int c = 0; c < t->columnCount(); ++c)
                row << (t->item(r, c) ? t->item(r, c)->text() : QString());
            return row;
        }
    return {};
}

// The column titles of the figures table.
QStringList figureTitles(AnalysisView* view) {
    QStringList titles;
    for (int c = 0; c < view->figures()->columnCount(); ++c)
        titles << view->figures()->horizontalHeaderItem(c)->text();
    return titles;
}

// Types a debt into row `row` of the tab's debts table, cell by cell from the keyboard.
void typeDebt(QTableWidget* table, int row, const QStringList& cells) {
    table->setFocus();
    for (int c = 0; c < cells.size(); ++c) {
        table->setCurrentCell(row, c);
        // The first key opens the cell's editor, which takes the others.
        for (QChar ch : cells[c])
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        QCOMPARE(table->item(row, c) ? table->item(row, c)->text() : QString(), cells[c]);
    }
}

} // namespace

class WindowAnalysisTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    AmortivaWindow* loanWindow(const QString& amount, const QString& rate,
                               const QString& payments) {
        auto* w = AmortivaApp::instance()->OpenNewDocument();
        (void)QTest::qWaitForWindowExposed(w);
        w->activateWindow();
        LoanInputBox* box = w->loanBox();
        enter(box->loanBalance(), amount);
        enter(box->annualRate(), rate);
        enter(box->numberOfPayments(), payments);
        return w;
    }

private slots:
    void cleanup() { closeAllWindows(); }

    void analysisCommandTogglesWithTheTableAndTheCharts() {
        AmortivaWindow* w = loanWindow("100000", "7.5", "360");
        QAction* item = w->action(code::MWan);
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("&Analysis"));
        QVERIFY(item->isCheckable());
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
        QVERIFY(!w->analysisView()->isVisible());
        const bool modified = w->LoanModified();

        choose(w, code::MWan);
        QVERIFY(item->isChecked());
        QVERIFY(w->analysisView()->isVisible());
        QVERIFY(!w->table()->isVisible());
        // No model yet: the view says how to get one.
        QVERIFY(w->analysisView()->heading()->text().startsWith(
            QStringLiteral("No analysis model is chosen")));
        QCOMPARE(w->analysisView()->figures()->rowCount(), 0);

        choose(w, code::MWch);
        QVERIFY(!item->isChecked());
        QVERIFY(w->action(code::MWch)->isChecked());
        QVERIFY(!w->analysisView()->isVisible());
        choose(w, code::MWan);
        choose(w, code::MWan);
        QVERIFY(!item->isChecked());
        QVERIFY(!w->action(code::MWch)->isChecked());
        QVERIFY(w->table()->isVisible());
        QCOMPARE(w->LoanModified(), modified);
    }

    void eachModelAnswersInTheView_data() {
        QTest::addColumn<QStringList>("loan");
        QTest::addColumn<QString>("model");
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<Cells>("cells");
        QTest::newRow("extra payment") << QStringList{"240000", "8.25", "360"} << "Extra Payment"
                                       << Entries{{"Extra Payment:", "500"}}
                                       << Cells{{"Payments", "360", "184"},
                                                {"Regular payment", "1,803.040", "1,803.040"},
                                                {"Payments saved", "", "176"}};
        QTest::newRow("extra payment, lower payment")
            << QStringList{"100000", "6", "120"} << "Extra Payment"
            << Entries{{"Starting Period:", "12"},
                       {"Number of Periods:", "1"},
                       {"Extra Payment:", "20000"}}
            << Cells{{"Payments", "120", "120"}, {"Payments saved", "", "0"}};
        QTest::newRow("refinancing")
            << QStringList{"250000", "6.8", "300"} << "Refinancing"
            << Entries{{"New Rate:", "5.8"},
                       {"New Number of Payments:", "300"},
                       {"Closing Costs:", "5000"}}
            << Cells{{"Simple break-even month", "", "33"}, {"Payments", "300", "300"}};
    }

    // What the view shows is the model's answer for the document as it stands, figure for
    // figure; the chart draws both balances and the schedule holds the new payments.
    void eachModelAnswersInTheView() {
        QFETCH(QStringList, loan);
        QFETCH(QString, model);
        QFETCH(Entries, entries);
        QFETCH(Cells, cells);
        AmortivaWindow* w = loanWindow(loan[0], loan[1], loan[2]);
        chooseModel(w, model);
        QVERIFY(w->LoanModified());
        for (const auto& [label, text] : entries) {
            NumberInputControl* field = fieldLabelled(analysis(w), label);
            QVERIFY2(field, qPrintable(label));
            enter(field, text);
        }
        if (QTest::currentDataTag() == QByteArrayLiteral("extra payment, lower payment")) {
            test::answerNextMenu([](QMenu* menu) { test::chooseItem(menu, "Lower Payment"); });
            QTest::mouseClick(analysis(w)->effectField()->MenuButton(), Qt::LeftButton);
            settle();
        }
        choose(w, code::MCca);
        choose(w, code::MWan);
        AnalysisView* view = w->analysisView();
        const AnalysisResult expected =
            runAnalysis(w->state().loan, w->state().scheduleInputs(), w->state().Analysis);
        QVERIFY2(expected.ok(), expected.message.c_str());
        QVERIFY2(view->result().ok(), view->result().message.c_str());
        QCOMPARE(view->heading()->text(), model);
        for (const AnalysisFigure& f : expected.figures)
            QCOMPARE(figureRow(view, QString::fromStdString(f.label)).value(2),
                     QString::fromStdString(analysisFigureText(f)));
        for (const QStringList& row : cells)
            QCOMPARE(figureRow(view, row[0]), row);
        QStringList series;
        for (QAbstractSeries* s : view->chart()->chart()->series())
            series << s->objectName();
        QCOMPARE(series, (QStringList{"KeepBalanceSeries", "NewBalanceSeries"}));
        QCOMPARE(view->schedule()->FullListCountItems() > int(expected.schedule.count), true);
    }

    void aRefusedAnalysisSaysWhyAndTheScheduleStays() {
        AmortivaWindow* w = loanWindow("100000", "7.5", "360");
        chooseModel(w, QStringLiteral("Extra Payment"));
        enter(fieldLabelled(analysis(w), QStringLiteral("Extra Payment:")), "100");
        enter(fieldLabelled(analysis(w), QStringLiteral("Starting Period:")), "400");
        choose(w, code::MCca);
        QVERIFY(w->ScheduleIsCurrent());
        QVERIFY(!w->ScheduleRows().empty());
        QCOMPARE(w->analysisView()->heading()->text(),
                 QStringLiteral("Extra Payment: The extra payments start at payment 400, past the "
                                "last payment, payment 360."));
        QCOMPARE(w->analysisView()->figures()->rowCount(), 0);
    }

    void aSavedDocumentKeepsTheModelAndItsEntries() {
        AmortivaWindow* w = loanWindow("200000", "7", "360");
        chooseModel(w, QStringLiteral("Refinancing"));
        enter(fieldLabelled(analysis(w), QStringLiteral("Refinance After Payment:")), "24");
        enter(fieldLabelled(analysis(w), QStringLiteral("New Rate:")), "5.5");
        enter(fieldLabelled(analysis(w), QStringLiteral("Cash Out:")), "10000");
        test::answerNextMenu([](QMenu* menu) { test::chooseItem(menu, "Financed"); });
        QTest::mouseClick(analysis(w)->costsField()->MenuButton(), Qt::LeftButton);
        settle();
        choose(w, code::MCca);
        const AnalysisPlan plan = w->state().Analysis;
        QCOMPARE(plan.model, AnalysisPlan::Model::Refinancing);
        QCOMPARE(plan.refinanceAfter, 24L);
        QCOMPARE(plan.newRate, 0.055);
        QCOMPARE(plan.cashOut, 10000.0);
        QVERIFY(plan.financeCosts);

        Message save(code::SAVE);
        save.AddRef("directory", dir_.path());
        save.AddString("name", "refinance.amortiva");
        w->MessageReceived(save);
        settle();
        QVERIFY(!w->LoanModified());
        AmortivaWindow* r =
            AmortivaApp::instance()->OpenNewDocument(dir_.filePath("refinance.amortiva"));
        settle();
        QVERIFY(waitForCalculations());
        QCOMPARE(r->state().Analysis, plan);
        QVERIFY(!r->LoanModified());
        QCOMPARE(analysis(r)->modelField()->MenuButton()->text(), QStringLiteral("Refinancing"));
        QCOMPARE(analysis(r)->costsField()->MenuButton()->text(), QStringLiteral("Financed"));
        QCOMPARE(fieldLabelled(analysis(r), QStringLiteral("Cash Out:"))->Text().trimmed(),
                 QStringLiteral("10000.000"));
        QTRY_VERIFY(r->analysisView()->result().ok());
        QCOMPARE(r->analysisView()->result().figures.size(),
                 w->analysisView()->result().figures.size());
        for (std::size_t k = 0; k < r->analysisView()->result().figures.size(); ++k)
            QCOMPARE(analysisFigureText(r->analysisView()->result().figures[k]),
                     analysisFigureText(w->analysisView()->result().figures[k]));
    }

    void undoTakesTheModelBack() {
        AmortivaWindow* w = loanWindow("100000", "7.5", "360");
        chooseModel(w, QStringLiteral("Extra Payment"));
        QCOMPARE(w->state().Analysis.model, AnalysisPlan::Model::ExtraPayment);
        QVERIFY(fieldLabelled(analysis(w), QStringLiteral("Extra Payment:")));
        w->UndoStack()->undo();
        settle();
        QCOMPARE(w->state().Analysis.model, AnalysisPlan::Model::None);
        QCOMPARE(analysis(w)->modelField()->MenuButton()->text(), QStringLiteral("None"));
        QVERIFY(!fieldLabelled(analysis(w), QStringLiteral("Extra Payment:")));
        w->UndoStack()->redo();
        settle();
        QCOMPARE(w->state().Analysis.model, AnalysisPlan::Model::ExtraPayment);
        QVERIFY(fieldLabelled(analysis(w), QStringLiteral("Extra Payment:")));
    }

    void saveAs(AmortivaWindow* w, const QString& name) {
        Message save(code::SAVE);
        save.AddRef("directory", dir_.path());
        save.AddString("name", name);
        w->MessageReceived(save);
        settle();
        QVERIFY(!w->LoanModified());
    }

    // The debts typed into the table are the consolidation's, its answer is the engine's for
    // them, the fee menu finances the fee, and a saved document keeps the debts and the fee.
    void aConsolidationTakesTheDebtsTyped() {
        AmortivaWindow* w = loanWindow("1600", "6", "60");
        chooseModel(w, QStringLiteral("Debt Consolidation"));
        QTableWidget* debts = analysis(w)->debtsTable();
        QVERIFY(debts);
        QCOMPARE(debts->rowCount(), 2);
        typeDebt(debts, 0, {"1000", "12", "300"});
        typeDebt(debts, 1, {"600", "24", "200"});
        QCOMPARE(w->state().Analysis.debts,
                 (std::vector<Debt>{{1000, 0.12, 300}, {600, 0.24, 200}}));
        // A debt typed is an edit of the debts, which Undo names and takes back.
        QCOMPARE(w->UndoStack()->undoText(), QStringLiteral("Debts"));
        w->UndoStack()->undo();
        settle();
        QVERIFY(w->state().Analysis.debts !=
                (std::vector<Debt>{{1000, 0.12, 300}, {600, 0.24, 200}}));
        w->UndoStack()->redo();
        settle();
        QCOMPARE(w->state().Analysis.debts,
                 (std::vector<Debt>{{1000, 0.12, 300}, {600, 0.24, 200}}));
        enter(fieldLabelled(analysis(w), QStringLiteral("Consolidation Fee:")), "50");
        test::answerNextMenu([](QMenu* menu) { test::chooseItem(menu, "Financed"); });
        QTest::mouseClick(analysis(w)->feeField()->MenuButton(), Qt::LeftButton);
        settle();
        QVERIFY(w->state().Analysis.financeFee);
        QVERIFY(!w->state().Analysis.financeCosts);

        choose(w, code::MCca);
        choose(w, code::MWan);
        AnalysisView* view = w->analysisView();
        QTRY_VERIFY(view->result().ok());
        const AnalysisResult expected =
            runAnalysis(w->state().loan, w->state().scheduleInputs(), w->state().Analysis);
        QVERIFY2(expected.ok(), expected.message.c_str());
        QCOMPARE(view->heading()->text(), QStringLiteral("Debt Consolidation"));
        QCOMPARE(figureTitles(view), (QStringList{"Figure", "Keep", "New"}));
        QCOMPARE(figureRow(view, QStringLiteral("Payment")),
                 (QStringList{"Payment", "500.000",
                              QString::fromStdString(fixedText(expected.fresh.payment, 3))}));
        QCOMPARE(figureRow(view, QStringLiteral("Months to be debt-free")),
                 (QStringList{"Months to be debt-free", "4", "60"}));
        QCOMPARE(figureRow(view, QStringLiteral("New loan amount")).value(2),
                 QStringLiteral("1,650.000"));
        QStringList series;
        for (QAbstractSeries* s : view->chart()->chart()->series())
            series << s->objectName();
        QCOMPARE(series, (QStringList{"KeepBalanceSeries", "NewBalanceSeries"}));

        saveAs(w, QStringLiteral("consolidation.amortiva"));
        AmortivaWindow* r =
            AmortivaApp::instance()->OpenNewDocument(dir_.filePath("consolidation.amortiva"));
        settle();
        QVERIFY(waitForCalculations());
        QCOMPARE(r->state().Analysis, w->state().Analysis);
        QCOMPARE(analysis(r)->debtsTable()->item(1, 1)->text(), QStringLiteral("24.000"));
        QCOMPARE(analysis(r)->feeField()->MenuButton()->text(), QStringLiteral("Financed"));
    }

    // A debt added and one removed reach the consolidation; the table keeps two to ten rows.
    void theDebtsTableGrowsAndShrinks() {
        AmortivaWindow* w = loanWindow("1600", "6", "60");
        chooseModel(w, QStringLiteral("Debt Consolidation"));
        QTableWidget* debts = analysis(w)->debtsTable();
        auto* add = analysis(w)->findChild<QPushButton*>(QStringLiteral("AddDebtButton"));
        auto* remove = analysis(w)->findChild<QPushButton*>(QStringLiteral("RemoveDebtButton"));
        QVERIFY(add && remove);
        for (int k = 0; k < 12; ++k)
            QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(debts->rowCount(), 10);
        typeDebt(debts, 0, {"1000", "12", "300"});
        typeDebt(debts, 9, {"600", "24", "200"});
        QCOMPARE(w->state().Analysis.debts.size(), std::size_t(2));
        debts->setCurrentCell(9, 0);
        QTest::mouseClick(remove, Qt::LeftButton);
        settle();
        QCOMPARE(w->state().Analysis.debts, (std::vector<Debt>{{1000, 0.12, 300}}));
        for (int k = 0; k < 12; ++k)
            QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(debts->rowCount(), 2);
        choose(w, code::MCca);
        QTRY_COMPARE(w->analysisView()->heading()->text(),
                     QStringLiteral("Debt Consolidation: A consolidation takes two to ten debts; "
                                    "1 is given."));
    }

    // The documents chosen to compare with, one saved and one open in a window with entries not
    // yet saved, are set beside this loan column by column, this loan first.
    void aComparisonSetsTheChosenDocumentsBesideThisLoan() {
        AmortivaWindow* offer = loanWindow("200000", "6", "360");
        saveAs(offer, QStringLiteral("offer.amortiva"));
        AmortivaWindow* open = loanWindow("200000", "5.75", "180");
        saveAs(open, QStringLiteral("short.amortiva"));
        enter(open->loanBox()->annualRate(), "5.5"); // the open window's entries count
        QVERIFY(open->LoanModified());

        AmortivaWindow* w = loanWindow("200000", "6.5", "360");
        chooseModel(w, QStringLiteral("Loan Comparison"));
        choose(w, code::MCca);
        QTRY_VERIFY(!w->analysisView()->result().ok());
        QVERIFY(w->analysisView()->heading()->text().contains(
            QStringLiteral("beside one to three other loans; 0 are given")));
        analysis(w)->AddComparedDocument(dir_.filePath("offer.amortiva"));
        // The open window is offered by "Add Open Window", beside the other saved one.
        auto* openButton =
            analysis(w)->findChild<QPushButton*>(QStringLiteral("AddOpenWindowButton"));
        QVERIFY(openButton);
        QStringList offered;
        test::answerNextMenu([&offered](QMenu* menu) {
            for (QAction* a : menu->actions())
                offered << a->text();
            test::chooseItem(menu, "short");
        });
        QTest::mouseClick(openButton, Qt::LeftButton);
        settle();
        QCOMPARE(offered, (QStringList{"offer", "short"}));
        analysis(w)->AddComparedDocument(dir_.filePath("offer.amortiva")); // once only
        QCOMPARE(analysis(w)->comparedList()->count(), 2);
        QCOMPARE(analysis(w)->comparedList()->item(1)->text(), QStringLiteral("short"));
        enter(fieldLabelled(analysis(w), QStringLiteral("Horizon (Years):")), "7");
        choose(w, code::MCca);
        choose(w, code::MWan);
        AnalysisView* view = w->analysisView();
        QTRY_VERIFY(view->result().ok());
        QCOMPARE(figureTitles(view), (QStringList{"Figure", "This loan", "offer", "short"}));
        std::vector<ComparedLoan> loans{
            {"This loan", w->state().loan, w->state().scheduleInputs()},
            {"offer", offer->state().loan, offer->state().scheduleInputs()},
            {"short", open->state().loan, open->state().scheduleInputs()}};
        const ComparisonResult expected =
            compareLoans(loans, w->state().Analysis.comparisonTerms());
        QVERIFY(expected.ok);
        QCOMPARE(view->result().table.size(), expected.figures().size());
        for (std::size_t k = 0; k < expected.figures().size(); ++k)
            QCOMPARE(view->result().table[k].values, expected.figures()[k].values);
        QCOMPARE(figureRow(view, QStringLiteral("Cheapest to the horizon")).value(3),
                 QString::number(expected.cheapest + 1));
        QCOMPARE(view->result().fresh.payments, 180L); // the cheapest other loan: the short one
    }

    // The lump sums are an entry as the numbers are: taken, refused with their reason while they
    // are no list, and undone.
    void lumpSumsAreTakenRefusedAndUndone() {
        AmortivaWindow* w = loanWindow("100000", "7.5", "360");
        chooseModel(w, QStringLiteral("Extra Payment"));
        TextControl* lumps = analysis(w)->lumpSumsField();
        QVERIFY(lumps);
        enter(lumps, "12:5000, 24:2500");
        QCOMPARE(w->state().Analysis.lumps, (std::vector<LumpSum>{{12, 5000}, {24, 2500}}));
        QVERIFY(w->loanBox()->calculateButton()->isEnabled());

        enter(lumps, "12:5000, 24");
        QVERIFY(lumps->Problem().startsWith(QStringLiteral("Lump Sums must be")));
        QVERIFY(!w->loanBox()->calculateButton()->isEnabled());
        QCOMPARE(w->state().Analysis.lumps, (std::vector<LumpSum>{{12, 5000}, {24, 2500}}));

        w->UndoStack()->undo();
        settle();
        QCOMPARE(lumps->Text(), QStringLiteral("12:5000, 24:2500"));
        QVERIFY(lumps->Problem().isEmpty());
        QVERIFY(w->loanBox()->calculateButton()->isEnabled());
        w->UndoStack()->undo();
        settle();
        QVERIFY(w->state().Analysis.lumps.empty());
    }
};

int main(int argc, char** argv) {
    AmortivaApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_DISABLE_KEYPAD_NAVIGATION
    WindowAnalysisTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_WindowAnalysis.moc"
