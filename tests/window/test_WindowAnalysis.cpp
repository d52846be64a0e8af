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
#include "table/AmortizeTableView.h"
#include "table/ColumnListView.h"
#include "window/AmortivaWindow.h"
#include "window/AnalysisView.h"

using namespace amortiva;
using namespace windowtest;

using Entries = QList<QPair<QString, QString>>;
using Cells = QList<QStringList>; // rows of the figures: label, keep, new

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

// The row of the figures table whose label is `label`: its three texts.
QStringList figureRow(AnalysisView* view, const QString& label) {
    QTableWidget* t = view->figures();
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0) && t->item(r, 0)->text() == label) {
            QStringList row;
            for (int c = 0; c < 3; ++c)
                row << (t->item(r, c) ? t->item(r, c)->text() : QString());
            return row;
        }
    return {};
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
