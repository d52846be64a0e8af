// The document window's charts: "Chart" in the Window menu and its shortcut toggle them with the
// table, they follow every calculation as the table does, show when they belong to earlier
// entries, and grow with the window.
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include <cmath>
#include <set>

#include "WindowDriving.h"
#include "app/AmortivaApp.h"
#include "chart/LoanChartView.h"
#include "codes/CommandCodes.h"
#include "input/InputTabView.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "table/AmortizeTableView.h"
#include "window/AmortivaWindow.h"

using namespace amortiva;
using namespace windowtest;

class WindowChartsTest : public QObject {
    Q_OBJECT

    AmortivaWindow* mortgage() {
        auto* w = AmortivaApp::instance()->OpenNewDocument();
        (void)QTest::qWaitForWindowExposed(w);
        w->activateWindow();
        LoanInputBox* box = w->loanBox();
        enter(box->loanBalance(), "100000");
        enter(box->annualRate(), "7.5");
        enter(box->numberOfPayments(), "360");
        return w;
    }
    static std::size_t paymentRows(const AmortivaWindow* w) {
        std::size_t n = 0;
        for (const AmorTableItem& row : w->ScheduleRows())
            n += row.isSuperItem() ? 0 : 1;
        return n;
    }
    static QLineSeries* balanceSeries(AmortivaWindow* w) {
        for (QAbstractSeries* s : w->chartView()->balanceChart()->series())
            if (s->objectName() == QLatin1String("BalanceSeries"))
                return qobject_cast<QLineSeries*>(s);
        return nullptr;
    }

private slots:
    void cleanup() {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<AmortivaWindow*>(t)) {
                w->SetLoanModified(false);
                w->Quit();
            }
        settle();
    }

    void chartCommandTogglesWithTheTable() {
        AmortivaWindow* w = mortgage();
        QAction* item = w->action(code::MWch);
        QVERIFY(item);
        // "Chart", with its mnemonic.
        QCOMPARE(item->text(), QStringLiteral("C&hart"));
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
        QVERIFY(w->table()->isVisible());
        QVERIFY(!w->chartView()->isVisible());

        choose(w, code::MWch);
        QVERIFY(item->isChecked());
        QVERIFY(w->chartView()->isVisible());
        QVERIFY(!w->table()->isVisible());
        // The document is not changed by looking at it another way.
        const bool modified = w->LoanModified();

        // The shortcut works from a field of the Loan tab too.
        w->loanBox()->loanBalance()->lineEdit()->setFocus();
        QTest::keyClick(w->loanBox()->loanBalance()->lineEdit(), Qt::Key_G, Qt::ControlModifier);
        settle();
        QVERIFY(!item->isChecked());
        QVERIFY(w->table()->isVisible());
        QVERIFY(!w->chartView()->isVisible());
        QCOMPARE(w->LoanModified(), modified);
        QCOMPARE(w->loanBox()->loanBalance()->lineEdit()->text().trimmed(),
                 QStringLiteral("100000.000"));
    }

    // No two commands of the window share a shortcut.
    void shortcutsClashWithNothing() {
        AmortivaWindow* w = mortgage();
        std::set<QString> seen;
        for (QAction* a : w->findChildren<QAction*>()) {
            if (a->shortcut().isEmpty())
                continue;
            QVERIFY2(seen.insert(a->shortcut().toString()).second,
                     qPrintable(a->shortcut().toString()));
        }
        QVERIFY(seen.count(QKeySequence(Qt::CTRL | Qt::Key_G).toString()));
    }

    void chartsFollowEveryCalculation() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MWch);
        QVERIFY(w->chartView()->data().empty());
        choose(w, code::MCca);
        QLineSeries* line = balanceSeries(w);
        QVERIFY(line);
        QCOMPARE(w->chartView()->data().balance.size(), paymentRows(w));
        // The first payment's ending balance, as its cell shows it to the cent and a tenth.
        for (const AmorTableItem& row : w->ScheduleRows()) {
            if (row.isSuperItem())
                continue;
            const double shown =
                QByteArray(row.cell(AmorTableItem::kEndingBalance)).trimmed().toDouble();
            QVERIFY(std::abs(w->chartView()->data().balance.front().y - shown) <= 0.0005);
            break;
        }
        const double firstBefore = line->at(0).y();

        enter(w->loanBox()->numberOfPayments(), "120");
        choose(w, code::MCca);
        QCOMPARE(w->chartView()->data().balance.size(), std::size_t(120));
        QCOMPARE(paymentRows(w), std::size_t(120));
        line = balanceSeries(w);
        QCOMPARE(line->count(), 120);
        QVERIFY(line->at(0).y() < firstBefore);

        // Without the table the charts are empty as well.
        choose(w, code::MCta);
        choose(w, code::MCca);
        QVERIFY(w->ScheduleRows().empty());
        QVERIFY(w->chartView()->data().empty());
        QCOMPARE(balanceSeries(w)->count(), 0);
    }

    // The charts follow the table's rule: after a change they fade under the window's one note.
    void staleChartsFadeUnderTheWindowsNote() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MCca);
        choose(w, code::MWch);
        auto* note = w->findChild<QLabel*>(QStringLiteral("OutdatedNote"));
        QVERIFY(note);
        QVERIFY(!w->chartView()->isStale());
        QVERIFY(!note->isVisible());
        enter(w->loanBox()->annualRate(), "8");
        QVERIFY(!w->ScheduleIsCurrent());
        QVERIFY(w->chartView()->isStale());
        QVERIFY(note->isVisible());
        // The note stands above the charts, once: the charts have no line of their own.
        QVERIFY(note->mapTo(w, QPoint(0, note->height())).y() <=
                w->chartView()->mapTo(w, QPoint(0, 0)).y());
        QVERIFY(w->chartView()->findChildren<QLabel*>().isEmpty());
        // They still show the rows the table shows.
        QCOMPARE(w->chartView()->data().balance.size(), paymentRows(w));
        choose(w, code::MCca);
        QVERIFY(!w->chartView()->isStale());
        QVERIFY(!note->isVisible());
    }

    void chartsGrowWithTheWindow() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MCca);
        choose(w, code::MWch);
        w->resize(760, 520);
        QTRY_VERIFY(w->chartView()->balanceView()->width() > 700);
        const QSize before = w->chartView()->balanceView()->size();
        const qreal plotBefore = w->chartView()->balanceChart()->plotArea().width();
        w->resize(1100, 800);
        QTRY_VERIFY(w->chartView()->balanceView()->width() > before.width() + 200);
        QVERIFY(w->chartView()->balanceView()->height() > before.height());
        QTRY_VERIFY(w->chartView()->balanceChart()->plotArea().width() > plotBefore + 200);
    }

    // At the window's smallest size the charts take what room is left: the input tabs keep
    // theirs, so that no field is drawn over another, as with the table.
    void chartsLeaveTheTabsTheirRoomInASmallWindow() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MCca);
        w->showNormal();
        w->resize(w->minimumSize());
        settle();
        const int tabsWithTable = w->tabView()->height();
        choose(w, code::MWch);
        QTRY_VERIFY(w->chartView()->isVisible());
        for (int k = 0; k < 3; ++k) { // the charts settle their sizes over a few passes
            w->resize(w->minimumSize() + QSize(0, 1));
            settle();
            w->resize(w->minimumSize());
            settle();
        }
        QCOMPARE(w->size(), w->minimumSize());
        QCOMPARE(w->tabView()->height(), tabsWithTable);
    }
};

int main(int argc, char** argv) {
    AmortivaApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_DISABLE_KEYPAD_NAVIGATION
    WindowChartsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_WindowCharts.moc"
