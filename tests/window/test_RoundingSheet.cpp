// The Loan tab's "Rounding…" sheet: a preset or single choices change the figures and the
// document, an undo puts them back, and the reconcile finds the rounding of typed statement rows
// and applies it.
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include "WindowDriving.h"
#include "app/AmortivaApp.h"
#include "codes/CommandCodes.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "window/AmortivaWindow.h"
#include "window/RoundingSheet.h"

using namespace amortiva;
using namespace windowtest;

namespace {

QString summaryOf(const AmortivaWindow* w) {
    return w->loanBox()->infoView()->toPlainText();
}

// A window with 240,000 at 8.25 % over 360 payments entered and calculated.
AmortivaWindow* mortgage() {
    AmortivaWindow* w = openNewWindow();
    LoanInputBox* box = w->loanBox();
    enter(box->loanBalance(), "240000");
    enter(box->annualRate(), "8.25");
    enter(box->numberOfPayments(), "360");
    QTest::mouseClick(box->calculateButton(), Qt::LeftButton);
    settle();
    return w;
}

// Clicks "Rounding…" and waits for its sheet; null when it does not open.
RoundingSheet* openSheet(AmortivaWindow* w) {
    QTest::mouseClick(w->loanBox()->roundingButton(), Qt::LeftButton);
    RoundingSheet* sheet = nullptr;
    for (int k = 0; k < 100 && !(sheet && sheet->isVisible()); ++k) {
        QTest::qWait(10);
        sheet = w->findChild<RoundingSheet*>();
    }
    return sheet && sheet->isVisible() ? sheet : nullptr;
}

// Opens the reconcile from the sheet of a fresh mortgage window; null when it does not open.
ReconcileDialog* openReconcile() {
    RoundingSheet* sheet = openSheet(mortgage());
    if (!sheet)
        return nullptr;
    QTest::mouseClick(sheet->reconcileButton(), Qt::LeftButton);
    ReconcileDialog* dialog = nullptr;
    for (int k = 0; k < 100 && !(dialog && dialog->isVisible()); ++k) {
        QTest::qWait(10);
        dialog = sheet->findChild<ReconcileDialog*>();
    }
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Picks the item `text` of a choice menu from the keyboard.
void pick(QComboBox* menu, const QString& text) {
    menu->setFocus();
    const int target = menu->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    while (menu->currentIndex() != target)
        QTest::keyClick(menu, menu->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

void clickOk(QDialog* dialog) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    settle();
}

// Types a statement row into row `r` of the reconcile's table, cell by cell: F2 opens the cell's
// editor, Tab commits it.
void typeRow(QTableWidget* table, int r, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) {
        table->setCurrentCell(r, c);
        QTest::keyClick(table, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : table->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        QVERIFY(editor);
        QTest::keyClicks(editor, cells[c]);
        QTest::keyClick(editor, Qt::Key_Tab);
    }
}

const QList<QStringList> kStatement = {{"1", "1803.04", "1650.00", "153.04", "239,846.96"},
                                       {"2", "1803.04", "1648.95", "154.09", "239692.87"},
                                       {"32", "1803.04", "1613.79", "189.25", "234543.15"}};

} // namespace

class RoundingSheetTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { closeAllWindows(); }

    void presetChangesTheFiguresAndUndoPutsThemBack() {
        AmortivaWindow* w = mortgage();
        QCOMPARE(w->loanBox()->periodicPayment()->Text().trimmed(), QString("1803.040"));
        QVERIFY(!summaryOf(w).contains("Last pmt."));
        RoundingSheet* sheet = openSheet(w);
        QVERIFY(sheet);
        QCOMPARE(sheet->choice(FieldId::Rounding)->currentText(), QString("Exact"));
        QVERIFY(!sheet->choice(FieldId::AccrualBasis)->isEnabled());
        pick(sheet->choice(FieldId::Rounding), "Statement (cents)");
        QCOMPARE(sheet->choice(FieldId::RoundPayment)->currentText(), QString("nearest"));
        QCOMPARE(sheet->choice(FieldId::RoundInterest)->currentText(), QString("nearest"));
        // A single choice away from the preset is "Custom".
        pick(sheet->choice(FieldId::LastPayment), "level");
        QCOMPARE(sheet->choice(FieldId::Rounding)->currentText(), QString("Custom"));
        pick(sheet->choice(FieldId::LastPayment), "adjust");
        QCOMPARE(sheet->choice(FieldId::Rounding)->currentText(), QString("Statement (cents)"));
        clickOk(sheet);
        QVERIFY(w->state().Rounding == presetPolicy(RoundingPreset::Statement));
        QVERIFY(!w->ScheduleIsCurrent());
        QTest::mouseClick(w->loanBox()->calculateButton(), Qt::LeftButton);
        settle();
        QTRY_VERIFY(summaryOf(w).contains("Total interest:    409094.170"));
        QVERIFY(summaryOf(w).contains("Last pmt. adjusted: -0.230"));

        choose(w, code::UNDO);
        QVERIFY(w->state().Rounding.exact());
        QTest::mouseClick(w->loanBox()->calculateButton(), Qt::LeftButton);
        settle();
        QTRY_VERIFY(!summaryOf(w).contains("Last pmt."));
    }

    void cancelLeavesTheDocument() {
        AmortivaWindow* w = mortgage();
        RoundingSheet* sheet = openSheet(w);
        QVERIFY(sheet);
        pick(sheet->choice(FieldId::Accrual), "daily");
        QVERIFY(sheet->choice(FieldId::AccrualBasis)->isEnabled());
        QTest::keyClick(sheet, Qt::Key_Escape);
        settle();
        QVERIFY(w->state().Rounding.exact());
        QVERIFY(w->ScheduleIsCurrent());
    }

    void reconcileFindsAndAppliesTheRounding() {
        ReconcileDialog* dialog = openReconcile();
        QVERIFY(dialog);
        auto* sheet = qobject_cast<RoundingSheet*>(dialog->parentWidget());
        auto* w = qobject_cast<AmortivaWindow*>(sheet->parentWidget());
        for (int r = 0; r < kStatement.size(); ++r)
            typeRow(dialog->table(), r, kStatement[r]);
        QCOMPARE(dialog->table()->item(2, 0)->text(), QString("32"));
        QTest::mouseClick(dialog->findButton(), Qt::LeftButton);
        const QList<QListWidgetItem*> statement =
            dialog->matches()->findItems("Statement (cents)", Qt::MatchExactly);
        QCOMPARE(statement.size(), 1);
        dialog->matches()->setCurrentItem(statement[0]);
        QVERIFY(dialog->applyButton()->isEnabled());
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->choice(FieldId::Rounding)->currentText(),
                     QString("Statement (cents)"));
        clickOk(sheet);
        QVERIFY(w->state().Rounding == presetPolicy(RoundingPreset::Statement));
    }

    void reconcileTellsTheNearestMissAndBadRows_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("interest off by 0.05")
            << 1 << 2 << "1649.00" << "No rounding reproduces every row. Nearest:";
        QTest::newRow("not a figure") << 1 << 2 << "x"
                                      << "Row 2: the interest 'x' is not a figure.";
        QTest::newRow("comma as the point")
            << 1 << 3 << "154,09" << "Row 2: the principal '154,09' is not a figure.";
        QTest::newRow("outside the schedule")
            << 2 << 0 << "361" << "Row 3: payment 361 is outside the schedule (payments 1 to 360).";
        QTest::newRow("another loan")
            << 0 << 1 << "900.00"
            << "Row 1: the payment 900.00 is not this loan's (1803.04): the statement is of "
               "another loan.";
    }
    void reconcileTellsTheNearestMissAndBadRows() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, verdict);
        ReconcileDialog* dialog = openReconcile();
        QVERIFY(dialog);
        QList<QStringList> rows = kStatement;
        rows[row][column] = typed;
        for (int r = 0; r < rows.size(); ++r)
            typeRow(dialog->table(), r, rows[r]);
        QTest::mouseClick(dialog->findButton(), Qt::LeftButton);
        QVERIFY2(dialog->verdict()->text().startsWith(verdict),
                 qPrintable(dialog->verdict()->text()));
        QCOMPARE(dialog->matches()->count(), 0);
        QVERIFY(!dialog->applyButton()->isEnabled());
    }
};

int main(int argc, char** argv) {
    AmortivaApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    RoundingSheetTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_RoundingSheet.moc"
